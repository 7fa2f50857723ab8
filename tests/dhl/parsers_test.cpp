// The DHL Express answer readers: the recorded carrier answers, the error
// answer, delivery times and the edge cases of each mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dhl/express.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace zv::dhl {
namespace {

// The "test::" qualifier is needed here as well, or the function would call itself.
std::string Fixture(const std::string& name) { return test::Fixture("dhl/fixtures/" + name); }

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. On a failed parse the test is already marked as failed, and the
// stand-by document lets the caller go on without dereferencing an empty optional.
xml::Document Doc(const std::string& text) {
  std::string err;
  auto doc = ParseAnswer(text, &err);
  EXPECT_TRUE(doc.has_value()) << err;
  if (!doc) return *xml::Document::Parse("<empty/>");
  return *doc;
}

// First half of reading an answer: the conditions found here are handed to the operation's parser,
// which puts its own entries behind them. Runs with the default time check, so an unreadable
// MessageTime fails the calling test.
shipping::List<shipping::Error> ErrorsOf(const xml::Document& doc) {
  shipping::List<shipping::Error> errors;
  std::string err;
  EXPECT_TRUE(ReadErrorAnswer(doc, errors, &err)) << err;
  return errors;
}

TEST(DhlFixtures, QuoteTwoProducts) {
  auto doc = Doc(Fixture("rate_quote_two_products.xml"));
  std::string err;
  auto rates = ParseQuoteAnswer(doc, ErrorsOf(doc), &err);
  ASSERT_TRUE(rates) << err;
  ASSERT_EQ(rates->Rates.size(), 2u);
  EXPECT_EQ(rates->Rates[0].Desc, "EXPRESS WORLDWIDE");
  EXPECT_EQ(rates->Rates[0].ServiceCode, "D");
  EXPECT_DOUBLE_EQ(rates->Rates[0].Rate, 208.02);
  EXPECT_EQ(rates->Rates[1].Desc, "EXPRESS EASY");
  EXPECT_EQ(rates->Rates[1].ServiceCode, "7");
  EXPECT_DOUBLE_EQ(rates->Rates[1].Rate, 213.47);
  // No currency is taken from this answer, so the field stays empty rather than being filled with
  // a default.
  EXPECT_EQ(rates->Rates[0].Currency, "");
  // The answer's "Success" note carries no condition and is no problem.
  EXPECT_TRUE(rates->Errors.empty());
}

// A service quoted without a price (ShippingCharge absent) is left out and
// named in one entry; a stated 0 stays a price; an empty price fails the
// answer (NumbersMustRead).
TEST(DhlQuote, ServicesWithoutAPriceAreLeftOut) {
  const std::string recorded = Fixture("rate_quote_two_products.xml");
  // The recorded answer with its ShippingCharge elements (D first, 7 second)
  // dropped or replaced.
  auto edit = [&](std::vector<const char*> charges) {
    // Starts from the untouched recording on each call, so the cases do not build on one another.
    std::string text = recorded;
    size_t from = 0;
    for (const char* c : charges) {
      const size_t at = text.find("<ShippingCharge>", from);
      // 17 is the length of the closing tag "</ShippingCharge>", so end lies just behind the
      // element.
      const size_t end = text.find("</ShippingCharge>", at) + 17;
      EXPECT_NE(at, std::string::npos);
      const std::string keep = text.substr(at, end - at);
      // nullptr drops the element, "keep" leaves it as it was, and other text becomes its new
      // content. The null test must come first, since building a std::string from a null pointer
      // is undefined.
      const std::string by = c == nullptr ? "" : std::string(c) == "keep" ? keep
                                                  : "<ShippingCharge>" + std::string(c) + "</ShippingCharge>";
      text.replace(at, end - at, by);
      // Continues behind the text just put in. Otherwise a kept or replaced first charge would be
      // found again, and the second product would never be edited.
      from = at + by.size();
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string body;
    // Service codes expected in the rates, in answer order.
    std::vector<std::string> codes;
    std::string entry;  // "" for none
  } cases[] = {
      {"both priced", recorded, {"D", "7"}, ""},
      {"the first without a price", edit({nullptr, "keep"}), {"7"},
       "the answer gives no price for EXPRESS WORLDWIDE (D); left out of the rates"},
      {"the second without a price", edit({"keep", nullptr}), {"D"},
       "the answer gives no price for EXPRESS EASY (7); left out of the rates"},
      {"neither priced", edit({nullptr, nullptr}), {},
       "the answer gives no price for EXPRESS WORLDWIDE (D), EXPRESS EASY (7); left out of the rates"},
      {"a stated 0 is a price", edit({"0.00", "keep"}), {"D", "7"}, ""},
  };
  // The number of entries matters as much as their text: two unpriced services share one entry,
  // with their names joined by a comma, and when neither has a price the parse still succeeds with
  // an empty list of rates.
  for (const auto& c : cases) {
    auto doc = Doc(c.body);
    std::string err;
    auto rates = ParseQuoteAnswer(doc, ErrorsOf(doc), &err);
    ASSERT_TRUE(rates) << c.name << ": " << err;
    std::vector<std::string> codes;
    for (const auto& r : rates->Rates) codes.push_back(r.ServiceCode);
    EXPECT_EQ(codes, c.codes) << c.name;
    if (c.entry.empty()) {
      EXPECT_TRUE(rates->Errors.empty()) << c.name;
    } else {
      ASSERT_EQ(rates->Errors.size(), 1u) << c.name;
      EXPECT_EQ(rates->Errors[0].Description, c.entry) << c.name;
    }
  }
}

// Three operations' error answers go through the same reader, and afterwards through their own
// parsers, which must accept a document that holds none of their data.
TEST(DhlFixtures, ErrorAnswers) {
  struct Case {
    const char* file;
    const char* code;
    // Compared as a prefix. The tracking text begins with a space, which shows that descriptions
    // are passed on untrimmed.
    const char* starts;
  } cases[] = {
      {"rate_error_parsing.xml", "111", "Error in parsing request XML"},
      {"ship_validate_error.xml", "PLT006", "Paperless shipment service is not allowed"},
      {"track_error_response.xml", "111", " Error Parsing incoming request XML"},
  };
  for (const auto& c : cases) {
    auto doc = Doc(Fixture(c.file));
    auto errors = ErrorsOf(doc);
    ASSERT_EQ(errors.size(), 1u) << c.file;
    EXPECT_EQ(errors[0].Code, c.code);
    EXPECT_EQ(errors[0].Description.rfind(c.starts, 0), 0u) << errors[0].Description;
    // The error reader leaves Type empty; the "Error" and "Warning" seen in the tracking tests are
    // set for conditions found inside an air waybill.
    EXPECT_EQ(errors[0].Type, "");
  }
  // Each error answer still decodes as its operation's record, with no data.
  std::string err;
  auto rdoc = Doc(Fixture("rate_error_parsing.xml"));
  auto rates = ParseQuoteAnswer(rdoc, ErrorsOf(rdoc), &err);
  ASSERT_TRUE(rates) << err;
  EXPECT_TRUE(rates->Rates.empty());
  // Still one entry: the quote parser passes on the error it was given and does not read the same
  // condition a second time.
  EXPECT_EQ(rates->Errors.size(), 1u);

  auto sdoc = Doc(Fixture("ship_validate_error.xml"));
  auto ship = ParseShipmentAnswer(sdoc, ErrorsOf(sdoc), &err);
  ASSERT_TRUE(ship) << err;
  ASSERT_EQ(ship->Errors.size(), 1u);
  EXPECT_EQ(ship->Errors[0].Code, "PLT006");
  EXPECT_EQ(ship->TrackingNumber, "");
  // A refused shipment still has one package, with an empty label, so the length of Packages does
  // not tell whether anything was booked. A tracking error, checked below, leaves the list empty
  // instead.
  ASSERT_EQ(ship->Packages.size(), 1u);
  EXPECT_EQ(ship->Packages[0].Label, "");

  auto tdoc = Doc(Fixture("track_error_response.xml"));
  auto track = ParseTrackingAnswer(tdoc, ErrorsOf(tdoc), "123", &err);
  ASSERT_TRUE(track) << err;
  EXPECT_EQ(track->Errors.size(), 1u);
  EXPECT_TRUE(track->Packages.empty());
}

TEST(DhlFixtures, ShipmentSuccess) {
  const std::string text = Fixture("ship_success.xml");
  auto doc = Doc(text);
  std::string err;
  auto ship = ParseShipmentAnswer(doc, ErrorsOf(doc), &err);
  ASSERT_TRUE(ship) << err;
  EXPECT_TRUE(ship->Errors.empty());
  EXPECT_EQ(ship->TrackingNumber, "0057714403");
  EXPECT_EQ(ship->ShipmentId, "0057714403");
  // The recorded charge is read as a plain number; ChargesAndRefusalsByStatus covers what happens
  // when it is absent or unreadable.
  EXPECT_DOUBLE_EQ(ship->Charges, 151.14);  // ShippingCharge
  ASSERT_EQ(ship->Packages.size(), 1u);
  const auto& pkg = ship->Packages[0];
  EXPECT_EQ(pkg.TrackingNumber, "0057714403");
  EXPECT_EQ(pkg.LabelFormat, "PDF");
  // The label exactly as the carrier sent it: a PDF in Base64.
  EXPECT_EQ(pkg.Label, doc.Root().Text("LabelImage/OutputImage"));
  EXPECT_EQ(pkg.Label.rfind("JVBERi0", 0), 0u);
  // The type is worked out from the label data itself, so this confirms the stated format "PDF"
  // independently.
  EXPECT_EQ(helpers::GetMimeType(pkg.Label), "application/pdf");
  EXPECT_TRUE(ship->Documents.empty());
}

TEST(DhlFixtures, TrackThreeAirWaybills) {
  auto doc = Doc(Fixture("track_three_awbs.xml"));
  std::string err;
  auto track = ParseTrackingAnswer(doc, ErrorsOf(doc), "3180831640", &err);
  ASSERT_TRUE(track) << err;
  EXPECT_EQ(track->ShipmentId, "3180831640");
  EXPECT_TRUE(track->Errors.empty());
  // Each event of the air waybill becomes a package of its own with a single activity, so 16
  // counts events rather than parcels; ConditionsAndEvents shows the same with three.
  ASSERT_EQ(track->Packages.size(), 16u);
  const auto& first = track->Packages[0];
  EXPECT_EQ(first.TrackingNumber, "3180831640");
  ASSERT_EQ(first.Activity.size(), 1u);
  // Description holds the air waybill's ActionStatus, while the event's own text goes to
  // StatusDescription.
  EXPECT_EQ(first.Activity[0].Description, "success");
  // The event's separate Date and Time are joined with a space.
  EXPECT_EQ(first.Activity[0].Time, "2009-08-28 13:26:00");
  EXPECT_EQ(first.Activity[0].StatusCode, "PU");
  EXPECT_EQ(first.Activity[0].StatusDescription, "Shipment picked up");
  EXPECT_EQ(first.Activity[0].Signatory, "960528602");
  EXPECT_EQ(first.Activity[0].Location.City, "");
  EXPECT_EQ(track->Packages[track->Packages.size() - 1].Activity[0].StatusCode, "OK");

  // Asked for another of the answer's air waybills: that one is read.
  auto other = ParseTrackingAnswer(doc, {}, "1815115363", &err);
  ASSERT_TRUE(other) << err;
  // The same parsed document is read again with another number, so the choice depends on the
  // argument and not on anything kept from the first call.
  EXPECT_EQ(other->ShipmentId, "1815115363");
  ASSERT_FALSE(other->Packages.empty());
  EXPECT_EQ(other->Packages[0].TrackingNumber, "1815115363");
  // Asked for one it does not hold: the first.
  auto unknown = ParseTrackingAnswer(doc, {}, "999", &err);
  ASSERT_TRUE(unknown) << err;
  // A number that is not in the answer is no error: the result describes the first air waybill, so
  // a caller that needs to be sure must compare ShipmentId with what it asked for.
  EXPECT_EQ(unknown->ShipmentId, "3180831640");
}

TEST(DhlFixtures, TrackNotFound) {
  auto doc = Doc(Fixture("track_not_found.xml"));
  std::string err;
  auto track = ParseTrackingAnswer(doc, ErrorsOf(doc), "123456789", &err);
  ASSERT_TRUE(track) << err;
  // Stays empty although a number was asked for and the message repeats it; a filled ShipmentId
  // would suggest that a shipment was found.
  EXPECT_EQ(track->ShipmentId, "");
  EXPECT_TRUE(track->Packages.empty());
  ASSERT_EQ(track->Errors.size(), 1u);
  EXPECT_EQ(track->Errors[0].Code, "103");
  EXPECT_EQ(track->Errors[0].Description, "No Shipments Found for AWBNumber 123456789");
  // The air waybill's condition is typed "Error" here, while the one that comes with events in
  // ConditionsAndEvents is a "Warning".
  EXPECT_EQ(track->Errors[0].Type, "Error");
}

// The first document combines a condition with three events, so both must survive: the condition
// as a warning and the events as packages. The second has a successful status without events.
TEST(DhlTracking, ConditionsAndEvents) {
  const std::string warn =
      "<res:TrackingResponse xmlns:res=\"http://www.dhl.com\"><AWBInfo><AWBNumber>42</AWBNumber><Status>"
      "<ActionStatus>partial</ActionStatus><Condition><ConditionCode>209</ConditionCode>"
      "<ConditionData>Late data</ConditionData></Condition></Status><ShipmentInfo>"
      "<ShipmentEvent><Date>2020-01-01</Date><Time>10:00:00</Time><ServiceEvent><EventCode>PU</EventCode>"
      "<Description>Picked</Description></ServiceEvent><Signatory/></ShipmentEvent>"
      "<ShipmentEvent><Date>2020-01-02</Date><Time>11:00:00</Time><ServiceEvent><EventCode>AF</EventCode>"
      "<Description>Arrived</Description></ServiceEvent><Signatory>X</Signatory></ShipmentEvent>"
      "<ShipmentEvent><Date>2020-01-03</Date><Time>12:00:00</Time><ServiceEvent><EventCode>OK</EventCode>"
      "<Description>Delivered</Description></ServiceEvent><Signatory>Y</Signatory></ShipmentEvent>"
      "</ShipmentInfo></AWBInfo></res:TrackingResponse>";
  auto doc = Doc(warn);
  std::string err;
  // Passes in one ready-made error (code, description, type) to show that it stays in front of the
  // condition read from the air waybill.
  auto t = ParseTrackingAnswer(doc, {{"111", "from the error answer", ""}}, "42", &err);
  ASSERT_TRUE(t) << err;
  ASSERT_EQ(t->Errors.size(), 2u);
  EXPECT_EQ(t->Errors[0].Code, "111");
  EXPECT_EQ(t->Errors[1].Code, "209");
  EXPECT_EQ(t->Errors[1].Description, "Late data");
  EXPECT_EQ(t->Errors[1].Type, "Warning");
  ASSERT_EQ(t->Packages.size(), 3u);
  const char* codes[] = {"PU", "AF", "OK"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t->Packages[i].TrackingNumber, "42");
    ASSERT_EQ(t->Packages[i].Activity.size(), 1u);
    EXPECT_EQ(t->Packages[i].Activity[0].StatusCode, codes[i]);
    // The status "partial" stands once in the answer, for the whole air waybill, and is repeated
    // on each event.
    EXPECT_EQ(t->Packages[i].Activity[0].Description, "partial");
  }
  EXPECT_EQ(t->Packages[2].Activity[0].Time, "2020-01-03 12:00:00");

  auto quiet = Doc("<TrackingResponse><AWBInfo><AWBNumber>7</AWBNumber><Status><ActionStatus>success</ActionStatus>"
                   "</Status></AWBInfo></TrackingResponse>");
  auto q = ParseTrackingAnswer(quiet, {}, "7", &err);
  ASSERT_TRUE(q) << err;
  EXPECT_EQ(q->ShipmentId, "7");
  // An air waybill that is known but has no events yet gives its number and nothing else: no
  // packages, and no error either.
  EXPECT_TRUE(q->Packages.empty());
  EXPECT_TRUE(q->Errors.empty());
}

// Covers the order of several conditions, the check of MessageTime and how to switch it off, and a
// condition that has no code.
TEST(DhlErrorAnswer, EveryConditionAndMessageTime) {
  std::string err;
  auto doc = Doc("<ErrorResponse><Response><ServiceHeader><MessageTime>2018-06-22T04:55:31+01:00</MessageTime>"
                 "</ServiceHeader><Status><Condition><ConditionCode>1</ConditionCode><ConditionData>a</ConditionData>"
                 "</Condition><Condition><ConditionCode>2</ConditionCode><ConditionData>b</ConditionData>"
                 "</Condition></Status></Response></ErrorResponse>");
  auto errors = ErrorsOf(doc);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Code, "1");
  EXPECT_EQ(errors[0].Description, "a");
  EXPECT_EQ(errors[1].Code, "2");
  EXPECT_EQ(errors[1].Description, "b");

