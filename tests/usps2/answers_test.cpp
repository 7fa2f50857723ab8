// The label, return-label, cancellation and eVS answers mapped to records:
// tables of golden cases and the recorded answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "usps/evs/evs.h"
#include "usps/service/domestic/label.h"
#include "usps/service/emrs/emrs.h"
#include "usps/service/international/label.h"

namespace zv::usps {
namespace {

std::string Fixture(const std::string& name) { return test::Fixture("usps2/fixtures/" + name); }

// An expected entry: code, a piece of the description, type.
struct Entry {
  std::string code, description, type;
};

// What a shipment should hold; a package is expected when tracking or
// label is given.
struct Expected {
  std::vector<Entry> errors;
  double charges = 0;
  std::string tracking;
  bool package = false;
  std::string label;
  std::string format;
};

void Check(const shipping::Shipment& s, const Expected& e, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_EQ(s.Errors.size(), e.errors.size());
  for (size_t i = 0; i < e.errors.size(); ++i) {
    EXPECT_EQ(s.Errors[i].Code, e.errors[i].code);
    EXPECT_NE(s.Errors[i].Description.find(e.errors[i].description), std::string::npos) << s.Errors[i].Description;
    EXPECT_EQ(s.Errors[i].Type, e.errors[i].type);
  }
  EXPECT_DOUBLE_EQ(s.Charges, e.charges);
  EXPECT_EQ(s.TrackingNumber, e.tracking);
  EXPECT_EQ(s.ShipmentId, e.tracking);
  ASSERT_EQ(s.Packages.size(), e.package ? 1u : 0u);
  if (e.package) {
    EXPECT_EQ(s.Packages[0].TrackingNumber, e.tracking);
    EXPECT_EQ(s.Packages[0].Label, e.label);
    EXPECT_EQ(s.Packages[0].LabelFormat, e.format);
    EXPECT_TRUE(s.Packages[0].Documents.empty());
  }
  EXPECT_TRUE(s.Documents.empty());
}

const Entry kAuthFailure{"80040B1A", "Authorization failure.  Perhaps username and/or password is incorrect.", "Error"};

struct Case {
  const char* name;
  std::string body;
  std::string image_type;
  Expected expect;
};

TEST(DeliveryConfirmationAnswer, Mapping) {
  const std::string ok =
      "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>420277039405510200828212345678"
      "</DeliveryConfirmationNumber><DeliveryConfirmationLabel>JVBERi0xLjQK</DeliveryConfirmationLabel>";
  const Case cases[] = {
      {"label", ok + "<Postage>7.5</Postage></DeliveryConfirmationV4.0Response>", "PDF",
       {{}, 7.5, "420277039405510200828212345678", true, "JVBERi0xLjQK", "application/pdf"}},
      {"no postage: charges 0; a TIF label", ok + "</DeliveryConfirmationV4.0Response>", "TIF",
       {{}, 0, "420277039405510200828212345678", true, "JVBERi0xLjQK", "image/tiff"}},
      {"empty image type", ok + "</DeliveryConfirmationV4.0Response>", "",
       {{}, 0, "420277039405510200828212345678", true, "JVBERi0xLjQK", ""}},
      {"a label in lines is joined",
       "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>1</DeliveryConfirmationNumber>"
       "<DeliveryConfirmationLabel>\nJVBE\r\nRi0x LjQK\n</DeliveryConfirmationLabel></DeliveryConfirmationV4.0Response>",
       "pdf", {{}, 0, "1", true, "JVBERi0xLjQK", "application/pdf"}},
      {"the carrier's error document: its entry, then the reader's", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure, {"", "<Error>, not <DeliveryConfirmationV4.0Response>", ""}}}},
      {"an error nested in the answer",
       "<DeliveryConfirmationV4.0Response><Error><Number>-2147219401</Number><Description>Address Not Found"
       "</Description></Error></DeliveryConfirmationV4.0Response>",
       "PDF", {{{"-2147219401", "Address Not Found", "Error"}}}},
      {"postage not a number, no label", "<DeliveryConfirmationV4.0Response><Postage> 7.5</Postage>"
                                         "</DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", "as a number", ""}}}},
      {"postage empty beside a label: the label is kept", ok + "<Postage></Postage></DeliveryConfirmationV4.0Response>",
       "PDF",
       {{{"", "as a number", ""}}, 0, "420277039405510200828212345678", true, "JVBERi0xLjQK", "application/pdf"}},
      {"an answer without number or label", "<DeliveryConfirmationV4.0Response></DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", "neither a tracking number nor a label", ""}}}},
      {"a label that is not Base64 is left out",
       "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>9</DeliveryConfirmationNumber>"
       "<DeliveryConfirmationLabel>SUkqAAgA...</DeliveryConfirmationLabel></DeliveryConfirmationV4.0Response>",
       "PDF", {{{"", "not standard Base64", ""}}, 0, "9", true, "", "application/pdf"}},
      {"HTML page", "<html><body><h1>503 Service Unavailable</h1></body></html>", "PDF",
       {{{"", "HTML page", ""}}}},
      {"empty answer", "", "PDF", {{{"", "", ""}}}},
      {"truncated answer", ok.substr(0, 60), "PDF", {{{"", "", ""}}}},
  };
  for (const auto& c : cases) Check(domestic::MapDeliveryConfirmationResponse(c.body, c.image_type), c.expect, c.name);
}

