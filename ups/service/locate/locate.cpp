/*
 * Builds the search request from the shipping parameters and turns the answer into the shared
 * Locations record in two steps. Parse reads the text and hands its root to Decode, which uses
 * ReadLocation for each drop location; MapLocatorResponse then copies the decoded records field by
 * field. Number checks happen during decoding, so the mapping step has no failure path. A single
 * unreadable number gives up the whole answer rather than one location.
 */
#include "ups/service/locate/locate.h"

#include <charconv>
#include <tuple>
#include <utility>

#include "ups/ups.h"

namespace zv::ups::locate {

xml::Element BuildLocatorRequest(const shipping::Params& p, std::string_view customer_context) {
  xml::Element req("LocatorRequest");
  xml::Element& request = req.Child("Request");
  request.Leaf("RequestAction", "Locator");
  request.Leaf("RequestOption", p.RequestOption);
  xml::Element& ref = request.Child("TransactionReference");
  ref.Leaf("CustomerContext", customer_context);
  ref.Leaf("XpciVersion", kXpciVersion);
  xml::Element& address = req.Child("OriginAddress").Child("AddressKeyFormat");
  address.Leaf("PoliticalDivision2", p.ShipCity);
  address.Leaf("PoliticalDivision1", p.ShipState);
  address.Leaf("AddressLine", p.ShipAddr1);
  address.Leaf("CountryCode", p.ShipCountry);
  address.Leaf("ConsigneeName", "");
  address.Leaf("PostcodePrimaryLow", p.ShipCode);
  address.Leaf("PostcodeExtendedLow", p.ShipCodeExtended);
  req.Child("Translate").Leaf("LanguageCode", "ENG");
  xml::Element& unit = req.Child("UnitOfMeasurement");
  unit.Leaf("Code", "MI");
  unit.Leaf("Description", "");
  return req;
}

namespace {

// An integer element: blank or absent reads as 0; anything else must be a
// whole number.
std::optional<int64_t> ReadWhole(const xml::Node& n, std::string* error) {
  const std::string text = n.Text();
  // The view points into text, so that string has to stay a named local for as long as s is used.
  // It also keeps the untrimmed wording for the error message.
  std::string_view s = Trim(text);
  if (s.empty()) return 0;
  // std::from_chars accepts a minus sign but no plus sign, so one leading plus is removed: "+5"
  // reads as 5. The test of the second character keeps "+-5" from turning into -5, and a lone "+"
  // is left in place to fail below.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // Parsing stops at the first character that is not a digit, so the end pointer must be checked
  // too: "3x" yields 3 but leaves "x" unread and is refused, as is "2.5". A value beyond int64_t
  // is reported through ec.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    if (error) *error = "cannot read \"" + text + "\" of <" + n.LocalName() + "> as a whole number";
    return std::nullopt;
  }
  return v;
}

std::optional<DropLocation> ReadLocation(const xml::Node& n, std::string* error) {
  DropLocation d;
  d.LocationID = n.Text("LocationID");
  xml::Node a = n.Child("AddressKeyFormat");
  d.ConsigneeName = a.Text("ConsigneeName");
  // Each AddressLine replaces the one before, so the last element is kept. Its own line breaks
  // stay in the string until SplitLines divides them.
  for (const xml::Node& line : a.Children("AddressLine")) d.AddressLine = line.Text();
  d.PoliticalDivision2 = a.Text("PoliticalDivision2");
  d.PoliticalDivision1 = a.Text("PoliticalDivision1");
  d.PostcodePrimaryLow = a.Text("PostcodePrimaryLow");
  d.PostcodeExtendedLow = a.Text("PostcodeExtendedLow");
  d.CountryCode = a.Text("CountryCode");
  d.PhoneNumber = n.Text("PhoneNumber");
  d.FaxNumber = n.Text("FaxNumber");

  // The three reads are chained so that a failure skips the ones after it and error keeps the
  // message of the first. It also means that a set lon implies distance and lat are set, which is
  // why one test covers the three dereferences.
  auto distance = ReadAmount(n.Path("Distance/Value"), error);
  auto lat = distance ? ReadAmount(n.Path("Geocode/Latitude"), error) : std::nullopt;
  auto lon = lat ? ReadAmount(n.Path("Geocode/Longitude"), error) : std::nullopt;
  if (!lon) return std::nullopt;
  d.DistanceValue = *distance;
  d.DistanceUnit = n.Text("Distance/UnitOfMeasurement/Code");
  d.Latitude = *lat;
  d.Longitude = *lon;

  for (const xml::Node& s : n.Path("ServiceOfferingList").Children("ServiceOffering"))
    d.Services.push_back({s.Text("Code"), s.Text("Description")});
  for (const xml::Node& block : n.Child("OperatingHours").Children("StandardHours")) {
    for (const xml::Node& day : block.Children("DayOfWeek")) {
      // A missing or blank Day is not a failure: it gives code 0, the entry is still added, and
      // DayCodeToStr later renders it as "0".
      auto code = ReadWhole(day.Child("Day"), error);
      if (!code) return std::nullopt;
      d.Days.push_back({*code, day.Text("OpenHours"), day.Text("CloseHours")});
    }
  }
  return d;
}

// "A\nB\nC" -> "A", "B".
std::pair<std::string, std::string> SplitLines(std::string_view text) {
  const size_t first = text.find('\n');
  if (first == std::string_view::npos) return {std::string(text), std::string()};
  // When no second line break follows, find returns npos and substr takes everything left: "A\nB"
  // gives "A" and "B". For "A\n" the rest is empty, and so is the second part.
  std::string_view rest = text.substr(first + 1);
  return {std::string(text.substr(0, first)), std::string(rest.substr(0, rest.find('\n')))};
}

}  // namespace