  // An empty time is refused just like one that cannot be parsed, whereas an absent MessageTime,
  // as in the last document of this test, is accepted.
  for (const char* bad : {"<ErrorResponse><Response><ServiceHeader><MessageTime></MessageTime></ServiceHeader>"
                          "</Response></ErrorResponse>",
                          "<ErrorResponse><Response><ServiceHeader><MessageTime>June 5</MessageTime></ServiceHeader>"
                          "</Response></ErrorResponse>"}) {
    auto d = Doc(bad);
    shipping::List<shipping::Error> e;
    EXPECT_FALSE(ReadErrorAnswer(d, e, &err)) << bad;
    EXPECT_NE(err.find("MessageTime"), std::string::npos);
    // The same document reads once the time check is off. The booking tests read their answer this
    // way, so that a bad time cannot discard a waybill.
    EXPECT_TRUE(ReadErrorAnswer(d, e, &err, /*check_times=*/false)) << bad;
  }
  // A condition without a code adds nothing.
  auto none = Doc("<ErrorResponse><Response><Status><Condition><ConditionData>x</ConditionData></Condition></Status>"
                  "</Response></ErrorResponse>");
  // Here a condition needs a code to count. The notes of a quote are treated differently:
  // NotesAfterTheErrorAnswer keeps one whose code is empty.
  EXPECT_TRUE(ErrorsOf(none).empty());
}

