#pragma once
// eVS international label APIs "eVSPriorityMailIntlCertify",
// "eVSExpressMailIntlCertify" and "eVSFirstClassMailIntlCertify": request
// and answer records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::evs::international {

// One customs line.
struct ItemDetail {
  std::string Description;
  double Quantity = 0;
  double Value = 0;
  double NetPounds = 0;
  double NetOunces = 0;
  std::string HSTariffNumber;
  std::string CountryOfOrigin;
  xml::Element ToXML() const;
};

// Every element the three requests carry, by the carrier's names. Each
// request writes its own selection in its own order, every element also when
// empty, under the root element name its call sets.
struct EVSIntlLabelFields {
  std::string XMLName;  // the root element
  std::string UserID;
  std::string Option;
  std::string Revision = "2";
  std::string ImageParameters;
  std::string FromFirstName, FromMiddleInitial, FromLastName;
  std::string FromFirm;
  std::string FromAddress1 = " ";
  std::string FromAddress2;
  std::string FromUrbanization;
  std::string FromCity, FromState, FromZip5;
  std::string FromZip4 = " ";
  std::string FromPhone;
  std::string FromCustomsReference;
  std::string ToName, ToFirstName, ToLastName, ToFirm;
  std::string ToAddress1, ToAddress2, ToAddress3;
  std::string ToCity, ToProvince, ToCountry, ToPostalCode;
  std::string ToPOBoxFlag, ToPhone, ToFax, ToEmail;
  std::string ImportersReferenceNumber;
  std::string NonDeliveryOption;
  std::string RedirectName, RedirectEmail, RedirectSMS, RedirectAddress, RedirectCity, RedirectState, RedirectZIPCode;
  std::string FirstClassMailType;
  std::string Container;
  std::vector<ItemDetail> ShippingContents;  // an empty element without lines
  std::string Insured, InsuredNumber;
  double InsuredAmount = 0;
  int64_t GrossPounds = 0;  // whole pounds of all packages
  double GrossOunces = 0;   // and the ounces left
  std::string ContentType, ContentTypeOther;
  std::string Agreement = "Y";
  std::string Comments, LicenseNumber, CertificateNumber, InvoiceNumber;
  std::string ImageType, ImageLayout, CustomerRefNo, CustomerRefNo2, POZipCode, LabelDate, HoldForManifest;
  std::string PriceOptions;
  std::string Size = "REGULAR";
  std::string Length, Width, Height, Girth;
  std::string LabelTime, MeterPaymentFlag;
  std::vector<std::string> ExtraServices;  // one <ExtraService> each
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
// BarcodeNumber and LabelImage; TotalValue and InsuranceFee must be plain
// numbers when present.
struct EVSPriorityMailIntlCertifyResponse {
  double Postage = 0;
  double TotalValue = 0;
  double InsuranceFee = 0;
  std::string BarcodeNumber;
  std::string LabelImage;  // Base64, as the carrier sends it
};

// Reads an answer. On a failure *error is set; the texts are read before the
// numbers, so a number that cannot be read leaves the barcode and the label
// in the record.
EVSPriorityMailIntlCertifyResponse ParseEVSIntlResponse(std::string_view body, std::string* error);

}  // namespace zv::usps::evs::international
