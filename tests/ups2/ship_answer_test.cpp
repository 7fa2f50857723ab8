// Reading the ShipmentResponse into the Shipment record, with the label
// conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/base64.h"
#include "helpers/image_codec.h"
#include "tests/ups2/ups2_test_util.h"
#include "transport/http.h"
#include "ups/service/ship/ship.h"

namespace zv::ups {
namespace {

using test2::BodyContent;
using test2::Fixture;
using test2::ParamsFrom;

// Decodes for tests that expect success. The failure is recorded with EXPECT because GoogleTest's
// fatal assertions need a function returning void; an empty response is then returned, so the
// calling test runs on but is already marked as failed.
ship::ShipmentResponse Decode(const xml::Node& content) {
  std::string error;
  auto r = ship::ShipmentResponse::Decode(content, &error);
  EXPECT_TRUE(r.has_value()) << error;
  return r.value_or(ship::ShipmentResponse{});
}

// Runs the whole path from XML text to Shipment. The JSON is the request side: the mapper needs it
// for the label format and size asked for, the choice of negotiated rates and the packages sent,
// none of which it can take from the answer.
shipping::Shipment Map(const std::string& body, const std::string& json) {
  return ship::MapShipmentResponse(Decode(test2::Root(body)), ship::PrepareShipment(ParamsFrom(json)));
}

// A base64 GIF of the given size.
std::string GifLabel(uint32_t width, uint32_t height) {
  helpers::image::Image img;
  helpers::image::Allocate(img, width, height);
  // Four bytes a pixel, so i stands on the red byte of each one.
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    // Gives the picture some variation: red runs 0, 4, 8 up to 248 and goes on with 1 at i = 252.
    // The remainder stays below 251 and so fits the byte.
    img.rgba[i] = static_cast<uint8_t>(i % 251);
    // The fourth byte is alpha; 255 makes the pixel opaque.
    img.rgba[i + 3] = 255;
  }
  auto gif = helpers::image::EncodeGif(img);
  EXPECT_TRUE(gif.has_value());
  // A failed encoding has been recorded above and gives an empty string here, so the helper does
  // not dereference an empty optional.
  return helpers::EncodeBase64(gif.value_or(""));
}

// Empty when either step fails, the base64 or the image, so a test can check both with one
// assertion.
std::optional<helpers::image::Image> DecodeLabel(const std::string& base64) {
  auto bytes = helpers::DecodeBase64(base64);
  if (!bytes) return std::nullopt;
  return helpers::image::Decode(*bytes);
}

// Maps a recorded answer with a PNG label although the request asks for GIF. The format reported
// has to follow the answer, not the request.
TEST(UpsShipmentAnswer, RecordedSuccess) {
  const xml::Node content = BodyContent(Fixture("ship_success.xml"));
  ship::ShipmentResponse answer = Decode(content);
  EXPECT_DOUBLE_EQ(answer.TotalCharges, 88.12);
  ASSERT_EQ(answer.Packages.size(), 1u);
  EXPECT_EQ(answer.Packages[0].LabelFormatCode, "PNG");

  // With GIF asked for, the label passes through untouched, which the comparison with GraphicImage
  // below confirms.
  shipping::Shipment s = ship::MapShipmentResponse(answer, ship::PrepareShipment(ParamsFrom(R"({"image_type":"GIF"})")));
  EXPECT_FALSE(s.Errors.present());
  EXPECT_DOUBLE_EQ(s.Charges, 88.12);
  EXPECT_DOUBLE_EQ(s.BillingWeight, 10.0);
  EXPECT_EQ(s.TrackingNumber, "1ZWA82900191640782");
  EXPECT_EQ(s.ShipmentId, "1ZWA82900191640782");
  EXPECT_FALSE(s.Documents.present());
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0].TrackingNumber, "1ZWA82900191640782");
  EXPECT_EQ(s.Packages[0].LabelFormat, "image/png");
  EXPECT_EQ(s.Packages[0].Label, answer.Packages[0].GraphicImage);
  EXPECT_FALSE(s.Packages[0].Documents.present());
  // The recorded label is a real PNG.
  auto label = DecodeLabel(s.Packages[0].Label);
  ASSERT_TRUE(label.has_value());
  // The label comes wider than it is high; the next test relies on the same recording to see it
  // turned.
  EXPECT_GT(label->width, label->height);
}