// Separates absent from unreadable. Without the element the answer is accepted, but an element
// that is present must be a clean number: an empty one, a leading space or "abc" fails the whole
// answer. Quote and capability parsers follow the same rule.
TEST(DhlAnswers, NumbersMustRead) {
  std::string err;
  struct Case {
    const char* charge;
    bool ok;
  } cases[] = {{"<ShippingCharge>12.5</ShippingCharge>", true}, {"", true},
               {"<ShippingCharge></ShippingCharge>", false},    {"<ShippingCharge> 12.5</ShippingCharge>", false},
               {"<ShippingCharge>abc</ShippingCharge>", false}};
  for (const auto& c : cases) {
    auto doc = Doc(std::string("<DCTResponse><GetQuoteResponse><BkgDetails><QtdShp>") + c.charge +
                   "</QtdShp></BkgDetails></GetQuoteResponse></DCTResponse>");
    EXPECT_EQ(ParseQuoteAnswer(doc, {}, &err).has_value(), c.ok) << c.charge;
    // The same charge is placed in a capability answer, so that the two parsers cannot drift
    // apart.
    auto cap = Doc(std::string("<DCTResponse><GetCapabilityResponse><BkgDetails><QtdShp>") + c.charge +
                   "</QtdShp></BkgDetails></GetCapabilityResponse></DCTResponse>");
    EXPECT_EQ(ParseCapabilityAnswer(cap, {}, &err).has_value(), c.ok) << c.charge;
  }
}

