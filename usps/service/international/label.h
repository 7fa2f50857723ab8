#pragma once
// International label APIs "PriorityMailIntlCertify",
// "ExpressMailIntlCertify" and "FirstClassMailIntlCertify": request and
// answer records, the requests built from the parameters and the answers
// mapped to a shipment.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "usps/service/labels_common.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::international {

using ItemDetail = usps::ItemDetail;

// The Web Tools form of the international label elements: with the
// recipient's customs reference, the text InsuredAmount, the decimal
// GrossPounds, EELPFC and CommercialPrice.
struct IntlLabelFields : IntlLabelCommon {
  IntlLabelFields() {
    FirstClassMailType = "PARCEL";
    ExtraServices = {""};
  }
  std::string ToCustomsReference;
  std::string InsuredAmount;
  double GrossPounds = 0;  // decimal pounds of all packages
  std::string EELPFC, CommercialPrice;

 protected:
  xml::Element Write(std::string root, const std::vector<std::string_view>& order) const;
};

struct PriorityMailIntlCertifyRequest : IntlLabelFields {
  xml::Element ToXML() const;
};
// Without Insured and ExtraServices.
struct ExpressMailIntlCertifyRequest : IntlLabelFields {
  xml::Element ToXML() const;
};
// No ImageParameters, customs references, non-delivery option, insurance,
// commercial price or extra services; its Container is "RECTANGULAR".
struct FirstClassMailIntlCertifyRequest : IntlLabelFields {
  FirstClassMailIntlCertifyRequest() { Container = "RECTANGULAR"; }
  xml::Element ToXML() const;
};

// The answer of all three APIs (any document element). Of its elements only
// these are read.
struct IntlCertifyResponse {
  double Postage = 0;
  bool HasPostage = false;  // the answer carried a <Postage>
  std::string BarcodeNumber;
  std::string LabelImage;  // Base64, as the carrier sends it
};
using PriorityMailIntlCertifyResponse = IntlCertifyResponse;
using ExpressMailIntlCertifyResponse = IntlCertifyResponse;
using FirstClassMailIntlCertifyResponse = IntlCertifyResponse;

// Reads an answer (any document element). On a failure *error is set; the
// texts are read before the postage, so a postage that is not a plain
// number leaves the barcode and the label in the record.
IntlCertifyResponse ParseIntlCertifyResponse(std::string_view body, std::string* error);

// The defaults these calls write into the adapter's copy of the request: an
// empty customs_content_type becomes "SAMPLE", an empty image_type "PDF".
void ApplyIntlLabelDefaults(shipping::Params& p);

// "A B C" -> ("A", "B"): cut at every single blank, the first two pieces;
// fewer than two pieces give two empty names.
std::pair<std::string, std::string> FirstTwoNames(std::string_view name);

// The requests (the defaults already applied). The user id is sent as given.
// nullopt when a customs line's weight is out of range (FillIntlLabel).
std::optional<PriorityMailIntlCertifyRequest> BuildIntReq(const shipping::Params& p);
std::optional<ExpressMailIntlCertifyRequest> BuildEMIReq(const shipping::Params& p);
std::optional<FirstClassMailIntlCertifyRequest> BuildFCIReq(const shipping::Params& p);

// The shipment of an answer with HTTP `status` and the reader's error. The
// carrier's refusals are entries (AddRefusals). An answer whose postage
// cannot be read keeps its barcode and label (charges 0, an entry with the
// reader's message, no error), as one without a Postage does (charges 0,
// shipping::NoChargeEntry); one that carries neither gives the reader's
// error, followed by transport::kMayHaveActed unless the carrier refused in
// it.
std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status = 200);
// The Express and First-Class answers are mapped alike.
inline auto ProcessEMIResp(std::string_view body, std::string_view image_type, int64_t status = 200) {
  return ProcessIntResp(body, image_type, status);
}
inline auto ProcessFCIResp(std::string_view body, std::string_view image_type, int64_t status = 200) {
  return ProcessIntResp(body, image_type, status);
}

}  // namespace zv::usps::international
