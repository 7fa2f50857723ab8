// Golden wire requests of every Stamps operation the adapter sends.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "stamps/carrier.h"
#include "tests/stamps/stamps_test_util.h"

namespace zv::stamps {
namespace {

using test::CredentialsXML;
using test::kNS;
using test::ParamsFrom;

constexpr const char* kID = "0d2c1b4e-1111-2222-3333-444455556666";
const std::string kCreds = CredentialsXML(kID, "u1", "p1");

// The parameters with user name u1 and password p1 added.
std::string WithUser(const std::string& params) {
  // Drops the opening brace, so params has to start with it. For "{}" the rest is "}" and no comma
  // is added; for {"a":1} the rest is "a":1} and the comma joins it to the password.
  std::string rest = params.substr(1);
  return std::string(R"({"username":"u1","password":"p1")") + (rest == "}" ? "" : ",") + rest;
}

// The opening tag of an operation. It declares the service namespace, and the expected credentials
// follow directly after it.
std::string Open(const std::string& op) { return "<" + op + " xmlns=\"" + kNS + "\">"; }

// The integration id has its element even when it is empty. With neither user name nor password
// given, the credentials hold that element alone.
TEST(StampsCredentials, IntegrationIDAlwaysUserAndPasswordWhenGiven) {
  struct Case {
    const char* params;
    const char* id;
    std::string want;
  } cases[] = {
      {R"({"username":"u1","password":"p1"})", kID, kCreds},
      {R"({"username":"u1"})", kID, CredentialsXML(kID, "u1", "")},
      {R"({"password":"p1"})", kID, CredentialsXML(kID, "", "p1")},
      {R"({})", "", "<Credentials xmlns=\"" + kNS + "\"><IntegrationID></IntegrationID></Credentials>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(BuildCredentials(ParamsFrom(c.params), c.id).Compact(), c.want);
  }
}

// Compares the whole request text, so the order of the elements counts as much as their values.
// The rows show " 90066 " trimmed, a missing destination sent as US, and weight, package type and
// ship date left out when there is no package. The declared value is left out for a destination
// given as US, but is sent when no destination is given.
TEST(StampsGetRates, GoldenRequests) {
  struct Case {
    const char* name;
    const char* params;
    std::string rate;  // the expected Rate element
  } cases[] = {
      {"domestic package", R"({"ship_code":"90405","to_code":" 90066 ","packages":[{"weight":2.5,"length":3,"width":2,"height":1}]})",
       "<Rate><FromZIPCode>90405</FromZIPCode><ToZIPCode>90066</ToZIPCode><ToCountry>US</ToCountry><WeightLb>2.5"
       "</WeightLb><PackageType>Package</PackageType><Length>3</Length><Width>2</Width><Height>1</Height>"
       "<ShipDate>2024-03-05</ShipDate></Rate>"},
      {"no package keeps only the addresses and declared value", R"({"ship_code":"1","to_code":"2","customs_value":40})",
       "<Rate><FromZIPCode>1</FromZIPCode><ToZIPCode>2</ToZIPCode><ToCountry>US</ToCountry>"
       "<DeclaredValue>40</DeclaredValue></Rate>"},
      {"US never declares", R"({"to_country":"US","customs_value":40,"packages":[{"weight":1}]})",
       "<Rate><ToCountry>US</ToCountry><WeightLb>1</WeightLb><PackageType>Package</PackageType>"
       "<ShipDate>2024-03-05</ShipDate></Rate>"},
      {"abroad, insured, package type of the package", R"({"to_country":"CA","customs_value":1000000,
        "packages":[{"weight":0.25,"insured_value":100,"packaging_type":"FlatRateBox"}]})",
       "<Rate><ToCountry>CA</ToCountry><WeightLb>0.25</WeightLb><PackageType>FlatRateBox</PackageType>"
       "<ShipDate>2024-03-05</ShipDate><InsuredValue>100</InsuredValue><DeclaredValue>1e+06</DeclaredValue></Rate>"},
      {"request packaging type wins", R"({"packaging_type":"Letter","packages":[{"weight":1,"packaging_type":"Box"}]})",
       "<Rate><ToCountry>US</ToCountry><WeightLb>1</WeightLb><PackageType>Letter</PackageType>"
       "<ShipDate>2024-03-05</ShipDate></Rate>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A named object rather than a temporary: the builder also writes into the parameters, as the
    // next test shows.
    shipping::Params p = ParamsFrom(WithUser(c.params));
    EXPECT_EQ(BuildRateRequest(p, kID, "2024-03-05").Compact(), Open("GetRates") + kCreds + c.rate + "</GetRates>");
  }
}

// BuildRateRequest fills in the packaging type and the add-ons of the parameters it is given.
// Insurance on the first package adds US-A-INS and the signature type DIRECT adds US-A-SC, behind
// the codes the request already names. So US-A-INS, US-A-RR, US-A-RR with an insured package ends
// as US-A-INS, US-A-RR. The signature type is compared with its case: "direct" adds nothing. The
// last row shows that only the first package counts.
TEST(StampsGetRates, CompletesTheRequestCopy) {
  struct Case {
    const char* params;
    std::string packaging;
    std::vector<std::string> addons;
  } cases[] = {
      {R"({})", "", {}},  // no package: nothing changes
      // Each add-on code once, whoever asked for it.
      {R"({"addons":["US-A-SC"],"packages":[{"weight":1,"signature_type":"DIRECT"}]})", "Package", {"US-A-SC"}},
      {R"({"addons":["US-A-INS","US-A-RR","US-A-RR"],"packages":[{"weight":1,"insured_value":100}]})", "Package",
       {"US-A-INS", "US-A-RR"}},
      {R"({"packages":[{"weight":1,"insured_value":100}]})", "Package", {"US-A-INS"}},
      {R"({"packages":[{"weight":1,"insured_value":100,"signature_type":"DIRECT"}]})", "Package",
       {"US-A-INS", "US-A-SC"}},
      {R"({"packages":[{"weight":1,"signature_type":"direct"}]})", "Package", {}},
      {R"({"packages":[{"packaging_type":"Box"},{"packaging_type":"Other","insured_value":5}]})", "Box", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    shipping::Params p = ParamsFrom(c.params);
    // The request itself is dropped; this test looks at what the call did to p.
    BuildRateRequest(p, kID, "2024-03-05");
    EXPECT_EQ(p.PackagingType, c.packaging);
    EXPECT_EQ(p.Addons, c.addons);
  }
}

// A quoted rate as the label request takes it. Its US-A-INS add-on with a price is there to show
// that the label's add-ons come from the request's parameters and not from the quote.
// RectangularShaped is false and so has no element in SentRate.
RateV14 SampleRate() {
  RateV14 r;
  r.FromZIPCode = "90405";
  r.ToZIPCode = "90066";
  r.Amount = 12.17;
  r.ServiceType = "US-PM";
  r.DeliverDays = "1-3";
  r.WeightOz = 192;
  r.PackageType = "Package";
  r.ShipDate = "2014-01-31";
  r.NonMachinable = true;
  r.RectangularShaped = false;
  AddOnV6 a;
  a.Amount = 2.6;
  a.AddOnType = "US-A-INS";
  a.ProhibitedWithAnyOf = {"SC-A-HP"};
  r.AddOns.push_back(a);
  r.Zone = 1;
  return r;
}

// The Rate element expected for SampleRate in a label request. The layout goes between the service
// type and the delivery days and has no element when empty. The text in addons takes the place of
// the add-ons the rate came with.
std::string SentRate(const std::string& print_layout, const std::string& addons) {
  return "<Rate><FromZIPCode>90405</FromZIPCode><ToZIPCode>90066</ToZIPCode><Amount>12.17</Amount>"
         "<ServiceType>US-PM</ServiceType>" +
         (print_layout.empty() ? "" : "<PrintLayout>" + print_layout + "</PrintLayout>") +
         "<DeliverDays>1-3</DeliverDays><WeightOz>192</WeightOz><PackageType>Package</PackageType>"
         "<ShipDate>2014-01-31</ShipDate><NonMachinable>true</NonMachinable><AddOns>" +
         addons + "</AddOns><Zone>1</Zone></Rate>";
}

// An add-on goes out by its code alone: neither the quoted amount nor the list of add-ons it
// excludes is sent back.
std::string AddOn(const std::string& code) { return "<AddOnV6 xmlns=\"" + kNS + "\"><AddOnType>" + code + "</AddOnType></AddOnV6>"; }

// The whole label request for a domestic parcel, compared as one text. State and postal code lose
// the blanks around them. US-A-RR comes from the request and US-A-SC from the DIRECT signature, in
// that order. Origin and destination country are equal, so there is no Customs element between To
// and ImageType.
TEST(StampsCreateIndicium, GoldenDomesticLabel) {
  shipping::Params p = ParamsFrom(R"({"username":"u1","password":"p1","shipper":"Acme","ship_addr1":"1 Main",
      "ship_city":"Santa Monica","ship_state":"CA","ship_code":"90405","ship_phone":"555","ship_country":"US",
      "to_country":"US","to_name":"Bo","to_addr1":"2 Elm","to_addr2":"Apt 3","to_city":"LA","to_state":" CA ","to_code":" 90066 ",
      "to_code_extended":"7020","to_phone":"556","reference_value":"order-1","addons":["US-A-RR"],
      "packages":[{"weight":2,"signature_type":"DIRECT"}]})");
  std::string want = Open("CreateIndicium") + kCreds + "<IntegratorTxID>TX</IntegratorTxID>" +
                     SentRate("", AddOn("US-A-RR") + AddOn("US-A-SC")) +
                     "<From><Company>Acme</Company><Address1>1 Main</Address1><City>Santa Monica</City><State>CA"
                     "</State><ZIPCode>90405</ZIPCode><PhoneNumber>555</PhoneNumber></From>"
                     "<To><FullName>Bo</FullName><Address1>2 Elm</Address1><Address2>Apt 3</Address2><City>LA</City>"
                     "<State>CA</State><ZIPCode>90066</ZIPCode><ZIPCodeAddOn>7020</ZIPCodeAddOn><Country>US</Country><PhoneNumber>556"
                     "</PhoneNumber></To><ImageType>Png</ImageType><memo>order-1</memo>"
                     "<PaperSize>Letter85x11</PaperSize></CreateIndicium>";
  EXPECT_EQ(BuildCreateIndiciumRequest(p, SampleRate(), kID, "TX").Compact(), want);
}

// Looks for pieces of the request instead of its whole text, so each row names only what it is
// about. Two rules work apart from each other: the destination decides between ZIPCode and
// PostalCode, while customs go along whenever the destination country differs from the origin's.
// AP shows both, with a ZIPCode and a Customs element. A missing destination country does the
// same, since "" differs from "US".
TEST(StampsCreateIndicium, DestinationCustomsImageAndSample) {
  struct Case {
    const char* name;
    const char* params;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"abroad: postal code and customs", R"({"ship_country":"US","to_country":"CA","to_code":" K1A 0B1 ",
        "customs_content_type":"Merchandise","customs":[{"customs_description":"Book","customs_quantity":2.9,
        "customs_value":12.5,"customs_weight":1.25,"customs_weight_unit":"KG"}]})",
       {"<PostalCode>K1A 0B1</PostalCode><Country>CA</Country>",
        "<Customs><ContentType>Merchandise</ContentType><CustomsLines><CustomsLine xmlns=\"" + kNS +
            "\"><Description>Book</Description><Quantity>2</Quantity><Value>12.5</Value><WeightLb>1.25</WeightLb>"
            "</CustomsLine></CustomsLines></Customs>"},
       {"<ZIPCode>", "<SampleOnly>"}},
      {"AP is domestic but customs still go", R"({"ship_country":"US","to_country":"AP","to_code":"96201"})",
       {"<ZIPCode>96201</ZIPCode><Country>AP</Country>", "<Customs><CustomsLines></CustomsLines></Customs>"},
       {"<PostalCode>"}},
      {"no destination country is domestic, but differs from the origin's",
       R"({"ship_country":"US","to_code":"1"})", {"<ZIPCode>1</ZIPCode></To><Customs>"}, {"<Country>"}},
      {"same country: no customs", R"({"ship_country":"US","to_country":"US","to_code":"1"})",
       {"<ZIPCode>1</ZIPCode><Country>US</Country>"}, {"<Customs>"}},
      {"pdf in any case", R"({"image_type":"PDF","ship_country":"US","to_country":"US"})",
       {"<PrintLayout>NormalRight</PrintLayout>", "<ImageType>Pdf</ImageType>"}, {}},
      {"zpl", R"({"image_type":"zpl","ship_country":"US","to_country":"US"})", {"<ImageType>Zpl</ImageType>"},
       {"<PrintLayout>"}},
      {"sample label in debug mode", R"({"debug_mode":true,"ship_country":"US","to_country":"US"})",
       {"</To><SampleOnly>true</SampleOnly><ImageType>Png</ImageType>"}, {}},
      {"package reference replaces the memo", R"({"reference_value":"a","packages":[{"reference_value":"b"}],
        "ship_country":"US","to_country":"US"})", {"<memo>b</memo>"}, {"<memo>a</memo>"}},
      {"no add-ons: empty AddOns", R"({"ship_country":"US","to_country":"US"})", {"<AddOns></AddOns>"},
       {"US-A-INS"}},
      // The label buys the insurance the quote priced, and each add-on once.
      {"insured first package", R"({"addons":["US-A-SC"],"packages":[{"insured_value":100,"signature_type":"DIRECT"}],
        "ship_country":"US","to_country":"US"})",
       {"<AddOns>" + AddOn("US-A-SC") + AddOn("US-A-INS") + "</AddOns>"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = BuildCreateIndiciumRequest(ParamsFrom(c.params), SampleRate(), kID, "TX").Compact();
    // The whole request is printed on a failure, because a missing piece alone does not show what
    // was written instead.
    for (const std::string& s : c.present) EXPECT_NE(got.find(s), std::string::npos) << s << "\n" << got;
    for (const std::string& s : c.absent) EXPECT_EQ(got.find(s), std::string::npos) << s << "\n" << got;
  }
}