// A booked air waybill with its label is never lost to a field the mapping
// does not need: the field is named in an entry and the rest is kept.
TEST(DhlShipment, UnreadableFieldsKeepTheBooking) {
  // The undamaged booking from which each case is built, with one field changed at a time.
  const std::string good = Fixture("ship_success.xml");
  struct Case {
    const char* name;
    // Text to find and its replacement. The Weight case adds a trailing space inside the number;
    // the PieceID case inserts an element with a value that is not numeric.
    const char* from;
    const char* to;
    const char* entry;
  } cases[] = {
      {"MessageTime", "<MessageTime>2018-02-27T08:08:49+01:00</MessageTime>",
       "<MessageTime>2018-02-27 08:08:49</MessageTime>", "MessageTime \"2018-02-27 08:08:49\""},
      {"Weight", "<Weight>2.00</Weight>\n            <PackageType>", "<Weight>2.00 </Weight>\n            <PackageType>",
       "cannot read Weight"},
      {"PieceID", "<PieceNumber>1</PieceNumber>", "<PieceNumber>1</PieceNumber><PieceID>x</PieceID>",
       "cannot read PieceID"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    // Stops if the fixture no longer contains the text; without this, replace would throw and the
    // message would not name the case.
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, std::string(c.from).size(), c.to);
    auto doc = Doc(text);
    std::string err;
    shipping::List<shipping::Error> errors;
    // The time check is off because a bad MessageTime would otherwise end the reading here, before
    // the shipment parser could save the waybill and label.
    ASSERT_TRUE(ReadErrorAnswer(doc, errors, &err, /*check_times=*/false)) << c.name << err;
    // The list is moved in and must not be used afterwards; the entries are looked at in
    // ship->Errors instead.
    auto ship = ParseShipmentAnswer(doc, std::move(errors), &err);
    ASSERT_TRUE(ship) << c.name << ": " << err;
    EXPECT_EQ(ship->TrackingNumber, "0057714403") << c.name;
    ASSERT_EQ(ship->Packages.size(), 1u) << c.name;
    EXPECT_EQ(ship->Packages[0].Label.rfind("JVBERi0", 0), 0u) << c.name;
    // Exactly one entry, so a damaged field is neither passed over in silence nor reported twice.
    ASSERT_EQ(ship->Errors.size(), 1u) << c.name;
    EXPECT_NE(ship->Errors[0].Description.find(c.entry), std::string::npos) << ship->Errors[0].Description;
  }
}

