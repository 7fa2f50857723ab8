#pragma once
// Service-standard APIs "StandardB", "PriorityMail", "FirstClassMail" and
// "ExpressMailCommitment": request records, each with the one call it makes.
#include <optional>
#include <string>

#include "shipping/carrier.h"
#include "xml/xml.h"

namespace zv::usps::domestic {

// The three records of the same shape: origin and destination ZIP codes.
struct ServiceStandardRequest {
  std::string UserID;
  std::string OriginZip;
  std::string DestinationZip;
};

struct StandardBRequest : ServiceStandardRequest {
  static constexpr const char* kAPI = "StandardB";
  xml::Element ToXML() const;
  // Posts the record, appends the call's transaction (duration 0) and sets
  // an empty TimeInTransitResponse as data. Returns the failure of the post.
  std::optional<std::string> Request(shipping::CarrierResponse& into) const;
};

struct PriorityMailRequest : ServiceStandardRequest {
  static constexpr const char* kAPI = "PriorityMail";
  xml::Element ToXML() const;
  std::optional<std::string> Request(shipping::CarrierResponse& into) const;
};

struct FirstClassMailRequest : ServiceStandardRequest {
  static constexpr const char* kAPI = "FirstClassMail";
  xml::Element ToXML() const;
  std::optional<std::string> Request(shipping::CarrierResponse& into) const;
};

struct ExpressMailCommitmentRequest {
  static constexpr const char* kAPI = "ExpressMailCommitment";
  std::string UserID;
  std::string OriginZIP;
  std::string DestinationZIP;
  std::string Date;
  xml::Element ToXML() const;
  // As above, then reads the answer as a carrier error: a failed read is
  // returned and leaves the data as it was; otherwise the data becomes a
  // TimeInTransitResponse holding the carrier error, if any.
  std::optional<std::string> Request(shipping::CarrierResponse& into) const;
};

}  // namespace zv::usps::domestic