// The same recorded answer as above, but with "png" asked for, which makes the mapper turn the
// label by a quarter.
TEST(UpsShipmentAnswer, PngLabelIsTurned) {
  const ship::ShipmentResponse answer = Decode(BodyContent(Fixture("ship_success.xml")));
  shipping::Shipment s = ship::MapShipmentResponse(answer, ship::PrepareShipment(ParamsFrom(R"({"image_type":"png"})")));
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0].LabelFormat, "image/png");
  auto before = DecodeLabel(answer.Packages[0].GraphicImage);
  auto after = DecodeLabel(s.Packages[0].Label);
  ASSERT_TRUE(before && after);
  // A quarter turn swaps the sides, so the new width is the old height and the other way round.
  // The direction of the turn is not checked.
  EXPECT_EQ(after->width, before->height);
  EXPECT_EQ(after->height, before->width);
}

// Wraps shipment results in the response root and its namespace. The text goes in as it is, so
// callers must pass well-formed XML.
std::string Answer(const std::string& results) {
  return "<ShipmentResponse xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Ship/v1.0\"><ShipmentResults>" + results +
         "</ShipmentResults></ShipmentResponse>";
}

// Charges of 9, for the tests about other parts of the answer.
const std::string kCharges =
    "<ShipmentCharges><TotalCharges><MonetaryValue>9</MonetaryValue></TotalCharges></ShipmentCharges>";

// One package result. Empty arguments still write their elements, which lets a test send an empty
// tracking number or an empty label instead of leaving them out.
std::string PackageResult(const std::string& tracking, const std::string& code, const std::string& image) {
  return "<PackageResults><TrackingNumber>" + tracking + "</TrackingNumber><ShippingLabel><ImageFormat><Code>" +
         code + "</Code></ImageFormat><GraphicImage>" + image + "</GraphicImage></ShippingLabel></PackageResults>";
}

