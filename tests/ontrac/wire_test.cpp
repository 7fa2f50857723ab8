// The OnTrac builders and readers as pure functions, on recorded-style answers.
#include <gtest/gtest.h>

#include <string>

#include "helpers/base64.h"
#include "ontrac/ontrac.h"
#include "transport/http.h"

namespace zv::ontrac {
namespace {

shipping::Package Pkg(double weight, int64_t l, int64_t w, int64_t h) {
  shipping::Package p;
  p.Weight = weight;
  p.Length = l;
  p.Width = w;
  p.Height = h;
  return p;
}

// Keeps empty fields, so positions stay fixed: "a;;b" gives "a", "" and "b", and an empty text
// gives one empty field. The packages text needs this because its service field may be empty.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

TEST(OnTracRates, PackagesTextHasTwelveFields) {
  shipping::Params p;
  p.ShipCode = "90001";
  p.ToCode = "94105";
  // The second package is a decoy. BuildRatePackage returns a single package made from the first,
  // so 20.20 and 5X7X7 are expected and nothing of the 99 pound one.
  p.Packages = {Pkg(20.2, 5, 7, 7), Pkg(99, 1, 1, 1)};
  RateRequest r;
  r.Packages.push_back(BuildRatePackage(p, "Zolverastone-abc"));
  auto fields = Split(r.urlEncode(), ';');
  // Must stop the test on a wrong count, as the checks below index up to 11.
  ASSERT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields[0], "Zolverastone-abc");
  EXPECT_EQ(fields[1], "90001");
  EXPECT_EQ(fields[3], "false");
  EXPECT_EQ(fields[4], "0.00");
  EXPECT_EQ(fields[7], "20.20");
  EXPECT_EQ(fields[8], "5X7X7");
  // The service field. It is empty when none was asked for, but its separator is still written,
  // which keeps the two fields after it in place.
  EXPECT_EQ(fields[9], "");
  EXPECT_EQ(fields[10], "0");
  EXPECT_EQ(fields[11], "0");
}

TEST(OnTracRates, URLEscapesAccountPasswordAndFields) {
  shipping::Params p;
  // Unescaped, the slashes would add path segments and ".." could climb out of the account's part
  // of the URL. Escaped, it stays a single segment: 37%2F..%2Fx.
  p.AccountNumber = "37/../x";
  p.Password = "a&b%c d";
  // A ';' separates the package fields, so a raw one here would turn twelve fields into thirteen.
  // It must go out as %3B while the real separators stay as they are.
  p.Service = "S;C";
  p.Packages = {Pkg(1, 1, 1, 1)};
  RateRequest r;
  r.Packages.push_back(BuildRatePackage(p, "U"));
  std::string url = BuildRateURL(p, r);
  EXPECT_NE(url.find("/OnTracWebServices/OnTracServices.svc/V2/37%2F..%2Fx/rates?pw=a%26b%25c+d&packages=U;"),
            std::string::npos)
      << url;
  EXPECT_NE(url.find(";S%3BC;0;0"), std::string::npos) << url;
  // Only the path changes with this flag; the same request object is used for both URLs.
  p.DebugMode = true;
  EXPECT_NE(BuildRateURL(p, r).find("/OnTracTestWebServices/OnTracServices.svc/V2/"), std::string::npos);
}

TEST(OnTracRates, ServiceNamesAndDeliveryTimes) {
  // Codes must match exactly: "dc" in lower case and "SX", which merely starts with a known code,
  // are both unknown. An unknown code gets a fixed text instead of an error.
  struct {
    const char* code;
    const char* name;
  } names[] = {{"S", "Sunrise"}, {"G", "Sunrise Gold"}, {"H", "Palletized Freight"}, {"C", "Ground"},
               {"DC", "Same Day"}, {"dc", "Unknown service code"}, {"SX", "Unknown service code"},
               {"", "Unknown service code"}};
  for (auto n : names) EXPECT_EQ(ServiceName(n.code), n.name) << n.code;
  // A date needs exactly eight digits and must exist in the calendar. 29 February passes for 2024
  // but not for 2023, while month 13 and 31 April give "". A bad date is therefore shown as
  // absent, without failing the answer.
  struct {
    const char* in;
    const char* out;
  } dates[] = {{"20170410", "2017-04-10T00:00:00-00:00"}, {"20240229", "2024-02-29T00:00:00-00:00"},
               {"", ""}, {"2017041", ""}, {"2017041a", ""}, {"20171310", ""}, {"20230229", ""},
               {"201704100", ""}, {"20170431", ""}};
  for (auto d : dates) EXPECT_EQ(FormatDeliveryTime(d.in), d.out) << d.in;
}

// The "x" in BaseCharge must not spoil the decoding, which shows that element is not read as a
// number. The second rate has an empty date and no TransitDays, to show that both may be missing.
constexpr const char* kRateAnswer =
    "<OnTracRateResponse><Shipments><Error/><Shipment><UID>U</UID><DIM><Length>5</Length><Width>7</Width>"
    "<Height>7</Height></DIM><Rates>"
    "<Rate><BilledWeight>21</BilledWeight><TotalCharge>14.75</TotalCharge><Service>C</Service>"
    "<ExpectedDeliveryDate>20170410</ExpectedDeliveryDate><TransitDays>2</TransitDays><FuelCharge>1.1</FuelCharge>"
    "<ServiceChargeDetails><BaseCharge>x</BaseCharge></ServiceChargeDetails></Rate>"
    "<Rate><TotalCharge>40</TotalCharge><Service>DC</Service><ExpectedDeliveryDate/></Rate>"
    "</Rates></Shipment></Shipments></OnTracRateResponse>";

TEST(OnTracRates, ReadsRecordedStyleAnswer) {
  std::string why;
  auto r = ParseRateResponse(kRateAnswer, &why);
  ASSERT_TRUE(r) << why;
  ASSERT_EQ(r->Rates.size(), 2u);
  EXPECT_EQ(r->Rates[0].Desc, "Ground");
  EXPECT_DOUBLE_EQ(r->Rates[0].Rate, 14.75);
  // The answer names no currency; the reader fills it in.
  EXPECT_EQ(r->Rates[0].Currency, "USD");
  EXPECT_EQ(r->Rates[0].ServiceCode, "C");
  EXPECT_EQ(r->Rates[0].EstDeliveryTime, "2017-04-10T00:00:00-00:00");
  EXPECT_EQ(r->Rates[0].DeliveryDays, 2);
  EXPECT_DOUBLE_EQ(r->Rates[0].BillingWeight, 21);
  EXPECT_EQ(r->Rates[1].Desc, "Same Day");
  EXPECT_EQ(r->Rates[1].EstDeliveryTime, "");
  // The empty Error element under Shipments is not a reason and must not become an entry.
  EXPECT_TRUE(r->Errors.empty());
}

TEST(OnTracRates, UndecodableAnswers) {
  // Malformed documents are mixed with well-formed ones holding a bad number. One unreadable
  // number fails the whole answer, even in DIM, which contributes nothing to the rates. An empty
  // TotalCharge counts as unreadable, whereas a missing one just leaves out that service.
  // TransitDays must be an integer, so 2.5 fails.
  const char* bad[] = {
      "<html><body>Service Unavailable</body></html",
      "",
      "<R><Shipments><Shipment><Rates><Rate><TotalCharge></TotalCharge></Rate></Rates></Shipment></Shipments></R>",
      "<R><Shipments><Shipment><Rates><Rate><TotalCharge>NaN</TotalCharge></Rate></Rates></Shipment></Shipments></R>",
      "<R><Shipments><Shipment><Rates><Rate><TotalCharge>$4</TotalCharge></Rate></Rates></Shipment></Shipments></R>",
      "<R><Shipments><Shipment><Rates><Rate><TransitDays>2.5</TransitDays></Rate></Rates></Shipment></Shipments></R>",
      "<R><Shipments><Shipment><DIM><Length>a</Length></DIM></Shipment></Shipments></R>",
      "<R><Shipments><Shipment><Rates><Rate><TotalCharge>4",
  };
  for (const char* b : bad) {
    // Declared inside the loop so that a non-empty text can only come from the current call.
    std::string why;
    EXPECT_FALSE(ParseRateResponse(b, &why)) << b;
    EXPECT_FALSE(why.empty()) << b;
  }
  std::string why;
  // Answers that quote nothing and give no reason: one entry says so.
  for (const char* empty : {"<!DOCTYPE html>\n<html><head><title>500</title></head><body><h1>Service unavailable</h1>"
                            "</body></html>",
                            "<OnTracRateResponse><Shipments><Shipment><Rates/></Shipment></Shipments>"
                            "</OnTracRateResponse>"}) {
    auto r = ParseRateResponse(empty, &why);
    ASSERT_TRUE(r) << empty << why;
    EXPECT_TRUE(r->Rates.empty());
    ASSERT_EQ(r->Errors.size(), 1u) << empty;
    // Compared by its beginning, because the text goes on to name the document element, which
    // differs between the two answers.
    EXPECT_EQ(r->Errors[0].Description.rfind("the carrier's answer holds no rates", 0), 0u) << r->Errors[0].Description;
  }
  auto none = ParseRateResponse("<OnTracRateResponse><Shipments><Error>bad zip</Error></Shipments></OnTracRateResponse>", &why);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Rates.empty());
  // The carrier's own reason takes the place of the general "holds no rates" entry, so there is
  // one entry and not two.
  ASSERT_EQ(none->Errors.size(), 1u);
  EXPECT_EQ(none->Errors[0].Description, "bad zip");
  EXPECT_EQ(none->Errors[0].Type, "Error");
}

