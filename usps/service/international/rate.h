#pragma once
// International rate API "IntlRateV2": request and answer records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::international {

struct GXG {
  std::string POBoxFlag = "N";
  std::string GiftFlag = "N";
};

// A package of the request.
struct IntPackage {
  std::string ID;  // attribute: position counting from 1
  double Pounds = 0;
  int64_t Ounces = 0;
  bool Machinable = false;
  std::string MailType = "Package";
  international::GXG GXG;
  std::string ValueOfContents;
  std::string Country;
  std::string Container = "rectangular";
  std::string Size = "Regular";
  int64_t Width = 0;
  int64_t Length = 0;
  int64_t Height = 0;
  int64_t Girth = 0;
  std::string OriginZip;
  xml::Element ToXML() const;
};

struct IntlRateV2Request {
  std::string UserID;
  std::string Revision = "2";
  std::vector<IntPackage> Packages;
  xml::Element ToXML() const;
};

// One quoted service of an answer package.
struct Service {
  std::string ID;  // attribute
  double Postage = 0;
  bool HasPostage = false;  // the answer carried a <Postage>
  std::string SvcDescription;
  std::string MailType;
  // <ServiceErrors>: the carrier refuses this service for the package.
  struct ServiceError {
    std::string Id;
    std::string Description;
  };
  std::vector<ServiceError> ServiceErrors;
};

struct IntRespPackage {
  std::string ID;
  std::optional<USPSError> Error;
  std::vector<international::Service> Services;
};

struct IntlRateV2Response {
  std::string Root;  // the document element's name
  std::vector<IntRespPackage> Packages;
};

// Reads an IntlRateV2 answer (any document element). Fails on text that is
// not XML and on a Postage that is not a plain number.
std::optional<IntlRateV2Response> ParseIntlRateV2Response(std::string_view body, std::string* error);

}  // namespace zv::usps::international
