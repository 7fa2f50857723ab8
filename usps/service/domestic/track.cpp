/*
 * Writes the tracking request and reads the answer in one pass, filling the record as it goes. The
 * early returns look alike to a caller, who tells them apart by *error, Root and HasTrackInfo: a
 * foreign document or one without TrackInfo sets no error here.
 */
#include "usps/service/domestic/track.h"

namespace zv::usps::domestic {
namespace {

// Dates and times stay as the carrier's text, so no event can fail the read.
TrackEvent ReadEvent(const xml::Node& n) {
  TrackEvent e;
  e.EventTime = n.Text("EventTime");
  e.EventDate = n.Text("EventDate");
  e.Event = n.Text("Event");
  e.EventCity = n.Text("EventCity");
  e.EventState = n.Text("EventState");
  e.EventZIPCode = n.Text("EventZIPCode");
  e.EventCode = n.Text("EventCode");
  return e;
}

}  // namespace

xml::Element TrackFieldRequest::ToXML() const {
  xml::Element e("TrackFieldRequest");
  e.Attr("USERID", UserID);
  e.Leaf("Revision", Revision);
  e.Leaf("ClientIp", ClientIp);
  e.Leaf("SourceId", SourceId);
  // The number travels as an attribute of an otherwise empty element, not as its text.
  e.Child("TrackID").Attr("ID", TrackID);
  return e;
}

TrackResponse ParseTrackResponse(std::string_view body, std::string* error) {
  TrackResponse out;
  auto doc = ParseAnswer(body, error);
  if (!doc) return out;
  out.Root = doc->Root().Name();
  // A document of another kind tracks nothing: what it holds is not read.
  if (out.Root != "TrackResponse") return out;
  xml::Node info = doc->Root().Child("TrackInfo");
  if (!info) return out;
  // Set before the children are read, so it stays true when a later child fails.
  out.HasTrackInfo = true;
  TrackInfo& t = out.TrackInfo;
  t.ID = info.Attr("ID");
  // Children in document order, so that a failure keeps what came before.
  for (const xml::Node& c : info.Children()) {
    // Elements with other names are skipped. A repeated single-value element overwrites the
    // earlier one, while each TrackDetail is appended in document order.
    std::string name = c.LocalName();
    if (name == "Error") t.Error = ReadErrorElement(c);
    else if (name == "Service") t.Service = c.Text();
    else if (name == "ServiceTypeCode") {
      auto code = xml::ReadInteger(c, error);
      // A StatusSummary placed before a bad code is kept, and a TrackDetail after it is lost.
      if (!code) return out;
      t.ServiceTypeCode = *code;
    } else if (name == "DestinationCity") t.DestinationCity = c.Text();
    else if (name == "DestinationState") t.DestinationState = c.Text();
    else if (name == "DestinationZip") t.DestinationZip = c.Text();
    else if (name == "OriginCity") t.OriginCity = c.Text();
    else if (name == "OriginState") t.OriginState = c.Text();
    else if (name == "OriginZip") t.OriginZip = c.Text();
    else if (name == "PredictedDeliveryDate") t.PredictedDeliveryDate = c.Text();
    else if (name == "StatusSummary") t.StatusSummary = c.Text();
    else if (name == "TrackSummary") t.TrackSummary = ReadEvent(c);
    else if (name == "TrackDetail") t.TrackDetail.push_back(ReadEvent(c));
  }
  return out;
}

}  // namespace zv::usps::domestic