// A service without a price element is left out, with one entry naming
// every such service; blanks around a price are read.
TEST(OnTracRates, ServicesWithoutAPriceAreLeftOut) {
  // Takes the price as a whole element, so that a case can leave it out or put another element in
  // its place. The blanks around the 2 in TransitDays must be ignored as well.
  auto rate = [](const char* service, const char* charge) {
    return std::string("<Rate><Service>") + service + "</Service>" + charge + "<TransitDays> 2 </TransitDays></Rate>";
  };
  // A price of 0.00 is a stated price and is kept; what counts is whether TotalCharge is present.
  // ServiceCharge does not stand in for it, so the DC service is left out even though it has one.
  struct Case {
    const char* name;
    std::string rates;
    std::vector<std::pair<std::string, double>> want;  // service code, rate
    std::string entry;                                 // "" = none
  } cases[] = {
      {"all priced", rate("C", "<TotalCharge>14.75</TotalCharge>") + rate("S", "<TotalCharge> 20.10 </TotalCharge>"),
       {{"C", 14.75}, {"S", 20.10}}, ""},
      {"a stated zero is a price", rate("C", "<TotalCharge>0.00</TotalCharge>"), {{"C", 0}}, ""},
      {"one without", rate("C", "<TotalCharge>14.75</TotalCharge>") + rate("DC", "<ServiceCharge>3</ServiceCharge>"),
       {{"C", 14.75}}, "the answer gives no price for Same Day (DC); left out of the rates"},
      {"none priced", rate("C", "") + rate("G", ""), {},
       "the answer gives no price for Ground (C), Sunrise Gold (G); left out of the rates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto r = ParseRateResponse("<OnTracRateResponse><Shipments><Shipment><Rates>" + c.rates +
                                   "</Rates></Shipment></Shipments></OnTracRateResponse>",
                               &why);
    ASSERT_TRUE(r) << why;
    ASSERT_EQ(r->Rates.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(r->Rates[i].ServiceCode, c.want[i].first);
      EXPECT_DOUBLE_EQ(r->Rates[i].Rate, c.want[i].second);
      EXPECT_EQ(r->Rates[i].DeliveryDays, 2);
    }
    if (c.entry.empty()) {
      EXPECT_TRUE(r->Errors.empty());
    } else {
      // One entry covers all the services left out. Even when no service has a price this is the
      // sole entry: the general "holds no rates" text is not added to it.
      ASSERT_EQ(r->Errors.size(), 1u);
      EXPECT_EQ(r->Errors[0].Description, c.entry);
      EXPECT_EQ(r->Errors[0].Type, "Warning");
    }
  }
}