// The second note has no ActionStatus and its condition is still reported, so the conditions are
// not filtered by a stated failure.
TEST(DhlQuote, NotesAfterTheErrorAnswer) {
  auto doc = Doc("<DCTResponse><GetQuoteResponse><BkgDetails/><Note><ActionStatus>Failure</ActionStatus>"
                 "<Condition><ConditionCode>3004</ConditionCode><ConditionData>No service</ConditionData></Condition>"
                 "</Note><Note><Condition><ConditionCode>420505</ConditionCode><ConditionData>Weight</ConditionData>"
                 "</Condition></Note></GetQuoteResponse></DCTResponse>");
  std::string err;
  auto rates = ParseQuoteAnswer(doc, {{"111", "first", ""}}, &err);
  ASSERT_TRUE(rates) << err;
  EXPECT_TRUE(rates->Rates.empty());
  ASSERT_EQ(rates->Errors.size(), 3u);
  // The entry handed in stays first, followed by the conditions of the notes in answer order.
  EXPECT_EQ(rates->Errors[0].Code, "111");
  EXPECT_EQ(rates->Errors[1].Code, "3004");
  EXPECT_EQ(rates->Errors[1].Description, "No service");
  EXPECT_EQ(rates->Errors[2].Code, "420505");

  // A note of several conditions: each one, in answer order (the one that
  // names the cause is often not the last).
  auto several = Doc("<DCTResponse><GetQuoteResponse><Note><ActionStatus>Failure</ActionStatus>"
                     "<Condition><ConditionCode>420505</ConditionCode><ConditionData>The destination postal code is "
                     "invalid</ConditionData></Condition><Condition><ConditionCode>410301</ConditionCode>"
                     "<ConditionData>No product available</ConditionData></Condition><Condition><ConditionCode>"
                     "</ConditionCode><ConditionData>See above</ConditionData></Condition></Note>"
                     "</GetQuoteResponse></DCTResponse>");
  auto r = ParseQuoteAnswer(several, {}, &err);
  ASSERT_TRUE(r) << err;
  ASSERT_EQ(r->Errors.size(), 3u);
  EXPECT_EQ(r->Errors[0].Code, "420505");
  EXPECT_EQ(r->Errors[0].Description, "The destination postal code is invalid");
  EXPECT_EQ(r->Errors[1].Code, "410301");
  // A condition without a code is kept because its text may still explain the problem.
  EXPECT_EQ(r->Errors[2].Code, "");
  EXPECT_EQ(r->Errors[2].Description, "See above");
}

