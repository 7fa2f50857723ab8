/*
 * Turns shipping parameters into FedEx SOAP requests and carrier replies into records and error
 * entries. A builder starts from NewRequest, fills in its elements with the small writers and
 * hands the tree to CallSOAP, which picks the endpoint, sends it and records the transaction. The
 * reply decoders then use CheckReply and the Read functions, which report bad text through an
 * error string instead of throwing. Notifications become entries afterwards, and the refusal
 * helpers add what those entries leave unsaid. The only shared state is the constant service
 * table, whose namespace is used for the request root, the SOAP action and the check of the reply
 * root.
 */
#include "fedex/fedex.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "transport/http.h"

namespace zv::fedex {

// --- services ----------------------------------------------------------------------

const Service kAddressService{"address", "/web-services/addressvalidation", "/ws/addressvalidation/v4", "aval", 4, 0, 0,
                              soap::kFedExAddress};
// In each row the major version repeats the number that ends the namespace path, here 5 and v5.
// The two must change together, since one goes into the Version element and the other decides
// which reply root CheckReply accepts.
const Service kLocateService{"locate", "/web-services/locs", "/ws/locs/v5", "locs", 5, 0, 0, soap::kFedExLocate};
const Service kCloseService{"closer", "/web-services/close", "/ws/close/v5", "clos", 5, 0, 0, soap::kFedExCloser};
const Service kPickupService{"pickup", "/web-services/pickup", "/ws/pickup/v13", "disp", 13, 0, 0, soap::kFedExPickup};
const Service kRateService{"rating", "/web-services/rate", "/ws/rate/v18", "crs", 18, 0, 0, soap::kFedExRating};
const Service kShipService{"ship", "/web-services/ship", "/ws/ship/v17", "ship", 17, 0, 0, soap::kFedExShip};
const Service kTransitService{"transit", "/web-services/ValidationAvailabilityAndCommitment", "/ws/vacs/v4", "vacs",
                              4, 0, 0, soap::kFedExTransit};
const Service kTrackService{"tracking", "/web-services/track", "/ws/track/v10", "trck", 10, 0, 0,
                            soap::kFedExTracking};

std::string Namespace(const Service& service) {
  return "http://" + std::string(kNamespaceHost) + std::string(service.NamespacePath);
}

std::string EndpointURL(const Service& service, bool debug_mode) {
  std::string def =
      "https://" + std::string(debug_mode ? kTestHost : kProductionHost) + ":443" + std::string(service.EndpointPath);
  return transport::EndpointURL("fedex", debug_mode, def);
}

std::string SOAPAction(const Service& service, std::string_view operation) {
  std::string op(operation);
  // The cast to unsigned char is needed because tolower is undefined for negative char values. An
  // empty operation skips this step and gives the namespace followed by a bare slash.
  if (!op.empty()) op[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(op[0])));
  return Namespace(service) + "/" + op;
}

// --- header ------------------------------------------------------------------------

xml::Element NewRequest(const Service& service, std::string root_name, const shipping::Params& p,
                        const HeaderOptions& o) {
  xml::Element req(std::move(root_name), Namespace(service));
  // One non-empty credential is enough to open the block, and Opt then leaves out the other. With
  // AlwaysWriteCredential and both empty, UserCredential is still written, without children.
  if (o.AlwaysWriteCredential || !p.Key.empty() || !p.Password.empty()) {
    xml::Element& cred = req.Child("WebAuthenticationDetail").Child("UserCredential");
    cred.Opt("Key", p.Key).Opt("Password", p.Password);
  }
  xml::Element& client = req.Child("ClientDetail");
  client.Opt("AccountNumber", p.AccountNumber).Opt("MeterNumber", p.MeterNumber);
  client.Opt("MeterInstance", o.MeterInstance).Opt("Region", o.Region);
  if (!o.LanguageCode.empty() || !o.LocaleCode.empty())
    client.Child("Localization").Opt("LanguageCode", o.LanguageCode).Opt("LocaleCode", o.LocaleCode);
  if (!o.CustomerTransactionId.empty())
    req.Child("TransactionDetail").Leaf("CustomerTransactionId", o.CustomerTransactionId);
  // These use Leaf because Intermediate and Minor are 0 for the services above, and Opt would drop
  // them.
  xml::Element& version = req.Child("Version");
  version.Leaf("ServiceId", service.ServiceId);
  version.Leaf("Major", service.Major);
  version.Leaf("Intermediate", service.Intermediate);
  version.Leaf("Minor", service.Minor);
  return req;
}

