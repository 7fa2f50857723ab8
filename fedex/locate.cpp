// Drop-off locations (Locations Service v5).
#include <cctype>
#include <charconv>
#include <cmath>

#include "fedex/carrier.h"
#include "transport/url.h"

namespace zv::fedex {

namespace {

// Links the three-letter code of a weekday in a reply to its full name and its number, as
// MapLocation looks them up.
struct Day {
  std::string_view Code, Name;
  int64_t Number;
};

// Numbering starts at 1 on Sunday and ends at 7 on Saturday; the lookup goes by code, so the order
// of the rows does not matter.
constexpr Day kDays[] = {{"SUN", "Sunday", 1},   {"MON", "Monday", 2}, {"TUE", "Tuesday", 3},
                         {"WED", "Wednesday", 4}, {"THU", "Thursday", 5}, {"FRI", "Friday", 6},
                         {"SAT", "Saturday", 7}};

// The values of one query parameter of a link, in order; nullopt when the
// link does not read as a URL.
std::optional<std::vector<std::string>> QueryValues(std::string_view link, std::string_view key) {
  // A control character or DEL anywhere rejects the whole link. The cast matters where char is
  // signed: without it a UTF-8 byte of 0x80 or above would be negative and count as below 0x20.
  for (char c : link)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
  std::vector<std::string> values;
  const size_t q = link.find('?');
  // A link without a query is still readable: it yields an empty list, not nullopt.
  if (q == std::string_view::npos) return values;
  std::string_view query = link.substr(q + 1);
  // The fragment is no part of the query and would otherwise stick to the last value.
  if (size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // The last pair needs its own case: npos + 1 wraps to 0, so substr would return the same text
    // again and the loop would not end.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    auto k = transport::QueryUnescape(pair.substr(0, eq));
    // A key without "=" counts as present with an empty value.
    auto v = transport::QueryUnescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!k || !v) continue;  // a broken pair is skipped
    // Keys are compared after unescaping, so an escaped spelling of the key matches too, and a
    // repeated key adds one value per occurrence.
    if (*k == key) values.push_back(*v);
  }
  return values;
}

std::optional<double> ReadNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // from_chars takes no leading plus, so one is dropped here. "+40.5" reads as 40.5, while "+-5"
  // keeps its plus and fails.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be a number: "40.5N" stops before the N and is refused. The general format
  // also reads "inf" and "nan", which isfinite turns away.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

shipping::DropLocation MapLocation(const locate::DistanceAndLocationDetail& d) {
  const locate::LocationDetail& l = d.LocationDetail;
  shipping::DropLocation out;
  out.Type = l.LocationType;
  out.Name = l.Contact.CompanyName;
  // The address lines are optional, so each index is checked first; lines after the second are not
  // carried over.
  if (l.Address.StreetLines.size() > 0) out.Addr1 = l.Address.StreetLines[0];
  if (l.Address.StreetLines.size() > 1) out.Addr2 = l.Address.StreetLines[1];
  out.City = l.Address.City;
  out.State = l.Address.StateOrProvinceCode;
  out.ZipCode = l.Address.PostalCode;
  out.Country = l.Address.CountryCode;
  out.PhoneNumber = l.Contact.PhoneNumber;
  out.FaxNumber = l.Contact.FaxNumber;
  out.Email = l.Contact.EMailAddress;
  out.Distance.Value = d.DistanceValue;
  out.Distance.Unit = d.DistanceUnits;
  out.ID = l.LocationId;
  out.Geocode = MapToGeo(l.MapUrl);
  // Each attribute is kept as sent, next to a readable form: "DROP_BOX" comes with "Drop Box".
  for (const std::string& a : l.Attributes) out.AvailableServices.push_back({a, UpperSnakeToDesc(a)});
  for (const locate::DayHours& h : l.NormalHours) {
    shipping::Hours hours;
    // Listed hours win over the OperationalHours word, and just the first range of a day is used.
    if (!h.Hours.empty()) {
      hours.Open = h.Hours.front().Begins;
      hours.Close = h.Hours.front().Ends;
    } else if (h.OperationalHours == "OPEN_ALL_DAY") {
      hours.Open = "00:00:00";
      hours.Close = "23:59:59";
    } else {
      // A day with neither listed hours nor the all-day word is left out of NormalHours instead of
      // appearing with blank times.
      continue;
    }
    // The text as received is the fallback; the loop replaces it with the full name when the code
    // is known, so "MON" becomes "Monday" with code 2.
    hours.DayOfWeek = h.DayofWeek;
    for (const Day& day : kDays) {
      if (h.DayofWeek == day.Code) {
        hours.DayOfWeek = std::string(day.Name);
        hours.DayOfWeekCode = day.Number;
      }
    }
    out.NormalHours.push_back(std::move(hours));
  }
  for (size_t i = 0; i < l.AdditionalDescriptions.size(); ++i) {
    // The separator goes before each description but the first, so the text has no trailing line
    // break.
    if (i > 0) out.Desc += "\n";
    out.Desc += l.AdditionalDescriptions[i];
  }
  return out;
}

}  // namespace

