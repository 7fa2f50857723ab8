// The label, return-label, cancellation and eVS answers mapped to records:
// tables of golden cases and the recorded answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "transport/http.h"
#include "usps/evs/evs.h"
#include "usps/service/domestic/label.h"
#include "usps/service/emrs/emrs.h"
#include "usps/service/international/label.h"

namespace zv::usps {
namespace {

// Returns the text of a recorded answer from this suite's own fixture folder.
std::string Fixture(const std::string& name) { return test::Fixture("usps2/fixtures/" + name); }

// An expected entry: code, a piece of the description, type, and whether
// its text ends saying the carrier may have acted on the request.
struct Entry {
  // Code and type must match exactly, but description is only a fragment. An empty description
  // matches any text, which rows use when just the presence of an entry matters.
  std::string code, description, type;
  // Checked in both directions: an entry left at false fails if its text does end with the
  // warning.
  bool acted = false;
};

// Only the very end of the text counts, because the warning is appended after the message itself.
bool SaysMayHaveActed(const std::string& text) { return text.ends_with(transport::kMayHaveActed); }

void CheckEntries(const shipping::List<shipping::Error>& got, const std::vector<Entry>& want) {
  // Stops this helper before it indexes past a shorter list. The fatal failure returns from here
  // only, so the calling function carries on with its other checks.
  ASSERT_EQ(got.size(), want.size());
  // Entries are compared by position, which makes their order part of the contract: the carrier's
  // own refusal comes before what the reader adds.
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Code, want[i].code);
    EXPECT_NE(got[i].Description.find(want[i].description), std::string::npos) << got[i].Description;
    EXPECT_EQ(got[i].Type, want[i].type);
    EXPECT_EQ(SaysMayHaveActed(got[i].Description), want[i].acted) << got[i].Description;
  }
}

// Entry holds std::string fields, so the constant is converted once here for the rows of several
// tables.
const std::string kNoLabelText(kNoLabel);
// A label answer without its Postage: no charge is made up.
const Entry kNoPostage{"", "the answer gives no charge for the label (Postage); charges shown as 0", "Warning"};

// What a shipment should hold; a package is expected when tracking or
// label is given.
struct Expected {
  // The rows fill these fields by position, so adding or reordering a field changes the meaning of
  // the tables below. Left out, the fields describe a shipment with no errors, no charge and no
  // package.
  std::vector<Entry> errors;
  double charges = 0;
  std::string tracking;
  // Set apart from tracking because a package may have a number but no label. Without a package,
  // label and format are not looked at.
  bool package = false;
  std::string label;
  std::string format;
};

// Compares a mapped shipment with its expected record. The tracking number has to appear in three
// places, on the shipment, as its ShipmentId and on its single package, so a mapper that fills
// only one of them fails.
void Check(const shipping::Shipment& s, const Expected& e, const std::string& name) {
  SCOPED_TRACE(name);
  CheckEntries(s.Errors, e.errors);
  // Allows for the last bits of floating-point rounding, which matters for rows whose charge is a
  // sum, such as 7.10 + 2.20 + 0.15 = 9.45.
  EXPECT_DOUBLE_EQ(s.Charges, e.charges);
  EXPECT_EQ(s.TrackingNumber, e.tracking);
  EXPECT_EQ(s.ShipmentId, e.tracking);
  // At most one package is expected. The check is fatal because the block below reads the first
  // one.
  ASSERT_EQ(s.Packages.size(), e.package ? 1u : 0u);
  if (e.package) {
    EXPECT_EQ(s.Packages[0].TrackingNumber, e.tracking);
    EXPECT_EQ(s.Packages[0].Label, e.label);
    EXPECT_EQ(s.Packages[0].LabelFormat, e.format);
    EXPECT_TRUE(s.Packages[0].Documents.empty());
  }
  // Label images belong in the package's Label, so neither the package nor the shipment may carry
  // extra documents.
  EXPECT_TRUE(s.Documents.empty());
}