TEST(OnTracPickups, GoldenRequestAndAnswers) {
  shipping::Params p;
  // Differs from the date passed to BuildPickupRequest below, to show that the Date element comes
  // from the argument and not from this field.
  p.PickupDate = "2030-01-01";
  p.ReadyTime = "09:00";
  p.CloseTime = "17:00";
  p.PickupCompanyName = "A&B";
  p.PickupAddr1 = "1 Main";
  p.PickupCity = "LA";
  p.PickupState = "CA";
  p.PickupCode = "90001";
  p.ToCode = "94105";
  p.PickupPhone = "555";
  // The whole text is compared, so element order counts. Empty fields are still written as an
  // opening and closing pair, and the '&' in the name must come out as &amp;.
  EXPECT_EQ(BuildPickupRequest(p, "2026-12-21").Compact(),
            "<OnTracPickupRequest><Date>2026-12-21</Date><ReadyAt>09:00</ReadyAt><CloseAt>17:00</CloseAt>"
            "<Name>A&amp;B</Name><Address>1 Main</Address><City>LA</City><State>CA</State><Zip>90001</Zip>"
            "<DelZip>94105</DelZip><Instructions></Instructions><Phone>555</Phone><Contact></Contact>"
            "</OnTracPickupRequest>");
  std::string why;
  auto ok = ParsePickupResponse("<OnTracPickupResponse><Tracking>P123</Tracking><Error/></OnTracPickupResponse>", &why);
  ASSERT_TRUE(ok) << why;
  EXPECT_EQ(ok->PickupId, "P123");
  EXPECT_TRUE(ok->Errors.empty());
  // A refusal is still a readable answer: the parser returns a result carrying the reason, with no
  // further entry about the missing pickup number.
  auto err = ParsePickupResponse("<OnTracPickupResponse><Error>Too late</Error></OnTracPickupResponse>", &why);
  ASSERT_TRUE(err);
  ASSERT_EQ(err->Errors.size(), 1u);
  EXPECT_EQ(err->Errors[0].Description, "Too late");
  EXPECT_EQ(err->Errors[0].Type, "Error");
  // Neither a number nor a reason: the pickup is not confirmed.
  for (const char* none : {"<OnTracPickupResponse><Tracking/><Error/></OnTracPickupResponse>",
                           "<OnTracPickupResponse/>"}) {
    auto unconfirmed = ParsePickupResponse(none, &why);
    ASSERT_TRUE(unconfirmed) << none;
    EXPECT_EQ(unconfirmed->PickupId, "");
    ASSERT_EQ(unconfirmed->Errors.size(), 1u) << none;
    EXPECT_EQ(unconfirmed->Errors[0].Description,
              "the carrier's answer holds no pickup number; the carrier may have acted on it; check before sending "
              "again");
    EXPECT_EQ(unconfirmed->Errors[0].Type, "Error");
  }
  // The root element is checked before the content, so a Tracking element under another root does
  // not count as a pickup number.
  EXPECT_FALSE(ParsePickupResponse("<Other><Tracking>1</Tracking></Other>", &why));
}

