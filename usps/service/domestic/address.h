#pragma once
// Address API "Verify": request and answer records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::domestic {

// An address of the request or of the answer (which may carry an Error).
struct Address {
  std::string FirmName;
  std::string Address1;
  std::string Address2;
  std::string City;
  std::string State;
  std::string Zip5;
  std::string Zip4;
  std::optional<USPSError> Error;  // answer only
  xml::Element ToXML() const;
};

struct AddressValidateRequest {
  std::string UserID;
  domestic::Address Address;
  xml::Element ToXML() const;
};

struct AddressValidateResponse {
  std::vector<domestic::Address> Addresses;
};

// Reads a Verify answer (any document element); fails on text that is not XML.
std::optional<AddressValidateResponse> ParseAddressValidateResponse(std::string_view body, std::string* error);

}  // namespace zv::usps::domestic