TEST(EMRSAnswer, Mapping) {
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
      {"HTML page", "<HTML><body>Bad gateway</body></HTML>", "PDF", {{{"", "HTML page", ""}}}},
      {"truncated answer", "<EMRSV4.0Response><MerchandiseReturnLabel>R0lG", "PDF", {{{"", "", ""}}}},
  };
  for (const auto& c : cases) Check(emrs::MapEMRSResponse(c.body, c.image_type), c.expect, c.name);
}

struct IntlCase {
  const char* name;
  std::string body;
  std::string image_type;
  Expected expect;
  bool error = false;  // the reader's error is returned
};

const char* kIntlOk =
    "<PriorityMailIntlCertifyResponse><Postage>28.75</Postage><TotalValue>19.99</TotalValue><SDRValue>13.5</SDRValue>"
    "<BarcodeNumber>LZ123456789US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage><Page2Image></Page2Image>"
    "<Prohibitions>None</Prohibitions></PriorityMailIntlCertifyResponse>";

TEST(IntlLabelAnswer, Mapping) {
  const IntlCase cases[] = {
      {"label", kIntlOk, "PDF", {{}, 28.75, "LZ123456789US", true, "JVBERi0xLjQK", "application/pdf"}},
      {"any document element; ZPL", "<Whatever><BarcodeNumber>CP1</BarcodeNumber><LabelImage>Xlha</LabelImage></Whatever>",
       "ZPL", {{}, 0, "CP1", true, "Xlha", "application/zpl"}},
      {"the carrier's error document: one entry, no package", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure}, 0, "", false, "", ""}},
      {"an empty postage without a label is the reader's error",
       "<ExpressMailIntlCertifyResponse><Postage></Postage></ExpressMailIntlCertifyResponse>", "PDF", {}, true},
      {"an empty postage beside a label keeps the label",
       "<ExpressMailIntlCertifyResponse><Postage></Postage><BarcodeNumber>EC1US</BarcodeNumber>"
       "<LabelImage>JVBERi0xLjQK</LabelImage></ExpressMailIntlCertifyResponse>",
       "pdf", {{{"", "as a number", ""}}, 0, "EC1US", true, "JVBERi0xLjQK", "application/pdf"}},
  };
  for (const auto& c : cases) {
    auto [s, err] = international::ProcessIntResp(c.body, c.image_type);
    Check(s, c.expect, c.name);
    EXPECT_EQ(err.has_value(), c.error) << c.name;
  }
}

TEST(EVSAnswer, RecordedLabel) {
  Check(evs::MapEVSResponse(Fixture("evs_label.xml"), "TIF"),
        {{}, 8.76, "420063719270110101010XXXXXXXXX", true, "SUkqAAgAAAASAP4ABAAB", "image/tiff"}, "evs_label.xml");
}