// The entry expected from the recorded authorization failure, shared by all the tables. The two
// spaces after "failure." are part of the carrier's text and must stay for the fragment to match.
const Entry kAuthFailure{"80040B1A", "Authorization failure.  Perhaps username and/or password is incorrect.", "Error"};

struct Case {
  const char* name;
  std::string body;
  // The image type that was requested, not something found in the answer. The mapper derives the
  // package's LabelFormat from it, and an empty type gives an empty format.
  std::string image_type;
  Expected expect;
};

TEST(DeliveryConfirmationAnswer, Mapping) {
  // Left without its closing tag on purpose: each row adds its own postage and end. The truncated
  // row takes the first 60 characters, which stop inside the opening DeliveryConfirmationNumber
  // tag.
  const std::string ok =
      "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>420277039405510200828212345678"
      "</DeliveryConfirmationNumber><DeliveryConfirmationLabel>JVBERi0xLjQK</DeliveryConfirmationLabel>";
  // A charge problem never costs the caller a label. A missing Postage gives a Warning and an
  // empty one gives an entry with no type, both with charges 0 and the label kept. With neither
  // number nor label the answer confirms nothing, so the entry ends with the warning that the
  // carrier may have acted. That warning is absent when the carrier itself refused, as in the
  // authorization and "Address Not Found" rows. A postage of " 7.5" with a leading space is not
  // accepted as a number.
  const Case cases[] = {
      {"label", ok + "<Postage>7.5</Postage></DeliveryConfirmationV4.0Response>", "PDF",
       {{}, 7.5, "420277039405510200828212345678", true, "JVBERi0xLjQK", "application/pdf"}},
      {"no postage: charges 0 with the entry; a TIF label", ok + "</DeliveryConfirmationV4.0Response>", "TIF",
       {{kNoPostage}, 0, "420277039405510200828212345678", true, "JVBERi0xLjQK", "image/tiff"}},
      {"empty image type", ok + "<Postage>7.5</Postage></DeliveryConfirmationV4.0Response>", "",
       {{}, 7.5, "420277039405510200828212345678", true, "JVBERi0xLjQK", ""}},
      {"a label in lines is joined",
       "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>1</DeliveryConfirmationNumber>"
       "<DeliveryConfirmationLabel>\nJVBE\r\nRi0x LjQK\n</DeliveryConfirmationLabel><Postage>7.5</Postage>"
       "</DeliveryConfirmationV4.0Response>",
       "pdf", {{}, 7.5, "1", true, "JVBERi0xLjQK", "application/pdf"}},
      {"the carrier's error document: its entry, then the reader's", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure, {"", "<Error>, not <DeliveryConfirmationV4.0Response>", ""}}}},
      {"an error nested in the answer",
       "<DeliveryConfirmationV4.0Response><Error><Number>-2147219401</Number><Description>Address Not Found"
       "</Description></Error></DeliveryConfirmationV4.0Response>",
       "PDF", {{{"-2147219401", "Address Not Found", "Error"}}}},
      {"postage not a number, no label", "<DeliveryConfirmationV4.0Response><Postage> 7.5</Postage>"
                                         "</DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", "as a number", "", true}}}},
      {"postage empty beside a label: the label is kept", ok + "<Postage></Postage></DeliveryConfirmationV4.0Response>",
       "PDF",
       {{{"", "as a number", ""}}, 0, "420277039405510200828212345678", true, "JVBERi0xLjQK", "application/pdf"}},
      {"an answer without number or label", "<DeliveryConfirmationV4.0Response></DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", "neither a tracking number nor a label", "", true}}}},
      {"a number without a label: kept, with the entry",
       "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>4202</DeliveryConfirmationNumber>"
       "<DeliveryConfirmationLabel> </DeliveryConfirmationLabel><Postage>7.5</Postage>"
       "</DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", kNoLabelText, ""}}, 7.5, "4202", true, "", "application/pdf"}},
      {"a label that is not Base64 is left out",
       "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>9</DeliveryConfirmationNumber>"
       "<DeliveryConfirmationLabel>SUkqAAgA...</DeliveryConfirmationLabel><Postage>7.5</Postage>"
       "</DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", "not standard Base64", ""}}, 7.5, "9", true, "", "application/pdf"}},
      {"HTML page", "<html><body><h1>503 Service Unavailable</h1></body></html>", "PDF",
       {{{"", "HTML page", "", true}}}},
      {"empty answer", "", "PDF", {{{"", "", "", true}}}},
      {"truncated answer", ok.substr(0, 60), "PDF", {{{"", "", "", true}}}},
  };
  // Label text is cleaned before it is judged. Line breaks and spaces are dropped, so the label
  // split over lines arrives as JVBERi0xLjQK, and a label made of one space counts as absent. Text
  // with dots in it is not Base64 and is left out, yet the package stays with its number and
  // charge so the shipment can still be traced.
  for (const auto& c : cases) Check(domestic::MapDeliveryConfirmationResponse(c.body, c.image_type), c.expect, c.name);
}