// Works through the conversion of a delivery date and a "PT..H..M" time. A missing or impossible
// value does not fail the answer: the service stays in the list with Eta 0 and an empty
// FormattedEta.
TEST(DhlCapability, DeliveryTimes) {
  struct Case {
    // Inserted unescaped, so a case can supply plain text or nested elements.
    const char* date;  // content of DeliveryDate
    const char* time;
    // Seconds since 1970. In the flat form the wall time counts as UTC: 2017-04-10 is 1491782400,
    // plus 5 minutes gives 1491782700. In the nested form the offset is taken off: 11:59 at +02:00
    // is 09:59 UTC, or 1530007140.
    int64_t eta;
    // Keeps the wall time of the answer, so the nested case reads 11:59 am although its Eta is
    // 09:59 UTC. Hour 0 is written as 12 am and hour 12 as 12 pm.
    const char* formatted;
  } cases[] = {
      {"2017-04-11", "PT23H59M", 1491955140, "Tue April 11 by 11:59 pm"},
      {"2017-04-10", "PT00H05M", 1491782700, "Mon April 10 by 12:05 am"},
      {"2017-12-31", "PT12H00M", 1514721600, "Sun December 31 by 12:00 pm"},
      {"2017-04-11", "", 0, ""},
      {"2017-02-30", "PT10H00M", 0, ""},
      {"2017-04-11", "PT24H00M", 0, ""},
      // The nested form of newer answers: the wall time at its offset.
      {"<DlvyDateTime>2018-06-26 11:59:00</DlvyDateTime><DeliveryDateTimeOffset>+02:00</DeliveryDateTimeOffset>", "",
       1530007140, "Tue June 26 by 11:59 am"},
  };
  for (const auto& c : cases) {
    auto doc = Doc(std::string("<DCTResponse><GetCapabilityResponse><BkgDetails><QtdShp><LocalProductName>EXPRESS "
                               "9:00</LocalProductName><LocalProductCode>K</LocalProductCode><DeliveryDate>") +
                   c.date + "</DeliveryDate><DeliveryTime>" + c.time +
                   "</DeliveryTime></QtdShp></BkgDetails></GetCapabilityResponse></DCTResponse>");
    std::string err;
    auto tnt = ParseCapabilityAnswer(doc, {}, &err);
    ASSERT_TRUE(tnt) << err;
    // Holds for the impossible dates too: 2017-02-30 and hour 24 are refused rather than rolled
    // over to the next valid moment, yet the service itself remains.
    ASSERT_EQ(tnt->Services.size(), 1u);
    const auto& s = tnt->Services[0];
    EXPECT_EQ(s.Desc, "EXPRESS 9:00");
    EXPECT_EQ(s.ServiceCode, "K");
    EXPECT_FALSE(s.IsGuaranteed);
    EXPECT_EQ(s.Eta, c.eta) << c.date << " " << c.time;
    EXPECT_EQ(s.FormattedEta, c.formatted) << c.date << " " << c.time;
  }
}