std::string CustomerTransactionId(std::string_view letters) {
  return std::string(kCustomerTransactionPrefix) + std::string(letters);
}

std::string NewCustomerTransactionId() { return CustomerTransactionId(helpers::RandStr(kCustomerTransactionLetters)); }

// --- writers -----------------------------------------------------------------------

void StreetLines(xml::Element& address, std::string_view line1, std::string_view line2) {
  address.Leaf("StreetLines", line1);
  address.Leaf("StreetLines", line2);
}

void PlaceTail(xml::Element& address, std::string_view city, std::string_view state, std::string_view code,
               std::string_view country) {
  address.Opt("City", city).Opt("StateOrProvinceCode", state).Opt("PostalCode", code).Opt("CountryCode", country);
}

// A zero amount is ambiguous: by default it means no Amount element, and always_amount is for
// callers that must state 0 explicitly. The record itself is appended in both cases.
xml::Element& Money(xml::Element& parent, std::string name, std::string_view currency, double amount,
                    bool always_amount) {
  xml::Element& m = parent.Child(std::move(name));
  m.Opt("Currency", currency);
  if (always_amount)
    m.Leaf("Amount", amount);
  else
    m.Opt("Amount", amount);
  return m;
}

// --- time --------------------------------------------------------------------------

namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_days;

// Reads exactly n ASCII digits at pos, with no sign or blanks accepted. The bounds are checked
// first, and *out is left untouched on failure. Callers ask for two or four digits, so v cannot
// overflow.
bool Digits(std::string_view s, size_t pos, size_t n, int* out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

// Reads only the first ten characters and ignores what follows, so ParseTimestamp can pass its
// whole text; ParseDate checks the length itself. The size test comes first because the later
// tests index into s.
std::optional<sys_days> ReadYMD(std::string_view s) {
  int y, m, d;
  if (s.size() < 10 || !Digits(s, 0, 4, &y) || s[4] != '-' || !Digits(s, 5, 2, &m) || s[7] != '-' ||
      !Digits(s, 8, 2, &d))
    return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                  std::chrono::day(static_cast<unsigned>(d))};
  // Digits alone would let through month 13 or 2017-02-30; ok() refuses days the calendar does not
  // have.
  if (!ymd.ok()) return std::nullopt;
  return sys_days(ymd);
}

}  // namespace

std::string FormatTimestamp(const helpers::ZonedTime& t) {
  // Adding the offset first makes the calendar and clock arithmetic below give local values.
  // Floor, unlike truncation, rounds towards the past, so times before 1970 also get the right day
  // and a time of day that is not negative.
  const auto local = t.time + t.offset;
  const auto day = std::chrono::floor<days>(local);
  const std::chrono::year_month_day ymd{day};
  const auto since = local - day;
  const auto secs = std::chrono::floor<seconds>(since);
  const std::chrono::hh_mm_ss<seconds> hms{secs};
  const auto frac = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count();
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  std::string out = buf;
  // A quarter of a second is 250000000 ns, printed as ".250000000" and cut to ".25". Since frac is
  // above zero, some digit is not 0 and the trimming stops before the point.
  if (frac > 0) {
    char f[32];
    std::snprintf(f, sizeof f, ".%09lld", static_cast<long long>(frac));
    std::string fs = f;
    while (fs.back() == '0') fs.pop_back();
    out += fs;
  }
  const int64_t off = t.offset.count();
  if (off == 0) {
    out += "Z";
  } else {
    // The sign is printed separately, so the division works on the absolute value: -18000 seconds
    // gives 18000 / 3600 = 5 and no minutes, written "-05:00".
    const int64_t a = off < 0 ? -off : off;
    char z[32];
    std::snprintf(z, sizeof z, "%c%02lld:%02lld", off < 0 ? '-' : '+', static_cast<long long>(a / 3600),
                  static_cast<long long>((a % 3600) / 60));
    out += z;
  }
  return out;
}

