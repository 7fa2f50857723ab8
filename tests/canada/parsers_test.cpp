// Reading recorded and written Canada Post answers, and assembling a
// shipment from its answer and the fetched links.
#include <gtest/gtest.h>

#include <string>

#include "canada/canadapost.h"
#include "helpers/base64.h"
#include "helpers/log.h"
#include "tests/support/paths.h"

namespace zv::canada {
namespace {

// Prefixes the folder, so the tests pass bare file names. The test:: qualifier is needed: without
// it the call would find this function again and recurse without end.
std::string Fixture(const std::string& name) { return test::Fixture("canada/fixtures/" + name); }

TEST(CanadaAnswers, RecordedPriceQuotes) {
  std::string why;
  auto rates = ReadPriceQuotes(Fixture("rate_price_quotes.xml"), &why);
  ASSERT_TRUE(rates) << why;
  // An ASSERT rather than an EXPECT, because the loop below indexes the rates from 0 to 3 and must
  // not run on a shorter list.
  ASSERT_EQ(rates->size(), 4u);
  struct Want {
    const char* code;
    const char* name;
    double due;
    const char* date;
  };
  const Want want[] = {{"DOM.EP", "Expedited Parcel", 10.21, "2011-10-24"},
                       {"DOM.PC", "Priority Courier", 25.20, "2011-10-21"},
                       {"DOM.RP", "Regular Parcel", 10.21, "2011-10-26"},
                       {"DOM.XP", "Xpresspost", 13.64, "2011-10-24"}};
  // Rates are matched by position, so the order in which the reader returns the services is
  // checked along with their values.
  for (size_t i = 0; i < 4; ++i) {
    const shipping::Rate& r = (*rates)[i];
    EXPECT_EQ(r.ServiceCode, want[i].code);
    EXPECT_EQ(r.Desc, want[i].name);
    EXPECT_DOUBLE_EQ(r.Rate, want[i].due);
    EXPECT_EQ(r.Currency, "CAD");
    EXPECT_EQ(r.EstDeliveryTime, want[i].date);
    // The delivery date is handed on as text only. No count of days is worked out from it, so
    // DeliveryDays stays 0 even though a date was read.
    EXPECT_EQ(r.DeliveryDays, 0);
    EXPECT_TRUE(r.RateDetail.empty());
  }
  // The same body must not pass for a list of messages: a document that gives rates gives no
  // messages, and RecordedMessages checks the reverse.
  EXPECT_FALSE(ReadMessages(Fixture("rate_price_quotes.xml")));
}

// A quote without a price is left out and named; an empty price still
// fails the answer.
TEST(CanadaAnswers, QuotesWithoutAPriceAreLeftOut) {
  // The details are pasted in raw, so a case can give a price, an empty price-details element or
  // none at all. The name is built as "S " plus the code, which is why service B is later reported
  // as "S B (B)".
  auto quote = [](const char* code, const char* details) {
    return std::string("<price-quote><service-code>") + code + "</service-code><service-name>S " + code +
           "</service-name>" + details + "</price-quote>";
  };
  auto answer = [](const std::string& quotes) {
    return "<price-quotes xmlns=\"" + std::string(kRateNS) + "\">" + quotes + "</price-quotes>";
  };
  // In the first case A (10.21) and D (0.00) are kept while B and C are dropped: a price of zero
  // is still a price, and only a missing due element makes a quote unpriced. When no quote has a
  // price the answer still reads, giving an empty list rather than a failure.
  struct Case {
    const char* name;
    std::string body;
    bool reads;
    std::vector<std::string> codes;
    std::vector<std::string> unpriced;
  } cases[] = {
      {"priced and unpriced",
       answer(quote("A", "<price-details><due>10.21</due></price-details>") + quote("B", "<price-details/>") +
              quote("C", "") + quote("D", "<price-details><due>0.00</due></price-details>")),
       true, {"A", "D"}, {"S B (B)", "S C (C)"}},
      {"none priced", answer(quote("B", "<price-details/>")), true, {}, {"S B (B)"}},
      {"an empty price", answer(quote("A", "<price-details><due></due></price-details>")), false, {}, {}},
  };
  for (const auto& c : cases) {
    std::string why;
    // Declared inside the loop so that each case starts with an empty list and names left by an
    // earlier case cannot satisfy a later one.
    std::vector<std::string> unpriced;
    auto rates = ReadPriceQuotes(c.body, &why, &unpriced);
    // A mismatch ends the test here, before the optional is dereferenced. The case that is meant
    // to fail then leaves through the continue below, since it has no rates to compare.
    ASSERT_EQ(rates.has_value(), c.reads) << c.name << ": " << why;
    if (!rates) continue;
    std::vector<std::string> codes;
    for (const auto& r : *rates) codes.push_back(r.ServiceCode);
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(unpriced, c.unpriced) << c.name;
  }
  // Takes the names in the form the reader collects them and joins them with a comma and a blank
  // into one entry, so two unpriced services give one message and not two.
  EXPECT_EQ(shipping::UnpricedServicesEntry({"S B (B)", "S C (C)"}).Description,
            "the answer gives no price for S B (B), S C (C); left out of the rates");
}

TEST(CanadaAnswers, RecordedMessages) {
  struct Case {
    const char* file;
    const char* code;
    const char* description;
  };
  const Case cases[] = {
      {"rate_error_aa004.xml", "AA004", "You cannot mail on behalf of the requested customer."},
      {"track_no_pin_history.xml", "004", "No Pin History"},
      {"track_auth_error.xml", "E002", "AAA Authentication Failure"},
  };
  for (const Case& c : cases) {
    // One body goes to all four readers below: ReadMessages has to accept it and the three
    // document readers have to refuse it.
    const std::string body = Fixture(c.file);
    auto m = ReadMessages(body);
    ASSERT_TRUE(m) << c.file;
    ASSERT_EQ(m->size(), 1u) << c.file;
    EXPECT_EQ((*m)[0].Code, c.code);
    EXPECT_EQ((*m)[0].Description, c.description);
    // Messages read from an answer carry no type. The entries that AssembleShipment adds for a
    // missing charge do, with the type "Warning".
    EXPECT_EQ((*m)[0].Type, "");
    // None of them passes for the operation's document.
    std::string why;
    EXPECT_FALSE(ReadPriceQuotes(body, &why)) << c.file;
    EXPECT_FALSE(ReadTrackingDetail(body, "1", &why)) << c.file;
    EXPECT_FALSE(ReadNonContractShipmentInfo(body, &why)) << c.file;
  }
}

TEST(CanadaAnswers, RecordedTrackingDelivered) {
  std::string why;
  // The pin is passed in next to the body, and the result is expected to show it twice: as the
  // shipment id and as the number of its single package.
  auto t = ReadTrackingDetail(Fixture("track_delivered.xml"), "1371134583769923", &why);
  ASSERT_TRUE(t) << why;
  EXPECT_EQ(t->ShipmentId, "1371134583769923");
  EXPECT_EQ(t->Destination.PostalCode, "G1K4M7");
  EXPECT_EQ(t->Service.Description, "Xpresspost");
  ASSERT_EQ(t->ReferenceNumbers.size(), 1u);
  // The customer reference comes back as a value with an empty code, so a caller has to look at
  // Value to find it.
  EXPECT_EQ(t->ReferenceNumbers[0].Code, "");
  EXPECT_EQ(t->ReferenceNumbers[0].Value, "955-0398");
  ASSERT_EQ(t->Packages.size(), 1u);
  const auto& acts = t->Packages[0].Activity;
  EXPECT_EQ(t->Packages[0].TrackingNumber, "1371134583769923");
  // Guards the access to acts[9] below. The events run from newest to oldest: index 0 is the
  // delivery and index 9 is the first notice of the order.
  ASSERT_EQ(acts.size(), 10u);
  EXPECT_EQ(acts[0].StatusCode, "1496");
  EXPECT_EQ(acts[0].Description, "Item successfully delivered");
  // Date, clock time and zone are joined into one text, with the zone kept as its abbreviation and
  // not converted to UTC.
  EXPECT_EQ(acts[0].Time, "2011-02-03 11:59:59 EST");
  EXPECT_EQ(acts[0].Location.City, "SAINTE-FOY");
  EXPECT_EQ(acts[0].Location.State, "QC");
  EXPECT_EQ(acts[0].Location.Country, "CA");
  EXPECT_EQ(acts[2].StatusCode, "0174");
  EXPECT_EQ(acts[9].Location.City, "LACHINE");
  EXPECT_EQ(acts[9].Description, "Order information received by Canada Post");
}

TEST(CanadaAnswers, RecordedTrackingWithoutExpectedDate) {
  std::string why;
  auto t = ReadTrackingDetail(Fixture("track_no_expected_delivery_date.xml"), "8213295707205355", &why);
  ASSERT_TRUE(t) << why;
  EXPECT_EQ(t->Service.Description, "Expedited Parcels");
  // A missing expected date is no read failure; the field is left empty.
  EXPECT_EQ(t->EstimatedDelivery, "");
  // One reference entry is present even when its value is empty, so the size of the list does not
  // tell whether the customer gave a reference.
  ASSERT_EQ(t->ReferenceNumbers.size(), 1u);
  EXPECT_EQ(t->ReferenceNumbers[0].Value, "");
  ASSERT_EQ(t->Packages[0].Activity.size(), 1u);
  EXPECT_EQ(t->Packages[0].Activity[0].Time, "2014-01-26 20:18:06 EST");
  EXPECT_EQ(t->Packages[0].Activity[0].Location.City, "MAPLE");
}

TEST(CanadaAnswers, TrackingWithoutOccurrences) {
  std::string why;
  auto t = ReadTrackingDetail("<tracking-detail xmlns=\"http://www.canadapost.ca/ws/track\"><service-name>X"
                              "</service-name></tracking-detail>",
                              "7", &why);
  ASSERT_TRUE(t) << why;
  // A document without events still gives its one package, with an empty activity list, so callers
  // can tell "nothing has happened yet" from an answer that did not read.
  ASSERT_EQ(t->Packages.size(), 1u);
  EXPECT_TRUE(t->Packages[0].Activity.empty());
  EXPECT_EQ(t->ReferenceNumbers.size(), 1u);
}

TEST(CanadaAnswers, UnreadableAnswers) {
  // Stops right inside the due element. Used alone it is the truncated case; the other due cases
  // add a text and the closing tags, so they differ only in what stands for the number.
  const std::string quotes = "<price-quotes><price-quote><service-code>A</service-code><price-details><due>";
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"empty body", ""},
      {"HTML page", "<html><body><h1>503 Service Unavailable</h1></body></html>"},
      {"not XML", "Service Unavailable"},
      {"truncated", quotes},
      {"due not a number", quotes + "ten</due></price-details></price-quote></price-quotes>"},
      {"due empty", quotes + "</due></price-details></price-quote></price-quotes>"},
      {"due with blanks", quotes + " 10 </due></price-details></price-quote></price-quotes>"},
  };
  // The blanks around 10 are not trimmed away: the whole text of due has to be a number. An empty
  // due fails too, where a quote with no due element would merely be left out.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadPriceQuotes(c.body, &why)) << c.name;
    // A refusal must leave a reason, since that text is what a caller has to report.
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_FALSE(ReadMessages(c.body)) << c.name;
    EXPECT_FALSE(ReadTrackingDetail(c.body, "1", &why)) << c.name;
    EXPECT_FALSE(ReadNonContractShipmentInfo(c.body, &why)) << c.name;
  }
  std::string why;
  // The control for the cases above: the same prefix with a plain 10 reads. This shows that the
  // due text caused those failures, and not the absent namespace or service name.
  EXPECT_TRUE(ReadPriceQuotes(quotes + "10</due></price-details></price-quote></price-quotes>", &why)) << why;
}

