#pragma once
// The pure parts of the "usps-evs" operations: the endpoints, the request
// builders (the clock is passed in) and the answer mappers, used by the
// operations and replayed by the tests.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "helpers/helpers.h"
#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "usps/service/evs/evs.h"
#include "usps/service/evs/international/label.h"
#include "usps/webtools.h"

namespace zv::usps::evs {

// The address an eVS call posts to. The secure endpoint is the setting
// ZV_USPS_EVS_HOST and the staging endpoint ZV_USPS_EVS_TEST_HOST; a
// setting replaces scheme, host and path prefix, and "/ShippingAPI.dll" is
// added to it. Each, unset, falls back to the Web Tools address of that
// endpoint (usps::EndpointAddress: ZV_USPS_SECURE_HOST or ZV_USPS_HOST, and
// ZV_USPS_TEST_HOST), and from there to the carrier's public https hosts.
std::string EVSEndpointAddress(Endpoint endpoint);

// Domestic label. `now` gives ShipDate (its local date as MM/DD/YYYY).
std::string ShipDate(const helpers::ZonedTime& now);
evs::Request BuildEVSRequest(const shipping::Params& p, const helpers::ZonedTime& now);
// The shipment of an answer with HTTP `status`: the carrier's refusals
// (usps::AddRefusals); the label when the answer is an "eVSResponse" (also
// when only a price cannot be read, which then makes the charges 0 with an
// entry); an answer that cannot be read and holds no carrier error gives an
// entry with the reader's message followed by transport::kMayHaveActed. The
// charges are Postage plus the Price of every extra service, to the cent;
// without a Postage, or with an extra service without its Price, they are 0
// with shipping::NoChargeEntry. An answer without ExtraServices bought none.
shipping::Shipment MapEVSResponse(std::string_view body, std::string_view image_type, int64_t status = 200);

// Cancellation. The carrier's refusals as for the label; status_code is the
// carrier's Status, status its Reason. An answer without a Status (or with a
// blank one) confirms nothing: the entry kNotConfirmed, followed by
// transport::kMayHaveActed.
CancelRequest BuildCancelRequest(const shipping::Params& p);
shipping::VoidShipment MapCancelResponse(std::string_view body, int64_t status = 200);
inline constexpr std::string_view kNotConfirmed = "the cancellation was not confirmed";

// International labels (no defaults; the user id as given). nullopt when
// the gross weight or a customs line's weight is out of range
// (helpers::WeightToLbsOunces): nothing is sent.
std::optional<international::EVSPriorityMailIntlCertifyRequest> BuildIntEVSPMIReq(const shipping::Params& p);
std::optional<international::EVSExpressMailIntlCertifyRequest> BuildIntEVSEMIReq(const shipping::Params& p);
std::optional<international::EVSFirstClassMailIntlCertifyRequest> BuildIntEVSFCIReq(const shipping::Params& p);
// The shipment of an answer and the reader's error, as for the Web Tools
// international labels: an answer whose numbers cannot be read keeps its
// barcode and label (an entry, no error); one that carries neither gives the
// reader's error (followed by transport::kMayHaveActed unless the carrier
// refused). The charges are Postage plus InsuranceFee, to the cent, and 0
// when either cannot be read; without a Postage they are 0 with
// shipping::NoChargeEntry. An answer without InsuranceFee bought no
// insurance.
std::pair<shipping::Shipment, std::optional<std::string>> ProcessPMIResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status = 200);
std::pair<shipping::Shipment, std::optional<std::string>> ProcessEMIResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status = 200);
std::pair<shipping::Shipment, std::optional<std::string>> ProcessFCIResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status = 200);

// Shared by the three international calls (intl_label.cpp).
namespace detail {
// False when a weight is out of range.
bool FillIntl(const shipping::Params& p, international::EVSIntlLabelFields& r);
std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntl(std::string_view body,
                                                                      std::string_view image_type, int64_t status);
// Posts one international label request to the staging endpoint, records
// the transaction (also of a failure after sending), and maps the answer
// with `process`.
using Process = std::pair<shipping::Shipment, std::optional<std::string>> (*)(std::string_view, std::string_view,
                                                                               int64_t);
shipping::OpResult SubmitIntl(const WireRequest& request, std::string_view image_type, Process process);
}  // namespace detail

}  // namespace zv::usps::evs
