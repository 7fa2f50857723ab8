// The Dicom request builders and answer readers as pure functions.
#include <gtest/gtest.h>

#include <string>

#include "dicom/dicom.h"

namespace zv::dicom {
namespace {

// A size or weight of 0 stands for "not given". The arguments run length, width, height, while the
// shipment JSON lists depth, length and width by key name.
shipping::Package Pkg(double weight, int64_t l = 0, int64_t w = 0, int64_t h = 0) {
  shipping::Package p;
  p.Weight = weight;
  p.Length = l;
  p.Width = w;
  p.Height = h;
  return p;
}

// The whole text is compared, so key order and the null "surcharges" are part of what is checked.
// A package of weight 0 still makes a parcel but loses its "weight" key, the sizes 10, 8 and 6 do
// not appear in a rate request, and the blank in "H2M 2C6" is kept.
TEST(DicomRateRequest, GoldenWithThreePackages) {
  shipping::Params p;
  p.AccountNumber = "ACC-7";
  p.WeightUnit = "LBS";
  p.LengthUnit = "IN";
  p.ShipCode = "K0B1R0";
  p.ToCode = "H2M 2C6";
  p.Packages = {Pkg(2.5, 10, 8, 6), Pkg(0), Pkg(12)};
  // Encode gives a result that may be empty, so it is checked before it is dereferenced.
  auto text = Encode(BuildRateRequest(p));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"billingAccount":"ACC-7","deliveryType":"GRD","parcels":[)"
            R"({"parcelType":"BX","quantity":1,"weight":2.5},{"parcelType":"BX","quantity":1},)"
            R"({"parcelType":"BX","quantity":1,"weight":12}],"paymentType":1,)"
            R"("postalCodeDelivery":"H2M 2C6","postalCodePickup":"K0B1R0","surcharges":null,"uom":"IN","uow":"L"})");
}

// Only the exact text "LBS" becomes "L"; "lbs", "K" and the empty unit pass through unchanged. An
// empty packaging type becomes "BX", any other one tried here is sent as given.
TEST(DicomRateRequest, UnitsAndPackagingTypes) {
  struct Case {
    std::string weight_unit, packaging, want_uow, want_type;
  } cases[] = {
      {"LBS", "", "L", "BX"},
      {"lbs", "", "lbs", "BX"},
      {"K", "EN", "K", "EN"},
      {"", "PL", "", "PL"},
  };
  for (const auto& c : cases) {
    shipping::Params p;
    p.WeightUnit = c.weight_unit;
    p.PackagingType = c.packaging;
    p.Packages = {Pkg(1)};
    RateRequest r = BuildRateRequest(p);
    EXPECT_EQ(r.Uow, c.want_uow) << c.weight_unit;
    ASSERT_EQ(r.Parcels.size(), 1u);
    EXPECT_EQ(r.Parcels[0].ParcelType, c.want_type) << c.packaging;
  }
}

TEST(DicomRateRequest, NoPackagesIsAnEmptyListAndTextsAreEscaped) {
  shipping::Params p;
  p.AccountNumber = "<a&b>";
  auto text = Encode(BuildRateRequest(p));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("parcels":[])"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"("billingAccount":"\u003ca\u0026b\u003e")"), std::string::npos) << *text;
}

// Compared with the rate request, "paymentType" is the text "1" and not a number, and the sizes
// are sent, with height 6 as "depth". The recipient's single name fills first name, last name,
// nickname and customer name alike. "Rue Sherbrooke" does not begin with a digit, so its street
// number stays empty.
TEST(DicomShipmentRequest, GoldenFirstPackageOnly) {
  shipping::Params p;
  p.AccountNumber = "ACC-7";
  p.ReferenceValue = "PO-1";
  p.Shipper = "Acme";
  p.ShipAddr1 = "123 Main St";
  p.ShipCity = "Ottawa";
  p.ShipState = "ON";
  p.ShipCode = "K0B1R0";
  p.ShipCountry = "CA";
  p.ToName = "Jo Bloggs";
  p.ToAddr1 = "Rue Sherbrooke";
  p.ToCity = "Montreal";
  p.ToState = "QC";
  p.ToCode = "H2M2C6";
  p.ToCountry = "CA";
  p.ToEmail = "jo@example.com";
  p.ToPhone = "5145550000";
  p.WeightUnit = "K";
  p.PackagingType = "EN";
  // The second package differs in weight and in all sizes, so any part of it leaking into the text
  // would break the comparison.
  p.Packages = {Pkg(3.25, 10, 8, 6), Pkg(9, 1, 1, 1)};
  auto r = BuildShipmentRequest(p);
  ASSERT_TRUE(r);
  auto text = Encode(*r);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"deliveryType":"GRD","reference":"PO-1","billingAccount":"ACC-7","preferences":null,"note":"",)"
            R"("paymentType":"1","sender":{"streetNumber":"123","streetType":"","streetName":"Main St",)"
            R"("city":"Ottawa","provinceCode":"ON","postalCode":"K0B1R0","countryCode":"CA","type":0,)"
            R"("customerNickName":"Acme","lastModified":"","contacts":null,"customerName":"Acme",)"
            R"("languageCompany":"EN"},"consignee":{"streetNumber":"","streetType":"","streetName":"Rue Sherbrooke",)"
            R"("city":"Montreal","provinceCode":"QC","postalCode":"H2M2C6","countryCode":"CA","type":0,)"
            R"("customerNickName":"Jo Bloggs","lastModified":"","contacts":[{"email":"jo@example.com",)"
            R"("department":"","firstName":"Jo Bloggs","lastName":"Jo Bloggs","telephone":"5145550000",)"
            R"("extension":""}],"customerName":"Jo Bloggs","languageCompany":"EN"},"uow":"L","surcharges":null,)"
            R"("parcels":[{"depth":6,"length":10,"parcelType":"BX","quantity":1,"weight":3.25,"width":8}]})");
}