TEST(EMRSAnswer, Mapping) {
  // The charge rule differs from delivery confirmation: the first row's Postage of 9 is not taken
  // as a charge, and the row without a Postage gets no Warning. The document element must be
  // EMRSV4.0Response, so the carrier's bare Error document gives two entries, its own and the
  // reader's complaint about the element. An error nested in the right element gives one.
  const Case cases[] = {
      {"return label, no charges",
       "<EMRSV4.0Response><Zone>3</Zone><MerchandiseReturnLabel>R0lGODlh</MerchandiseReturnLabel>"
       "<MerchandiseReturnNumber>420902109411202901089817001111</MerchandiseReturnNumber><Postage>9</Postage>"
       "</EMRSV4.0Response>",
       "GIF", {{}, 0, "420902109411202901089817001111", true, "R0lGODlh", "image/gif"}},
      {"the carrier's error document: its entry, then the reader's", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure, {"", "<Error>, not <EMRSV4.0Response>", ""}}}},
      {"an error nested in the answer",
       "<EMRSV4.0Response><Error><Number>-1</Number><Description>Bad permit</Description></Error></EMRSV4.0Response>",
       "PDF", {{{"-1", "Bad permit", "Error"}}}},
      {"HTML page", "<HTML><body>Bad gateway</body></HTML>", "PDF", {{{"", "HTML page", "", true}}}},
      {"truncated answer", "<EMRSV4.0Response><MerchandiseReturnLabel>R0lG", "PDF", {{{"", "", "", true}}}},
      {"a number without a label",
       "<EMRSV4.0Response><MerchandiseReturnNumber>4209</MerchandiseReturnNumber></EMRSV4.0Response>", "GIF",
       {{{"", kNoLabelText, ""}}, 0, "4209", true, "", "image/gif"}},
  };
  // The number-only row shows that a missing label is not fatal: the package is made with the
  // number, an empty label and the requested format, and the one entry carries no warning about
  // the carrier having acted.
  for (const auto& c : cases) Check(emrs::MapEMRSResponse(c.body, c.image_type), c.expect, c.name);
}

// The international mappers return a second value beside the shipment, an optional error text, so
// these rows add what is expected of it. Both flags default to false, which lets the rows that
// return no error leave them out.
struct IntlCase {
  const char* name;
  std::string body;
  std::string image_type;
  Expected expect;
  bool error = false;        // the reader's error is returned
  bool error_acted = false;  // ... followed by the "may have acted" text
};

void CheckError(const std::optional<std::string>& err, const IntlCase& c) {
  // Not fatal, so a wrong presence is reported without hiding the rows after it. The text is
  // looked at only if there is one, which also makes error_acted meaningless unless error is set.
  EXPECT_EQ(err.has_value(), c.error) << c.name;
  if (err) {
    EXPECT_EQ(SaysMayHaveActed(*err), c.error_acted) << c.name << ": " << *err;
  }
}