TEST(OnTracShipments, DefaultsAndGoldenRequest) {
  shipping::Params in;
  in.Shipper = "Acme";
  in.ShipAddr1 = "1 Main";
  in.ToCompany = "Bob Co";
  in.ToName = "Bob";
  in.Residential = true;
  in.MonetaryValue = 12.5;
  in.Packages = {Pkg(2.5, 10, 8, 6)};
  in.AccountNumber = "37";
  in.Password = "pw";
  // Returns a filled copy: label type 1, service S and the given date as ship date, none of which
  // were set on the input.
  shipping::Params p = ShipmentDefaults(in, "2026-12-21");
  EXPECT_EQ(p.ImageType, "1");
  EXPECT_EQ(p.Service, "S");
  EXPECT_EQ(p.ShipDate, "2026-12-21");
  // The recipient's company goes into Name and the person into Contact. Elements without a value
  // are written empty, or as 0, false or NONE, and are not left out. The lower-case shipper and
  // consignee tags are part of the expected text.
  EXPECT_EQ(BuildShipmentRequest(p).Compact(),
            "<OnTracShipmentRequest><Shipments><Shipment><UID></UID><shipper><Name>Acme</Name><Addr1>1 Main</Addr1>"
            "<City></City><State></State><Zip></Zip><Contact></Contact><Phone></Phone></shipper><consignee>"
            "<Name>Bob Co</Name><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><City></City><State></State><Zip></Zip>"
            "<Contact>Bob</Contact><Phone></Phone></consignee><Service>S</Service>"
            "<SignatureRequired>false</SignatureRequired><Residential>true</Residential><SaturdayDel>false</SaturdayDel>"
            "<Declared>12.5</Declared><COD>0</COD><CODType>NONE</CODType><Weight>2.5</Weight><BillTo>0</BillTo>"
            "<Instructions></Instructions><Reference></Reference><Reference2></Reference2><Reference3></Reference3>"
            "<Tracking></Tracking><DIM><Length>10</Length><Width>8</Width><Height>6</Height></DIM>"
            "<LabelType>1</LabelType><ShipEmail></ShipEmail><DelEmail></DelEmail><ShipDate>2026-12-21</ShipDate>"
            "<CargoType>0</CargoType></Shipment></Shipments></OnTracShipmentRequest>");
  // With no packages the Shipments element stays but is empty. One Shipment is written per
  // package, so nothing stands in for a missing one.
  in.Packages.clear();
  EXPECT_EQ(BuildShipmentRequest(in).Compact(), "<OnTracShipmentRequest><Shipments></Shipments></OnTracShipmentRequest>");
}

TEST(OnTracShipments, Labels) {
  std::string raw = "^XA^FO50,50^FDHi there^FS^XZ";
  // Base64 input is returned unchanged. Percent-encoded printer text is decoded first and then
  // encoded, with "%5E" giving '^' and '+' a space. If an escape is broken, as in "%ZZ" or a
  // trailing "%4", the text is taken literally as a whole and encoded as it stands.
  struct {
    std::string in, want;
  } cases[] = {
      {helpers::EncodeBase64("%PDF-1.4"), helpers::EncodeBase64("%PDF-1.4")},
      {"", ""},
      {"%5EXA%5EFO50%2C50%5EFDHi+there%5EFS%5EXZ", helpers::EncodeBase64(raw)},
      {"^XA%ZZ bad", helpers::EncodeBase64("^XA%ZZ bad")},
      {"abc%4", helpers::EncodeBase64("abc%4")},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelToBase64(c.in), c.want) << c.in;
  EXPECT_EQ(LabelFormat("1"), "application/pdf");
  EXPECT_EQ(LabelFormat("6"), "application/epl");
  EXPECT_EQ(LabelFormat("7"), "application/zpl");
  // The format is looked up by the numeric label type; a name such as "pdf" is not recognised and
  // gives an empty format.
  EXPECT_EQ(LabelFormat("pdf"), "");
}