TEST(EVSAnswer, Mapping) {
  const Case cases[] = {
      {"the carrier's error document: exactly one entry", Fixture("error_authorization_failure.xml"), "PDF",
       {{kAuthFailure}, 0, "", false, "", ""}},
      {"another document element", "<eVSCertifyResponse><BarcodeNumber>1</BarcodeNumber></eVSCertifyResponse>", "PDF",
       {{{"", "not <eVSResponse>", ""}}}},
      {"an HTML page gives the reader's entry", "<html><body>oops</body></html>", "PDF", {{{"", "HTML page", ""}}}},
      {"an empty answer", "", "PDF", {{{"", "", ""}}}},
      {"a postage that is not a number keeps the label",
       "<eVSResponse><BarcodeNumber>42</BarcodeNumber><LabelImage>SUkq</LabelImage><Postage>8,76</Postage></eVSResponse>",
       "TIF", {{{"", "as a number", ""}}, 0, "42", true, "SUkq", "image/tiff"}},
      {"an error nested in the answer",
       "<eVSResponse><Error><Number>-2147219080</Number><Description>Bad ZIP</Description></Error></eVSResponse>",
       "PDF", {{{"-2147219080", "Bad ZIP", "Error"}}}},
  };
  for (const auto& c : cases) Check(evs::MapEVSResponse(c.body, c.image_type), c.expect, c.name);
}

TEST(EVSIntlAnswer, RecordedPriorityMailInternational) {
  // The recorded label image was shortened by its source: the barcode and
  // postage are kept, the broken image is not passed on as a label.
  auto [s, err] = evs::ProcessPMIResp(Fixture("evs_priority_mail_intl.xml"), "PDF");
  EXPECT_FALSE(err);
  Check(s, {{{"", "not standard Base64", ""}}, 38.52, "HE200448219US", true, "", "application/pdf"},
        "evs_priority_mail_intl.xml");
}

TEST(EVSIntlAnswer, Mapping) {
  const IntlCase cases[] = {
      {"label (any document element)",
       "<eVSExpressMailIntlResponse><Postage>61.1</Postage><TotalValue>15.00</TotalValue><InsuranceFee>0.00"
       "</InsuranceFee><BarcodeNumber>EC502016059US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage>"
       "</eVSExpressMailIntlResponse>",
       "", {{}, 61.1, "EC502016059US", true, "JVBERi0xLjQK", ""}},
      {"the carrier's error document: one entry, no package", Fixture("error_authorization_failure.xml"), "",
       {{kAuthFailure}, 0, "", false, "", ""}},
      {"an empty TotalValue without a label is the reader's error",
       "<eVSFirstClassMailIntlResponse><Postage>5</Postage><TotalValue></TotalValue></eVSFirstClassMailIntlResponse>",
       "PDF", {}, true},
      {"a broken InsuranceFee beside a label keeps the label and its postage",
       "<eVSPriorityMailIntlResponse><Postage>38.52</Postage><InsuranceFee>n/a</InsuranceFee>"
       "<BarcodeNumber>HE1US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage></eVSPriorityMailIntlResponse>",
       "PDF", {{{"", "as a number", ""}}, 38.52, "HE1US", true, "JVBERi0xLjQK", "application/pdf"}},
  };
  for (const auto& c : cases) {
    auto [s, err] = evs::ProcessEMIResp(c.body, c.image_type);
    Check(s, c.expect, c.name);
    EXPECT_EQ(err.has_value(), c.error) << c.name;
  }
}

TEST(EVSCancelAnswer, Mapping) {
  struct VoidCase {
    const char* name;
    std::string body;
    std::vector<Entry> errors;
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
      {"an HTML page gives the reader's entry", "<html><p>down</p></html>", {{"", "HTML page", ""}}, "", ""},
      {"another document element", "<eVSResponse/>", {{"", "not <eVSCancelResponse>", ""}}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shipping::VoidShipment v = evs::MapCancelResponse(c.body);
    ASSERT_EQ(v.Errors.size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(v.Errors[i].Code, c.errors[i].code);
      EXPECT_NE(v.Errors[i].Description.find(c.errors[i].description), std::string::npos);
      EXPECT_EQ(v.Errors[i].Type, c.errors[i].type);
    }
    EXPECT_EQ(v.StatusCode, c.status_code);
    EXPECT_EQ(v.Status, c.status);
  }
}

TEST(LabelMediaType, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"PDF", "application/pdf"}, {"png", "image/png"}, {"GIF", "image/gif"}, {"ZPL", "application/zpl"},
      {"epl", "application/epl"}, {"TIF", "image/tiff"}, {"tiff", "image/tiff"}, {"", ""}, {"NONE", "none"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(LabelMediaType(in), out) << in;
}

}  // namespace
}  // namespace zv::usps