// A rate request without packages is still built with an empty list; a shipment is not. The empty
// result is what lets the caller stop before anything is sent.
TEST(DicomShipmentRequest, WithoutPackagesNothingIsBuilt) {
  shipping::Params p;
  EXPECT_FALSE(BuildShipmentRequest(p));
}

// The first word counts as the street number when it begins with a digit, so "221B" is a number
// although it ends in a letter. Blanks around and between the two parts are dropped, and a line
// that is only "42" is all number and no name.
TEST(DicomStreet, Split) {
  struct Case {
    std::string line, number, name;
  } cases[] = {
      {"123 main st", "123", "main st"}, {"  221B   Baker Street ", "221B", "Baker Street"},
      {"Rue Sherbrooke", "", "Rue Sherbrooke"}, {"42", "42", ""}, {"", "", ""},
  };
  for (const auto& c : cases) {
    auto [n, s] = SplitStreet(c.line);
    EXPECT_EQ(n, c.number) << c.line;
    EXPECT_EQ(s, c.name) << c.line;
  }
}

// Key names match in any letter case, as "Total" shows. A total of 0 is a price and is kept, while
// a missing or null one is not. A total given as text, even "12.5", makes the whole answer
// invalid, so no rate from it is used.
TEST(DicomRateAnswer, Cases) {
  const std::string none = "the carrier's answer holds no rates";
  struct Case {
    std::string body;
    std::vector<double> rates;
    std::string entry;  // "" = none
    // The default serves the rows that expect an error, so only the rows with a warning spell out
    // a type. It is not looked at when no entry is expected.
    std::string type = "Error";
  } cases[] = {
      {R"({"delay":1,"rates":[{"accountType":"X","total":12.5,"surcharges":[{"amount":1,"name":"Fuel","type":"F"}]},)"
       R"({"Total":20}],"terminalLimit":0})",
       {12.5, 20}, ""},
      {R"({"rates":[{"total":0}]})", {0}, ""},
      // Empty or foreign answers quote nothing and say so.
      {R"({"rates":[]})", {}, none},
      {R"({"rates":null,"other":[1,2]})", {}, none},
      {"{}", {}, none},
      {"null", {}, none},
      // A rate without a price is left out, with one entry naming it.
      {R"({"rates":[{"total":12.5},{"rateType":"EXP","subtotal":9},{"total":null}]})", {12.5},
       "the answer gives no price for rate 2 (EXP), rate 3; left out of the rates", "Warning"},
      {R"({"rates":[{"basicCharge":3}]})", {}, "the answer gives no price for rate 1; left out of the rates", "Warning"},
      {"<html><body>502 Bad Gateway</body></html>", {}, std::string(kInvalidJSON)},
      {"", {}, std::string(kInvalidJSON)},
      {R"({"rates":[{"total":"12.5"}]})", {}, std::string(kInvalidJSON)},
      {R"({"rates":[{"total":""}]})", {}, std::string(kInvalidJSON)},
      {R"({"rates":[{"total":12.5})", {}, std::string(kInvalidJSON)},
      {R"([1,2])", {}, std::string(kInvalidJSON)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    shipping::Rates r = ParseRateResponse(c.body);
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(r.Rates.size(), c.rates.size());
    for (size_t i = 0; i < c.rates.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.Rates[i].Rate, c.rates[i]);
      // None of these answers gives a currency or service code, and the reader leaves both empty
      // instead of filling in a default.
      EXPECT_EQ(r.Rates[i].Currency, "");
      EXPECT_EQ(r.Rates[i].ServiceCode, "");
    }
    if (c.entry.empty()) {
      EXPECT_TRUE(r.Errors.empty());
    } else {
      // Several rates without a price share one entry, so the count stays 1 even when rates 2 and
      // 3 are both left out. The numbers in the text count from 1.
      ASSERT_EQ(r.Errors.size(), 1u);
      EXPECT_EQ(r.Errors[0].Description, c.entry);
      EXPECT_EQ(r.Errors[0].Type, c.type);
      EXPECT_EQ(r.Errors[0].Code, "");
    }
  }
}

