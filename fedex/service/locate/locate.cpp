/*
 * Turns the XML answer of a location search into nested records: relationships, the locations with
 * their distances, and the contact, address and opening hours of each. Everything is text copied
 * as it comes except the distance, which is read as a number. A wrong root or an unreadable
 * distance gives nullopt for the whole reply.
 */
#include "fedex/service/locate/locate.h"

namespace zv::fedex::locate {

std::optional<SearchLocationsReply> SearchLocationsReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "SearchLocationsReply", kLocateService, error)) return std::nullopt;
  SearchLocationsReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  for (const xml::Node& rel : root.Children("AddressToLocationRelationships")) {
    AddressToLocationRelationship out;
    for (const xml::Node& dl : rel.Children("DistanceAndLocationDetails")) {
      DistanceAndLocationDetail d;
      // One distance that does not read discards the whole search, including locations already
      // decoded.
      auto dist = ReadAmount(dl.Path("Distance/Value"), error);
      if (!dist) return std::nullopt;
      d.DistanceValue = *dist;
      d.DistanceUnits = dl.Text("Distance/Units");
      xml::Node ld = dl.Child("LocationDetail");
      // A reference into d, so the lines below fill the record in place. It must not be used after
      // d is moved into the list.
      LocationDetail& l = d.LocationDetail;
      l.LocationId = ld.Text("LocationId");
      l.LocationType = ld.Text("LocationType");
      l.MapUrl = ld.Text("MapUrl");
      xml::Node ca = ld.Child("LocationContactAndAddress");
      xml::Node c = ca.Child("Contact");
      // Filled by position in the order Contact declares its fields. All five are strings, so a
      // swapped pair would still compile.
      l.Contact = {c.Text("PersonName"), c.Text("CompanyName"), c.Text("PhoneNumber"), c.Text("FaxNumber"),
                   c.Text("EMailAddress")};
      xml::Node a = ca.Child("Address");
      for (const xml::Node& s : a.Children("StreetLines")) l.Address.StreetLines.push_back(s.Text());
      l.Address.City = a.Text("City");
      l.Address.StateOrProvinceCode = a.Text("StateOrProvinceCode");
      l.Address.PostalCode = a.Text("PostalCode");
      l.Address.CountryCode = a.Text("CountryCode");
      for (const xml::Node& x : ca.Path("AddressAncillaryDetail").Children("AdditionalDescriptions"))
        l.AdditionalDescriptions.push_back(x.Text());
      for (const xml::Node& x : ld.Children("Attributes")) l.Attributes.push_back(x.Text());
      for (const xml::Node& h : ld.Children("NormalHours")) {
        DayHours day;
        day.DayofWeek = h.Text("DayofWeek");
        day.OperationalHours = h.Text("OperationalHours");
        // A day without Hours entries keeps an empty list, and OperationalHours then has to tell
        // whether it is open.
        for (const xml::Node& t : h.Children("Hours")) day.Hours.push_back({t.Text("Begins"), t.Text("Ends")});
        l.NormalHours.push_back(std::move(day));
      }
      out.DistanceAndLocationDetails.push_back(std::move(d));
    }
    r.AddressToLocationRelationships.push_back(std::move(out));
  }
  return r;
}

}  // namespace zv::fedex::locate
