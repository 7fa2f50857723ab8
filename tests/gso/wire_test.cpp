// The GSO port's request bodies and answer records, and the adapter's
// builders and mappers, as pure functions on recorded-style envelopes.
#include <gtest/gtest.h>

#include <string>

#include "gso/gso.h"
#include "helpers/base64.h"
#include "soap/client.h"

namespace zv::gso {
namespace {

// Requests declare this namespace on the operation element and again on the elements of the
// request record, so the golden strings below repeat it. SOAPAction puts it before "/" and the
// operation name. The rate and shipment tests expect an error for an answer in "urn:other".
constexpr const char* kNS = "http://gso.com/GsoShipWS";

// Inserts body unescaped, so callers can pass finished markup or cut the result short.
// Envelope("") still yields a well-formed envelope with an empty Body, a different input from an
// empty HTTP answer.
std::string Envelope(const std::string& body) {
  return R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
         "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// Replays an answer through a GSO client as the port would decode it.
template <class R>
gsows::Reply<R> Replay(const std::string& body, int status = 200) {
  // The answer comes from the hand-filled http record below, so the loopback address only
  // satisfies the constructor.
  soap::SOAPClient client("https://127.0.0.1:1/gsoshipws1.0/gsoshipws.asmx", soap::kGSO);
  transport::HttpResponse http;
  http.StatusCode = status;
  http.Body = body;
  R response;
  // The lambda fills response by reference and hands its own error back through DecodeAnswer, so
  // err covers both envelope faults and record decoding. On an error, out keeps a default
  // Response, and anything half decoded is dropped.
  auto err = client.DecodeAnswer(http, [&](const xml::Node& n) { return R::Decode(n, response); });
  gsows::Reply<R> out;
  if (err) out.Err = err;
  else out.Response = response;
  // Set on the error path as well, because MapShipment and MapVoid word their entries by status:
  // an empty body with 503 becomes "HTTP 503" plus a suffix. It has to be read after DecodeAnswer,
  // which is what gives the client the status.
  out.Status = client.LastStatus();
  return out;
}

// Takes the date and time as the local wall clock of a zone offset_hours from UTC, and stores the
// UTC instant together with that offset.
helpers::ZonedTime At(int y, unsigned m, unsigned d, int hh, int mm, int offset_hours) {
  using namespace std::chrono;
  helpers::ZonedTime t;
  t.offset = hours(offset_hours);
  auto local = sys_days{year{y} / month{m} / day{d}} + hours(hh) + minutes(mm);
  // Local time minus offset is UTC: 10:15 at -7 is stored as 17:15 UTC with offset -7h. Formatting
  // has to add the offset back to print 10:15 again.
  t.time = local - t.offset;
  return t;
}

TEST(GsoRequests, RateGoldenAndBusinessDay) {
  shipping::Params p;
  p.AccountNumber = "50123";
  p.ShipCode = "90001";
  p.ToCode = "94105";
  // The package leaves no trace in the golden body, which carries only the account, the two ZIP
  // codes and the ship date.
  p.Packages = {shipping::Package{}};
  // 2017-04-08 is a Saturday: the following Monday at the same clock time.
  EXPECT_EQ(BuildRateRequest(p, At(2017, 4, 8, 10, 15, -7)).ToXML().Compact(),
            std::string("<GetShippingRatesAndTimes xmlns=\"") + kNS + "\"><GetShippingRatesAndTimesRequest xmlns=\"" +
                kNS + "\"><AccountNumber>50123</AccountNumber><OriginZip>90001</OriginZip>"
                      "<DestinationZip>94105</DestinationZip><ShipDate>2017-04-10T10:15:00-07:00</ShipDate>"
                      "</GetShippingRatesAndTimesRequest></GetShippingRatesAndTimes>");
  // 2017-04-12 is a Wednesday, so the date stays as it is; a positive offset is written with its
  // sign and two-digit hours.
  EXPECT_EQ(BuildRateRequest(p, At(2017, 4, 12, 10, 15, 2)).Request.ShipDate, "2017-04-12T10:15:00+02:00");
  // 2017-04-09 is a Sunday, so the date moves one day on while 23:00 stays. A zero offset is
  // written as Z, not as +00:00.
  EXPECT_EQ(BuildRateRequest(p, At(2017, 4, 9, 23, 0, 0)).Request.ShipDate, "2017-04-10T23:00:00Z");
  // The half second is added to the stored instant. The fraction prints without trailing zeros, .5
  // and not .500, and whole seconds above print no fraction at all.
  helpers::ZonedTime frac = At(2017, 4, 12, 1, 2, 0);
  frac.time += std::chrono::milliseconds(500);
  EXPECT_EQ(FormatDateTime(frac), "2017-04-12T01:02:00.5Z");
}

TEST(GsoRequests, ShipmentGoldenAndDefaults) {
  shipping::Params p;
  p.AccountNumber = "50123";
  p.Shipper = "Acme & Co";
  p.ShipAddr1 = "1 Main";
  p.ShipCity = "LA";
  p.ToName = "Bob";
  p.ToCode = "94105";
  // Params sets no service, package or image type, so PDS, weight 5 and PAPER_LABEL are the
  // builder's defaults. The tracking number is the caller's argument rather than a field of
  // Params. ToName ends up in ShipToCompany, and the ampersand is escaped once.
  std::string golden = std::string("<SubmitShipment xmlns=\"") + kNS + "\"><Shipment><Package xmlns=\"" + kNS +
                       "\"><AccountNumber>50123</AccountNumber><TrackingNumber>abcdefghijABCDEFGHIJ</TrackingNumber>"
                       "<ShipperCompany>Acme &amp; Co</ShipperCompany><PickupAddress1>1 Main</PickupAddress1>"
                       "<PickupCity>LA</PickupCity><ShipToCompany>Bob</ShipToCompany><DeliveryZip>94105</DeliveryZip>"
                       "<ServiceCode>PDS</ServiceCode><Weight>5</Weight></Package><ShipmentLabel xmlns=\"" +
                       kNS + "\"><Type>PAPER_LABEL</Type></ShipmentLabel></Shipment></SubmitShipment>";
  EXPECT_EQ(BuildShipmentRequest(p, "abcdefghijABCDEFGHIJ").ToXML().Compact(), golden);

  // Only the exact text "zpl" selects the thermal label: "ZPL", " zpl" and "zpl2" fall back to
  // paper, so case and blanks count. The weight is that of the first package, so {2.5, 9} gives
  // 2.5, not a sum. The default 5 applies when there is no package; a package weighing 0 keeps its
  // 0.
  struct Case {
    std::string image_type, service;
    std::vector<double> weights;
    std::string want_type, want_service;
    double want_weight;
  } cases[] = {
      {"zpl", "", {}, "ZPL2_LONG_LABEL", "PDS", 5},
      {"ZPL", "CPS", {2.5, 9}, "PAPER_LABEL", "CPS", 2.5},
      {" zpl", "", {0}, "PAPER_LABEL", "PDS", 0},
      {"zpl2", "", {20.2}, "PAPER_LABEL", "PDS", 20.2},
  };
  for (const auto& c : cases) {
    shipping::Params q;
    q.ImageType = c.image_type;
    q.Service = c.service;
    // An empty weights list leaves Packages empty, which is what brings out the default weight.
    for (double w : c.weights) {
      shipping::Package k;
      k.Weight = w;
      q.Packages.push_back(k);
    }
    auto r = BuildShipmentRequest(q, "x");
    EXPECT_EQ(r.Label, c.want_type) << c.image_type;
    EXPECT_EQ(r.Package.ServiceCode, c.want_service);
    EXPECT_DOUBLE_EQ(r.Package.Weight, c.want_weight);
    std::string xml = r.ToXML().Compact();
    // A weight of zero is left out of the XML altogether, so the element must appear exactly when
    // the wanted weight is not 0.
    EXPECT_EQ(xml.find("<Weight>") != std::string::npos, c.want_weight != 0) << xml;
  }
}

// TrackingNumber and ShipmentID hold different values so that a mix-up shows: tracking searches
// for T1, while the void sends S1 inside its TrackingNumber element.
TEST(GsoRequests, TrackAndVoid) {
  shipping::Params p;
  p.AccountNumber = "50123";
  p.TrackingNumber = "T1";
  p.ShipmentID = "S1";
  EXPECT_EQ(BuildTrackRequest(p).ToXML().Compact(),
            std::string("<TrackShipment xmlns=\"") + kNS + "\"><TrackShipmentRequest xmlns=\"" + kNS +
                "\"><AccountNumber>50123</AccountNumber><SearchType>TRACKINGNUM</SearchType>"
                "<SearchValue>T1</SearchValue></TrackShipmentRequest></TrackShipment>");
  EXPECT_EQ(BuildVoidRequest(p).ToXML().Compact(),
            std::string("<VoidShipment xmlns=\"") + kNS + "\"><VoidShipmentRequest xmlns=\"" + kNS +
                "\"><AccountNumber>50123</AccountNumber><TrackingNumber>S1</TrackingNumber></VoidShipmentRequest>"
                "</VoidShipment>");
  EXPECT_EQ(gsows::SOAPAction("VoidShipment"), std::string(kNS) + "/VoidShipment");
}

// Code and services go in as raw text so that callers can make them unreadable. The message is
// present even with code 0, which lets the tests check that a message alone raises no entry.
std::string RateAnswer(const std::string& code, const std::string& services) {
  return Envelope(std::string("<GetShippingRatesAndTimesResponse xmlns=\"") + kNS +
                  "\"><GetShippingRatesAndTimesResult><DeliveryServices>" + services +
                  "</DeliveryServices><Result><Code>" + code + "</Code><Message>Some warning</Message></Result>"
                  "</GetShippingRatesAndTimesResult></GetShippingRatesAndTimesResponse>");
}

// The second service has no guaranteed delivery time and a price without decimals, so optional
// fields and whole numbers are covered too.
constexpr const char* kTwoServices =
    "<DeliveryService><ServiceCode>PDS</ServiceCode><ServiceDescription>GSO Priority</ServiceDescription>"
    "<GuaranteedDeliveryDateTime>2017-04-11T10:30:00</GuaranteedDeliveryDateTime>"
    "<ShipmentCharges><TotalCharge>12.34</TotalCharge></ShipmentCharges></DeliveryService>"
    "<DeliveryService><ServiceCode>CPS</ServiceCode><ServiceDescription>GSO Ground</ServiceDescription>"
    "<ShipmentCharges><TotalCharge>7</TotalCharge></ShipmentCharges></DeliveryService>";

TEST(GsoAnswers, Rates) {
  // Result code 0 means success: the text "Some warning" in the answer must not surface as an
  // entry.
  shipping::Rates ok = MapRates(Replay<gsows::GetShippingRatesAndTimesResponse>(RateAnswer("0", kTwoServices)));
  EXPECT_TRUE(ok.Errors.empty());
  ASSERT_EQ(ok.Rates.size(), 2u);
  EXPECT_EQ(ok.Rates[0].Desc, "GSO Priority");
  EXPECT_DOUBLE_EQ(ok.Rates[0].Rate, 12.34);
  // The answer names no currency; the mapper supplies USD itself.
  EXPECT_EQ(ok.Rates[0].Currency, "USD");
  EXPECT_EQ(ok.Rates[0].ServiceCode, "PDS");
  EXPECT_EQ(ok.Rates[0].EstDeliveryTime, "2017-04-11T10:30:00");
  EXPECT_DOUBLE_EQ(ok.Rates[1].Rate, 7);

  // A non-zero result code does not discard the quotes: both rates stay, next to one entry. That
  // entry's Code is "1", not the carrier's 12; only the message is carried over.
  shipping::Rates warn = MapRates(Replay<gsows::GetShippingRatesAndTimesResponse>(RateAnswer("12", kTwoServices)));
  ASSERT_EQ(warn.Errors.size(), 1u);
  EXPECT_EQ(warn.Errors[0].Code, "1");
  EXPECT_EQ(warn.Errors[0].Description, "Some warning");
  EXPECT_EQ(warn.Rates.size(), 2u);

  // Inputs that must give one entry and no rates: a fault, a result code that is no integer,
  // prices that are text, empty or NaN, a foreign namespace, HTML instead of SOAP, and a cut-off
  // envelope. The cut at 120 characters falls just after the "<" that opens the element inside
  // Body.
  struct Bad {
    std::string body;
    std::string want;  // "" = any message
  } bad[] = {
      {Envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Invalid account</faultstring></soap:Fault>"),
       "Invalid account"},
      {RateAnswer("x", kTwoServices), ""},
      {RateAnswer("0", "<DeliveryService><ShipmentCharges><TotalCharge>n/a</TotalCharge></ShipmentCharges>"
                       "</DeliveryService>"),
       ""},
      {RateAnswer("0", "<DeliveryService><ShipmentCharges><TotalCharge></TotalCharge></ShipmentCharges>"
                       "</DeliveryService>"),
       ""},
      {RateAnswer("0", "<DeliveryService><ShipmentCharges><TotalCharge>NaN</TotalCharge></ShipmentCharges>"
                       "</DeliveryService>"),
       ""},
      {Envelope("<GetShippingRatesAndTimesResponse xmlns=\"urn:other\"/>"), ""},
      {"<html><body>Server Error</body></html>", ""},
      {RateAnswer("0", kTwoServices).substr(0, 120), ""},
  };
  for (const auto& b : bad) {
    shipping::Rates r = MapRates(Replay<gsows::GetShippingRatesAndTimesResponse>(b.body));
    ASSERT_EQ(r.Errors.size(), 1u) << b.body;
    // The empty Code tells these entries apart from a non-zero carrier result, which is reported
    // with Code "1".
    EXPECT_EQ(r.Errors[0].Code, "");
    EXPECT_EQ(r.Errors[0].Type, "Error");
    if (!b.want.empty()) {
      EXPECT_EQ(r.Errors[0].Description, b.want);
    }
    EXPECT_TRUE(r.Rates.empty());
  }
  // An empty answer, or an envelope with nothing in its body, quotes nothing.
  for (std::string body : {std::string(), Envelope("")}) {
    // No decoding error occurs for either body, so the entry comes from the mapper finding no
    // rates in a default record.
    shipping::Rates empty = MapRates(Replay<gsows::GetShippingRatesAndTimesResponse>(body));
    ASSERT_EQ(empty.Errors.size(), 1u) << body;
    EXPECT_EQ(empty.Errors[0].Description, "the carrier's answer holds no rates");
    EXPECT_TRUE(empty.Rates.empty());
  }
}

// A service without a price element is left out, with one entry naming
// every such service; blanks around a price are read.
TEST(GsoAnswers, ServicesWithoutAPriceAreLeftOut) {
  // The charges text is inserted whole, so a case can omit the element, leave it empty or state a
  // price. The description is "GSO " plus the code, hence entries such as "GSO CPS (CPS)":
  // description first, code in brackets.
  auto service = [](const char* code, const std::string& charges) {
    return std::string("<DeliveryService><ServiceCode>") + code + "</ServiceCode><ServiceDescription>GSO " + code +
           "</ServiceDescription>" + charges + "</DeliveryService>";
  };
  const std::string priced = "<ShipmentCharges><TotalCharge> 9.50 </TotalCharge></ShipmentCharges>";
  // Wanted rates are listed in answer order. In the last case PDS has empty charges, CPS has none
  // and ESS costs 9.50, so ESS alone is quoted and a single entry names PDS and then CPS. A stated
  // price of 0 is kept as a rate and not taken for a missing one.
  struct Case {
    const char* name;
    std::string services;
    std::vector<std::pair<std::string, double>> want;  // service code, rate
    std::string entry;                                 // "" = none
  } cases[] = {
      {"all priced", service("PDS", priced) + service("CPS", priced), {{"PDS", 9.5}, {"CPS", 9.5}}, ""},
      {"a stated zero is a price",
       service("PDS", "<ShipmentCharges><TotalCharge>0</TotalCharge></ShipmentCharges>"), {{"PDS", 0}}, ""},
      {"no charges", service("PDS", priced) + service("CPS", ""), {{"PDS", 9.5}},
       "the answer gives no price for GSO CPS (CPS); left out of the rates"},
      {"charges without a total", service("PDS", "<ShipmentCharges/>") + service("CPS", "") + service("ESS", priced),
       {{"ESS", 9.5}}, "the answer gives no price for GSO PDS (PDS), GSO CPS (CPS); left out of the rates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shipping::Rates r = MapRates(Replay<gsows::GetShippingRatesAndTimesResponse>(RateAnswer("0", c.services)));
    // Stops the test on a size mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(r.Rates.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(r.Rates[i].ServiceCode, c.want[i].first);
      EXPECT_DOUBLE_EQ(r.Rates[i].Rate, c.want[i].second);
    }
    if (c.entry.empty()) {
      EXPECT_TRUE(r.Errors.empty());
    } else {
      ASSERT_EQ(r.Errors.size(), 1u);
      EXPECT_EQ(r.Errors[0].Description, c.entry);
      // A missing price is only a Warning, whereas a price that is present but unreadable gives an
      // Error in the Rates test.
      EXPECT_EQ(r.Errors[0].Type, "Warning");
    }
  }
}

// Wraps label in the Label element unescaped; an empty argument still leaves an empty Label
// element. Tracking number GSO123 and charge 15.5 are fixed for the assertions that follow.
std::string ShipAnswer(const std::string& label, const std::string& code = "0") {
  return Envelope(std::string("<SubmitShipmentResponse xmlns=\"") + kNS +
                  "\"><SubmitShipmentResult><SubmitShipmentInfo><TrackingNumber>GSO123</TrackingNumber>"
                  "</SubmitShipmentInfo><ShipmentCharges><TotalCharge>15.5</TotalCharge></ShipmentCharges><Label>" +
                  label + "</Label><Result><Code>" + code + "</Code><Message>m</Message></Result>"
                  "</SubmitShipmentResult></SubmitShipmentResponse>");
}

// A 1x1 GIF.
constexpr const char* kGif = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

TEST(GsoAnswers, ShipmentLabels) {
  // With both kinds of label present, the thermal one wins and the paper one is ignored.
  auto thermal = MapShipment(Replay<gsows::SubmitShipmentResponse>(
      ShipAnswer(std::string("<Paper>") + kGif + "</Paper><Thermal>^XA^FDx^FS^XZ</Thermal>")));
  EXPECT_TRUE(thermal.Errors.empty());
  EXPECT_DOUBLE_EQ(thermal.Charges, 15.5);
  EXPECT_EQ(thermal.TrackingNumber, "GSO123");
  // The shipment id is the tracking number itself. BuildVoidRequest sends ShipmentID as the number
  // to void, so the two have to stay in step.
  EXPECT_EQ(thermal.ShipmentId, "GSO123");
  ASSERT_EQ(thermal.Packages.size(), 1u);
  // Thermal text arrives as plain ZPL and is Base64-encoded by the mapper, while Paper already
  // arrives as Base64.
  EXPECT_EQ(thermal.Packages[0].Label, helpers::EncodeBase64("^XA^FDx^FS^XZ"));
  EXPECT_EQ(thermal.Packages[0].LabelFormat, "application/zpl");

  auto paper = MapShipment(Replay<gsows::SubmitShipmentResponse>(ShipAnswer(std::string("<Paper>") + kGif + "</Paper>")));
  ASSERT_EQ(paper.Packages.size(), 1u);
  EXPECT_EQ(paper.Packages[0].LabelFormat, "image/png");
  // Looks at the label data itself: the GIF must really have been converted to PNG, not merely
  // given the PNG format name.
  EXPECT_EQ(helpers::GetMimeType(paper.Packages[0].Label), "image/png");

  // Paper data that cannot be converted is passed on unchanged, still marked image/png, rather
  // than losing the label of a booked shipment.
  auto unreadable = MapShipment(Replay<gsows::SubmitShipmentResponse>(ShipAnswer("<Paper>bm90IGFuIGltYWdl</Paper>")));
  EXPECT_EQ(unreadable.Packages[0].Label, "bm90IGFuIGltYWdl");
  EXPECT_EQ(unreadable.Packages[0].LabelFormat, "image/png");

  // A non-zero result code gives one entry and still one package. The empty label adds no second
  // entry of its own.
  auto coded = MapShipment(Replay<gsows::SubmitShipmentResponse>(ShipAnswer("", "3")));
  ASSERT_EQ(coded.Errors.size(), 1u);
  EXPECT_EQ(coded.Errors[0].Code, "1");
  EXPECT_EQ(coded.Packages.size(), 1u);

  // An empty answer is no shipment.
  auto empty = MapShipment(Replay<gsows::SubmitShipmentResponse>(""));
  EXPECT_EQ(empty.Errors.size(), 1u);
  EXPECT_TRUE(empty.Packages.empty());
  auto fault = MapShipment(Replay<gsows::SubmitShipmentResponse>(
      Envelope("<soap:Fault><faultcode>c</faultcode><faultstring>Bad</faultstring></soap:Fault>")));
  ASSERT_EQ(fault.Errors.size(), 1u);
  EXPECT_EQ(fault.Errors[0].Description, "Bad");
  EXPECT_TRUE(fault.Packages.empty());
}

// A booked shipment survives the fields of its answer that do not read;
// an answer that confirms nothing says the carrier may have acted.
TEST(GsoAnswers, ShipmentsWithMissingOrUnreadableFields) {
  // Ends the entries for which the outcome at the carrier is open. Descriptions are compared as
  // whole strings, so a change of this wording in the mapper must be made here too.
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  // Unlike ShipAnswer, this adds nothing of its own, so each case can leave out the number,
  // charges, label or result.
  auto answer = [](const std::string& inner) {
    return Envelope(std::string("<SubmitShipmentResponse xmlns=\"") + kNS + "\"><SubmitShipmentResult>" + inner +
                    "</SubmitShipmentResult></SubmitShipmentResponse>");
  };
  const std::string number = "<SubmitShipmentInfo><TrackingNumber>GSO123</TrackingNumber></SubmitShipmentInfo>";
  const std::string label = "<Label><Thermal>^XA^XZ</Thermal></Label>";
  const std::string ok = "<Result><Code>0</Code></Result>";
  auto charge = [](const std::string& v) {
    return "<ShipmentCharges><TotalCharge>" + v + "</TotalCharge></ShipmentCharges>";
  };
  // Every case keeps its package. A charge such as "$15.50" or "Infinity" becomes 0 with a Warning
  // quoting the text, while number and label survive. A missing label is an Error, and only when
  // the number is missing as well does the text say the carrier may have acted. A non-zero result
  // code silences the entries about missing fields: code 4 yields just "Bad zip".
  struct Case {
    const char* name;
    std::string body;
    std::string tracking;
    bool label;
    // 0 stands both for no charge and for an unreadable one; the entry's text tells the two apart.
    double charges;
    std::vector<std::pair<std::string, std::string>> entries;  // type, description
  } cases[] = {
      {"plain", answer(number + charge("15.50") + label + ok), "GSO123", true, 15.5, {}},
      {"blanks around the charge", answer(number + charge(" 15.50 ") + label + "<Result><Code> 0 </Code></Result>"),
       "GSO123", true, 15.5, {}},
      {"empty charge", answer(number + charge("") + label + ok), "GSO123", true, 0,
       {{"Warning", "ShipmentCharges/TotalCharge: cannot read \"\" as a number in element <TotalCharge>; charges "
                    "are not known and shown as 0"}}},
      {"currency sign", answer(number + charge("$15.50") + label + ok), "GSO123", true, 0,
       {{"Warning", "ShipmentCharges/TotalCharge: cannot read \"$15.50\" as a number in element <TotalCharge>; "
                    "charges are not known and shown as 0"}}},
      {"infinite charge", answer(number + charge("Infinity") + label + ok), "GSO123", true, 0,
       {{"Warning", "ShipmentCharges/TotalCharge: cannot read \"Infinity\" as a number in element <TotalCharge>; "
                    "charges are not known and shown as 0"}}},
      {"empty result code", answer(number + charge("15.50") + label + "<Result><Code></Code><Message>OK</Message></Result>"),
       "GSO123", true, 15.5,
       {{"Warning", "Result/Code: cannot read \"\" as an integer in element <Code> (message: \"OK\")"}}},
      {"no label", answer(number + charge("15.50") + ok), "GSO123", false, 15.5,
       {{"Error", "the carrier sent no label"}}},
      {"an empty label", answer(number + charge("15.50") + "<Label><Paper/><Thermal></Thermal></Label>" + ok),
       "GSO123", false, 15.5, {{"Error", "the carrier sent no label"}}},
      {"neither number nor label", answer(charge("15.50") + ok), "", false, 15.5,
       {{"Error", "the carrier's answer holds neither a tracking number nor a label" + may_have_acted}}},
      {"no charge", answer(number + label + ok), "GSO123", true, 0,
       {{"Warning", "the answer gives no charge for the shipment (ShipmentCharges/TotalCharge); charges shown as 0"}}},
      {"no total in the charges", answer(number + "<ShipmentCharges/>" + label + ok), "GSO123", true, 0,
       {{"Warning", "the answer gives no charge for the shipment (ShipmentCharges/TotalCharge); charges shown as 0"}}},
      {"the carrier's code stands alone", answer("<Result><Code>4</Code><Message>Bad zip</Message></Result>"), "",
       false, 0, {{"Error", "Bad zip"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MapShipment(Replay<gsows::SubmitShipmentResponse>(c.body));
    EXPECT_EQ(s.TrackingNumber, c.tracking);
    EXPECT_DOUBLE_EQ(s.Charges, c.charges);
    // Holds even for the refused shipment with code 4, whose package then has neither number nor
    // label.
    ASSERT_EQ(s.Packages.size(), 1u);
    EXPECT_EQ(s.Packages[0].TrackingNumber, c.tracking);
    // Cases with a label share the same ZPL text, which the mapper Base64-encodes; the others must
    // leave the label empty rather than encode something.
    EXPECT_EQ(s.Packages[0].Label, c.label ? helpers::EncodeBase64("^XA^XZ") : "");
    // Entries are compared by index below, so both their number and their order are fixed.
    ASSERT_EQ(s.Errors.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(s.Errors[i].Type, c.entries[i].first);
      EXPECT_EQ(s.Errors[i].Description, c.entries[i].second);
    }
  }
  // Answers that book nothing readable: no package, one entry; only the
  // carrier's plain refusal (a fault) leaves out the "may have acted" text.
  struct Failed {
    const char* name;
    std::string body;
    int status;
    // Empty means that only the ending is checked, because the first part depends on how the
    // decoder words its error.
    std::string entry;
  } failed[] = {
      {"empty answer", "", 200, "the carrier's answer holds no shipment" + may_have_acted},
      {"empty body", Envelope(""), 200, "the carrier's answer holds no shipment" + may_have_acted},
      {"empty answer with an error status", "", 503, "HTTP 503" + may_have_acted},
      {"not XML", "<html><body>Server Error</body></html", 500, ""},
      {"another answer", Envelope("<VoidShipmentResponse xmlns=\"urn:other\"/>"), 200, ""},
      {"fault", Envelope("<soap:Fault><faultcode>c</faultcode><faultstring>Bad</faultstring></soap:Fault>"), 500,
       "Bad"},
  };
  for (const Failed& f : failed) {
    SCOPED_TRACE(f.name);
    // The status matters here: an empty body gives "holds no shipment" with 200 but "HTTP 503"
    // with 503. The fault keeps its plain "Bad" despite status 500.
    auto s = MapShipment(Replay<gsows::SubmitShipmentResponse>(f.body, f.status));
    EXPECT_TRUE(s.Packages.empty());
    ASSERT_EQ(s.Errors.size(), 1u);
    EXPECT_EQ(s.Errors[0].Type, "Error");
    if (f.entry.empty()) {
      EXPECT_TRUE(s.Errors[0].Description.ends_with(may_have_acted)) << s.Errors[0].Description;
    } else {
      EXPECT_EQ(s.Errors[0].Description, f.entry);
    }
  }
}

// Builds the answer of any operation from its name: "VoidShipment" gives VoidShipmentResponse
// around VoidShipmentResult. The result text goes in raw, so it may be empty or lack a code.
std::string ResultAnswer(const std::string& op, const std::string& result) {
  return Envelope("<" + op + "Response xmlns=\"" + kNS + "\"><" + op + "Result>" + result + "</" + op + "Result></" + op +
                  "Response>");
}

// The carrier's refusal of a shipment or a void answered with a 5xx status
// leaves the change open; with a 2xx or 4xx status it stays plain. A fault
// keeps its own rule whatever the status.
TEST(GsoAnswers, RefusalsWithA5xxStatus) {
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  // Code 4 is a readable, non-zero result, so the body is the same in each case and the status
  // alone decides whether the suffix is added.
  const std::string refusal = "<Result><Code>4</Code><Message>Service unavailable</Message></Result>";
  const std::string fault = Envelope("<soap:Fault><faultcode>c</faultcode><faultstring>Bad</faultstring></soap:Fault>");
  struct Case {
    int status;
    std::string shipment, voided;
  } cases[] = {
      {200, "Service unavailable", "Service unavailable"},
      {400, "Service unavailable", "Service unavailable"},
      {500, "Service unavailable" + may_have_acted, "Service unavailable" + may_have_acted},
      {504, "Service unavailable" + may_have_acted, "Service unavailable" + may_have_acted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    auto s = MapShipment(Replay<gsows::SubmitShipmentResponse>(ResultAnswer("SubmitShipment", refusal), c.status));
    ASSERT_EQ(s.Errors.size(), 1u);
    EXPECT_EQ(s.Errors[0].Description, c.shipment);
    auto v = MapVoid(Replay<gsows::VoidShipmentResponse>(ResultAnswer("VoidShipment", refusal), c.status));
    ASSERT_EQ(v.Errors.size(), 1u);
    EXPECT_EQ(v.Errors[0].Description, c.voided);
    // A refused void must leave Status empty whatever the HTTP status, so that nobody reads it as
    // voided.
    EXPECT_EQ(v.Status, "");
    // The fault runs through the same four statuses and stays "Bad" in each, 500 and 504 included.
    auto f = MapVoid(Replay<gsows::VoidShipmentResponse>(fault, c.status));
    ASSERT_EQ(f.Errors.size(), 1u);
    EXPECT_EQ(f.Errors[0].Description, "Bad");
  }
  // Tracking changes nothing: its refusal is plain whatever the status.
  auto t = MapTrack(Replay<gsows::TrackShipmentResponse>(ResultAnswer("TrackShipment", refusal), 503));
  ASSERT_EQ(t.Errors.size(), 1u);
  EXPECT_EQ(t.Errors[0].Description, "Service unavailable");
}

TEST(GsoAnswers, TrackAndVoid) {
  auto t = MapTrack(Replay<gsows::TrackShipmentResponse>(
      ResultAnswer("TrackShipment", "<Result><Code>2</Code><Message>Not found</Message></Result>")));
  ASSERT_EQ(t.Errors.size(), 1u);
  EXPECT_EQ(t.Errors[0].Description, "Not found");
  EXPECT_TRUE(t.Packages.empty());
  // A tracking answer without a Result raises no entry. The same gap in a void answer is an error,
  // as the loop further down checks.
  EXPECT_TRUE(MapTrack(Replay<gsows::TrackShipmentResponse>(ResultAnswer("TrackShipment", ""))).Errors.empty());

  auto voided = MapVoid(Replay<gsows::VoidShipmentResponse>(
      ResultAnswer("VoidShipment", "<Result><Code>0</Code><Message></Message></Result>")));
  EXPECT_TRUE(voided.Errors.empty());
  // The adapter's own status code for a successful void is "1", although the carrier's result code
  // for success is 0.
  EXPECT_EQ(voided.StatusCode, "1");
  EXPECT_EQ(voided.Status, "Voided");
  auto refused = MapVoid(Replay<gsows::VoidShipmentResponse>(
      ResultAnswer("VoidShipment", "<Result><Code>5</Code><Message>Already picked up</Message></Result>")));
  ASSERT_EQ(refused.Errors.size(), 1u);
  EXPECT_EQ(refused.Status, "");
  // Blanks around the code are skipped, so " 0 " counts as success just like "0".
  auto padded = MapVoid(Replay<gsows::VoidShipmentResponse>(
      ResultAnswer("VoidShipment", "<Result><Code> 0 </Code></Result>")));
  EXPECT_TRUE(padded.Errors.empty());
  EXPECT_EQ(padded.Status, "Voided");
  // Empty answers and answers without a result code never pass for a void,
  // nor for one that did not happen.
  for (std::string body : {std::string(), Envelope(""), ResultAnswer("VoidShipment", ""),
                           ResultAnswer("VoidShipment", "<Result><Message>Voided</Message></Result>"),
                           ResultAnswer("VoidShipment", "<Result/>")}) {
    // One of these bodies carries the message "Voided" without a code: the message text alone must
    // not count as success. Status and StatusCode stay empty in all five.
    auto v = MapVoid(Replay<gsows::VoidShipmentResponse>(body));
    ASSERT_EQ(v.Errors.size(), 1u) << body;
    EXPECT_EQ(v.Errors[0].Description,
              "the carrier's answer holds no void result; the carrier may have acted on it; check before sending again");
    EXPECT_EQ(v.Status, "") << body;
    EXPECT_EQ(v.StatusCode, "") << body;
  }
  // A Code element that is present but empty counts as unreadable, not as missing, and gets a text
  // of its own, so only the ending is compared. For a shipment the same empty code is just a
  // Warning, since number and label show that it was booked; a void has nothing else to confirm
  // it.
  auto unreadable = MapVoid(Replay<gsows::VoidShipmentResponse>(
      ResultAnswer("VoidShipment", "<Result><Code></Code></Result>")));
  ASSERT_EQ(unreadable.Errors.size(), 1u);
  EXPECT_TRUE(unreadable.Errors[0].Description.ends_with("; the carrier may have acted on it; check before sending again"))
      << unreadable.Errors[0].Description;
  EXPECT_EQ(unreadable.Status, "");
}

}  // namespace
}  // namespace zv::gso