TEST(DhlAnswers, UnreadableBodies) {
  std::string err;
  // Includes bodies that are well-formed XML but not a carrier answer: an HTML page, an unknown
  // root element and a SOAP fault. Being parseable is therefore not enough for ParseAnswer.
  for (const char* body :
       {"", "not xml", "<DCTResponse><GetQuoteResponse>", "<html><body>502 Bad Gateway</body></html>",
        "<!DOCTYPE html><HTML><body>oops</body></HTML>", "<Something><Else/></Something>",
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
        "<faultcode>soapenv:Server</faultcode><faultstring>Internal Error</faultstring></soapenv:Fault>"
        "</soapenv:Body></soapenv:Envelope>"}) {
    // Cleared each time so that the message found below comes from this body and not from the one
    // before.
    err.clear();
    EXPECT_FALSE(ParseAnswer(body, &err).has_value()) << body;
    EXPECT_FALSE(err.empty()) << body;
  }
  // An answer, but none of the expected elements: empty records.
  auto doc = Doc("<res:DCTResponse xmlns:res=\"http://www.dhl.com\"><Else/></res:DCTResponse>");
  auto rates = ParseQuoteAnswer(doc, ErrorsOf(doc), &err);
  ASSERT_TRUE(rates);
  EXPECT_TRUE(rates->Rates.empty());
  EXPECT_TRUE(rates->Errors.empty());
  // The tracking parser is given the answer of another operation and returns an empty record, so a
  // successful parse alone does not prove that the answer matched the request.
  auto track = ParseTrackingAnswer(doc, {}, "1", &err);
  ASSERT_TRUE(track);
  EXPECT_TRUE(track->Packages.empty());
}

// Looks at what is reported when parts of a booking are missing: first a waybill without label or
// charge, then an answer with nothing in it.
TEST(DhlShipment, NoLabelIsNotAFinishedShipment) {
  std::string err;
  auto booked = Doc("<ShipmentResponse><AirwayBillNumber>55</AirwayBillNumber></ShipmentResponse>");
  auto s = ParseShipmentAnswer(booked, {}, &err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->TrackingNumber, "55");
  ASSERT_EQ(s->Errors.size(), 2u);
  // The entry names the waybill, so the shipment can be found at the carrier even though there is
  // no label to print.
  EXPECT_NE(s->Errors[0].Description.find("55"), std::string::npos);
  EXPECT_EQ(s->Errors[1].Description, "the answer gives no charge for the shipment (ShippingCharge); charges shown as 0");

  auto nothing = Doc("<ShipmentResponse/>");
  auto n = ParseShipmentAnswer(nothing, {}, &err);
  ASSERT_TRUE(n) << err;
  // Just one entry: without a waybill, the missing label and charge are not reported as well.
  ASSERT_EQ(n->Errors.size(), 1u);
  // An answer that books nothing and says nothing leaves the booking unknown.
  EXPECT_EQ(n->Errors[0].Description,
            "the answer holds no air waybill number; the carrier may have acted on it; check before sending again");
  // As with a refusal, one empty package is present, so callers have to look at the tracking
  // number.
  ASSERT_EQ(n->Packages.size(), 1u);
  EXPECT_EQ(n->Packages[0].TrackingNumber, "");
}

