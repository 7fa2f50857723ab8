#pragma once
// The adapter of carrier key "dhl-pl": DHL Poland's DHL24 web API.
//
// SubmitShipment = createShipments then getLabels, Track =
// getTrackAndTraceInfo, VoidShipment = deleteShipments. Every exchange goes
// through a fresh SOAP client (CallPort below) and records one Transaction;
// every failure becomes an error entry of the data record, never an
// operation error (code 200).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dhl/service/dhlpl/dhlpl.h"
#include "helpers/helpers.h"
#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::dhl::pl {

// The endpoint by debug_mode, with the host settings applied.
std::string EndpointURL(bool debug_mode);

// Pure builders of the request elements.
xml::Element BuildShipReq(const shipping::Params& p, const helpers::ZonedTime& now);
xml::Element BuildGetLabels(const shipping::Params& p, const std::string& shipment_id);
xml::Element BuildDeleteShipments(const shipping::Params& p);
// `service_url` is the endpoint in use: it is the element's namespace.
xml::Element BuildTrackReq(const shipping::Params& p, const std::string& service_url);

// Pure mappings of the answers.
shipping::TrackResponse MapTrack(const dhlpl::GetTrackAndTraceInfoResponse& answer);
// `status` is the HTTP status of the answer: a refusal under a 5xx status
// says nothing of whether the deletion was made (transport::RefusalFailure).
shipping::VoidShipment MapVoid(const dhlpl::DeleteShipmentsResponse& answer, int64_t status);

// Error texts of answers that lack what an operation needs.
inline constexpr std::string_view kNoShipment = "the carrier created no shipment";
inline constexpr std::string_view kNoLabel = "the carrier returned no label for the shipment";
inline constexpr std::string_view kNoDeletion = "the answer reported nothing for the shipment";
inline constexpr std::string_view kDeletionRefused = "the carrier refused to delete the shipment";
inline constexpr std::string_view kDeletionUnconfirmed = "the deletion was not confirmed";
inline constexpr std::string_view kNoShipmentId = "the answer holds no shipment id";
inline constexpr std::string_view kEmptyLabel = shipping::kSentNoLabel;

// One SOAP call in the adapter's frame: a fresh client for the endpoint by
// debug_mode, one Transaction appended (password masked), and on failure one
// error entry {"", text, "Error"} appended to `errors`. The answer, or
// nullopt when the call failed. `changes` marks a call that creates or
// deletes: a failure that leaves its outcome unknown then says the carrier
// may have acted (soap::CallError::ChangeText). `status`, when given, gets
// the HTTP status of the answer (0 when none arrived).
template <class T>
std::optional<T> CallPort(const shipping::Params& p,
                          dhlpl::Reply<T> (dhlpl::DHL24WebapiPort::*method)(const xml::Element&),
                          const xml::Element& request, shipping::List<shipping::Transaction>* transactions,
                          shipping::List<shipping::Error>* errors, bool changes = false, int64_t* status = nullptr);

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 public:
  // createShipments from the adapter's request, today's date for the default.
  xml::Element buildShipReq() const;

 private:
  shipping::Request request_;
};

}  // namespace zv::dhl::pl