TEST(DicomShipmentAnswer, Cases) {
  shipping::Shipment ok = ParseShipmentResponse(R"({"id":"S-9","trackingNumber":"T-1","label":"JVBERi0xLjQK"})");
  EXPECT_TRUE(ok.Errors.empty());
  EXPECT_EQ(ok.ShipmentId, "S-9");
  EXPECT_EQ(ok.TrackingNumber, "T-1");
  ASSERT_EQ(ok.Packages.size(), 1u);
  EXPECT_EQ(ok.Packages[0].Label, "JVBERi0xLjQK");
  EXPECT_EQ(ok.Packages[0].LabelFormat, "application/pdf");

  // With no tracking number at all, the id takes its place, and the booking still gets its one
  // package, without a label. "ID" is read as "id".
  shipping::Shipment id_only = ParseShipmentResponse(R"({"ID":"S-10"})");
  EXPECT_EQ(id_only.TrackingNumber, "S-10");
  EXPECT_EQ(id_only.Packages.size(), 1u);

  // The carrier's message or a 4xx status refuses the shipment plainly;
  // answers that say nothing do not say nothing was booked.
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  // A message counts only when it is text with something in it: "" and 7 are treated as absent. At
  // 200 or 4xx a real message is the entry as it stands; a 4xx without one gives just its status,
  // as in "HTTP 403", even when the body is HTML.
  struct Bad {
    std::string body;
    int64_t status;
    std::string entry;
  } bad[] = {
      {R"({"message":"Unauthorized"})", 401, "Unauthorized"},
      {R"({"message":"Invalid postal code"})", 200, "Invalid postal code"},
      // A 5xx status says nothing of the booking, whatever text comes with it.
      {R"({"message":"Internal error"})", 500, "Internal error" + may_have_acted},
      {R"({"message":"Endpoint request timed out"})", 504, "Endpoint request timed out" + may_have_acted},
      {"<html>Forbidden</html>", 403, "HTTP 403"},
      {"{}", 400, "HTTP 400"},
      {R"({"message":""})", 200, "Carrier did not confirm the shipment" + may_have_acted},
      {R"({"message":7})", 200, "Carrier did not confirm the shipment" + may_have_acted},
      {"{}", 200, "Carrier did not confirm the shipment" + may_have_acted},
      {"{}", 502, "Carrier did not confirm the shipment" + may_have_acted},
      {"<html></html>", 200, "Carrier did not respond with valid JSON" + may_have_acted},
      {"<html></html>", 503, "Carrier did not respond with valid JSON" + may_have_acted},
      {"", 200, "Carrier did not respond with valid JSON" + may_have_acted},
  };
  for (const Bad& b : bad) {
    shipping::Shipment s = ParseShipmentResponse(b.body, b.status);
    ASSERT_EQ(s.Errors.size(), 1u) << b.body;
    EXPECT_EQ(s.Errors[0].Description, b.entry) << b.body << " " << b.status;
    // A refused or unclear shipment has no package, so a caller cannot take it for a booking.
    EXPECT_TRUE(s.Packages.empty()) << b.body;
  }
  // Each field is read on its own: whole numbers are read as their digits,
  // any other value is named in a Warning and the booking is kept.
  struct Field {
    std::string body;
    // What each field should read as; an empty text covers both a field that is absent and one
    // that cannot be read. 18446744073709551615, the largest unsigned 64-bit number, keeps all its
    // digits.
    std::string id, tracking, label;
    std::vector<std::string> entries;  // descriptions, in order
  } fields[] = {
      {R"({"id":778899,"trackingNumber":"DT1"})", "778899", "DT1", "", {}},
      {R"({"id":"S-1","trackingNumber":123456})", "S-1", "123456", "", {}},
      {R"({"trackingNumber":18446744073709551615})", "", "18446744073709551615", "", {}},
      {R"({"id":"S-1","trackingNumber":"T","label":false})", "S-1", "T", "",
       {"cannot read label (true/false); left out"}},
      {R"({"Id":12.5,"TRACKINGNUMBER":"T","label":"JVBERi0xLjQK"})", "", "T", "JVBERi0xLjQK",
       {"cannot read id (a number that is not a 64-bit whole number); left out"}},
      // A tracking number that does not read is not replaced by the id.
      {R"({"id":"S-1","trackingNumber":{"n":"T"},"label":7})", "S-1", "", "",
       {"cannot read trackingNumber (an object); left out", "cannot read label (a number); left out"}},
      {R"({"id":"S-1","trackingNumber":["T"]})", "S-1", "", "", {"cannot read trackingNumber (a list); left out"}},
      // Nothing that reads names a shipment.
      {R"({"id":true})", "", "", "",
       {"cannot read id (true/false); left out", "Carrier did not confirm the shipment" + may_have_acted}},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.body);
    shipping::Shipment s = ParseShipmentResponse(f.body);
    EXPECT_EQ(s.ShipmentId, f.id);
    EXPECT_EQ(s.TrackingNumber, f.tracking);
    // One readable number is enough to count as booked. With an "id" of true neither number reads,
    // so there is no package and an error follows the warning.
    const bool booked = !f.id.empty() || !f.tracking.empty();
    ASSERT_EQ(s.Packages.size(), booked ? 1u : 0u);
    if (booked) {
      EXPECT_EQ(s.Packages[0].TrackingNumber, f.tracking);
      EXPECT_EQ(s.Packages[0].Label, f.label);
    }
    std::vector<std::string> entries;
    for (const auto& e : s.Errors) {
      entries.push_back(e.Description);
      // The opening words tell the two kinds apart: a field left out is a warning, an unconfirmed
      // shipment is an error.
      EXPECT_EQ(e.Type, e.Description.starts_with("cannot read") ? "Warning" : "Error");
    }
    // The lists are compared in order, so warnings must come in the order of id, tracking number
    // and label.
    EXPECT_EQ(entries, f.entries);
  }

  // This label has the right JSON type but is not Base64, since % is outside that alphabet. It is
  // dropped with one entry, and the package stays.
  shipping::Shipment bad_label = ParseShipmentResponse(R"({"id":"S-9","label":"%%%"})");
  EXPECT_EQ(bad_label.Errors.size(), 1u);
  ASSERT_EQ(bad_label.Packages.size(), 1u);
  EXPECT_EQ(bad_label.Packages[0].Label, "");
}

}  // namespace
}  // namespace zv::dicom
