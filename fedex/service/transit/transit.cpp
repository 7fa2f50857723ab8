/*
 * Turns a service availability answer into a flat list of options in reply order, with dates and
 * transit times left as text; only the root check can make decoding fail.
 */
#include "fedex/service/transit/transit.h"

namespace zv::fedex::transit {

std::optional<ServiceAvailabilityReply> ServiceAvailabilityReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "ServiceAvailabilityReply", kTransitService, error)) return std::nullopt;
  ServiceAvailabilityReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  for (const xml::Node& o : root.Children("Options"))
    r.Options.push_back({o.Text("Service"), o.Text("DeliveryDate"), o.Text("DeliveryDay"), o.Text("TransitTime")});
  return r;
}

}  // namespace zv::fedex::transit
