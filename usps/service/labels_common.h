#pragma once
// What the label requests and answers of the Web Tools and eVS families
// share: the customs line, the elements of the international label
// requests, and the reading of a label answer into a shipment.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/helpers.h"
#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps {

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

// One party of a domestic label request, written as <{prefix}Name>,
// Firm, Address1, Address2, City, State, Zip5 and Zip4 in that order (prefix
// "From" or "To"), every element also when empty.
struct DomesticParty {
  std::string_view Name, Firm, Address1, Address2, City, State, Zip5, Zip4;
};
void WriteDomesticParty(xml::Element& e, std::string_view prefix, const DomesticParty& party);

// The elements every international label request of both families carries,
// by the carrier's names. Each family adds its own (GrossPounds and
// InsuredAmount among them, which it writes in its own form); each request
// writes its own selection in its own order, every element also when empty.
struct IntlLabelCommon {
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
  std::string NonDeliveryOption;
  std::string FirstClassMailType;
  std::string Container;
  std::vector<ItemDetail> ShippingContents;  // an empty element without lines
  std::string Insured, InsuredNumber;
  double GrossOunces = 0;
  std::string ContentType, ContentTypeOther;
  std::string Agreement = "Y";
  std::string Comments, LicenseNumber, CertificateNumber, InvoiceNumber;
  std::string ImageType, ImageLayout, CustomerRefNo, POZipCode, LabelDate, HoldForManifest;
  std::string Size = "REGULAR";
  std::string Length, Width, Height, Girth;
  std::vector<std::string> ExtraServices;  // one <ExtraService> each

 protected:
  // Writes one element of the family's own, or nothing for a name it does
  // not know.
  using OwnElement = std::function<void(xml::Element&, std::string_view name)>;
  // The root element with the USERID attribute and the named elements: the
  // shared ones here, every other name through `own`.
  xml::Element WriteIntl(std::string root, const std::vector<std::string_view>& order, const OwnElement& own) const;
};

// The parts of an international label both families fill alike from the
// parameters: the user id as given, the shipper (firm, street, city, state,
// ZIP, phone), the recipient but its names (firm, lines, city, province,
// country by name where known, postal code), the customs lines, the content
// type and the image type. False when a customs line's weight has no whole
// pounds and ounces (helpers::WeightToLbsOunces): such a request is not
// sent.
bool FillIntlLabel(const shipping::Params& p, IntlLabelCommon& r);

// The entry of a label request refused before sending for a weight that has
// no whole pounds and ounces.
using helpers::kWeightOutOfRange;
// The answer of such a refusal: a shipment with that one entry, nothing sent.
shipping::OpResult RefuseWeight();

// Puts a label answer into the shipment; `why` is the reader's message,
// empty when it read everything. A label the carrier made is kept even when
// a number beside it cannot be read: an entry with the message, then the
// label (AddLabel). An answer that could not be read and carries neither a
// tracking number nor a label adds nothing and gives false.
bool AddReadLabel(const LabelAnswer& answer, const std::string& why, std::string_view image_type,
                  shipping::Shipment& into);

// The entry of a label or cancellation answer that could not be read: the
// reader's message as it is when the carrier refused in the same answer (an
// entry of its own is already in `errors`), else followed by
// transport::kMayHaveActed.
shipping::Error AnswerFailure(const shipping::List<shipping::Error>& errors, std::string_view why);

}  // namespace zv::usps
