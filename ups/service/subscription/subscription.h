#pragma once
// Records of the carrier's QVEvents XML service (Quantum View): the
// QuantumViewRequest for one page, the QuantumViewResponse as far as the
// adapter reads it, and the flattening of its subscription files into
// events. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::ups::subscription {

// Pages fetched at most for one call.
inline constexpr int kMaxPages = 20;

// One page: the subscription's name and time range, and the bookmark of the
// page to fetch (left out when empty).
xml::Element BuildQuantumViewRequest(const shipping::Params& params, std::string_view bookmark);

struct ResponseError {
  std::string Severity, Code, Description;
};

// One record of a subscription file, its kind in RecordType ("Delivery",
// "Manifest", "Origin", "Generic") and the references as read.
struct FileRecord {
  std::string RecordType;
  std::string ShipperNumber, ShipperName, TrackingNumber, ToName, PickupDate, ServiceCode;
  std::vector<std::string> ShipmentReferences;  // values, in order
  std::vector<std::string> PackageReferences;   // values, in order
};

struct SubscriptionFile {
  std::vector<FileRecord> Delivery, Manifest, Origin, Generic;
};

struct QuantumViewResponse {
  std::vector<ResponseError> Errors;       // Response/Error
  std::vector<SubscriptionFile> Files;     // of every SubscriptionEvents, in order
  std::string Bookmark;

  // The root must be QuantumViewResponse.
  static std::optional<QuantumViewResponse> Decode(const xml::Node& root, std::string* error);
  static std::optional<QuantumViewResponse> Parse(std::string_view text, std::string* error);
};

// `text` followed by "; resume with bookmark <bookmark>" when the bookmark
// is not empty: where a caller picks up after a page that was not read.
std::string ResumeWith(std::string text, std::string_view bookmark);
// "page <page> could not be read: <error>" with the bookmark the page's
// request carried, as ResumeWith.
std::string PageNotRead(int page, std::string_view error, std::string_view bookmark);

// Appends the page's events (per file: deliveries, manifests, origins,
// generics) and then its errors (type "Error") to `events`.
void SimplifyEvents(const QuantumViewResponse& page, shipping::Events& events);

}  // namespace zv::ups::subscription