TEST(OnTracShipments, ThreeAnswerShipments) {
  // The second package's charge is empty: every package is still reported,
  // and the sum, which is not known, is 0 beside a Warning.
  std::string body =
      "<OnTracShipmentResponse><Shipments>"
      "<Shipment><Tracking>D1</Tracking><Label>JVBERg==</Label><TotalChrg>10.5</TotalChrg><Error/></Shipment>"
      "<Shipment><Tracking>D2</Tracking><Label>JVBERg==</Label><TotalChrg></TotalChrg><Error>Bad zip</Error></Shipment>"
      "<Shipment><Tracking>D3</Tracking><Label>JVBERg==</Label><TotalChrg>0.25</TotalChrg><TransitDays>1</TransitDays>"
      "</Shipment></Shipments><Error>Top</Error></OnTracShipmentResponse>";
  std::string why;
  // The second argument is the label type that was requested. The answer does not state a format,
  // so "7" is what makes the packages application/zpl.
  auto s = ParseShipmentResponse(body, "7", &why);
  ASSERT_TRUE(s) << why;
  // The readable 10.5 and 0.25 are not reported as a partial sum, since a caller could take 10.75
  // for the full price.
  EXPECT_DOUBLE_EQ(s->Charges, 0);
  // With several shipments the single-valued fields hold the number of the last one; the full set
  // is in Packages.
  EXPECT_EQ(s->TrackingNumber, "D3");
  EXPECT_EQ(s->ShipmentId, "D3");
  ASSERT_EQ(s->Packages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s->Packages[i].TrackingNumber, "D" + std::to_string(i + 1));
    EXPECT_EQ(s->Packages[i].Label, "JVBERg==");
    EXPECT_EQ(s->Packages[i].LabelFormat, "application/zpl");
  }
  // The order is fixed: the top-level reason, then the shipment's own, then the warning about the
  // charge. D2 has both a tracking number and an error, and it is still reported as a package.
  ASSERT_EQ(s->Errors.size(), 3u);
  EXPECT_EQ(s->Errors[0].Description, "Top");
  EXPECT_EQ(s->Errors[1].Description, "Bad zip");
  EXPECT_EQ(s->Errors[2].Description,
            "cannot read \"\" as a number in element <TotalChrg> for package 2; charges are not known and shown as 0");
  EXPECT_EQ(s->Errors[2].Type, "Warning");

  // Read whole, the three charges are summed.
  std::string whole = body;
  // 23 is the length of the text being replaced: 11 characters for the opening tag and 12 for the
  // closing one. The blanks around the 4 test that they are ignored.
  whole.replace(whole.find("<TotalChrg></TotalChrg>"), 23, "<TotalChrg> 4 </TotalChrg>");
  s = ParseShipmentResponse(whole, "7", &why);
  ASSERT_TRUE(s) << why;
  // 10.5 + 4 + 0.25. The warning is gone, and the two errors from the carrier remain.
  EXPECT_DOUBLE_EQ(s->Charges, 14.75);
  EXPECT_EQ(s->Errors.size(), 2u);
}