TEST(CanadaAnswers, RecordedShipmentInfo) {
  std::string why;
  auto info = ReadNonContractShipmentInfo(Fixture("ncshipment_info.xml"), &why);
  ASSERT_TRUE(info) << why;
  EXPECT_EQ(info->ShipmentId, "406951321983787352");
  EXPECT_EQ(info->TrackingPin, "11111118901234");
  // The links are read by index below, so the count has to hold first. Their order in the document
  // is kept, with the receipt at 2 and the label at 3.
  ASSERT_EQ(info->Links.size(), 4u);
  EXPECT_EQ(info->Links[0].Rel, "self");
  EXPECT_EQ(info->Links[2].Rel, "receipt");
  EXPECT_EQ(info->Links[2].MediaType, "application/vnd.cpc.ncshipment+xml");
  EXPECT_EQ(info->Links[3].Rel, "label");
  EXPECT_EQ(info->Links[3].Href, "https://ct.soa-gw.canadapost.ca/ers/artifact/c70da5ed5a0d2c32/20238/0");
  EXPECT_EQ(info->Links[3].MediaType, "application/pdf");

  // A contract shipment answer is another document in another namespace.
  EXPECT_FALSE(ReadNonContractShipmentInfo(Fixture("shipment_info_contract.xml"), &why));
  // The root must be in the non-contract namespace.
  EXPECT_FALSE(ReadNonContractShipmentInfo("<non-contract-shipment-info><tracking-pin>1</tracking-pin>"
                                           "</non-contract-shipment-info>",
                                           &why));
  // The reason has to mention the expected namespace; otherwise a root with the right name but no
  // namespace would be puzzling to diagnose.
  EXPECT_NE(why.find("ncshipment"), std::string::npos) << why;
}

