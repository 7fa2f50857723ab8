#pragma once
// SCAN form API "SCAN": request and answer records and the small client
// that makes the call.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::scan {

struct Option {
  std::string Form = "5630";
};

struct PackageDetail {
  std::string PkgBarcode;
};

struct Shipment {
  std::vector<scan::PackageDetail> PackageDetail;
};

struct SCANRequest {
  std::string UserID;  // sent as given, also when empty
  scan::Option Option;
  std::string FromName;
  std::string FromFirm;
  std::string FromAddress1;
  std::string FromAddress2;
  std::string FromCity;
  std::string FromState;
  std::string FromZip5;
  std::string FromZip4;
  scan::Shipment Shipment;
  std::string MailDate;  // YYYYMMDD
  std::string MailTime;  // HHMMSS
  std::string EntryFacility;
  std::string ImageType = "PDF";
  std::string CustomerRefNo;
  xml::Element ToXML() const;
};

struct SCANResponse {
  std::string Root;  // the document element's name
  USPSError Error;   // <Number> and <Description> of the document element
  std::string SCANFormNumber;
  std::string SCANFormImage;  // passed on as received
};

// The carrier error record of the SCAN answers.
using Error = USPSError;

// Reads a SCAN answer (any document element); fails on text that is not XML.
std::optional<SCANResponse> ParseSCANResponse(std::string_view body, std::string* error);

struct ScanForm {
  std::string Number;
  std::string Image;
  std::optional<std::string> Err;
};

// Makes the SCAN call of one operation.
struct Client {
  bool Test = false;  // the staging endpoint
  shipping::List<shipping::Transaction> Transactions;
  shipping::List<shipping::Error> Errors;

  // Posts the request (staging when Test, else the secure endpoint),
  // records the transaction (also of a failure after sending, with the part
  // of the answer that arrived) and reads the form. A carrier error
  // document is an entry (also without a description), and so are a
  // document that is not a SCAN answer and a SCAN answer without an image
  // (kNoFormImage; its number is kept). The error is the failure of the
  // post or of reading the answer. Where the answer leaves it unknown
  // whether a form was made (a failure after sending, an answer that cannot
  // be read, another document, neither number nor image), the text is
  // followed by transport::kMayHaveActed.
  ScanForm CreateScanForm(const SCANRequest& request);
};

inline constexpr std::string_view kNoFormImage = "the answer holds no SCAN form image";

}  // namespace zv::usps::scan
