#pragma once
// Domestic rate API "RateV4": request and answer records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::domestic {

// One quoted service of an answer package.
struct Postage {
  std::string CLASSID;  // attribute
  std::string MailService;
  double Rate = 0;
  double CommercialRate = 0;
  bool HasCommercialRate = false;  // the answer carried a <CommercialRate>
  std::string CommitmentDate;
  std::string ServiceInformation;
};

// A package of the request (and of the answer, which fills Error and
// Postage only).
struct Package {
  std::string ID;  // attribute: position counting from 1
  std::string Service;
  std::string FirstClassMailType;  // left out when empty
  std::string ZipOrigination;
  std::string ZipDestination;
  double Pounds = 0;
  int64_t Ounces = 0;
  std::string Container;
  std::string Size = "Regular";
  int64_t Width = 0;
  int64_t Length = 0;
  int64_t Height = 0;
  std::vector<std::string> SpecialServices;  // <SpecialServices> left out when empty
  bool Machinable = false;
  bool ReturnServiceInfo = true;
  std::string ShipDate;  // YYYY-MM-DD

  std::optional<USPSError> Error;  // answer only
  std::vector<domestic::Postage> Postage;  // answer only

  xml::Element ToXML() const;
};

struct RateV4Request {
  std::string UserID;
  std::string Revision = "2";
  std::vector<Package> Packages;
  xml::Element ToXML() const;
};

struct RateV4Response {
  std::string Root;  // the document element's name
  std::vector<Package> Packages;
};

// Reads a RateV4 answer (any document element). Fails on text that is not
// XML and on a Rate or CommercialRate that is not a plain number.
std::optional<RateV4Response> ParseRateV4Response(std::string_view body, std::string* error);

}  // namespace zv::usps::domestic