TEST(CanadaAnswers, Receipts) {
  std::string why;
  auto charge = ReadReceiptCharge(Fixture("ncshipment_receipt.xml"), &why);
  ASSERT_TRUE(charge) << why;
  EXPECT_DOUBLE_EQ(*charge, 21.99);
  // The root element's name does not matter to this reader, only the path below it. A failed read
  // becomes -1 through value_or, which matches none of the expected amounts and so shows up as a
  // plain mismatch.
  EXPECT_DOUBLE_EQ(ReadReceiptCharge("<any><cc-receipt-details><charge-amount>12.34</charge-amount>"
                                     "</cc-receipt-details></any>",
                                     &why)
                       .value_or(-1),
                   12.34);
  // A receipt without the card charge reads as 0, and says it gave none.
  for (const char* none : {"<receipt/>", "<r><supplier-account-receipt-details/></r>",
                           "<r><cc-receipt-details><card-type>VIS</card-type></cc-receipt-details></r>"}) {
    // Starts as the opposite of the expected answer, so the check passes only if the reader really
    // writes the flag. The recorded receipt below does the same with false and true swapped.
    bool given = true;
    EXPECT_DOUBLE_EQ(ReadReceiptCharge(none, &why, &given).value_or(-1), 0) << none;
    EXPECT_FALSE(given) << none;
  }
  bool given = false;
  ASSERT_TRUE(ReadReceiptCharge(Fixture("ncshipment_receipt.xml"), &why, &given));
  EXPECT_TRUE(given);
  // Absent and unreadable are kept apart: a receipt with no charge-amount gives 0, while an empty
  // body or an amount of "x" gives no value at all.
  EXPECT_FALSE(ReadReceiptCharge("", &why));
  EXPECT_FALSE(ReadReceiptCharge("<r><cc-receipt-details><charge-amount>x</charge-amount></cc-receipt-details></r>",
                                 &why));
}