// Lowercases the code, turns underscores into spaces and capitalizes a letter that follows a
// character that is neither letter nor digit. A digit also ends the start of a word, so "2DAY_AM"
// becomes "2day Am".
std::string UpperSnakeToDesc(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  bool word_start = true;
  for (char c : code) {
    char ch = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool alnum = std::isalnum(static_cast<unsigned char>(ch)) != 0;
    if (word_start && std::isalpha(static_cast<unsigned char>(ch)))
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out += ch;
    word_start = !alnum;
  }
  return out;
}

// Takes the first two nonzero numbers in the "markers" values as latitude and longitude. For
// "size:mid|40.5,-73.9" the first part is no number, 40.5 becomes Lat and -73.9 Long. An
// unreadable link or one without markers returns the default Geocode.
shipping::Geocode MapToGeo(std::string_view link) {
  shipping::Geocode g;
  auto markers = QueryValues(link, "markers");
  if (!markers) return g;
  // Declared outside the loop, so a latitude found in one markers value can be completed by a
  // longitude from the next.
  bool have_lat = false;
  for (const std::string& value : *markers) {
    std::string_view rest = value;
    while (true) {
      const size_t cut = rest.find_first_of("|,");
      std::string_view part = rest.substr(0, cut);
      if (auto v = ReadNumber(part); v && *v != 0) {
        if (!have_lat) {
          g.Lat = *v;
          have_lat = true;
        } else {
          g.Long = *v;
          return g;
        }
      }
      // Must come before the cut below: with npos, cut + 1 would be 0 and the same text would be
      // scanned forever.
      if (cut == std::string_view::npos) break;
      rest = rest.substr(cut + 1);
    }
  }
  return g;
}

xml::Element BuildSearchLocationsRequest(const shipping::Params& params, const helpers::ZonedTime& now) {
  // The defaults go into a copy, so the caller's parameters stay as they were.
  shipping::Params p = params;
  // A zero or negative radius becomes 100, sent in miles below; the result count is replaced only
  // when it is exactly 0.
  if (p.Radius < 1) p.Radius = 100;
  if (p.ResultsRequested == 0) p.ResultsRequested = 10;
  HeaderOptions header;
  header.Region = "CA";
  xml::Element req = NewRequest(kLocateService, "SearchLocationsRequest", p, header);
  req.Leaf("EffectiveDate", now.Date());
  req.Leaf("LocationsSearchCriterion", "ADDRESS");
  req.Child("Address")
      .Opt("City", p.ShipCity)
      .Opt("StateOrProvinceCode", p.ShipState)
      .Opt("PostalCode", p.ShipCode)
      .Opt("CountryCode", p.ShipCountry);
  req.Leaf("MultipleMatchesAction", "RETURN_ALL");
  xml::Element& sort = req.Child("SortDetail");
  sort.Leaf("Criterion", "DISTANCE");
  sort.Leaf("Order", "LOWEST_TO_HIGHEST");
  xml::Element& c = req.Child("Constraints");
  c.Child("RadiusDistance").Opt("Value", p.Radius).Leaf("Units", "MI");
  // Each attribute becomes its own RequiredLocationAttributes element.
  for (const std::string& a : p.Attributes) c.Opt("RequiredLocationAttributes", a);
  c.Opt("ResultsRequested", p.ResultsRequested);
  return req;
}

shipping::Locations MapSearchLocationsReply(const locate::SearchLocationsReply& reply) {
  shipping::Locations out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kAllAsReceived);
  // Only the first relationship is read, and front() on an empty list would be undefined.
  if (!reply.AddressToLocationRelationships.empty()) {
    for (const locate::DistanceAndLocationDetail& d :
         reply.AddressToLocationRelationships.front().DistanceAndLocationDetails)
      out.Locations.push_back(MapLocation(d));
  }
  // The nothing-found entry is added only if the notifications gave no error, so it does not cover
  // the carrier's own explanation.
  if (out.Locations.empty() && out.Errors.empty()) out.Errors.push_back(NothingFoundEntry(reply));
  return out;
}

shipping::OpResult Carrier::FindLocations() {
  const shipping::Params p = request_.Params;
  auto call = CallService<locate::SearchLocationsReply>(kLocateService, locate::kSearchLocations, p,
                                                        BuildSearchLocationsRequest(p, helpers::ZonedTime::Now()));
  // The reply is dereferenced only once the exchange is known to have succeeded.
  if (!call.Ex.ok()) return Failed<shipping::Locations>(call.Ex);
  return Answer(call.Ex, MapSearchLocationsReply(*call.Reply));
}

}  // namespace zv::fedex
