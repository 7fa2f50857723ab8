#pragma once
// eVS domestic label API "eVS" and cancellation API "eVSCancel": request and
// answer records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usps/service/labels_common.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::evs {

// A customs line of a label to a military post office (state "AP").
using ItemDetail = usps::ItemDetail;

struct ExpressMailOptions {
  std::string DeliveryOption;
  std::string WaiverOfSignature;
};

// Root element "eVSRequest". Every element is written, also when empty or
// zero, but ImageParameters, VendorCode and Content, which never are, and
// ShippingContents, which is written only when present.
struct Request {
  std::string UserID;
  std::string Option;
  std::string Revision;
  std::string FromName;
  std::string FromFirm;
  std::string FromAddress1;
  std::string FromAddress2;
  std::string FromCity;
  std::string FromState;
  std::string FromZip5;
  std::string FromZip4 = " ";
  std::string FromPhone;
  std::string POZipCode;
  std::string AllowNonCleansedOriginAddr;
  std::string ToName;
  std::string ToFirm;
  std::string ToAddress1;
  std::string ToAddress2;
  std::string ToCity;
  std::string ToState;
  std::string ToZip5;
  std::string ToZip4 = " ";
  std::string ToPhone;
  std::string POBox;
  std::string AllowNonCleansedDestAddr;
  double WeightInOunces = 0;
  std::string ServiceType;
  std::string Container;
  int64_t Width = 0;
  int64_t Length = 0;
  int64_t Height = 0;
  std::string Machinable;
  std::string ProcessingCategory;
  std::string PriceOptions;
  double InsuredAmount = 0;
  std::string AddressServiceRequested;
  evs::ExpressMailOptions ExpressMailOptions;
  std::string ShipDate;  // MM/DD/YYYY
  std::string CustomerRefNo;
  std::vector<std::string> ExtraServices;  // one <ExtraService> each
  std::string HoldForPickup;
  std::string OpenDistribute;
  std::string PermitNumber;
  std::string PermitZIPCode;
  std::string PermitHolderName;
  std::string CRID;
  std::string MID;
  std::string SenderName;
  std::string SenderEMail;
  std::string RecipientName;
  std::string RecipientEMail;
  std::string ReceiptOption;
  std::string ImageType;
  std::string HoldForManifest;
  std::string NineDigitRoutingZip;
  std::string ShipInfo;
  std::string CarrierRelease;
  std::string ReturnCommitments;
  std::string PrintCustomerRefNo;
  std::optional<std::vector<ItemDetail>> ShippingContents;
  std::string CustomsContentType;
  std::string ContentComments;
  std::string RestrictionType;
  std::string RestrictionComments;
  std::string AESITN;
  std::string ImportersReference;
  std::string ImportersContact;
  std::string ExportersReference;
  std::string ExportersContact;
  std::string InvoiceNumber;
  std::string LicenseNumber;
  std::string CertificateNumber;
  xml::Element ToXML() const;
};

struct Response {
  double Postage = 0;
  bool HasPostage = false;  // the answer carried a <Postage>
  // The Price of each ExtraServices/ExtraService, in order (an absent Price
  // reads as 0, and clears EveryPriceGiven).
  std::vector<double> ExtraServicePrices;
  bool EveryPriceGiven = true;
  bool PricesRead = false;  // Postage and every Price read
  std::string BarcodeNumber;
  std::string LabelImage;  // Base64, as the carrier sends it
};

// Reads an answer whose document element must be "eVSResponse". On a
// failure *error is set; the texts are read before the prices, so a price
// that is not a plain number leaves the barcode and the label in the
// record.
Response ParseResponse(std::string_view body, std::string* error);

// Root element "eVSCancelRequest".
struct CancelRequest {
  std::string UserID;
  std::string BarcodeNumber;
  xml::Element ToXML() const;
};

struct CancelResponse {
  std::string Status;
  std::string Reason;
};

// Reads an answer whose document element must be "eVSCancelResponse".
std::optional<CancelResponse> ParseCancelResponse(std::string_view body, std::string* error);

}  // namespace zv::usps::evs