TEST(CanadaLinks, EncodedContents) {
  Link l;
  EXPECT_EQ(l.EncodedContents(), "");
  // The length is passed because the data ends in a zero byte: 9 characters up to the line feed,
  // then 0xff and 0x00, make 11. Built from the pointer alone, the string would stop before the
  // zero and the round trip would not cover it.
  l.Contents = std::string("%PDF-1.4\n\xff\x00", 11);
  EXPECT_EQ(helpers::DecodeBase64(l.EncodedContents()).value_or(""), l.Contents);
  l.Contents = "ab";
  // Two bytes are 16 bits, which fill three Base64 characters and need one "=" to complete the
  // group of four.
  EXPECT_EQ(l.EncodedContents(), "YWI=");
}

// Fills the first four members in their declared order and leaves Status at its default. Tests
// that depend on the HTTP status set it afterwards.
Link L(std::string rel, std::string href, std::string media, std::string contents) {
  return Link{std::move(rel), std::move(href), std::move(media), std::move(contents)};
}

TEST(CanadaShipment, AssembledInTheOrderTheFetchesFinished) {
  // The answer lists its links as self, details, receipt, label, while the fetched list has its
  // own order and leaves self out. Assembly therefore cannot pair the two lists by index.
  NonContractShipmentInfo info;
  info.ShipmentId = "406951321983787352";
  info.TrackingPin = "11111118901234";
  const std::string receipt = Fixture("ncshipment_receipt.xml");
  info.Links = {L("self", "https://h/self", std::string(kNCShipmentMediaType), ""),
                L("details", "https://h/details", std::string(kNCShipmentMediaType), ""),
                L("receipt", "https://h/receipt", std::string(kNCShipmentMediaType), ""),
                L("label", "https://h/label", "application/pdf", "")};
  // Finished: label, receipt, details.
  const std::vector<Link> fetched = {L("label", "https://h/label", "application/pdf", "%PDF-1.4 label"),
                                     L("receipt", "https://h/receipt", std::string(kNCShipmentMediaType), receipt),
                                     L("details", "https://h/details", std::string(kNCShipmentMediaType), "<d/>")};
  shipping::List<shipping::Transaction> txns;
  shipping::List<shipping::Error> messages;
  messages.push_back({"9", "note", ""});
  shipping::Shipment s = AssembleShipment(info, fetched, messages, txns);
  EXPECT_EQ(s.TrackingNumber, "11111118901234");
  EXPECT_EQ(s.ShipmentId, "406951321983787352");
  EXPECT_DOUBLE_EQ(s.Charges, 21.99);
  // The only entry is the message passed in. Label and receipt both arrived, so assembly has
  // nothing of its own to add.
  ASSERT_EQ(s.Errors.size(), 1u);
  EXPECT_EQ(s.Errors[0].Code, "9");
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0].TrackingNumber, "11111118901234");
  EXPECT_EQ(s.Packages[0].LabelFormat, "application/pdf");
  // The label is stored as Base64 text, so it has to be decoded before it can be compared with the
  // fetched bytes.
  EXPECT_EQ(helpers::DecodeBase64(s.Packages[0].Label).value_or(""), "%PDF-1.4 label");
  EXPECT_TRUE(s.Packages[0].Documents.empty());
  // Three links were fetched but only two are recorded: the label is application/pdf, and only
  // contents of the shipment media type become transactions. They keep the fetch order, receipt
  // before details.
  ASSERT_EQ(txns.size(), 2u);
  EXPECT_EQ(txns[0].URL, "https://h/receipt");
  EXPECT_EQ(txns[0].Response, receipt);
  EXPECT_EQ(txns[0].Request, "");
  EXPECT_EQ(txns[0].StatusCode, 0);
  EXPECT_EQ(txns[0].Duration, 0);
  EXPECT_EQ(txns[1].URL, "https://h/details");
}