std::optional<helpers::ZonedTime> ParseTimestamp(std::string_view s) {
  auto day = ReadYMD(s);
  // Twenty characters is the shortest full form, 19 for date and time plus a "Z". This also keeps
  // the fixed positions indexed below within the text.
  if (!day || s.size() < 20 || (s[10] != 'T' && s[10] != 't')) return std::nullopt;
  int h, mi, se;
  if (!Digits(s, 11, 2, &h) || s[13] != ':' || !Digits(s, 14, 2, &mi) || s[16] != ':' || !Digits(s, 17, 2, &se))
    return std::nullopt;
  // Second 60 is let through for leap seconds; the sum below carries it into the next minute.
  if (h > 23 || mi > 59 || se > 60) return std::nullopt;
  size_t pos = 19;
  std::chrono::nanoseconds frac{0};
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t start = pos;
    int64_t ns = 0;
    int n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits after the ninth are skipped but still consumed, so a longer fraction is cut to
      // nanoseconds rather than refused, and ns stays far below overflow.
      if (n < 9) {
        ns = ns * 10 + (s[pos] - '0');
        ++n;
      }
      ++pos;
    }
    if (pos == start) return std::nullopt;
    // Scales a short fraction up to nanoseconds: ".25" leaves ns at 25 with n at 2, and seven more
    // zeros make 250000000.
    while (n < 9) {
      ns *= 10;
      ++n;
    }
    frac = std::chrono::nanoseconds(ns);
  }
  seconds offset{0};
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh, om;
    // The length test ahead of s[pos + 3] guards that index, while Digits checks its own range.
    if (!Digits(s, pos + 1, 2, &oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, &om))
      return std::nullopt;
    if (oh > 23 || om > 59) return std::nullopt;
    offset = seconds((oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1));
    pos += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the zone makes the whole text unreadable.
  if (pos != s.size()) return std::nullopt;
  helpers::ZonedTime t;
  // The offset is subtracted to get from local time to UTC: 10:00:00-05:00 has an offset of -18000
  // seconds, so the stored time is 15:00 UTC. The offset is kept beside it, which lets
  // FormatTimestamp print the same local time again.
  const auto local = sys_days(*day) + std::chrono::hours(h) + std::chrono::minutes(mi) + seconds(se) + frac;
  t.time = std::chrono::time_point_cast<std::chrono::system_clock::duration>(local - offset);
  t.offset = offset;
  return t;
}

std::optional<helpers::ZonedTime> ParseDate(std::string_view s) {
  // The exact length keeps out timestamps, whose first ten characters ReadYMD would accept.
  if (s.size() != 10) return std::nullopt;
  auto day = ReadYMD(s);
  if (!day) return std::nullopt;
  helpers::ZonedTime t;
  t.time = std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys_days(*day));
  return t;
}

// Adds whole 24-hour days to the instant and keeps the offset of t, so the result follows that
// fixed offset and no daylight-saving change. A negative n goes back.
std::string DatePlusDays(const helpers::ZonedTime& t, int64_t n) {
  helpers::ZonedTime later = t;
  later.time += days(n);
  return later.Date();
}

// --- defaults ------------------------------------------------------------------------