// A full answer with fields that must not disturb the result. TotalValue and SDRValue are values
// of the goods and don't enter the charge, which stays at the 28.75 postage, and the empty
// Page2Image adds no document.
const char* kIntlOk =
    "<PriorityMailIntlCertifyResponse><Postage>28.75</Postage><TotalValue>19.99</TotalValue><SDRValue>13.5</SDRValue>"
    "<BarcodeNumber>LZ123456789US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage><Page2Image></Page2Image>"
    "<Prohibitions>None</Prohibitions></PriorityMailIntlCertifyResponse>";

TEST(IntlLabelAnswer, Mapping) {
  // Where a bad number ends up depends on what else came. An empty Postage with no label is
  // returned as the error, and the shipment stays empty. The same empty Postage beside a label
  // becomes an entry, charges are 0, no error is returned and the label is kept. Beside a refusal
  // such as -7, both the entry and the error appear, and neither says the carrier may have acted,
  // since it has answered.
  const IntlCase cases[] = {
      {"label", kIntlOk, "PDF", {{}, 28.75, "LZ123456789US", true, "JVBERi0xLjQK", "application/pdf"}},
      {"any document element; ZPL; no postage: charges 0 with the entry",
       "<Whatever><BarcodeNumber>CP1</BarcodeNumber><LabelImage>Xlha</LabelImage></Whatever>", "ZPL",
       {{kNoPostage}, 0, "CP1", true, "Xlha", "application/zpl"}},
      {"the carrier's error document: one entry, no package", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure}, 0, "", false, "", ""}},
      {"an empty postage without a label is the reader's error",
       "<ExpressMailIntlCertifyResponse><Postage></Postage></ExpressMailIntlCertifyResponse>", "PDF", {}, true, true},
      {"beside the carrier's refusal the reader's error keeps its own text",
       "<ExpressMailIntlCertifyResponse><Error><Number>-7</Number><Description>No such country</Description></Error>"
       "<Postage>n/a</Postage></ExpressMailIntlCertifyResponse>",
       "PDF", {{{"-7", "No such country", "Error"}}}, true, false},
      {"an empty answer element confirms nothing", "<ExpressMailIntlCertifyResponse/>", "PDF",
       {{{"", "neither a tracking number nor a label", "", true}}}},
      {"a barcode without a label",
       "<FirstClassMailIntlCertifyResponse><Postage>12</Postage><BarcodeNumber>LX1US</BarcodeNumber>"
       "</FirstClassMailIntlCertifyResponse>",
       "PDF", {{{"", kNoLabelText, ""}}, 12, "LX1US", true, "", "application/pdf"}},
      {"an empty postage beside a label keeps the label",
       "<ExpressMailIntlCertifyResponse><Postage></Postage><BarcodeNumber>EC1US</BarcodeNumber>"
       "<LabelImage>JVBERi0xLjQK</LabelImage></ExpressMailIntlCertifyResponse>",
       "pdf", {{{"", "as a number", ""}}, 0, "EC1US", true, "JVBERi0xLjQK", "application/pdf"}},
  };
  for (const auto& c : cases) {
    // The mapper accepts any document element, as the Whatever row shows. That is why the
    // authorization failure gives one entry here, with no second one about a wrong element as in
    // the delivery confirmation table.
    auto [s, err] = international::ProcessIntResp(c.body, c.image_type);
    Check(s, c.expect, c.name);
    CheckError(err, c);
  }
}

// The charges are the postage and the price of every extra service: the
// recorded label's 8.76 and its signature service's 6.90.
TEST(EVSAnswer, RecordedLabel) {
  // The recorded barcode has its last characters replaced by X and must still come through as it
  // is: the number is copied as text, not checked for digits.
  Check(evs::MapEVSResponse(Fixture("evs_label.xml"), "TIF"),
        {{}, 15.66, "420063719270110101010XXXXXXXXX", true, "SUkqAAgAAAASAP4ABAAB", "image/tiff"}, "evs_label.xml");
}