// A label or receipt that did not arrive is said, its link named by scheme,
// host and path (never its query); so is an answer that links no label.
TEST(CanadaShipment, LabelsThatCouldNotBeFetchedAreSaid) {
  NonContractShipmentInfo info;
  info.ShipmentId = "S1";
  info.TrackingPin = "P1";
  info.Links = {L("label", "https://h/label?token=QUERY-SECRET", "application/pdf", ""),
                L("receipt", "https://h/receipt?token=QUERY-SECRET", std::string(kNCShipmentMediaType), "")};
  log::CaptureForTest(true);
  shipping::List<shipping::Transaction> txns;
  // The label and the receipt stayed empty.
  shipping::Shipment s =
      AssembleShipment(info,
                       {L("label", "https://h/label?token=QUERY-SECRET", "application/pdf", ""),
                        L("receipt", "https://h/receipt?token=QUERY-SECRET", std::string(kNCShipmentMediaType), "")},
                       {}, txns);
  log::CaptureForTest(false);
  // Without label contents no package is made, not even an empty one holding the tracking number.
  EXPECT_TRUE(s.Packages.empty());
  EXPECT_DOUBLE_EQ(s.Charges, 0);
  // Each missing document gets an entry of its own, the charge first and the label second. The
  // label's entry gives both id and pin, because the shipment exists although it cannot be printed
  // yet.
  ASSERT_EQ(s.Errors.size(), 2u);
  EXPECT_EQ(s.Errors[0].Description, "the charge could not be read: the receipt https://h/receipt could not be fetched");
  EXPECT_EQ(s.Errors[1].Description,
            "shipment S1 (tracking pin P1) was created but its label could not be fetched from https://h/label");
  // The receipt's (empty) contents still make a transaction.
  ASSERT_EQ(txns.size(), 1u);
  EXPECT_EQ(txns[0].Response, "");

  // A receipt refused, then one that does not read.
  Link refused = L("receipt", "https://h/r1?q=1", "text/xml", "<html>busy</html>");
  // The status alone has to rule this receipt out as not fetched. The next one has status 200 and
  // fails only when its contents are parsed, which gives a different message.
  refused.Status = 503;
  Link unreadable = L("receipt", "https://h/r2?q=1", "text/xml", "not a receipt");
  unreadable.Status = 200;
  info.Links = {L("label", "https://h/label", "application/pdf", ""), refused, unreadable};
  Link label = L("label", "https://h/label", "application/pdf", "%PDF-1.4");
  label.Status = 200;
  shipping::List<shipping::Transaction> more;
  log::CaptureForTest(true);
  s = AssembleShipment(info, {label, refused, unreadable}, {}, more);
  const std::string logs = log::CapturedForTest();
  log::CaptureForTest(false);
  // Trouble with receipts does not cost the label: the package is still made, and the charges stay
  // at 0 with one entry for each bad receipt.
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_DOUBLE_EQ(s.Charges, 0);
  ASSERT_EQ(s.Errors.size(), 2u);
  EXPECT_EQ(s.Errors[0].Description, "the charge could not be read: the receipt https://h/r1 could not be fetched");
  // rfind from position 0 tests for a prefix. What follows the colon is the reader's own reason,
  // which is not pinned here.
  EXPECT_EQ(s.Errors[1].Description.rfind("the charge could not be read: the receipt https://h/r2 does not read: ", 0),
            0u)
      << s.Errors[1].Description;
  EXPECT_NE(logs.find("cannot read the receipt at https://h/r2"), std::string::npos) << logs;

  // Only a self link: nothing fetched, no label sent, and no charge given.
  info.Links = {L("self", "https://h/self", std::string(kNCShipmentMediaType), "")};
  shipping::List<shipping::Transaction> none;
  s = AssembleShipment(info, {}, {}, none);
  // Without a label link the text is "sent no label", not "could not be fetched". The charge entry
  // names the receipt link as the missing part, where a receipt that came without an amount is
  // reported by its element path.
  ASSERT_EQ(s.Errors.size(), 2u);
  EXPECT_EQ(s.Errors[0].Description, "the carrier sent no label");
  EXPECT_EQ(s.Errors[1].Description,
            "the answer gives no charge for the shipment (receipt link); charges shown as 0");
  EXPECT_EQ(s.Errors[1].Type, "Warning");
  EXPECT_DOUBLE_EQ(s.Charges, 0);
  EXPECT_TRUE(s.Packages.empty());
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(s.TrackingNumber, "P1");
}

