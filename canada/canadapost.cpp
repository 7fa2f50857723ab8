/*
 * Builds Canada Post's XML requests for rates, tracking and non-contract shipments, sends them and
 * reads the answers into neutral records. PostDocument and GetTracking both go through Run, and
 * the readers take the body it returns, giving nullopt and a reason when the document is not the
 * expected one. A shipment takes more steps: ApplyFirstPackage before BuildNonContractShipment,
 * then ReadNonContractShipmentInfo, FetchLinks and AssembleShipment. FetchLinks is the one step
 * that starts threads, and it joins them before it returns.
 */
#include "canada/canadapost.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <thread>

#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "transport/http.h"
#include "transport/url.h"

namespace zv::canada {

std::string BaseURL(bool test) { return transport::EndpointURL("canada", test, test ? kTestURL : kProductionURL); }

std::string EscapePathSegment(std::string_view segment) { return transport::PathEscape(segment); }

std::string RenderDocument(const xml::Element& root) { return root.Indented("  ", "    "); }

// ---- exchanges ---------------------------------------------------------------

namespace {

// An HTTP error status is not a failure here: ok() stays true and the caller judges Status and
// Body. Only a transport failure sets Error, and then Body is empty and Status 0, while the
// Transaction is still filled from what arrived.
Exchange Run(const transport::HttpRequest& http, std::string recorded_request) {
  transport::HttpResponse answer = transport::Exchange(http);
  Exchange ex;
  ex.Transaction = transport::MakeTransaction(http.URL, std::move(recorded_request), answer);
  ex.Transaction.Duration = answer.HeadersDuration.count();
  if (!answer.ok()) {
    ex.Error = answer.Error;
    // After a failure the transport says whether the request went out. The caller needs this
    // because a shipment may exist although no answer came back.
    ex.Sent = answer.RequestSent;
    return ex;
  }
  ex.Body = answer.Body;
  ex.Status = answer.StatusCode;
  ex.Sent = true;
  return ex;
}

transport::BasicAuth Auth(const shipping::Params& p) { return transport::BasicAuth{p.Username, p.Password}; }

// A copy of outside text that is safe inside one log line.
std::string ForLog(std::string_view text) {
  std::string out;
  // Control characters become question marks, so a line break in carrier text cannot begin a log
  // line of its own. The bytes must be unsigned: where char is signed, UTF-8 bytes would be
  // negative, fall below 0x20 and be replaced too.
  for (unsigned char c : text) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  return out;
}

// A link as log lines name it: scheme, host and path, never its query.
std::string LinkForLog(std::string_view href) { return ForLog(transport::AddressForText(href)); }

// The reason for a failure is the parser's own where it gives one; an empty body is named as such,
// and "not XML" is the last resort. The error pointer may be null.
std::optional<xml::Document> ParseBody(std::string_view body, std::string* error) {
  std::string why;
  auto doc = xml::Document::Parse(body, &why);
  if (!doc && error) *error = body.empty() ? "empty answer" : (why.empty() ? "not XML" : why);
  return doc;
}

// Only the local name counts, so a prefix or another namespace passes. A reader that cares about
// the namespace has to compare it itself, as ReadNonContractShipmentInfo does.
bool HasRoot(const xml::Document& doc, std::string_view local_name, std::string* error) {
  if (doc.Root().LocalName() == local_name) return true;
  if (error) *error = "the document element is <" + doc.Root().Name() + ">, not <" + std::string(local_name) + ">";
  return false;
}

std::optional<double> Decimal(const xml::Node& n, std::string* error) {
  std::string why;
  auto v = xml::ReadDecimal(n, &why);
  if (!v && error) *error = "cannot read <" + n.LocalName() + ">: " + why;
  return v;
}

}  // namespace

Exchange PostDocument(const std::string& url, std::string_view media_type, const std::string& document,
                      const shipping::Params& p) {
  transport::HttpRequest http;
  http.Method = "POST";
  http.URL = url;
  http.Headers = {{"Accept", std::string(media_type)},
                  {"Content-Type", std::string(media_type)},
                  {"Accept-Language", "en-CA"}};
  http.Body = document;
  http.Auth = Auth(p);
  Exchange ex = Run(http, document);
  ex.Transaction.StatusCode = 0;  // the status of a document exchange is not recorded
  return ex;
}

Exchange GetTracking(const std::string& url, const shipping::Params& p) {
  transport::HttpRequest http;
  http.Method = "GET";
  http.URL = url;
  http.Auth = Auth(p);
  // Reading tracking data twice does no harm. PostDocument leaves this flag at its default, since
  // a shipment document sent twice could create two shipments.
  http.Replayable = true;
  return Run(http, std::string());
}

std::optional<std::vector<shipping::Error>> ReadMessages(std::string_view body) {
  auto doc = ParseBody(body, nullptr);
  // Some other document gives nullopt, while a messages document without any message gives an
  // empty list. AddMessages therefore can return true and add nothing.
  if (!doc || doc->Root().LocalName() != "messages") return std::nullopt;
  std::vector<shipping::Error> out;
  for (const xml::Node& m : doc->Root().Children("message")) out.push_back({m.Text("code"), m.Text("description"), ""});
  return out;
}

bool AddMessages(std::string_view body, shipping::List<shipping::Error>& errors) {
  auto messages = ReadMessages(body);
  if (!messages) return false;
  for (auto& m : *messages) errors.push_back(std::move(m));
  return true;
}

// The HTTP status is part of the text because an error page, say one sent with 503, arrives as a
// completed exchange and only the reader notices that it is the wrong document.
shipping::Error UnreadableAnswer(std::string_view what, const Exchange& ex, const std::string& why) {
  shipping::Error e;
  e.Description = "the carrier's answer (HTTP " + std::to_string(ex.Status) + ") is not a " + std::string(what) +
                  " document: " + why;
  return e;
}

// ---- rates -------------------------------------------------------------------

xml::Element BuildMailingScenario(const shipping::Params& p) {
  // Calling front() on an empty list is undefined, so the caller has to turn away a request
  // without packages first.
  const shipping::Package& pkg = p.Packages.front();
  xml::Element root("mailing-scenario", std::string(kRateNS));
  root.Leaf("customer-number", p.AccountNumber);
  xml::Element& parcel = root.Child("parcel-characteristics");
  parcel.Opt("weight", pkg.Weight);
  // The length alone decides whether dimensions are sent: a package of 0 by 8 by 4 goes out with
  // its weight only.
  if (pkg.Length != 0)
    parcel.Child("dimensions").Opt("length", pkg.Length).Opt("height", pkg.Height).Opt("width", pkg.Width);
  // The COV option and its amount are written together, and only for a positive insured value.
  if (pkg.InsuredValue > 0) {
    xml::Element& option = root.Child("options").Child("option");
    option.Leaf("option-code", "COV");
    option.Leaf("option-amount", pkg.InsuredValue);
  }
  xml::Element& dest = root.Child("destination");
  if (p.ToCountry == "US") dest.Child("united-states").Leaf("zip-code", p.ToCode);
  else if (p.ToCountry == "CA") dest.Child("domestic").Leaf("postal-code", p.ToCode);
  root.Leaf("origin-postal-code", p.ShipCode);
  return root;
}

std::optional<std::vector<shipping::Rate>> ReadPriceQuotes(std::string_view body, std::string* error,
                                                           std::vector<std::string>* unpriced) {
  auto doc = ParseBody(body, error);
  if (!doc || !HasRoot(*doc, "price-quotes", error)) return std::nullopt;
  std::vector<shipping::Rate> out;
  for (const xml::Node& q : doc->Root().Children("price-quote")) {
    const xml::Node due_node = q.Path("price-details/due");
    if (!due_node.exists()) {
      // No price given: the service is not quoted (never at 0).
      if (unpriced) unpriced->push_back(q.Text("service-name") + " (" + q.Text("service-code") + ")");
      continue;
    }
    auto due = Decimal(due_node, error);
    // One unreadable price drops the quotes already collected too, so the caller never takes a
    // partial list for the full one. A missing price, handled above, costs only its own quote.
    if (!due) return std::nullopt;
    shipping::Rate r;
    r.Desc = q.Text("service-name");
    r.Rate = *due;
    r.Currency = "CAD";
    r.ServiceCode = q.Text("service-code");
    r.EstDeliveryTime = q.Text("service-standard/expected-delivery-date");
    out.push_back(std::move(r));
  }
  return out;
}


// ---- tracking ----------------------------------------------------------------

std::string TrackingURL(const shipping::Params& p) {
  return BaseURL(p.DebugMode) + "/vis/track/pin/" + EscapePathSegment(p.TrackingNumber) + "/detail";
}

std::optional<shipping::TrackResponse> ReadTrackingDetail(std::string_view body, const std::string& tracking_number,
                                                          std::string* error) {
  auto doc = ParseBody(body, error);
  if (!doc || !HasRoot(*doc, "tracking-detail", error)) return std::nullopt;
  const xml::Node root = doc->Root();
  shipping::TrackResponse t;
  t.ShipmentId = tracking_number;
  t.Destination.PostalCode = root.Text("destination-postal-id");
  t.Service.Description = root.Text("service-name");
  // Added without a check, so a detail that has no customer-ref-1 still yields one reference
  // entry.
  t.ReferenceNumbers.push_back({"", root.Text("customer-ref-1")});
  shipping::TrackingPackage pkg;
  pkg.TrackingNumber = tracking_number;
  // Marked before the loop, so the list counts as present even when the pin has no events yet.
  pkg.Activity.MakePresent();
  for (const xml::Node& o : root.Path("significant-events").Children("occurrence")) {
    shipping::Activity a;
    a.Description = o.Text("event-description");
    a.Location.City = o.Text("event-site");
    a.Location.State = o.Text("event-province");
    a.Location.Country = "CA";
    // The three parts are joined as text, not parsed: 2024-03-05, 13:34:00 and EST become
    // "2024-03-05 13:34:00 EST".
    a.Time = o.Text("event-date") + " " + o.Text("event-time") + " " + o.Text("event-time-zone");
    a.StatusCode = o.Text("event-identifier");
    pkg.Activity.push_back(std::move(a));
  }
  t.Packages.push_back(std::move(pkg));
  return t;
}

// ---- non-contract shipments ----------------------------------------------------

void ApplyFirstPackage(shipping::Params& p) {
  // Without packages the request keeps its own weight and dimensions. BuildNonContractShipment
  // reads those fields and not the package list, so this step has to come before it.
  if (p.Packages.empty()) return;
  const shipping::Package& first = p.Packages.front();
  p.Weight = first.Weight;
  p.Length = first.Length;
  p.Width = first.Width;
  p.Height = first.Height;
}

xml::Element BuildNonContractShipment(const shipping::Params& p) {
  xml::Element root("non-contract-shipment", std::string(kNCShipmentNS));
  xml::Element& spec = root.Child("delivery-spec");
  spec.Leaf("service-code", p.Service);

  xml::Element& sender = spec.Child("sender");
  sender.Leaf("company", p.Shipper);
  sender.Leaf("contact-phone", p.ShipPhone);
  sender.Child("address-details")
      .Opt("address-line-1", p.ShipAddr1)
      .Opt("city", p.ShipCity)
      .Opt("prov-state", p.ShipState)
      .Opt("postal-zip-code", p.ShipCode);

  xml::Element& dest = spec.Child("destination");
  dest.Opt("name", p.ToName);
  dest.Child("address-details")
      .Opt("address-line-1", p.ToAddr1)
      .Opt("city", p.ToCity)
      .Opt("prov-state", p.ToState)
      .Opt("postal-zip-code", p.ToCode)
      .Opt("country-code", p.ToCountry);
  dest.Opt("client-voice-number", p.ToPhone);

  // The presence of customs lines, not the destination country, decides on both the RASE option
  // here and the customs block further down. Keep the two on the same condition so that they
  // appear together.
  const bool customs = !p.Customs.empty();
  if (customs) spec.Child("options").Child("option").Leaf("option-code", "RASE");

  xml::Element& parcel = spec.Child("parcel-characteristics");
  parcel.Opt("weight", p.Weight);
  parcel.Child("dimensions").Opt("length", p.Length).Opt("height", p.Height).Opt("width", p.Width);

  spec.Child("preferences").Leaf("show-packing-instructions", true);

  if (customs) {
    xml::Element& c = spec.Child("customs");
    c.Leaf("currency", "CAD");
    // SOG is the reason sent when the request names none.
    c.Leaf("reason-for-export", p.ReasonForExport.empty() ? std::string("SOG") : p.ReasonForExport);
    xml::Element& skus = c.Child("sku-list");
    for (const shipping::CustomsLine& line : p.Customs) {
      skus.Child("item")
          .Opt("customs-number-of-units", line.CustomsQuantity)
          .Opt("customs-description", line.CustomsDescription)
          .Opt("unit-weight", line.CustomsWeight)
          .Opt("customs-value-per-unit", line.CustomsLineAmount);
    }
  }
  return root;
}

// The account number is escaped as one segment, so a slash in it cannot change the path.
std::string ShipmentURL(const shipping::Params& p) {
  return BaseURL(p.DebugMode) + "/rs/" + EscapePathSegment(p.AccountNumber) + "/ncshipment";
}

// Only an empty body leads to another attempt, whatever its status. A body ends the loop even if
// it is an error page, so callers must ask Refused() before they use Contents. After a transport
// failure Contents is still empty, and Status is that of an earlier attempt or 0.
void Link::Get(const std::string& username, const std::string& password, int retries, const Pause& pause) {
  // The count is of repeats, not of attempts: kLinkRetries of 6 allows seven GETs.
  for (int attempt = 0; attempt <= retries; ++attempt) {
    transport::HttpRequest http;
    http.Method = "GET";
    http.URL = Href;
    http.Headers = {{"Accept", MediaType}};
    http.Auth = transport::BasicAuth{username, password};
    http.Replayable = true;
    transport::HttpResponse answer = transport::Exchange(http);
    if (!answer.ok()) {
      log::Line("canada: fetching " + LinkForLog(Href) + " failed: " + ForLog(answer.Error));
      return;
    }
    Status = answer.StatusCode;
    Contents = std::move(answer.Body);
    if (!Contents.empty()) return;
    if (pause) pause();
  }
}

std::string Link::EncodedContents() const { return helpers::EncodeBase64(Contents); }

void OneSecond() { std::this_thread::sleep_for(std::chrono::seconds(1)); }

std::optional<NonContractShipmentInfo> ReadNonContractShipmentInfo(std::string_view body, std::string* error) {
  auto doc = ParseBody(body, error);
  if (!doc || !HasRoot(*doc, "non-contract-shipment-info", error)) return std::nullopt;
  const xml::Node root = doc->Root();
  // HasRoot has compared the local name only, so the namespace is checked here, as an exact
  // string.
  if (root.NamespaceURI() != kNCShipmentNS) {
    if (error) *error = "<non-contract-shipment-info> is in space \"" + root.NamespaceURI() + "\", not \"" +
                        std::string(kNCShipmentNS) + "\"";
    return std::nullopt;
  }
  NonContractShipmentInfo info;
  info.ShipmentId = root.Text("shipment-id");
  info.TrackingPin = root.Text("tracking-pin");
  for (const xml::Node& l : root.Path("links").Children("link"))
    info.Links.push_back({l.Attr("rel"), l.Attr("href"), l.Attr("media-type"), {}});
  return info;
}

// The root's name is not checked. When the body does not parse, *given is left untouched, so the
// caller must set it beforehand; otherwise it is set before the number is read and holds even if
// that fails.
std::optional<double> ReadReceiptCharge(std::string_view body, std::string* error, bool* given) {
  auto doc = ParseBody(body, error);
  if (!doc) return std::nullopt;
  const xml::Node amount = doc->Root().Path(kReceiptCharge);
  if (given) *given = amount.exists();
  return Decimal(amount, error);
}

namespace {

// The part of a link that decides where credentials go. Both strings are in lower case, and the
// authority keeps any port other than the https default.
struct Origin {
  std::string Scheme, Authority;
};

std::optional<Origin> OriginOf(std::string_view url) {
  // Blanks, control characters and backslashes are refused because URL readers treat them
  // differently; some take a backslash for a slash. The host compared here could then differ from
  // the host contacted.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  auto sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  Origin o;
  o.Scheme = helpers::ToLower(url.substr(0, sep));
  std::string_view rest = url.substr(sep + 3);
  o.Authority = helpers::ToLower(rest.substr(0, rest.find_first_of("/?#")));
  // In "carrier@other" the host is "other" and the rest a user name, so a link with a user part is
  // refused outright.
  if (o.Authority.empty() || o.Authority.find('@') != std::string::npos) return std::nullopt;
  // Port 443 is the default of https, so a link that spells it out must equal one that does not.
  // The ":443" is four characters, and the size test keeps an authority of nothing else from
  // becoming empty.
  if (o.Scheme == "https" && o.Authority.size() > 4 && o.Authority.ends_with(":443"))
    o.Authority.resize(o.Authority.size() - 4);
  return o;
}

}  // namespace

// Both sides must be https, so with a plain http base URL no link qualifies and FetchLinks skips
// all but "self". A URL that OriginOf refuses gives false on either side.
bool IsCarrierLink(std::string_view href, std::string_view base_url) {
  auto link = OriginOf(href);
  auto base = OriginOf(base_url);
  return link && base && link->Scheme == "https" && base->Scheme == "https" && link->Authority == base->Authority;
}

std::vector<Link> FetchLinks(const std::vector<Link>& links, const shipping::Params& p, std::string_view base_url,
                             const Link::Pause& pause, std::vector<Link>* skipped) {
  // These point into the caller's list, which outlives the workers because they are joined before
  // the return.
  std::vector<const Link*> todo;
  for (const Link& link : links) {
    // The "self" link is passed over silently: it is neither logged nor put into skipped.
    if (link.Rel == "self") continue;
    if (!IsCarrierLink(link.Href, base_url)) {
      log::Line("canada: link \"" + ForLog(link.Rel) + "\" not fetched: " + LinkForLog(link.Href) +
                " is not the carrier's host over https");
      if (skipped) skipped->push_back(link);
      continue;
    }
    todo.push_back(&link);
  }
  // A few workers take the links in turn; each fetch appends its link to
  // the result as it finishes.
  std::mutex mu;
  // next and fetched are shared by the workers and touched only under mu until they are joined.
  size_t next = 0;
  std::vector<Link> fetched;
  auto work = [&] {
    for (;;) {
      // Each worker fetches into its own copy of the link, so Get can write Status and Contents
      // without the lock. Holding mu during the fetch would make the workers run one after
      // another.
      Link own;
      {
        std::lock_guard<std::mutex> lock(mu);
        if (next == todo.size()) return;
        own = *todo[next++];
      }
      own.Get(p.Username, p.Password, kLinkRetries, pause);
      std::lock_guard<std::mutex> lock(mu);
      fetched.push_back(std::move(own));
    }
  };
  std::vector<std::jthread> workers;
  // Three links start three threads, twenty start eight, and none start none.
  for (size_t i = 0; i < std::min(todo.size(), kMaxParallelFetches); ++i) workers.emplace_back(work);
  // The joins must come before the return: the jthread destructors would also join, but only after
  // the result had been handed over, while workers could still be appending to it.
  for (auto& w : workers) w.join();
  return fetched;
}

shipping::Shipment AssembleShipment(const NonContractShipmentInfo& info, const std::vector<Link>& fetched,
                                    shipping::List<shipping::Error> messages,
                                    shipping::List<shipping::Transaction>& transactions,
                                    const std::vector<Link>& skipped) {
  shipping::Shipment s;
  s.Errors = std::move(messages);
  s.TrackingNumber = info.TrackingPin;
  s.ShipmentId = info.ShipmentId;
  s.Charges = 0;
  // Addresses that gave a label. The fetched links come in the order they finished, so the
  // answer's label links are matched by Href and not by position.
  std::set<std::string> labelled;
  bool label_link = false, receipt_link = false;
  // Looks at the links the answer named, not at those fetched, so that a link that was skipped or
  // failed is not reported as never sent.
  for (const Link& link : info.Links) {
    label_link = label_link || link.Rel == "label";
    receipt_link = receipt_link || link.Rel == "receipt";
  }
  for (const Link& link : fetched) {
    if (link.MediaType == kNCShipmentMediaType) {
      shipping::Transaction t;
      t.Response = link.Contents;
      t.URL = link.Href;
      transactions.push_back(std::move(t));
    }
    // This only logs. The entry for the user comes from the later loop over info.Links, which
    // finds the link missing in labelled.
    if (link.Rel == "label" && !link.Contents.empty() && link.Refused())
      log::Line("canada: the label at " + LinkForLog(link.Href) + " was answered with HTTP " +
                std::to_string(link.Status) + "; no label taken");
    if (link.Rel == "label" && !link.Contents.empty() && !link.Refused()) {
      shipping::ShipmentPackage pkg;
      pkg.TrackingNumber = info.TrackingPin;
      pkg.LabelFormat = link.MediaType;
      pkg.Label = link.EncodedContents();
      s.Packages.push_back(std::move(pkg));
      labelled.insert(link.Href);
    }
    // A charge that could not be read is said, never passed off as 0.
    if (link.Rel == "receipt" && (link.Refused() || link.Contents.empty())) {
      if (link.Refused())
        log::Line("canada: the receipt at " + LinkForLog(link.Href) + " was answered with HTTP " +
                  std::to_string(link.Status) + "; no charge read");
      s.Charges = 0;
      s.Errors.push_back({"",
                          "the charge could not be read: the receipt " + transport::AddressForText(link.Href) +
                              " could not be fetched",
                          ""});
    } else if (link.Rel == "receipt") {
      std::string why;
      bool given = false;
      auto charge = ReadReceiptCharge(link.Contents, &why, &given);
      // An absent charge reads as 0 with given false, which sets it apart from a receipt that
      // really charges 0; only the absent one adds an entry.
      if (charge && !given) s.Errors.push_back(shipping::NoChargeEntry("the shipment", kReceiptCharge, "charges"));
      if (!charge) {
        log::Line("canada: cannot read the receipt at " + LinkForLog(link.Href) + ": " + ForLog(why));
        s.Errors.push_back({"",
                            "the charge could not be read: the receipt " + transport::AddressForText(link.Href) +
                                " does not read: " + why,
                            ""});
      }
      // An unreadable charge counts as 0 next to the entry just added. If there are several
      // receipts, the one fetched last sets the value.
      s.Charges = charge.value_or(0);
    }
  }
  for (const Link& link : info.Links) {
    // Covers every way a label can be missing: a link skipped by the host check, a failed fetch,
    // an empty body or a refusal.
    if (link.Rel != "label" || labelled.count(link.Href)) continue;
    shipping::Error e;
    e.Description = "shipment " + info.ShipmentId + " (tracking pin " + info.TrackingPin +
                    ") was created but its label could not be fetched from " + transport::AddressForText(link.Href);
    s.Errors.push_back(std::move(e));
  }
  // A created shipment whose answer links no label at all is no finished
  // shipment either.
  if (!label_link && (!info.ShipmentId.empty() || !info.TrackingPin.empty()))
    s.Errors.push_back({"", std::string(kNoLabelSent), ""});
  // Without a receipt the answer gives no charge at all.
  if (!receipt_link) s.Errors.push_back(shipping::NoChargeEntry("the shipment", "receipt link", "charges"));
  for (const Link& link : skipped) {
    if (link.Rel == "label") continue;  // said above
    shipping::Error e;
    e.Description = "the " + link.Rel + " link of shipment " + info.ShipmentId + " was not fetched: " +
                    transport::AddressForText(link.Href) + " is not the carrier's host over https";
    s.Errors.push_back(std::move(e));
  }
  return s;
}

}  // namespace zv::canada