TEST(EVSAnswer, Mapping) {
  // Charges are all or nothing. 7.10 with prices 2.20 and 0.15 gives 9.45, but if the second
  // service has no price the result is 0 with a Warning naming the path, not the partial 9.30.
  // Likewise a lone service price of 6.90 without a Postage gives 0. A value that is present but
  // unusable, such as "8,76", "NaN" or "free", gives an entry without a type instead of a Warning.
  // The label is kept in all of these.
  const Case cases[] = {
      {"the carrier's error document: exactly one entry", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure}, 0, "", false, "", ""}},
      {"another document element", "<eVSCertifyResponse><BarcodeNumber>1</BarcodeNumber></eVSCertifyResponse>", "PDF",
       {{{"", "not <eVSResponse>", "", true}}}},
      {"an HTML page gives the reader's entry", "<html><body>oops</body></html>", "PDF",
       {{{"", "HTML page", "", true}}}},
      {"an empty answer", "", "PDF", {{{"", "", "", true}}}},
      {"an empty answer element confirms nothing", "<eVSResponse/>", "PDF",
       {{{"", "neither a tracking number nor a label", "", true}}}},
      {"a postage that is not a number keeps the label",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><Postage>8,76</Postage></eVSResponse>",
       "TIF", {{{"", "as a number", ""}}, 0, "42", true, "SUkq", "image/tiff"}},
      {"a postage that is not finite is no number either",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><Postage>NaN</Postage></eVSResponse>",
       "TIF", {{{"", "as a number", ""}}, 0, "42", true, "SUkq", "image/tiff"}},
      {"postage and extra services, to the cent",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><Postage>7.10</Postage>"
       "<ExtraServices><ExtraService><ServiceID>100</ServiceID><Price>2.20</Price></ExtraService>"
       "<ExtraService><ServiceID>155</ServiceID><Price>0.15</Price></ExtraService></ExtraServices></eVSResponse>",
       "TIF", {{}, 9.45, "42", true, "SUkq", "image/tiff"}},
      {"an extra service without its price: no sum of the parts that came",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><Postage>7.10</Postage>"
       "<ExtraServices><ExtraService><ServiceID>100</ServiceID><Price>2.20</Price></ExtraService>"
       "<ExtraService><ServiceID>108</ServiceID></ExtraService></ExtraServices></eVSResponse>",
       "TIF",
       {{{"", "the answer gives no charge for the label (ExtraServices/ExtraService/Price); charges shown as 0",
          "Warning"}},
        0, "42", true, "SUkq", "image/tiff"}},
      {"no postage beside an extra service: not the extra service alone",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><ExtraServices><ExtraService>"
       "<ServiceID>100</ServiceID><Price>6.90</Price></ExtraService></ExtraServices></eVSResponse>",
       "TIF", {{kNoPostage}, 0, "42", true, "SUkq", "image/tiff"}},
      {"an extra service's price that is not a number: charges unknown, the label kept",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><Postage>7.10</Postage>"
       "<ExtraServices><ExtraService><Price>free</Price></ExtraService></ExtraServices></eVSResponse>",
       "TIF", {{{"", "as a number", ""}}, 0, "42", true, "SUkq", "image/tiff"}},
      {"a barcode without a label",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage></LabelImage><Postage>8.76</Postage></eVSResponse>",
       "PDF", {{{"", kNoLabelText, ""}}, 8.76, "42", true, "", "application/pdf"}},
      {"an error nested in the answer",
       "<eVSResponse><Error><Number>-2147219080</Number><Description>Bad ZIP</Description></Error></eVSResponse>",
       "PDF", {{{"-2147219080", "Bad ZIP", "Error"}}}},
  };
  // The document element is checked here, so eVSCertifyResponse is rejected even though it holds a
  // barcode, and nothing from it is used. The carrier's Error document is the exception: it gives
  // its own entry and no complaint about the element.
  for (const auto& c : cases) Check(evs::MapEVSResponse(c.body, c.image_type), c.expect, c.name);
}