TEST(CanadaShipment, AnErrorPageIsNoLabel) {
  NonContractShipmentInfo info;
  info.TrackingPin = "P2";
  // Gives a readable charge, so any error counted below can only come from the label.
  const std::string receipt = "<r><cc-receipt-details><charge-amount>5</charge-amount></cc-receipt-details></r>";
  info.Links = {L("label", "https://h/label", "application/pdf", ""), L("receipt", "https://h/receipt", "text/xml", "")};
  // The page keeps the label's media type, so the type by itself cannot tell it from a real PDF.
  Link page = L("label", "https://h/label", "application/pdf", "<html><body>500 Internal Server Error</body></html>");
  page.Status = 500;
  Link pdf = L("label", "https://h/label", "application/pdf", "%PDF-1.4");
  pdf.Status = 200;
  struct Case {
    const char* name;
    Link fetched;
    size_t packages;
    size_t errors;
  };
  for (const Case& c : {Case{"error page", page, 0, 1}, Case{"label", pdf, 1, 0}}) {
    shipping::List<shipping::Transaction> txns;
    log::CaptureForTest(true);
    // The receipt's Status is never set, yet its charge raises no error: a link without a status
    // does not count as refused.
    shipping::Shipment s = AssembleShipment(info, {c.fetched, L("receipt", "https://h/receipt", "text/xml", receipt)},
                                            {}, txns);
    const std::string logs = log::CapturedForTest();
    log::CaptureForTest(false);
    EXPECT_EQ(s.Packages.size(), c.packages) << c.name;
    EXPECT_EQ(s.Errors.size(), c.errors) << c.name;
    // Comparing the two conditions checks both directions: the status is logged for the error
    // page, and nothing of the kind is logged for the good label.
    EXPECT_EQ(logs.find("HTTP 500") != std::string::npos, c.errors == 1) << c.name << logs;
  }
}