// Two packages, two receipts and one form in one answer, to fix where each document ends up, and
// both kinds of charges, to fix which one counts.
TEST(UpsShipmentAnswer, ReceiptsFormsAndNegotiatedCharges) {
  const std::string body = Answer(
      "<ShipmentCharges><TotalCharges><MonetaryValue>50.5</MonetaryValue></TotalCharges></ShipmentCharges>"
      "<NegotiatedRateCharges><TotalCharge><MonetaryValue>41.25</MonetaryValue></TotalCharge></NegotiatedRateCharges>"
      "<ShipmentIdentificationNumber>1ZSHIP</ShipmentIdentificationNumber>" +
      PackageResult("1ZA", "ZPL", "XlhB") + PackageResult("1ZB", "EPL", "Tg==") +
      "<ControlLogReceipt><GraphicImage>UkVDMQ==</GraphicImage></ControlLogReceipt>"
      "<ControlLogReceipt><GraphicImage>UkVDMg==</GraphicImage></ControlLogReceipt>"
      "<Form><Code>01</Code><Image><GraphicImage>JVBERi0xLjQK</GraphicImage></Image></Form>");
  // Negotiated charges are in the answer but were not asked for, so the total of 50.5 is used; the
  // second mapping of the same body asks for them and gets 41.25.
  shipping::Shipment listed = Map(body, R"({})");
  EXPECT_DOUBLE_EQ(listed.Charges, 50.5);
  // The answer has no BillingWeight, which counts as 0 and adds no error entry.
  EXPECT_EQ(listed.BillingWeight, 0);
  shipping::Shipment s = Map(body, R"({"negotiated_rates":true})");
  EXPECT_DOUBLE_EQ(s.Charges, 41.25);
  ASSERT_EQ(s.Packages.size(), 2u);
  EXPECT_EQ(s.Packages[0].LabelFormat, "application/zpl");
  EXPECT_EQ(s.Packages[1].LabelFormat, "application/epl");
  // The first package carries the first receipt and then the form, in that order.
  ASSERT_EQ(s.Packages[0].Documents.size(), 2u);
  EXPECT_EQ(s.Packages[0].Documents[0].Type, "high_value_report");
  // A receipt has no code of its own, so Code stays empty and its Type is a fixed name; the form
  // brings code 01 and is reported as a PDF.
  EXPECT_EQ(s.Packages[0].Documents[0].Code, "");
  EXPECT_EQ(s.Packages[0].Documents[0].Media, "UkVDMQ==");
  EXPECT_EQ(s.Packages[0].Documents[1].Code, "01");
  EXPECT_EQ(s.Packages[0].Documents[1].Type, "application/pdf");
  EXPECT_EQ(s.Packages[0].Documents[1].Media, "JVBERi0xLjQK");
  // The second package gets the first receipt as well, but not the form, so a form is not handed
  // out twice.
  ASSERT_EQ(s.Packages[1].Documents.size(), 1u);
  EXPECT_EQ(s.Packages[1].Documents[0].Media, "UkVDMQ==");

  EXPECT_FALSE(s.Errors.present());

  // Negotiated charges asked for but absent: the billed total stands in,
  // and an entry says so.
  for (const char* negotiated : {"", "<NegotiatedRateCharges/>",
                                 "<NegotiatedRateCharges><TotalCharge><CurrencyCode>USD</CurrencyCode></TotalCharge>"
                                 "</NegotiatedRateCharges>"}) {
    SCOPED_TRACE(negotiated);
    shipping::Shipment total = Map(Answer("<ShipmentCharges><TotalCharges><MonetaryValue>9</MonetaryValue>"
                                          "</TotalCharges></ShipmentCharges>" + std::string(negotiated) +
                                          "<ShipmentIdentificationNumber>1ZN</ShipmentIdentificationNumber>" +
                                          PackageResult("1ZN", "GIF", "R0lGODlh")),
                                   R"({"negotiated_rates":true})");
    EXPECT_EQ(total.Charges, 9);
    // Exactly one entry: the fallback is reported once, whichever of the three ways the negotiated
    // charge is missing.
    ASSERT_EQ(total.Errors.size(), 1u);
    EXPECT_EQ(total.Errors[0].Description, "no negotiated charges in the answer; total charges shown");
    EXPECT_EQ(total.Errors[0].Type, "Warning");
    EXPECT_EQ(total.TrackingNumber, "1ZN");
  }
}