TEST(EVSIntlAnswer, RecordedPriorityMailInternational) {
  // The recorded label image was shortened by its source: the barcode and
  // postage are kept, the broken image is not passed on as a label.
  auto [s, err] = evs::ProcessPMIResp(Fixture("evs_priority_mail_intl.xml"), "PDF");
  // A broken image is reported as an entry, not as the returned error, because the barcode and the
  // postage are still usable.
  EXPECT_FALSE(err);
  Check(s, {{{"", "not standard Base64", ""}}, 38.52, "HE200448219US", true, "", "application/pdf"},
        "evs_priority_mail_intl.xml");
}

TEST(EVSIntlAnswer, Mapping) {
  // The charge is Postage plus InsuranceFee, so 38.52 + 2.35 gives 40.87. TotalValue stays out of
  // it: the first row has 15.00 there and still charges 61.1. A broken TotalValue beside a label
  // is reported but leaves 38.52 + 1.48 = 40 standing, while a broken InsuranceFee makes the whole
  // charge 0. Without a label, an unreadable TotalValue is returned as the error. A missing
  // InsuranceFee needs no entry, but a missing Postage gives the Warning.
  const IntlCase cases[] = {
      {"label (any document element)",
       "<eVSExpressMailIntlResponse><Postage>61.1</Postage><TotalValue>15.00</TotalValue><InsuranceFee>0.00"
       "</InsuranceFee><BarcodeNumber>EC502016059US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage>"
       "</eVSExpressMailIntlResponse>",
       "", {{}, 61.1, "EC502016059US", true, "JVBERi0xLjQK", ""}},
      {"the charges are the postage and the insurance fee, to the cent",
       "<eVSPriorityMailIntlResponse><Postage>38.52</Postage><InsuranceFee>2.35</InsuranceFee>"
       "<BarcodeNumber>HE1US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage></eVSPriorityMailIntlResponse>",
       "PDF", {{}, 40.87, "HE1US", true, "JVBERi0xLjQK", "application/pdf"}},
      {"the carrier's error document: one entry, no package", Fixture("error_authorization_failure.xml"), "",
       {{kAuthFailure}, 0, "", false, "", ""}},
      {"an empty TotalValue without a label is the reader's error",
       "<eVSFirstClassMailIntlResponse><Postage>5</Postage><TotalValue></TotalValue></eVSFirstClassMailIntlResponse>",
       "PDF", {}, true, true},
      {"a broken InsuranceFee beside a label keeps the label; the charges are unknown",
       "<eVSPriorityMailIntlResponse><Postage>38.52</Postage><InsuranceFee>n/a</InsuranceFee>"
       "<BarcodeNumber>HE1US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage></eVSPriorityMailIntlResponse>",
       "PDF", {{{"", "as a number", ""}}, 0, "HE1US", true, "JVBERi0xLjQK", "application/pdf"}},
      {"a broken TotalValue is no charge: postage and fee stand",
       "<eVSPriorityMailIntlResponse><Postage>38.52</Postage><TotalValue>?</TotalValue><InsuranceFee>1.48"
       "</InsuranceFee><BarcodeNumber>HE1US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage>"
       "</eVSPriorityMailIntlResponse>",
       "PDF", {{{"", "as a number", ""}}, 40, "HE1US", true, "JVBERi0xLjQK", "application/pdf"}},
      {"no postage beside an insurance fee: not the fee alone",
       "<eVSPriorityMailIntlResponse><InsuranceFee>2.35</InsuranceFee><BarcodeNumber>HE1US</BarcodeNumber>"
       "<LabelImage>JVBERi0xLjQK</LabelImage></eVSPriorityMailIntlResponse>",
       "PDF", {{kNoPostage}, 0, "HE1US", true, "JVBERi0xLjQK", "application/pdf"}},
  };
  for (const auto& c : cases) {
    // One mapper serves every row, including those with Priority Mail and First-Class elements, so
    // the name of the document element plays no part in the result.
    auto [s, err] = evs::ProcessEMIResp(c.body, c.image_type);
    Check(s, c.expect, c.name);
    CheckError(err, c);
  }
}