TEST(CanadaShipment, ALaterReceiptOverwritesTheEarlier) {
  NonContractShipmentInfo info;
  auto receipt = [](const char* amount) {
    return std::string("<r><cc-receipt-details><charge-amount>") + amount + "</charge-amount></cc-receipt-details></r>";
  };
  shipping::List<shipping::Transaction> txns;
  // Both receipts read, and the charges are replaced, not added: 5 and then 12.34 gives 12.34, not
  // 17.34.
  shipping::Shipment s = AssembleShipment(
      info, {L("receipt", "https://h/1", "text/xml", receipt("5")), L("receipt", "https://h/2", "text/xml", receipt("12.34"))},
      {}, txns);
  EXPECT_DOUBLE_EQ(s.Charges, 12.34);
  EXPECT_TRUE(txns.empty());  // not of the shipment media type
}

// A receipt that gives no card charge (a supplier-account receipt) leaves
// charges at 0 and says so; the charge a receipt does give is read.
TEST(CanadaShipment, AReceiptWithoutItsChargeIsSaid) {
  NonContractShipmentInfo info;
  info.ShipmentId = "S1";
  info.TrackingPin = "P1";
  info.Links = {L("label", "https://h/label", "application/pdf", ""), L("receipt", "https://h/receipt", "text/xml", "")};
  // Names the element path that was looked for. Both the supplier receipt and card details without
  // an amount lead to this same text.
  const std::string no_charge = "the answer gives no charge for the shipment (cc-receipt-details/charge-amount); "
                                "charges shown as 0";
  struct Case {
    const char* name;
    std::string receipt;
    double charges;
    std::string entry;  // "" for none
  } cases[] = {
      {"card charge", "<r><cc-receipt-details><charge-amount>12.34</charge-amount></cc-receipt-details></r>", 12.34, ""},
      {"supplier account", "<non-contract-shipment-receipt><supplier-account-receipt-details/>"
                           "</non-contract-shipment-receipt>", 0, no_charge},
      {"card details without the amount", "<r><cc-receipt-details><currency>CAD</currency></cc-receipt-details></r>", 0,
       no_charge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Link label = L("label", "https://h/label", "application/pdf", "%PDF-1.4");
    // With a good label in every case, a change in the errors can only come from the receipt.
    label.Status = 200;
    Link receipt = L("receipt", "https://h/receipt", "text/xml", c.receipt);
    receipt.Status = 200;
    shipping::List<shipping::Transaction> txns;
    shipping::Shipment s = AssembleShipment(info, {label, receipt}, {}, txns);
    EXPECT_EQ(s.Packages.size(), 1u);
    EXPECT_DOUBLE_EQ(s.Charges, c.charges);
    // An empty entry means no error is expected, and the continue keeps the checks below from
    // indexing an empty list.
    if (c.entry.empty()) {
      EXPECT_TRUE(s.Errors.empty());
      continue;
    }
    ASSERT_EQ(s.Errors.size(), 1u);
    EXPECT_EQ(s.Errors[0].Description, c.entry);
    EXPECT_EQ(s.Errors[0].Type, "Warning");
  }
}

}  // namespace
}  // namespace zv::canada
