#pragma once
// Tracking API "TrackV2" (TrackFieldRequest): request and answer records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::domestic {

struct TrackFieldRequest {
  std::string UserID;
  std::string Revision = "1";
  std::string ClientIp = "127.0.0.1";
  std::string SourceId = "Zolverastone";
  std::string TrackID;  // the ID attribute of <TrackID>
  xml::Element ToXML() const;
};

// <TrackSummary> and <TrackDetail> share these elements.
struct TrackEvent {
  std::string EventTime;
  std::string EventDate;
  std::string Event;
  std::string EventCity;
  std::string EventState;
  std::string EventZIPCode;
  std::string EventCode;
};

struct TrackInfo {
  std::string ID;  // attribute
  std::optional<USPSError> Error;
  std::string Service;
  int64_t ServiceTypeCode = 0;
  std::string DestinationCity, DestinationState, DestinationZip;
  std::string OriginCity, OriginState, OriginZip;
  std::string PredictedDeliveryDate;
  std::string StatusSummary;
  TrackEvent TrackSummary;
  std::vector<TrackEvent> TrackDetail;
};

struct TrackResponse {
  std::string Root;               // the document element's name
  bool HasTrackInfo = false;      // the answer carried a <TrackInfo>
  domestic::TrackInfo TrackInfo;  // the first <TrackInfo>
};

// Reads a TrackV2 answer in document order: the document element's name
// and, only when it is a TrackResponse, its first TrackInfo. On a failure
// (text that is not XML, a ServiceTypeCode that is not a plain integer)
// *error is set and the record holds what was read before it.
TrackResponse ParseTrackResponse(std::string_view body, std::string* error);

}  // namespace zv::usps::domestic