// Errors stated by the carrier are data here, not a decoding failure: an answer holding only Error
// elements decodes to a response with an empty Locations list.
std::optional<LocatorResponse> LocatorResponse::Decode(const xml::Node& root, std::string* error) {
  LocatorResponse r;
  for (const xml::Node& e : root.Child("Response").Children("Error"))
    r.Errors.push_back({e.Text("ErrorCode"), e.Text("ErrorDescription"), e.Text("ErrorSeverity")});
  for (const xml::Node& n : root.Child("SearchResults").Children("DropLocation")) {
    auto d = ReadLocation(n, error);
    // Locations already collected in r are dropped as well, so a caller gets either the full list
    // or none.
    if (!d) return std::nullopt;
    r.Locations.push_back(std::move(*d));
  }
  return r;
}

std::optional<LocatorResponse> LocatorResponse::Parse(std::string_view text, std::string* error) {
  auto doc = xml::Document::Parse(text, error);
  if (!doc) return std::nullopt;
  return Decode(doc->Root(), error);
}

std::string DayCodeToStr(int64_t day) {
  static constexpr std::string_view kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  // The range is tested before indexing because codes start at 1 and the table at 0: 1 takes
  // kNames[0], 7 takes kNames[6], while 0 and 8 come back as "0" and "8".
  if (day >= 1 && day <= 7) return std::string(kNames[day - 1]);
  return std::to_string(day);
}

shipping::Locations MapLocatorResponse(const LocatorResponse& answer) {
  shipping::Locations out;
  for (const ResponseError& e : answer.Errors) out.Errors.push_back({e.Code, e.Description, e.Severity});
  for (const DropLocation& d : answer.Locations) {
    shipping::DropLocation loc;
    loc.Type = "drop_location";
    loc.Name = d.ConsigneeName;
    // SplitLines returns both parts as one pair, and std::tie assigns them together; Addr2 becomes
    // empty for a one-line address.
    std::tie(loc.Addr1, loc.Addr2) = SplitLines(d.AddressLine);
    loc.City = d.PoliticalDivision2;
    loc.State = d.PoliticalDivision1;
    loc.ZipCode = d.PostcodePrimaryLow;
    loc.ZipCodeAddon = d.PostcodeExtendedLow;
    loc.Country = d.CountryCode;
    loc.PhoneNumber = d.PhoneNumber;
    loc.FaxNumber = d.FaxNumber;
    loc.Distance.Value = d.DistanceValue;
    loc.Distance.Unit = d.DistanceUnit;
    loc.ID = d.LocationID;
    loc.Geocode.Lat = d.Latitude;
    loc.Geocode.Long = d.Longitude;
    for (const ServiceOffering& s : d.Services) loc.AvailableServices.push_back({s.Code, s.Description});
    for (const DayOfWeek& day : d.Days) {
      shipping::Hours h;
      h.DayOfWeekCode = day.Day;
      h.DayOfWeek = DayCodeToStr(day.Day);
      h.Open = day.OpenHours;
      h.Close = day.CloseHours;
      loc.NormalHours.push_back(std::move(h));
    }
    out.Locations.push_back(std::move(loc));
  }
  return out;
}

}  // namespace zv::ups::locate
