/*
 * Reads a TimeInTransitResponse into one summary per service, in the order of the answer; a wrong
 * root yields no result, while an answer without services yields an empty list.
 */
#include "ups/service/tnt/tnt.h"

#include "ups/ups.h"

namespace zv::ups::tnt {

std::optional<TimeInTransitResponse> TimeInTransitResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "TimeInTransitResponse", kTnTNS, error)) return std::nullopt;
  TimeInTransitResponse r;
  for (const xml::Node& s : root.Path("TransitResponse").Children("ServiceSummary")) {
    ServiceSummary sum;
    sum.Code = s.Text("Service/Code");
    sum.Description = s.Text("Service/Description");
    // Date and time are kept as text, without a check of their form.
    xml::Node arrival = s.Path("EstimatedArrival/Arrival");
    sum.ArrivalDate = arrival.Text("Date");
    sum.ArrivalTime = arrival.Text("Time");
    r.Services.push_back(std::move(sum));
  }
  return r;
}

}  // namespace zv::ups::tnt