void ApplyRequestDefaults(shipping::Params& p) {
  if (p.WeightUnit.empty() || p.WeightUnit == "LBS") p.WeightUnit = "LB";
  // The order matters: a tracking id type replaces a reference type already given, and the default
  // fills in only if both were empty. A second run changes nothing.
  if (!p.TrackingIDType.empty()) p.ReferenceType = p.TrackingIDType;
  if (p.ReferenceType.empty()) p.ReferenceType = "TRACKING_NUMBER_OR_DOORTAG";
  if (!p.ReferenceNumber.empty()) p.TrackingNumber = p.ReferenceNumber;
}

// --- notifications -------------------------------------------------------------------

Notification Notification::Decode(const xml::Node& n) {
  Notification out;
  out.Severity = n.Text("Severity");
  out.Source = n.Text("Source");
  out.Code = n.Text("Code");
  out.Message = n.Text("Message");
  out.LocalizedMessage = n.Text("LocalizedMessage");
  for (const xml::Node& m : n.Children("MessageParameters")) out.MessageParameters.push_back({m.Text("Id"), m.Text("Value")});
  return out;
}

std::vector<Notification> ReadNotifications(const xml::Node& reply, std::string_view name) {
  std::vector<Notification> out;
  for (const xml::Node& n : reply.Children(name)) out.push_back(Notification::Decode(n));
  return out;
}

std::string Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

void AppendNotificationErrors(json::List<shipping::Error>& errors, const std::vector<Notification>& notes,
                              NotificationRule rule) {
  // The rule is split into two independent choices, whether "SUCCESS" notifications are kept and
  // whether messages are trimmed. The severity is compared as received here, whereas IsRefusal
  // trims it first.
  const bool all = rule == NotificationRule::kAllTrimmed || rule == NotificationRule::kAllAsReceived;
  const bool trim = rule == NotificationRule::kDefault || rule == NotificationRule::kAllTrimmed;
  for (const Notification& n : notes) {
    if (!all && n.Severity == "SUCCESS") continue;
    shipping::Error e;
    e.Code = n.Code;
    e.Description = trim ? Trim(n.Message) : n.Message;
    e.Type = n.Severity;
    errors.push_back(std::move(e));
  }
}

shipping::Error ErrorEntry(std::string description) {
  shipping::Error e;
  e.Description = std::move(description);
  return e;
}

bool IsRefusal(std::string_view severity) {
  const std::string s = Trim(severity);
  return s == "ERROR" || s == "FAILURE";
}

bool AnyRefusal(const std::vector<Notification>& notes) {
  for (const Notification& n : notes)
    if (IsRefusal(n.Severity)) return true;
  return false;
}

std::optional<shipping::Error> UnexplainedRefusal(std::string_view highest, const std::vector<Notification>& notes) {
  // Nothing is added when a notification already refuses, since that one becomes an entry of its
  // own. A highest severity of ERROR with only a WARNING below it does get the entry.
  if (!IsRefusal(highest) || AnyRefusal(notes)) return std::nullopt;
  return ErrorEntry("the carrier answered " + Trim(highest) + " without a notification saying why");
}

void OpenRefusalUnderStatus(json::List<shipping::Error>& errors, size_t from, std::string_view highest,
                            const std::vector<Notification>& notes, int64_t status) {
  if (!transport::StatusLeavesOutcomeOpen(status)) return;
  // When this has a value no notification refuses, so the entry to look for is the one ErrorEntry
  // made: empty type and this same description. Changing the wording or the type in one place only
  // would break the match.
  const std::optional<shipping::Error> bare = UnexplainedRefusal(highest, notes);
  // Walks backwards to change only the last refusal. The index runs one ahead of the element, so
  // the unsigned counter stops at from without wrapping below zero, and an empty list skips the
  // loop.
  for (size_t i = errors.size(); i > from; --i) {
    shipping::Error& e = errors[i - 1];
    const bool refusal = bare ? e.Type.empty() && e.Description == bare->Description : IsRefusal(e.Type);
    if (!refusal) continue;
    e.Description = transport::RefusalFailure(e.Description, status);
    return;
  }
}

// --- reading -------------------------------------------------------------------------