// A booked air waybill's charges are its ShippingCharge, or 0 with an entry
// saying so; a refusal answered with a 5xx status leaves the booking open.
TEST(DhlShipment, ChargesAndRefusalsByStatus) {
  // Added to the booked bodies so that a missing label does not put an entry of its own among
  // those compared.
  const std::string label = "<LabelImage><OutputFormat>PDF</OutputFormat><OutputImage>JVBERi0x</OutputImage></LabelImage>";
  const std::string booked = "<ShipmentResponse><AirwayBillNumber>55</AirwayBillNumber>";
  // Has two conditions so that the cases can show which of them receives the warning.
  const std::string refused =
      "<ShipmentValidateErrorResponse><Response><Status><ActionStatus>Error</ActionStatus>"
      "<Condition><ConditionCode>PLT006</ConditionCode><ConditionData>Paperless not allowed</ConditionData></Condition>"
      "<Condition><ConditionCode>111</ConditionCode><ConditionData>Second</ConditionData></Condition>"
      "</Status></Response></ShipmentValidateErrorResponse>";
  // The same sentence is expected for an absent, an empty and an unreadable charge. A stated 0.00
  // gives no entry, which is how a real zero is told from an unknown one.
  const std::string no_charge = "the answer gives no charge for the shipment (ShippingCharge); charges shown as 0";
  const std::string may = std::string(transport::kMayHaveActed);
  struct Case {
    std::string body;
    // HTTP status of the answer. With the same refusal, 200 and 400 leave the entries as they are,
    // while 500 and 504 add the warning to the last one. A booked waybill with status 503 gets no
    // warning.
    int64_t status;
    double charges;
    std::vector<std::string> entries;
  } cases[] = {
      {booked + "<ShippingCharge>151.140</ShippingCharge>" + label + "</ShipmentResponse>", 200, 151.14, {}},
      {booked + "<ShippingCharge>0.00</ShippingCharge>" + label + "</ShipmentResponse>", 200, 0, {}},
      {booked + label + "</ShipmentResponse>", 200, 0, {no_charge}},
      {booked + "<ShippingCharge></ShippingCharge>" + label + "</ShipmentResponse>", 200, 0, {no_charge}},
      {booked + "<ShippingCharge>n/a</ShippingCharge>" + label + "</ShipmentResponse>", 200, 0, {no_charge}},
      // A booked air waybill stands whatever the status.
      {booked + "<ShippingCharge>9</ShippingCharge>" + label + "</ShipmentResponse>", 503, 9, {}},
      {refused, 200, 0, {"Paperless not allowed", "Second"}},
      {refused, 400, 0, {"Paperless not allowed", "Second"}},
      {refused, 500, 0, {"Paperless not allowed", "Second" + may}},
      {refused, 504, 0, {"Paperless not allowed", "Second" + may}},
  };
  for (const auto& c : cases) {
    // Adds the body and status to each failure below, since the cases carry no names.
    SCOPED_TRACE(c.body + " " + std::to_string(c.status));
    auto doc = Doc(c.body);
    std::string err;
    // The status is the optional last argument; the other shipment tests in this file leave it
    // out.
    auto ship = ParseShipmentAnswer(doc, ErrorsOf(doc), &err, c.status);
    ASSERT_TRUE(ship) << err;
    EXPECT_DOUBLE_EQ(ship->Charges, c.charges);
    std::vector<std::string> entries;
    for (const auto& e : ship->Errors) entries.push_back(e.Description);
    // Compares the full list, so an extra entry, a changed order or a warning on the wrong
    // condition fails. For the 500 refusal, "Paperless not allowed" must stay as it is and only
    // "Second" carries the addition.
    EXPECT_EQ(entries, c.entries);
  }
}

}  // namespace
}  // namespace zv::dhl