TEST(EVSCancelAnswer, Mapping) {
  struct VoidCase {
    const char* name;
    std::string body;
    std::vector<Entry> errors;
    // The names cross over from the answer's own: status_code is compared with what came in the
    // Status element, and status with the Reason text. For the refused row that means "Not
    // Cancelled" and "Already scanned".
    std::string status_code, status;
  } cases[] = {
      {"recorded cancellation", Fixture("evscancel_success.xml"), {}, "Cancelled", "Order Cancelled Successfully"},
      {"a refused cancellation is told by its texts",
       "<eVSCancelResponse><BarcodeNumber>1</BarcodeNumber><Status>Not Cancelled</Status><Reason>Already scanned"
       "</Reason></eVSCancelResponse>",
       {}, "Not Cancelled", "Already scanned"},
      {"the carrier's error document: one entry", Fixture("error_authorization_failure.xml"), {kAuthFailure}, "", ""},
      {"an error nested in the answer",
       "<eVSCancelResponse><Error><Number>-1</Number><Description>Unknown barcode</Description></Error>"
       "</eVSCancelResponse>",
       {{"-1", "Unknown barcode", "Error"}}, "", ""},
      {"an HTML page gives the reader's entry", "<html><p>down</p></html>", {{"", "HTML page", "", true}}, "", ""},
      {"another document element", "<eVSResponse/>", {{"", "not <eVSCancelResponse>", "", true}}, "", ""},
      {"an empty answer element confirms nothing", "<eVSCancelResponse/>",
       {{"", std::string(evs::kNotConfirmed), "", true}}, "", ""},
      {"a reason without a status confirms nothing",
       "<eVSCancelResponse><BarcodeNumber>1</BarcodeNumber><Status></Status><Reason>Pending</Reason>"
       "</eVSCancelResponse>",
       {{"", std::string(evs::kNotConfirmed), "", true}}, "", "Pending"},
      {"a blank status confirms nothing either",
       "<eVSCancelResponse><BarcodeNumber>1</BarcodeNumber><Status> </Status><Reason>Pending</Reason>"
       "</eVSCancelResponse>",
       {{"", std::string(evs::kNotConfirmed), "", true}}, " ", "Pending"},
  };
  // A refusal told only by its texts adds no entry, so an empty error list does not prove that the
  // label was cancelled; callers have to read StatusCode too. A Status that is empty or just a
  // space counts as no confirmation and gives the kNotConfirmed entry, though the space itself is
  // still copied to StatusCode and the Reason to Status.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shipping::VoidShipment v = evs::MapCancelResponse(c.body);
    CheckEntries(v.Errors, c.errors);
    EXPECT_EQ(v.StatusCode, c.status_code);
    EXPECT_EQ(v.Status, c.status);
  }
}

TEST(LabelMediaType, Table) {
  // Letter case does not matter, and TIF and tiff name the same type. An empty type stays empty,
  // so no format is invented for it. NONE comes back in lowercase without an application/ or
  // image/ prefix. The LabelFormat values expected in the tables above rest on the same mapping.
  const std::pair<const char*, const char*> cases[] = {
      {"PDF", "application/pdf"}, {"png", "image/png"}, {"GIF", "image/gif"}, {"ZPL", "application/zpl"},
      {"epl", "application/epl"}, {"TIF", "image/tiff"}, {"tiff", "image/tiff"}, {"", ""}, {"NONE", "none"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(LabelMediaType(in), out) << in;
}

}  // namespace
}  // namespace zv::usps
