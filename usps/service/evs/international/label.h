#pragma once
// eVS international label APIs "eVSPriorityMailIntlCertify",
// "eVSExpressMailIntlCertify" and "eVSFirstClassMailIntlCertify": request
// and answer records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "usps/service/labels_common.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::evs::international {

using ItemDetail = usps::ItemDetail;

// The eVS form of the international label elements, under the root element
// name its call sets: with the importer's reference, the redirect address,
// the numeric InsuredAmount, the whole GrossPounds (GrossOunces the ounces
// left), the second customer reference, price options, label time, meter
// payment and the destination rate indicator.
struct EVSIntlLabelFields : IntlLabelCommon {
  std::string XMLName;  // the root element
  std::string ImportersReferenceNumber;
  std::string RedirectName, RedirectEmail, RedirectSMS, RedirectAddress, RedirectCity, RedirectState, RedirectZIPCode;
  double InsuredAmount = 0;
  int64_t GrossPounds = 0;  // whole pounds of all packages
  std::string CustomerRefNo2;
  std::string PriceOptions;
  std::string LabelTime, MeterPaymentFlag;
  std::string DestinationRateIndicator = "N";

 protected:
  xml::Element Write(const std::vector<std::string_view>& order) const;
};

struct EVSPriorityMailIntlCertifyRequest : EVSIntlLabelFields {
  xml::Element ToXML() const;
};
struct EVSExpressMailIntlCertifyRequest : EVSIntlLabelFields {
  xml::Element ToXML() const;
};
struct EVSFirstClassMailIntlCertifyRequest : EVSIntlLabelFields {
  xml::Element ToXML() const;
};

// The answer of all three APIs (any document element). Read are Postage,
// InsuranceFee, BarcodeNumber and LabelImage; TotalValue must be a plain
// number when present.
struct EVSPriorityMailIntlCertifyResponse {
  double Postage = 0;
  bool HasPostage = false;  // the answer carried a <Postage>
  double TotalValue = 0;
  double InsuranceFee = 0;
  bool ChargesRead = false;  // Postage and InsuranceFee both read
  std::string BarcodeNumber;
  std::string LabelImage;  // Base64, as the carrier sends it
};

// Reads an answer. On a failure *error is set (the first number that cannot
// be read); the texts are read before the numbers, so a number that cannot
// be read leaves the barcode, the label and the other numbers in the
// record.
EVSPriorityMailIntlCertifyResponse ParseEVSIntlResponse(std::string_view body, std::string* error);

}  // namespace zv::usps::evs::international