// The charges of several packages are their sum only when every booked
// package gives its own; a package the carrier refused adds nothing.
TEST(OnTracShipments, ChargesSumEveryBookedPackage) {
  // The first shipment is the same in each case, booked at 10.50, so the differences in the total
  // come from the second.
  auto answer = [](const std::string& second) {
    return "<OnTracShipmentResponse><Shipments><Shipment><Tracking>D1</Tracking><Label>JVBERg==</Label>"
           "<TotalChrg>10.50</TotalChrg></Shipment><Shipment>" +
           second + "</Shipment></Shipments></OnTracShipmentResponse>";
  };
  // Two booked packages give 10.5 + 5 = 15.5. If the second is booked without a charge the total
  // is unknown and shown as 0. If it was refused there is nothing to pay for it, so 10.5 is the
  // full total and no warning is needed.
  struct Case {
    const char* name;
    std::string second;
    double charges;
    std::vector<std::pair<std::string, std::string>> entries;  // type, description
  } cases[] = {
      {"both charged", "<Tracking>D2</Tracking><Label>JVBERg==</Label><TotalChrg>5</TotalChrg>", 15.5, {}},
      {"second without a charge", "<Tracking>D2</Tracking><Label>JVBERg==</Label>", 0,
       {{"Warning", "the answer gives no charge for package 2 (TotalChrg); charges shown as 0"}}},
      {"second refused", "<Tracking/><Error>Bad zip</Error>", 10.5, {{"Error", "Bad zip"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    // The last two arguments are the carrier's HTTP status and the number of packages sent. Only
    // with that number can the parser notice shipments missing from the answer.
    auto s = ParseShipmentResponse(answer(c.second), "1", &why, 200, 2);
    ASSERT_TRUE(s) << why;
    EXPECT_DOUBLE_EQ(s->Charges, c.charges);
    // A refused package keeps its place in the list, so positions still match the packages that
    // were sent.
    ASSERT_EQ(s->Packages.size(), 2u);
    ASSERT_EQ(s->Errors.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(s->Errors[i].Type, c.entries[i].first);
      EXPECT_EQ(s->Errors[i].Description, c.entries[i].second);
    }
  }
  // Three packages sent, one answered: the two others are not confirmed and
  // their charges not given.
  std::string why;
  auto one = ParseShipmentResponse(
      "<R><Shipments><Shipment><Tracking>D1</Tracking><TotalChrg>10.50</TotalChrg></Shipment></Shipments></R>", "1",
      &why, 200, 3);
  ASSERT_TRUE(one) << why;
  // The 10.50 that was read is not shown, because packages 2 and 3 may have been booked at a price
  // nobody stated.
  EXPECT_DOUBLE_EQ(one->Charges, 0);
  EXPECT_EQ(one->Packages.size(), 1u);
  // Grouped by kind and not by package: first the missing label, then the unconfirmed packages,
  // then the missing charges. The gap in package 1 is numbered too, because three packages were
  // sent even though one was answered.
  const std::pair<const char*, std::string> entries[] = {
      {"Error", "the carrier sent no label for package 1"},
      {"Error", transport::MayHaveActed("the carrier's answer holds no shipment for package 2")},
      {"Error", transport::MayHaveActed("the carrier's answer holds no shipment for package 3")},
      {"Warning", "the answer gives no charge for package 2 (TotalChrg); charges shown as 0"},
      {"Warning", "the answer gives no charge for package 3 (TotalChrg); charges shown as 0"},
  };
  ASSERT_EQ(one->Errors.size(), std::size(entries));
  for (size_t i = 0; i < std::size(entries); ++i) {
    EXPECT_EQ(one->Errors[i].Type, entries[i].first);
    EXPECT_EQ(one->Errors[i].Description, entries[i].second);
  }
  // The carrier's own reason at the top stands for the packages it left out.
  auto refused = ParseShipmentResponse(
      "<R><Shipments><Shipment><Tracking/><Error>Bad zip</Error></Shipment></Shipments><Error>Top</Error></R>", "1",
      &why, 200, 3);
  ASSERT_TRUE(refused) << why;
  // "Top" and "Bad zip", and nothing else: no entries for the unanswered packages 2 and 3, and no
  // warnings about charges.
  ASSERT_EQ(refused->Errors.size(), 2u);
}

// One-shipment answers that do not read whole, or lack what a finished
// package has: what was read is kept, each gap is an entry.
TEST(OnTracShipments, AnswersMissingOrUnreadableFields) {
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  auto answer = [](const std::string& inner) {
    return "<OnTracShipmentResponse><Shipments><Shipment>" + inner + "</Shipment></Shipments></OnTracShipmentResponse>";
  };
  const std::string label = "<Label>JVBERg==</Label>";
  // Unreadable numbers are warnings here, while in a rate answer they fail the decoding: the
  // shipment may already be booked, and its tracking number and label must not be lost. A bad
  // FuelChrg or TransitDays leaves the total of 9 untouched. A missing label or tracking number is
  // an error, unless the carrier gave its own reason.
  struct Case {
    const char* name;
    std::string body;
    std::string tracking;
    bool label;
    double charges;
    std::vector<std::pair<std::string, std::string>> entries;  // type, description
  } cases[] = {
      {"plain", answer("<Tracking>D1</Tracking>" + label + "<TotalChrg>15.50</TotalChrg>"), "D1", true, 15.5, {}},
      {"blanks around the charge", answer("<Tracking>D1</Tracking>" + label + "<TotalChrg> 15.50 </TotalChrg>"), "D1",
       true, 15.5, {}},
      {"empty charge", answer("<Tracking>D1</Tracking>" + label + "<TotalChrg></TotalChrg>"), "D1", true, 0,
       {{"Warning",
         "cannot read \"\" as a number in element <TotalChrg>; charges are not known and shown as 0"}}},
      {"currency sign", answer("<Tracking>D1</Tracking>" + label + "<TotalChrg>$15.50</TotalChrg>"), "D1", true, 0,
       {{"Warning",
         "cannot read \"$15.50\" as a number in element <TotalChrg>; charges are not known and shown as 0"}}},
      {"not a number", answer("<Tracking>D1</Tracking>" + label + "<TotalChrg>NaN</TotalChrg>"), "D1", true, 0,
       {{"Warning",
         "cannot read \"NaN\" as a number in element <TotalChrg>; charges are not known and shown as 0"}}},
      {"fields read only to check them",
       answer("<Tracking>D1</Tracking>" + label +
              "<TotalChrg>9</TotalChrg><FuelChrg>inf</FuelChrg><TransitDays>1a</TransitDays>"),
       "D1", true, 9,
       {{"Warning", "cannot read \"inf\" as a number in element <FuelChrg>"},
        {"Warning", "cannot read \"1a\" as an integer in element <TransitDays>"}}},
      {"empty label", answer("<Tracking>D1</Tracking><Label></Label><TotalChrg>9</TotalChrg>"), "D1", false, 9,
       {{"Error", "the carrier sent no label"}}},
      {"no label", answer("<Tracking>D1</Tracking><TotalChrg>9</TotalChrg>"), "D1", false, 9,
       {{"Error", "the carrier sent no label"}}},
      {"no tracking number", answer(label + "<TotalChrg>9</TotalChrg>"), "", true, 9,
       {{"Error", "the carrier's answer holds no tracking number" + may_have_acted}}},
      {"no charge", answer("<Tracking>D1</Tracking>" + label), "D1", true, 0,
       {{"Warning", "the answer gives no charge for the shipment (TotalChrg); charges shown as 0"}}},
      {"the carrier's reason stands alone", answer("<Tracking/><Label/><Error>Bad zip</Error>"), "", false, 0,
       {{"Error", "Bad zip"}}},
      {"no shipment", "<html><body>Server Error</body></html>", "", false, 0,
       {{"Error", "the carrier's answer holds no shipment (document element <html>)" + may_have_acted}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto s = ParseShipmentResponse(c.body, "1", &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->TrackingNumber, c.tracking);
    EXPECT_DOUBLE_EQ(s->Charges, c.charges);
    // The one body that does not begin this way is the HTML page, which yields no package to look
    // at. Its error entry is still checked below.
    if (c.body.starts_with("<OnTrac")) {
      ASSERT_EQ(s->Packages.size(), 1u);
      EXPECT_EQ(s->Packages[0].TrackingNumber, c.tracking);
      EXPECT_EQ(s->Packages[0].Label, c.label ? "JVBERg==" : "");
      // No label, no format: nothing claims a PDF that is not there.
      EXPECT_EQ(s->Packages[0].LabelFormat, c.label ? "application/pdf" : "");
    }
    // Must stop the test on a mismatch, because the loop indexes Errors by the number of expected
    // entries.
    ASSERT_EQ(s->Errors.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(s->Errors[i].Type, c.entries[i].first);
      EXPECT_EQ(s->Errors[i].Description, c.entries[i].second);
    }
  }
  // Several packages: the entry names the package.
  std::string why;
  // No package count is passed here, so the number in "for package 2" follows from the two
  // shipments in the answer itself. The same gap in a one-shipment answer is reported without a
  // number.
  auto two = ParseShipmentResponse("<R><Shipments><Shipment><Tracking>D1</Tracking>" + label +
                                       "<TotalChrg>1</TotalChrg></Shipment><Shipment><Tracking>D2</Tracking>"
                                       "<TotalChrg>2</TotalChrg></Shipment></Shipments></R>",
                                   "1", &why);
  ASSERT_TRUE(two) << why;
  ASSERT_EQ(two->Packages.size(), 2u);
  ASSERT_EQ(two->Errors.size(), 1u);
  EXPECT_EQ(two->Errors[0].Description, "the carrier sent no label for package 2");
  // An answer that is not XML still fails to decode.
  EXPECT_FALSE(ParseShipmentResponse("<R><Shipments>", "1", &why));
}

TEST(OnTracTracking, TitleCase) {
  // A letter is raised after a space, hyphen or apostrophe, but not after an underscore or a
  // digit: "_st" and "5th" stay low. Accented letters are handled as whole characters: the "Ã" in
  // "SÃO" is lowered and does not start a new word, while a leading "É" stays raised.
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"DELIVERED", "Delivered"}, {"OUT FOR DELIVERY", "Out For Delivery"}, {"san jose-ca", "San Jose-Ca"},
               {"o'neil_st 5th", "O'Neil_st 5th"}, {"", ""}, {"SÃO PAULO", "São Paulo"}, {"ÉCOLE ÉTÉ", "École Été"}};
  for (auto c : cases) EXPECT_EQ(TitleCase(c.in), c.out) << c.in;
}

// Built so that each shipment shows one rule. D1 is delivered and has two events, NOEVENTS has no
// events at all, and D2 has a DELIVERED event but a Delivered flag of false. The Note element is
// one the reader must pass over.
constexpr const char* kTrackAnswer =
    "<OnTracTrackingResult><Note>n</Note><Shipments>"
    "<Shipment><Tracking>D1</Tracking><ShipDate>2017-04-07</ShipDate><Addr1>1 MAIN</Addr1><City>SF</City>"
    "<State>CA</State><Zip>94105</Zip><Service> C </Service><Delivered>true</Delivered><POD>FRONT DOOR</POD>"
    "<Weight>2.5</Weight><Exp_Del_Date>20170410</Exp_Del_Date><Reference>R1</Reference><Reference3>R3</Reference3>"
    "<Events><Event><Status>XX</Status><City>SAN FRANCISCO</City><EventTime>2017-04-08T10:00:00</EventTime>"
    "<Description>OUT FOR DELIVERY</Description><Zip>94105</Zip><Facility> SFO </Facility><State>CA</State></Event>"
    "<Event><Status>DL</Status><City>SAN FRANCISCO</City><EventTime>2017-04-08T15:00:00</EventTime>"
    "<Description>DELIVERED</Description></Event></Events></Shipment>"
    "<Shipment><Tracking>NOEVENTS</Tracking><City>LA</City></Shipment>"
    "<Shipment><Tracking>D2</Tracking><City>OAKLAND</City><Delivered>false</Delivered><Reference2>R2</Reference2>"
    "<Events><Event><Description>DELIVERED</Description><EventTime>T9</EventTime></Event></Events></Shipment>"
    "</Shipments><Error/></OnTracTrackingResult>";

TEST(OnTracTracking, MapsEventsAndDelivery) {
  std::string why;
  auto t = ParseTrackResponse(kTrackAnswer, &why);
  ASSERT_TRUE(t) << why;
  EXPECT_TRUE(t->Errors.empty());
  // Three shipments were answered, but the one without events is not mapped. It must not supply
  // the single-valued fields either.
  ASSERT_EQ(t->Packages.size(), 2u);
  const auto& a = t->Packages[0].Activity;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].Description, "Out For Delivery");
  EXPECT_EQ(a[0].Location.City, "San Francisco");
  // The location code is taken from Facility, with its surrounding blanks removed. The country is
  // not in the answer and is set by the reader.
  EXPECT_EQ(a[0].Location.Code, "SFO");
  EXPECT_EQ(a[0].Location.Country, "US");
  EXPECT_EQ(a[0].StatusCode, "XX");
  EXPECT_EQ(a[1].Description, "Delivered");
  // Single-valued fields come from the last mapped shipment (D2)...
  EXPECT_EQ(t->Destination.City, "OAKLAND");
  // Empty because D2 has no ShipDate. The date of D1 is not kept as a fallback, so the shipment
  // fields are replaced together and never mixed.
  EXPECT_EQ(t->PickupDate, "");
  // ...the delivery fields from the last delivered one (D1).
  EXPECT_EQ(t->DeliveredTime, "2017-04-08T15:00:00");
  EXPECT_EQ(t->DeliveryDetail.Code, "Delivered");
  EXPECT_EQ(t->DeliveryDetail.LocationDesc, "FRONT DOOR");
  EXPECT_EQ(t->DeliveryDetail.Date, "2017-04-08T15:00:00");
  // References are collected across the shipments instead of being replaced: R1 and R3 from D1,
  // then R2 from D2.
  ASSERT_EQ(t->ReferenceNumbers.size(), 3u);
  EXPECT_EQ(t->ReferenceNumbers[2].Value, "R2");
}

TEST(OnTracTracking, OneShipmentFields) {
  // Has a DELIVERED event but a Delivered flag of false. The flag decides, so the delivery fields
  // must stay empty.
  std::string one =
      "<X><Shipments><Shipment><Tracking>D1</Tracking><ShipDate>2017-04-07</ShipDate><Addr1>1 MAIN</Addr1>"
      "<Service> C </Service><Delivered>false</Delivered><Weight>2.5</Weight><Exp_Del_Date>E</Exp_Del_Date>"
      "<Events><Event><Description>DELIVERED</Description><EventTime>T</EventTime></Event></Events>"
      "</Shipment></Shipments></X>";
  std::string why;
  auto t = ParseTrackResponse(one, &why);
  ASSERT_TRUE(t) << why;
  EXPECT_EQ(t->PickupDate, "2017-04-07");
  EXPECT_EQ(t->Service.Code, "C");
  EXPECT_DOUBLE_EQ(t->Weight.Amount, 2.5);
  EXPECT_EQ(t->Weight.Unit, "LBS");
  // Passed on as it was received; unlike the delivery date in a rate answer, it is not checked or
  // reformatted.
  EXPECT_EQ(t->EstimatedDelivery, "E");
  EXPECT_EQ(t->DeliveredTime, "");
  EXPECT_EQ(t->DeliveryDetail.Code, "");

  auto err = ParseTrackResponse("<X><Error>No such shipment</Error></X>", &why);
  // A reason without shipments is a readable answer, so the parser succeeds and hands the reason
  // on as an entry.
  ASSERT_TRUE(err);
  ASSERT_EQ(err->Errors.size(), 1u);
  EXPECT_TRUE(err->Packages.empty());
  // An empty Delivered is not a valid true or false and fails the whole answer, as does the
  // fractional BillTo on the next line. Tracking books nothing, so the request can simply be
  // repeated and no partial result has to be saved.
  EXPECT_FALSE(ParseTrackResponse("<X><Shipments><Shipment><Delivered></Delivered></Shipment></Shipments></X>", &why));
  EXPECT_FALSE(ParseTrackResponse("<X><Shipments><Shipment><BillTo>1.5</BillTo></Shipment></Shipments></X>", &why));
}

}  // namespace
}  // namespace zv::ontrac