// A customs quantity is cut to whole pieces only when it has a whole number
// of them; anything else is refused before any exchange.
TEST(StampsCreateIndicium, CustomsQuantityOutOfRangeIsRefused) {
  // The limit is 2^63 = 9223372036854775808, the first value too large for a signed 64-bit
  // integer; 9.2e18 lies below it and passes. -0.0 equals 0 and passes, while -0.5 is refused
  // although cutting it would give 0. NaN needs care in the check: it is neither below 0 nor at or
  // above the limit, so a test of those two alone lets it through.
  struct Case {
    double quantity;
    bool refused;
  } cases[] = {
      {2.9, false}, {0, false}, {-0.0, false}, {9.2e18, false},
      {-1, true}, {-0.5, true}, {9223372036854775808.0, true}, {1e19, true}, {1e300, true},
      {std::numeric_limits<double>::infinity(), true}, {-std::numeric_limits<double>::infinity(), true},
      {std::numeric_limits<double>::quiet_NaN(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    shipping::Params abroad = ParamsFrom(R"({"ship_country":"US","to_country":"CA"})");
    // The first line is valid and the second holds the value under test, so a check that stops
    // after the first line fails here.
    abroad.Customs.resize(2);
    abroad.Customs[0].CustomsQuantity = 1;
    abroad.Customs[1].CustomsQuantity = c.quantity;
    auto why = RefuseLabelRequest(abroad);
    EXPECT_EQ(why.has_value(), c.refused);
    if (why) {
      EXPECT_EQ(*why, "customs quantity out of range");
    }
    // Customs lines that are not sent are not read.
    shipping::Params home = abroad;
    // With the destination equal to the origin no customs are sent, so even infinity or NaN in
    // them does not stop the label.
    home.ToCountry = "US";
    EXPECT_FALSE(RefuseLabelRequest(home));
  }
}

// One row for each form of the remaining requests. Fields that were not given have no element,
// with exceptions the rows pin down: the cleansed address gets a default name, and a scan form
// keeps an empty FromAddress and its two fixed settings. The control total of a purchase is an
// argument, not a parameter of the request; it is sent even as 0, while an amount of 0 leaves
// PurchaseAmount out.
TEST(StampsOtherRequests, Golden) {
  struct Case {
    const char* name;
    // The builders take different arguments, so each row wraps its own in a function of the
    // parameters alone.
    std::function<xml::Element(const shipping::Params&)> build;
    const char* params;
    std::string op;
    std::string inner;  // after the credentials
  } cases[] = {
      {"cleanse with default name", [](const auto& p) { return BuildCleanseAddressRequest(p, kID); },
       R"({"to_addr1":"12959 Coral Tree Pl","to_city":"Los Angeles","to_state":"CA","to_code":"90066","to_phone":"1"})",
       "CleanseAddress",
       "<Address><FullName>John Doe</FullName><Address1>12959 Coral Tree Pl</Address1><City>Los Angeles</City>"
       "<State>CA</State><ZIPCode>90066</ZIPCode><PhoneNumber>1</PhoneNumber></Address>"},
      {"cleanse keeps the name", [](const auto& p) { return BuildCleanseAddressRequest(p, kID); },
       R"({"to_name":"Geoff","to_addr3":"x"})", "CleanseAddress",
       "<Address><FullName>Geoff</FullName><Address3>x</Address3></Address>"},
      {"track", [](const auto& p) { return BuildTrackShipmentRequest(p, kID); }, R"({"tracking_number":"9101"})",
       "TrackShipment", "<TrackingNumber>9101</TrackingNumber>"},
      {"track without number", [](const auto& p) { return BuildTrackShipmentRequest(p, kID); }, R"({})",
       "TrackShipment", ""},
      {"cancel", [](const auto& p) { return BuildCancelIndiciumRequest(p, kID); }, R"({"shipment_id":"0dd4"})",
       "CancelIndicium", "<StampsTxID>0dd4</StampsTxID>"},
      {"cancel without id", [](const auto& p) { return BuildCancelIndiciumRequest(p, kID); }, R"({})",
       "CancelIndicium", ""},
      {"scan form ignores shipment ids and names", [](const auto& p) { return BuildCreateScanFormRequest(p, kID); },
       R"({"shipment_ids":["a","b"],"ship_name":"N","shipper":"S","ship_addr1":"1 Main","ship_city":"SM",
        "ship_state":"CA","ship_code":"90405","ship_date":"2024-03-05"})",
       "CreateScanForm",
       "<FromAddress><Address1>1 Main</Address1><City>SM</City><State>CA</State><ZIPCode>90405</ZIPCode>"
       "</FromAddress><ImageType>Pdf</ImageType><PrintInstructions>true</PrintInstructions>"
       "<ShipDate>2024-03-05</ShipDate>"},
      {"scan form, nothing given", [](const auto& p) { return BuildCreateScanFormRequest(p, kID); }, R"({})",
       "CreateScanForm", "<FromAddress></FromAddress><ImageType>Pdf</ImageType><PrintInstructions>true"
       "</PrintInstructions>"},
      {"pickup", [](const auto& p) { return BuildCarrierPickupRequest(p, kID); },
       R"({"pickup_contact_name":"Ann Lee Smith","pickup_company_name":"Acme","pickup_addr1":"1 Main",
        "pickup_city":"SM","pickup_state":"CA","pickup_code":"90405","pickup_phone":"555",
        "number_of_priority_mail_pieces":3,"pickup_total_weight":12,"pickup_location":"FrontDoor"})",
       "CarrierPickup",
       "<FirstName>Ann</FirstName><LastName>Lee</LastName><Company>Acme</Company><Address>1 Main</Address>"
       "<City>SM</City><State>CA</State><ZIP>90405</ZIP><PhoneNumber>555</PhoneNumber>"
       "<NumberOfPriorityMailPieces>3</NumberOfPriorityMailPieces><TotalWeightOfPackagesLbs>12"
       "</TotalWeightOfPackagesLbs><PackageLocation>FrontDoor</PackageLocation>"},
      {"account info", [](const auto& p) { return BuildGetAccountInfoRequest(p, kID); }, R"({})", "GetAccountInfo",
       ""},
      {"purchase", [](const auto& p) { return BuildPurchasePostageRequest(p, 543.21, kID); }, R"({"amount":25.5})",
       "PurchasePostage", "<PurchaseAmount>25.5</PurchaseAmount><ControlTotal>543.21</ControlTotal>"},
      {"purchase of 0 still sends the control total",
       [](const auto& p) { return BuildPurchasePostageRequest(p, 0, kID); }, R"({})", "PurchasePostage",
       "<ControlTotal>0</ControlTotal>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets the user u1 and the password p1, which is why the same kCreds fits all of
    // them.
    shipping::Params p = ParamsFrom(WithUser(c.params));
    EXPECT_EQ(c.build(p).Compact(), Open(c.op) + kCreds + c.inner + "</" + c.op + ">");
  }
}

// The name is cut at each single blank, and the first two pieces are the first and last name. "Ann
// Lee Smith" gives Ann and Lee, and Smith is dropped. Two blanks in a row leave an empty piece
// between them, so "Ann  Lee" has no last name, and a leading blank makes the first name empty and
// "Ann" the last.
TEST(StampsPickup, ContactNames) {
  struct Case {
    const char* name;
    const char* first;
    const char* last;
  } cases[] = {
      {"Ann Lee Smith", "Ann", "Lee"}, {"Ann", "Ann", ""},  {"Ann  Lee", "Ann", ""},
      {"", "", ""},                     {"Ann Lee", "Ann", "Lee"}, {" Ann", "", "Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [first, last] = PickupContactNames(c.name);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

}  // namespace
}  // namespace zv::stamps