bool CheckReply(const xml::Node& root, std::string_view local_name, const Service& service, std::string* error) {
  auto e = soap::ExpectElement(root, local_name, Namespace(service));
  // ExpectElement returns a message on a mismatch and nothing on a match. A null error pointer is
  // allowed and just drops the message.
  if (!e) return true;
  if (error) *error = *e;
  return false;
}

namespace {

std::string NumberError(const xml::Node& n, const std::string& text) {
  return "cannot read \"" + text + "\" of <" + n.LocalName() + "> as a number";
}

}  // namespace

std::optional<double> ReadAmount(const xml::Node& n, std::string* error) {
  if (!n.exists()) return 0.0;
  const std::string text = n.Text();
  std::string t = Trim(text);
  if (t.empty()) return 0.0;
  std::string_view s = t;
  // from_chars takes no leading plus, so one is removed: "+5" reads as 5. "+-5" keeps its plus and
  // fails, instead of turning into -5.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Each test catches a different failure: text that is no number or is out of range, leftovers as
  // in "12abc", and "nan" or "inf", which from_chars does parse.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
    if (error) *error = NumberError(n, text);
    return std::nullopt;
  }
  return v;
}

// ReadAmount gives 0 for an absent or blank element as well as for a written 0; this tells them
// apart.
bool HasNumberText(const xml::Node& n) { return n.exists() && !Trim(n.Text()).empty(); }

std::optional<int64_t> ReadCount(const xml::Node& n, std::string* error) {
  if (!n.exists()) return int64_t{0};
  const std::string text = n.Text();
  std::string t = Trim(text);
  if (t.empty()) return int64_t{0};
  std::string_view s = t;
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  int64_t v = 0;
  // Only whole decimal numbers pass: "12.0" stops at the point and fails the end test, and a value
  // beyond 64 bits sets an error code.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    if (error) *error = NumberError(n, text);
    return std::nullopt;
  }
  return v;
}

std::optional<bool> ReadFlag(const xml::Node& n, std::string* error) {
  if (!n.exists()) return false;
  const std::string t = Trim(n.Text());
  if (t.empty()) return false;
  // The words are matched in lower case only, so "TRUE" is an error and not false.
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  if (error) *error = "cannot read \"" + t + "\" of <" + n.LocalName() + "> as true or false";
  return std::nullopt;
}

// --- exchange ------------------------------------------------------------------------

Exchange CallSOAP(const Service& service, std::string_view operation, const shipping::Params& params,
                  const xml::Element& request, const soap::Decoder& decode) {
  const std::string url = EndpointURL(service, params.DebugMode);
  soap::SOAPClient client(url, service.Profile);
  // Set before the call, so that the transaction read from the client further down has the
  // credentials masked.
  client.MaskPaths = CredentialMaskPaths();

  Exchange ex;
  auto decoder = [&](const xml::Node& content) -> std::optional<std::string> {
    if (!decode) return std::nullopt;
    // An exception thrown while decoding becomes a failure text, so the transaction below is still
    // recorded for an answer that could not be read.
    try {
      return decode(content);
    } catch (const std::exception& e) {
      return std::string("cannot read the answer: ") + e.what();
    }
  };
  // The steady clock keeps the duration right when the system time is adjusted during the call.
  const auto start = std::chrono::steady_clock::now();
  std::optional<soap::CallError> err = client.Call(SOAPAction(service, operation), request, decoder);
  const auto took = std::chrono::steady_clock::now() - start;

  // Filled in before the error is looked at, so failed calls also carry their transaction and
  // status.
  ex.Transaction = client.LastTransaction(std::chrono::duration_cast<std::chrono::nanoseconds>(took));
  ex.Status = client.LastStatus();
  if (err) {
    ex.Error = err->Message;
    ex.Unconfirmed = err->Unconfirmed;
  }
  return ex;
}

std::string Exchange::ChangeText() const {
  // Error is unset after a successful call, in which case an empty text is passed on.
  return transport::ChangeFailure(Error.value_or(std::string()), Unconfirmed);
}

}  // namespace zv::fedex