// A named booking keeps what came, the form included; each package sent
// that the answer holds no result for is said, without the "may have
// acted" text: the shipment number confirms the booking.
TEST(UpsShipmentAnswer, PackagesWithoutResults) {
  // These fragments build the answers and are also searched for in them below, so that
  // expectations follow from what a case contains.
  const std::string number = "<ShipmentIdentificationNumber>1ZS</ShipmentIdentificationNumber>";
  const std::string form = "<Form><Code>01</Code><Image><GraphicImage>JVBERi0=</GraphicImage></Image></Form>";
  const std::string two = R"({"packages":[{"weight":1},{"weight":2}]})";
  const std::string receipt = "<ControlLogReceipt><GraphicImage>UkVDMQ==</GraphicImage></ControlLogReceipt>";
  // One answer, the request it belongs to and what must come of both.
  struct Case {
    const char* name;
    std::string results;
    std::string json;
    size_t packages;
    bool form_on_shipment;  // the documents on the shipment; else on the first package, when there is one
    // The complete list in order; an empty one means that no entry may be present.
    std::vector<std::string> errors;
  };
  // The package numbers in the texts count from 1, in the order sent. With two sent and one
  // answered, the single result is taken as package 1 and the entry names package 2. With nothing
  // to name the booking, the entries for the single packages are left out and one "may have acted"
  // entry takes their place.
  const Case cases[] = {
      {"one sent, none answered", kCharges + number + form, R"({"packages":[{"weight":1}]})", 0, true,
       {"the answer holds no package result for package 1"}},
      {"none answered, with a receipt", kCharges + number + receipt + form, R"({"packages":[{"weight":1}]})", 0,
       true, {"the answer holds no package result for package 1"}},
      {"two sent, none answered", kCharges + number, two, 0, false,
       {"the answer holds no package result for package 1", "the answer holds no package result for package 2"}},
      {"two sent, one answered", kCharges + number + PackageResult("1ZA", "GIF", "R0lGODlh") + form, two, 1, false,
       {"the answer holds no package result for package 2"}},
      {"two sent, two answered",
       kCharges + number + PackageResult("1ZA", "GIF", "R0lGODlh") + PackageResult("1ZB", "GIF", "R0lGODlh"), two, 2,
       false, {}},
      // Nothing names the booking: the one entry says so.
      {"nothing named", kCharges + form, two, 0, true,
       {transport::MayHaveActed("the answer holds no shipment identification number")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shipping::Shipment s = Map(Answer(c.results), c.json);
    // The expected number is derived from the case itself: "1ZS" when its results contain the
    // number element, otherwise empty.
    EXPECT_EQ(s.ShipmentId, c.results.find(number) == std::string::npos ? "" : "1ZS");
    EXPECT_EQ(s.Charges, 9);
    ASSERT_EQ(s.Packages.size(), c.packages);
    // Documents normally hang on a package. Without a package result they would be lost, so they
    // move to the shipment itself.
    if (c.form_on_shipment) {
      const bool with_receipt = c.results.find(receipt) != std::string::npos;
      // One document for the form and one more when the case has a receipt.
      ASSERT_EQ(s.Documents.size(), with_receipt ? 2u : 1u);
      if (with_receipt) {
        EXPECT_EQ(s.Documents[0].Type, "high_value_report");
        EXPECT_EQ(s.Documents[0].Media, "UkVDMQ==");
      }
      // The form comes last, after a receipt if there is one, so back() finds it in both cases.
      EXPECT_EQ(s.Documents.back().Code, "01");
      EXPECT_EQ(s.Documents.back().Media, "JVBERi0=");
      EXPECT_EQ(s.Documents.back().Type, "application/pdf");
    } else {
      EXPECT_FALSE(s.Documents.present());
    }
    if (c.packages > 0) {
      EXPECT_EQ(s.Packages[0].TrackingNumber, "1ZA");
      // The form sits on the first package when the answer has one; the case with two answered
      // packages has no form and expects none.
      EXPECT_EQ(s.Packages[0].Documents.size(), c.results.find(form) == std::string::npos ? 0u : 1u);
    }
    ASSERT_EQ(s.Errors.size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(s.Errors[i].Description, c.errors[i]);
      // A missing package result is an "Error", while the amounts in the next test are "Warning"
      // entries: a booking without its label cannot be used as it is.
      EXPECT_EQ(s.Errors[i].Type, "Error");
    }
  }
}

// A booked shipment keeps what was read; each amount that does not read is
// a "Warning" entry naming the element, and counts as 0; charges the answer
// does not give are 0 with the shared entry saying so.
TEST(UpsShipmentAnswer, UnreadableAmountsKeepTheLabels) {
  // One set of amounts; the loop adds the same shipment number and package to each, so nothing but
  // the amounts can cause an entry.
  struct Case {
    const char* name;
    std::string results;
    const char* json;
    double charges;
    double billing_weight;
    // In the expected order: the fallback to total charges is reported before the negotiated
    // amount that could not be read.
    std::vector<std::string> warnings;
  };
  // Opening and closing halves, so that a case reads as total + "lots" + end_total.
  const std::string total = "<ShipmentCharges><TotalCharges><MonetaryValue>";
  const std::string end_total = "</MonetaryValue></TotalCharges></ShipmentCharges>";
  const std::string negotiated = "<NegotiatedRateCharges><TotalCharge><MonetaryValue>";
  const std::string end_negotiated = "</MonetaryValue></TotalCharge></NegotiatedRateCharges>";
  const std::string no_negotiated(ship::kNoNegotiatedCharges);
  const std::string no_charge = "the answer gives no charge for the shipment (ShipmentCharges); charges shown as 0";
  // Three things decide the entries. Text that is no finite number, with "NaN" and "inf" among it,
  // is quoted in a warning and counts as 0. A blank or absent amount counts as not given and is
  // never quoted. The charge warning depends on what is left to show: with negotiated 9.10 and no
  // total nothing is missing, but the same amount not asked for leaves 0 and the no_charge entry.
  const Case cases[] = {
      {"words", total + "lots" + end_total + "<BillingWeight><Weight>?</Weight></BillingWeight>", "{}", 0, 0,
       {"cannot read \"lots\" of ShipmentCharges/TotalCharges/MonetaryValue as a number; it is taken as 0",
        "cannot read \"?\" of BillingWeight/Weight as a number; it is taken as 0"}},
      {"not a number", total + "NaN" + end_total + "<BillingWeight><Weight>2.5</Weight></BillingWeight>", "{}", 0,
       2.5, {"cannot read \"NaN\" of ShipmentCharges/TotalCharges/MonetaryValue as a number; it is taken as 0"}},
      {"infinite weight", total + "12.40" + end_total + "<BillingWeight><Weight>inf</Weight></BillingWeight>", "{}",
       12.4, 0, {"cannot read \"inf\" of BillingWeight/Weight as a number; it is taken as 0"}},
      {"blanks around a number are read", total + " 12.40 " + end_total, "{}", 12.4, 0, {}},
      // A negotiated charge that does not read is none: the total charges stand in.
      {"negotiated infinity", total + "12.40" + end_total + negotiated + "-Infinity" + end_negotiated,
       R"({"negotiated_rates":true})", 12.4, 0,
       {no_negotiated,
        "cannot read \"-Infinity\" of NegotiatedRateCharges/TotalCharge/MonetaryValue as a number; it is taken "
        "as 0"}},
      {"negotiated NaN", total + "12.40" + end_total + negotiated + "NaN" + end_negotiated,
       R"({"negotiated_rates":true})", 12.4, 0,
       {no_negotiated,
        "cannot read \"NaN\" of NegotiatedRateCharges/TotalCharge/MonetaryValue as a number; it is taken as 0"}},
      {"negotiated blank", total + "12.40" + end_total + negotiated + " " + end_negotiated,
       R"({"negotiated_rates":true})", 12.4, 0, {no_negotiated}},
      {"negotiated read", total + "12.40" + end_total + negotiated + " 9.10 " + end_negotiated,
       R"({"negotiated_rates":true})", 9.1, 0, {}},
      {"no ShipmentCharges", "", "{}", 0, 0, {no_charge}},
      {"TotalCharges without a value", "<ShipmentCharges><TotalCharges><CurrencyCode>USD</CurrencyCode>"
       "</TotalCharges></ShipmentCharges>", "{}", 0, 0, {no_charge}},
      {"empty total", total + "" + end_total, "{}", 0, 0, {no_charge}},
      {"blank total", total + "  " + end_total, "{}", 0, 0, {no_charge}},
      {"neither total given", "", R"({"negotiated_rates":true})", 0, 0, {no_charge}},
      {"negotiated given, total not", negotiated + "9.10" + end_negotiated, R"({"negotiated_rates":true})", 9.1, 0,
       {}},
      {"total not given, negotiated not asked", negotiated + "9.10" + end_negotiated, "{}", 0, 0, {no_charge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shipping::Shipment s = Map(Answer(c.results + "<ShipmentIdentificationNumber>1ZS</ShipmentIdentificationNumber>" +
                                      PackageResult("1ZA", "GIF", "R0lGODlh")),
                               c.json);
    // An exact comparison works here, since the text and the literal are the same decimal number:
    // "12.40" reads as 12.4.
    EXPECT_EQ(s.Charges, c.charges);
    EXPECT_EQ(s.BillingWeight, c.billing_weight);
    // The shipment's tracking number is the identification number of the answer, not that of its
    // first package, which is 1ZA.
    EXPECT_EQ(s.TrackingNumber, "1ZS");
    ASSERT_EQ(s.Packages.size(), 1u);
    EXPECT_EQ(s.Packages[0].TrackingNumber, "1ZA");
    // The point of the test: an amount that cannot be read must not cost the caller the label of a
    // shipment that is already booked.
    EXPECT_EQ(s.Packages[0].Label, "R0lGODlh");
    ASSERT_EQ(s.Errors.size(), c.warnings.size());
    for (size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(s.Errors[i].Description, c.warnings[i]);
      EXPECT_EQ(s.Errors[i].Type, "Warning");
      EXPECT_EQ(s.Errors[i].Code, "");
    }
  }
}

// What the answer leaves out is said: a package without label, an answer
// that names no booking at all.
TEST(UpsShipmentAnswer, MissingLabelsAndBookings) {
  // PDF is asked for, so the first label goes through a conversion that fails, and the second
  // package has no label to convert. Each gives its own entry, in the order of the packages.
  shipping::Shipment s =
      Map(Answer(kCharges + "<ShipmentIdentificationNumber>1ZS</ShipmentIdentificationNumber>" +
                 PackageResult("1ZA", "GIF", "R0lGODlh") + PackageResult("1ZB", "GIF", "")),
          R"({"image_type":"pdf"})");
  ASSERT_EQ(s.Packages.size(), 2u);
  EXPECT_EQ(s.Packages[1].TrackingNumber, "1ZB");
  EXPECT_EQ(s.Packages[1].Label, "");
  // The first label is no GIF: its conversion entry comes first.
  ASSERT_EQ(s.Errors.size(), 2u);
  // The conversion entry names the package by its tracking number; the entry for the missing label
  // names it by its position.
  EXPECT_NE(s.Errors[0].Description.find("1ZA"), std::string::npos);
  EXPECT_EQ(s.Errors[1].Description, "the carrier sent no label for package 2");
  EXPECT_EQ(s.Errors[1].Type, "Error");

  // Nothing at all, charges alone, and a package whose tracking number is empty: none of the three
  // names a booking.
  for (const std::string& results : {std::string(), std::string("<ShipmentCharges><TotalCharges><MonetaryValue>9"
                                                                  "</MonetaryValue></TotalCharges></ShipmentCharges>"),
                                     PackageResult("", "GIF", "")}) {
    SCOPED_TRACE(results);
    shipping::Shipment none = Map(Answer(results), R"({})");
    EXPECT_EQ(none.TrackingNumber, "");
    // Other entries may come before it, such as the one for missing charges, so the test looks at
    // the last one and first makes sure that there is one.
    ASSERT_FALSE(none.Errors.empty());
    EXPECT_EQ(none.Errors.back().Description,
              transport::MayHaveActed("the answer holds no shipment identification number"));
    EXPECT_EQ(none.Errors.back().Type, "Error");
  }
}

// The root is checked by name. Otherwise the answer to another request would decode as a shipment
// with everything missing and be reported as a booking in doubt.
TEST(UpsShipmentAnswer, WrongRootIsAFailure) {
  std::string error;
  EXPECT_FALSE(ship::ShipmentResponse::Decode(test2::Root("<VoidShipmentResponse/>"), &error).has_value());
  EXPECT_NE(error.find("ShipmentResponse"), std::string::npos);
}

// The page size follows the label size asked for. 4 by 6 inches at 72 points an inch gives a width
// of 4 * 72 = 288; otherwise the page is 595 points wide, the width of A4. "4.0" gets the wide
// page too, so the size counts as it is written and not as a number.
TEST(UpsShipmentAnswer, PdfPages) {
  struct Case {
    const char* json;
    double page_width_points;  // MediaBox width of the page
  };
  const Case cases[] = {
      {R"({"image_type":"PDF","label_width":"4","label_height":"6"})", 288},
      {R"({"image_type":"pdf","label_width":"4.0","label_height":"6"})", 595},
      {R"({"image_type":"pdf"})", 595},
  };
  // Wider than high, and a real image, since the PDF conversion has to decode it. One label serves
  // all the cases.
  const std::string gif = GifLabel(120, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    shipping::Shipment s = Map(Answer(kCharges + PackageResult("1ZA", "GIF", gif)), c.json);
    // The answer has no shipment identification number, yet no entry is expected: the tracking
    // number of the package is enough to name the booking.
    EXPECT_FALSE(s.Errors.present());
    ASSERT_EQ(s.Packages.size(), 1u);
    EXPECT_EQ(s.Packages[0].LabelFormat, "application/pdf");
    auto pdf = helpers::DecodeBase64(s.Packages[0].Label);
    ASSERT_TRUE(pdf.has_value());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix without scanning the file.
    EXPECT_EQ(pdf->rfind("%PDF", 0), 0u);
    const size_t box = pdf->find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    // "/MediaBox [ 0 0 W H ]": the page width in points, to a point.
    std::string rest = pdf->substr(box, 60);
    const size_t open = rest.find('[');
    double x0 = 0, y0 = 0, w = 0;
    // Reads the two zeros of the corner and then the width; the height is left unread. A count of
    // 3 is required because w would otherwise keep its starting value of 0.
    ASSERT_EQ(std::sscanf(rest.c_str() + open + 1, "%lf %lf %lf", &x0, &y0, &w), 3) << rest;
    // One point of tolerance, since A4 is not a whole number of points wide and the file may hold
    // decimals.
    EXPECT_NEAR(w, c.page_width_points, 1.0);
  }
}

// Two packages whose conversions both fail, to see that one failure neither stops the next package
// nor empties the label.
TEST(UpsShipmentAnswer, FailedPdfConversionKeepsTheLabel) {
  // A portrait PNG cannot be placed as a GIF: the label stays as sent.
  helpers::image::Image img;
  helpers::image::Allocate(img, 20, 40);
  const std::string png = helpers::EncodeBase64(helpers::image::EncodePng(img).value_or(""));
  shipping::Shipment s =
      Map(Answer(kCharges + PackageResult("1ZA", "PNG", png) + PackageResult("1ZB", "GIF", "bm90IGFuIGltYWdl")),
          R"({"image_type":"pdf"})");
  ASSERT_EQ(s.Packages.size(), 2u);
  // The label is the text that was sent, byte for byte, and the format next to it stays that of
  // the answer. Reporting PDF here would describe the label wrongly to whoever prints it.
  EXPECT_EQ(s.Packages[0].Label, png);
  EXPECT_EQ(s.Packages[0].LabelFormat, "image/png");
  EXPECT_EQ(s.Packages[1].Label, "bm90IGFuIGltYWdl");
  EXPECT_EQ(s.Packages[1].LabelFormat, "image/gif");
  // One entry for each package, naming its tracking number, so the caller can tell which labels
  // are not in the format asked for.
  ASSERT_EQ(s.Errors.size(), 2u);
  EXPECT_NE(s.Errors[0].Description.find("1ZA"), std::string::npos);
  EXPECT_NE(s.Errors[0].Description.find("PDF"), std::string::npos);
  EXPECT_EQ(s.Errors[0].Type, "Error");
  EXPECT_NE(s.Errors[1].Description.find("1ZB"), std::string::npos);
}

}  // namespace
}  // namespace zv::ups
