// Recorded USPS answers and recorded-style answers through the parsers and
// mappers of every action.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "usps/usps.h"
#include "xml/xml.h"

namespace zv::usps {
namespace {

// Paths are relative to the fixture folder of this suite. The call must keep its `test::`; without
// it the function would call itself.
std::string Fixture(const std::string& name) { return test::Fixture("usps/fixtures/" + name); }

// The first rate of each service code.
std::map<std::string, shipping::Rate> ByCode(const shipping::Rates& r) {
  // Callers look codes up with operator[], which adds an empty Rate for a code that is not there.
  // A missing service thus shows up as a wrong description or price, and a check with count() has
  // to come before any [] on the same code.
  std::map<std::string, shipping::Rate> out;
  // emplace does nothing when the key is already present, so a later rate with the same code is
  // dropped. The map can therefore be smaller than the list: the recorded compact answer gives 20
  // rates but 19 codes.
  for (const auto& rate : r.Rates) out.emplace(rate.ServiceCode, rate);
  return out;
}

// "description=price" of every rate with that service code, in order.
std::vector<std::string> WithCode(const shipping::Rates& r, const std::string& code) {
  // Unlike ByCode this keeps rates that share a code, which CLASSID 0 needs. The price is written
  // in its shortest form, so 3.40 reads "3.4" and 5.00 reads "5" in the expected lists.
  std::vector<std::string> out;
  for (const auto& rate : r.Rates)
    if (rate.ServiceCode == code) out.push_back(rate.Desc + "=" + xml::FormatNumber(rate.Rate));
  return out;
}

// The rates of an answer to a request of `sent` packages.
shipping::Rates DomesticRates(const std::string& body, std::string_view service, size_t sent = 1) {
  // The same body is read twice, once for a document-level error and once for the packages, and
  // both results go to the mapper. A body that is just an error must therefore still get through
  // the rate parser. The checks are EXPECT because ASSERT can't be used in a function that returns
  // a value; a failed read returns empty Rates instead.
  std::string why;
  auto e = ReadUSPSError(body, &why);
  EXPECT_TRUE(e) << why;
  auto a = domestic::ParseRateV4Response(body, &why);
  EXPECT_TRUE(a) << why;
  if (!e || !a) return {};
  return MapRateV4(*a, *e, service, sent);
}

// The arguments are pasted in as they are, so markup inside a service name has to be escaped by
// the caller. `rest` holds the remaining child elements, which lets a test leave out Rate or give
// it odd content.
std::string Quote(const std::string& classid, const std::string& service, const std::string& rest) {
  return "<Postage CLASSID=\"" + classid + "\"><MailService>" + service + "</MailService>" + rest + "</Postage>";
}

// The fixture has two quotes under CLASSID 0, so the rate list is checked for its length and the
// map is used just for codes that occur once.
TEST(RateV4Answer, RetailFixtureGivesOneRatePerQuoteWithCleanNames) {
  auto rates = DomesticRates(Fixture("ratev4_retail_multiple.xml"), "ALL");
  EXPECT_FALSE(rates.Errors.present());
  ASSERT_EQ(rates.Rates.size(), 24u);  // CLASSID 0 twice: two services
  auto by = ByCode(rates);
  EXPECT_EQ(by["3"].Desc, "Express Mail");
  EXPECT_DOUBLE_EQ(by["3"].Rate, 31.60);
  EXPECT_EQ(by["3"].Currency, "USD");
  // No value means the answer says nothing about a guarantee, which differs from a value of false.
  EXPECT_FALSE(by["3"].Guaranteed.has_value());
  EXPECT_EQ(by["2"].Desc, "Express Mail Hold For Pickup");
  EXPECT_EQ(by["7"].Desc, "Library Mail");
  // One CLASSID, two services of one package: two rates, never their sum.
  EXPECT_EQ(WithCode(rates, "0"),
            (std::vector<std::string>{"First-Class Mail Package=2.73", "First-Class Mail Large Envelope=2.48"}));
  // find_first_of looks for single bytes. In UTF-8 the registered sign is two bytes, so the check
  // also fails on any other character that contains one of them; the names are expected to be
  // plain text.
  for (const auto& r : rates.Rates) EXPECT_EQ(r.Desc.find_first_of("<>&\u00AE"), std::string::npos) << r.Desc;
}

// One body is mapped twice and just the service name differs, so a difference between the two
// results comes from the choice of price. Code 3 costs 36.60 by its Rate and 30.00 by its
// CommercialRate.
TEST(RateV4Answer, OnlineServiceTakesCommercialRatesWhereThereAreAny) {
  std::string body = Fixture("ratev4_commercial_plus.xml");
  auto retail_rates = DomesticRates(body, "ALL");
  auto online_rates = DomesticRates(body, "ONLINE");
  EXPECT_EQ(retail_rates.Rates.size(), 26u);  // 18 services are sold only commercially
  // These are the 26 services with a retail price plus the 18 that have a commercial one alone.
  EXPECT_EQ(online_rates.Rates.size(), 44u);
  auto retail = ByCode(retail_rates);
  auto online = ByCode(online_rates);
  EXPECT_DOUBLE_EQ(retail["3"].Rate, 36.60);
  EXPECT_DOUBLE_EQ(online["3"].Rate, 30.00);
  EXPECT_EQ(online["3"].Desc, "Priority Mail Express 1-Day");
  // count() is asked before any retail["33"], since operator[] would create the entry and spoil
  // the answer.
  EXPECT_EQ(retail.count("33"), 0u);  // Priority Mail 2-Day Hold For Pickup: Rate 0.00
  EXPECT_DOUBLE_EQ(online["33"].Rate, 6.51);
  EXPECT_EQ(online["61"].Desc, "First-Class Package Service");
  // Services without a CommercialRate keep their retail price.
  EXPECT_DOUBLE_EQ(online["6"].Rate, 2.69);  // Media Mail
  EXPECT_DOUBLE_EQ(online["7"].Rate, 2.56);  // Library Mail
  EXPECT_DOUBLE_EQ(online["4"].Rate, 6.73);  // Standard Post
  // Three services share CLASSID 0 here and the map would show just the first of them, so the
  // whole list is compared, order included. Both price choices must give the same three prices.
  const std::vector<std::string> first_class{"First-Class Mail Parcel=3.4", "First-Class Mail Large Envelope=2.66",
                                             "First-Class Mail Postcards=0.34"};
  EXPECT_EQ(WithCode(online_rates, "0"), first_class);
  EXPECT_EQ(WithCode(retail_rates, "0"), first_class);
  // A price of 0.00 that slipped through the fallback from commercial to retail would show up
  // here, with its code and name.
  for (const auto& r : online_rates.Rates) EXPECT_GT(r.Rate, 0) << r.ServiceCode << " " << r.Desc;
}

// The search goes on one character after the start of the last hit, so overlapping hits count too.
// The tests use it to count the services named in one error text, where "(CLASSID " appears once
// per service.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A price of 0.00, or none, is no price: the service is left out, and one
// entry names every service left out so and why.
TEST(RateV4Answer, ServicesWithoutAPriceAreLeftOut) {
  const std::string commercial_plus = Fixture("ratev4_commercial_plus.xml");
  // Wraps quotes into an answer with a single package, so the rows that use it test missing prices
  // without any adding up over packages.
  auto one = [](const std::string& quotes) {
    return "<RateV4Response><Package ID=\"1\">" + quotes + "</Package></RateV4Response>";
  };
  // `rates` is the number of rates expected in all. An empty `priced` means that CLASSID 1 is not
  // looked at, while an empty `entry` demands that no such entry exists. In the row with two
  // packages P has a price in the first one alone, so the single rate left is E at 30 + 31.
  struct Case {
    const char* name;
    std::string body;
    const char* service;
    size_t rates;
    std::vector<std::string> priced;  // "description=price" of CLASSID 1
    std::string entry;                // a piece of the one entry, empty for none
    size_t left_out;                  // services named in it
  } cases[] = {
      {"recorded: the Hold For Pickup services have no retail price", commercial_plus, "ALL", 26, {},
       "the answer gives no price for Priority Mail 2-Day Hold For Pickup (CLASSID 33), ", 18},
      {"recorded: commercially each has its price", commercial_plus, "ONLINE", 44, {}, "", 0},
      {"retail: a price and no price",
       one(Quote("1", "P", "<Rate>7.5</Rate>") + Quote("2", "P Hold For Pickup", "<Rate>0.00</Rate>"
                                                                              "<CommercialRate>6</CommercialRate>") +
           Quote("3", "E", "")),
       "ALL", 1, {"P=7.5"}, "P Hold For Pickup (CLASSID 2), E (CLASSID 3); left out of the rates", 2},
      {"commercial: no CommercialRate falls back to the Rate, and 0.00 there too is no price",
       one(Quote("1", "P", "<Rate>7.5</Rate><CommercialRate>0.00</CommercialRate>") +
           Quote("4", "G", "<Rate>0.00</Rate>") + Quote("6", "M", "<Rate>2.69</Rate>")),
       "ONLINE", 2, {"P=7.5"}, "the answer gives no price for G (CLASSID 4); left out of the rates", 1},
      {"several packages: unpriced in one, so quoted for one of two",
       "<RateV4Response><Package ID=\"1\">" + Quote("1", "P", "<Rate>7.5</Rate>") +
           Quote("3", "E", "<Rate>30</Rate>") + "</Package><Package ID=\"2\">" +
           Quote("1", "P", "<Rate>0.00</Rate>") + Quote("3", "E", "<Rate>31</Rate>") + "</Package></RateV4Response>",
       "ALL", 1, {}, "P (CLASSID 1)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rates = DomesticRates(c.body, c.service);
    EXPECT_EQ(rates.Rates.size(), c.rates);
    // Checked for all rates, since a row compares exact prices for CLASSID 1 alone.
    for (const auto& r : rates.Rates) EXPECT_GT(r.Rate, 0) << r.Desc;
    // Skipped when empty, because the recorded rows and the row with two packages give no price
    // list for CLASSID 1.
    if (!c.priced.empty()) {
      EXPECT_EQ(WithCode(rates, "1"), c.priced);
    }
    // Other entries may stand beside this one, for example that a service was quoted for one of
    // two packages. Just those with the fixed opening words are collected, so the count below is
    // about missing prices and nothing else.
    std::vector<std::string> unpriced;
    for (const auto& e : rates.Errors)
      if (e.Description.rfind("the answer gives no price for ", 0) == 0) {
        // These entries are marked as warnings, whereas errors sent by the carrier have an empty
        // Type.
        EXPECT_EQ(e.Type, "Warning");
        unpriced.push_back(e.Description);
      }
    // Without an expected entry there is nothing at index 0 to look at, so the row ends here.
    if (c.entry.empty()) {
      EXPECT_TRUE(unpriced.empty());
      continue;
    }
    // One entry has to cover all services left out, however many there are. ASSERT also guards the
    // index below; when it fails it ends the whole test, not just this row.
    ASSERT_EQ(unpriced.size(), 1u);
    EXPECT_NE(unpriced[0].find(c.entry), std::string::npos) << unpriced[0];
    // The piece searched for above names one or two services, so the count is what proves that the
    // others are listed too: 18 in the recorded answer, which together with its 26 rates makes the
    // 44 services of the commercial reading.
    EXPECT_EQ(Occurrences(unpriced[0], "(CLASSID "), c.left_out) << unpriced[0];
  }
}

// A document that is no rate answer, or a rate answer that says nothing,
// is an entry rather than "nothing found".
TEST(RatesAnswer, ForeignAndEmptyAnswersAreAnEntry) {
  // The first expected text stops at "not <" because the element name that follows depends on
  // which mapper wrote it. The other texts are the same for both mappers.
  struct Case {
    const char* body;
    const char* entry;
  } cases[] = {
      {"<AddressValidateResponse><Address ID=\"0\"/></AddressValidateResponse>",
       "the answer's document element is <AddressValidateResponse>, not <"},
      {"<RateV4Response/>", "the answer holds no rates"},
      {"<IntlRateV2Response></IntlRateV2Response>", "the answer holds no rates"},
      {"<Error/>", "the answer holds no rates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Both parsers get all the bodies and must accept them: a foreign document element is no read
    // failure. The complaint comes later, from the mapper.
    std::string why;
    auto e = ReadUSPSError(c.body, &why);
    ASSERT_TRUE(e) << why;
    auto domestic = domestic::ParseRateV4Response(c.body, &why);
    auto intl = international::ParseIntlRateV2Response(c.body, &why);
    ASSERT_TRUE(domestic && intl) << why;
    // An answer of one kind goes to its own mapper alone. The address answer and the bare <Error/>
    // contain neither name, so both flags are true and both mappers have to report them.
    bool is_domestic = std::string(c.body).find("IntlRateV2") == std::string::npos;
    bool is_intl = std::string(c.body).find("RateV4") == std::string::npos;
    if (is_domestic) {
      auto rates = MapRateV4(*domestic, *e, "ALL", 1);
      EXPECT_FALSE(rates.Rates.present());
      // Exactly one entry is expected. In particular an <Error/> without number or text adds none
      // of its own, so the caller gets the remark that there are no rates and no blank error
      // beside it.
      ASSERT_EQ(rates.Errors.size(), 1u);
      EXPECT_NE(rates.Errors[0].Description.find(c.entry), std::string::npos) << rates.Errors[0].Description;
    }
    if (is_intl) {
      auto rates = MapIntlRateV2(*intl, *e, 1);
      EXPECT_FALSE(rates.Rates.present());
      ASSERT_EQ(rates.Errors.size(), 1u);
      EXPECT_NE(rates.Errors[0].Description.find(c.entry), std::string::npos) << rates.Errors[0].Description;
    }
  }
}

// The two counts differ by one because CLASSID 0 occurs twice: 20 rates, 19 different codes.
TEST(RateV4Answer, RecordedCompactAnswer) {
  auto rates = DomesticRates(Fixture("ratev4_recorded_success.xml"), "ALL");
  auto by = ByCode(rates);
  EXPECT_EQ(rates.Rates.size(), 20u);
  EXPECT_EQ(by.size(), 19u);
  EXPECT_EQ(by["1"].Desc, "Priority Mail 2-Day");
  EXPECT_DOUBLE_EQ(by["1"].Rate, 8.00);
  // A real "ALL" answer: CLASSID 0 for two services, each its own price.
  EXPECT_EQ(WithCode(rates, "0"),
            (std::vector<std::string>{"First-Class Package Service - Retail=3.9", "First-Class Mail Large Envelope=1.6"}));
}

// Errors reach the result by two ways. One inside a package comes through the rate parser, one
// that is the whole document comes through ReadUSPSError; both must end up as a single entry and
// no rates.
TEST(RateV4Answer, PackageErrorAndErrorDocumentBecomeEntries) {
  auto rates = DomesticRates(Fixture("ratev4_package_error.xml"), "ALL");
  EXPECT_FALSE(rates.Rates.present());
  ASSERT_EQ(rates.Errors.size(), 1u);
  EXPECT_EQ(rates.Errors[0].Code, "-2147219428");
  EXPECT_EQ(rates.Errors[0].Description, "Invalid First Class Mail Type.");
  // Carrier errors keep an empty Type; "Warning" marks the remarks about missing prices.
  EXPECT_EQ(rates.Errors[0].Type, "");

  auto auth = DomesticRates(Fixture("error_authorization_failure.xml"), "ALL");
  EXPECT_FALSE(auth.Rates.present());
  ASSERT_EQ(auth.Errors.size(), 1u);
  EXPECT_EQ(auth.Errors[0].Code, "80040B1A");
  EXPECT_EQ(auth.Errors[0].Description, "Authorization failure.  Perhaps username and/or password is incorrect.");
}

TEST(RateV4Answer, PackagesAddUpPerService) {
  // Two packages. CLASSID 0 stands for two services (a letter and a parcel),
  // quoted in another order by the second package; Ground is quoted for the
  // first package only.
  const std::string priority = "Priority Mail&amp;lt;sup&amp;gt;&amp;#174;&amp;lt;/sup&amp;gt;";
  // The name in `priority` is escaped twice. The XML reader takes off one layer and leaves
  // &lt;sup&gt;&#174;&lt;/sup&gt;, which the clean-up of the description then has to decode and
  // strip, giving "Priority Mail". The ServiceInformation and CommitmentDate of the first package
  // are there to show that a sum drops them.
  const std::string body =
      "<RateV4Response><Package ID=\"1\">" +
      Quote("1", priority,
            "<Rate>7.5</Rate><CommercialRate>6</CommercialRate><CommitmentDate>2024-03-07</CommitmentDate>"
            "<ServiceInformation>MoneyBackGuarantee</ServiceInformation>") +
      Quote("0", "First-Class Mail Letter", "<Rate>0.5</Rate>") +
      Quote("0", "First-Class Mail Parcel", "<Rate>3.05</Rate><CommercialRate>2.8</CommercialRate>") +
      Quote("3", "Express", "<Rate>30</Rate><ServiceInformation>NoGuarantee</ServiceInformation>") +
      Quote("4", "Ground", "<Rate>9</Rate>") +
      "</Package><Package ID=\"2\">" +
      Quote("1", priority, "<Rate>2.25</Rate><CommercialRate>1.5</CommercialRate>") +
      Quote("0", "First-Class Mail Parcel", "<Rate>2.56</Rate><CommercialRate>2.2</CommercialRate>") +
      Quote("0", "First-Class Mail Letter", "<Rate>0.75</Rate>") +
      Quote("3", "Express", "<Rate>31</Rate>") +
      "<Error><Number>-1</Number><Description>second package</Description></Error></Package></RateV4Response>";
  // The expected prices are sums over both packages. For ALL, Priority is 7.5 + 2.25 = 9.75 and
  // the parcel 3.05 + 2.56 = 5.61; for ONLINE they are 6 + 1.5 = 7.5 and 2.8 + 2.2 = 5. Letter and
  // parcel have to be matched by name as well as CLASSID: by CLASSID alone the four retail prices
  // would merge into 6.86. They keep the order of the first package although the second turns it
  // round.
  struct Case {
    const char* service;
    std::vector<std::string> priority, first_class, express;
  } cases[] = {
      {"ALL", {"Priority Mail=9.75"}, {"First-Class Mail Letter=1.25", "First-Class Mail Parcel=5.61"},
       {"Express=61"}},
      // Negotiated prices where given, retail ones for the letter and Express.
      {"ONLINE", {"Priority Mail=7.5"}, {"First-Class Mail Letter=1.25", "First-Class Mail Parcel=5"}, {"Express=61"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    auto rates = DomesticRates(body, c.service, 2);
    // The four are Priority Mail, the letter, the parcel and Express. Ground would be a fifth, but
    // its 9 covers one package and would look like a price for the whole shipment.
    ASSERT_EQ(rates.Rates.size(), 4u);
    EXPECT_EQ(WithCode(rates, "1"), c.priority);
    EXPECT_EQ(WithCode(rates, "0"), c.first_class);
    EXPECT_EQ(WithCode(rates, "3"), c.express);
    EXPECT_TRUE(WithCode(rates, "4").empty());
    // A sum over packages carries no estimate and no guarantee.
    auto by = ByCode(rates);
    // The first package gives a date and a money-back guarantee, but the second gives neither, so
    // they can't be stated for the sum.
    EXPECT_EQ(by["1"].EstDeliveryTime, "");
    EXPECT_FALSE(by["1"].Guaranteed.has_value());
    EXPECT_FALSE(by["3"].Guaranteed.has_value());
    // The package error, then the service quoted for one package only.
    ASSERT_EQ(rates.Errors.size(), 2u);
    EXPECT_EQ(rates.Errors[0].Description, "second package");
    // An empty code tells a remark made by the mapper from an error with a number sent by the
    // carrier.
    EXPECT_EQ(rates.Errors[1].Code, "");
    EXPECT_NE(rates.Errors[1].Description.find("Ground"), std::string::npos) << rates.Errors[1].Description;
    EXPECT_NE(rates.Errors[1].Description.find("1 of 2"), std::string::npos) << rates.Errors[1].Description;
  }

  // One package: every quote as given, with its estimate and guarantee.
  const std::string one = "<RateV4Response><Package ID=\"1\">" +
                          Quote("1", "P",
                                "<Rate>7.5</Rate><CommitmentDate>2024-03-07</CommitmentDate>"
                                "<ServiceInformation>MoneyBackGuarantee</ServiceInformation>") +
                          Quote("3", "E", "<Rate>30</Rate><ServiceInformation>NoGuarantee</ServiceInformation>") +
                          Quote("4", "G", "<Rate>9</Rate><ServiceInformation>Other</ServiceInformation>") +
                          "</Package></RateV4Response>";
  // The three quotes cover the three outcomes for Guaranteed: MoneyBackGuarantee gives true,
  // NoGuarantee gives false, and any text like "Other" leaves it without a value.
  auto single = ByCode(DomesticRates(one, "ALL"));
  EXPECT_EQ(single["1"].EstDeliveryTime, "2024-03-07");
  // The comparison is with an optional, so a missing value fails the check instead of being read
  // as false.
  EXPECT_EQ(single["1"].Guaranteed, std::optional<bool>(true));
  EXPECT_EQ(single["3"].Guaranteed, std::optional<bool>(false));
  EXPECT_FALSE(single["4"].Guaranteed.has_value());
}

// The packages are those sent, counted in order (recorded answers number
// every package "0"): an answer that quotes fewer prices no service for the
// shipment, and says so.
TEST(RateV4Answer, EveryPackageSentMustBeQuoted) {
  // Two different prices make the sum telling: 3.05 + 4.10 = 7.15 can't come from counting one
  // package twice.
  const std::string first = Quote("1", "Priority Mail", "<Rate>3.05</Rate>");
  const std::string second = Quote("1", "Priority Mail", "<Rate>4.10</Rate>");
  struct Case {
    const char* name;
    std::string packages;
    // This count comes from the request and not from the answer, which is the one way to notice a
    // package that the answer leaves out altogether.
    size_t sent;
    std::vector<std::string> rates;
    std::vector<std::string> entries;
  } cases[] = {
      {"two packages sent, the first quoted", "<Package ID=\"0\">" + first + "</Package>", 2, {},
       {"the answer quotes 1 of the 2 packages sent",
        "Priority Mail (CLASSID 1) was quoted for 1 of 2 packages; it is left out"}},
      {"two packages sent, both quoted under one ID",
       "<Package ID=\"0\">" + first + "</Package><Package ID=\"0\">" + second + "</Package>", 2,
       {"Priority Mail=7.15"}, {}},
      {"three packages sent, two quoted", "<Package ID=\"1\">" + first + "</Package><Package ID=\"2\">" + second +
       "</Package>", 3, {},
       {"the answer quotes 2 of the 3 packages sent",
        "Priority Mail (CLASSID 1) was quoted for 2 of 3 packages; it is left out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rates = DomesticRates("<RateV4Response>" + c.packages + "</RateV4Response>", "ALL", c.sent);
    // In the row with two packages under ID "0" a grouping by ID would see one package and drop
    // the service. The expected 7.15 shows that the elements themselves are counted.
    EXPECT_EQ(WithCode(rates, "1"), c.rates);
    std::vector<std::string> entries;
    for (const auto& e : rates.Errors) entries.push_back(e.Description);
    // The complete lists are compared, so the order is fixed too: first the remark about the
    // number of packages, then the service left out. A complete answer must give no entry at all.
    EXPECT_EQ(entries, c.entries);
  }
}

TEST(RateV4Answer, NumbersThatDoNotParseFailTheRead) {
  // An empty Rate, a leading blank, text in place of a number and a document that breaks off all
  // fail the read. The third has a good Rate, so a bad CommercialRate is enough. This differs from
  // a quote with no Rate element, which reads well and is reported as having no price.
  const char* bad[] = {
      "<RateV4Response><Package><Postage CLASSID=\"1\"><Rate></Rate></Postage></Package></RateV4Response>",
      "<RateV4Response><Package><Postage CLASSID=\"1\"><Rate> 7.5</Rate></Postage></Package></RateV4Response>",
      "<RateV4Response><Package><Postage CLASSID=\"1\"><Rate>7.5</Rate><CommercialRate>n/a</CommercialRate>"
      "</Postage></Package></RateV4Response>",
      "<RateV4Response><Package><Postage CLASSID=\"1\"><Rate>7.5",
  };
  for (const char* body : bad) {
    // Declared inside the loop, so a message left by an earlier body can't satisfy the check
    // below.
    std::string why;
    EXPECT_FALSE(domestic::ParseRateV4Response(body, &why)) << body;
    EXPECT_FALSE(why.empty());
  }
}

// Rates are checked by position, which makes their order part of the test. The names lose their
// markup but keep the trailing asterisks.
TEST(IntlRateV2Answer, Fixtures) {
  std::string why;
  std::string body = Fixture("intlratev2_retail.xml");
  auto a = international::ParseIntlRateV2Response(body, &why);
  ASSERT_TRUE(a) << why;
  auto rates = MapIntlRateV2(*a, *ReadUSPSError(body, &why), 1);
  ASSERT_EQ(rates.Rates.size(), 5u);
  EXPECT_EQ(rates.Rates[0].ServiceCode, "4");
  EXPECT_EQ(rates.Rates[0].Desc, "Global Express Guaranteed (GXG)**");
  EXPECT_DOUBLE_EQ(rates.Rates[0].Rate, 85.25);
  EXPECT_EQ(rates.Rates[0].PackageType, "Package");
  EXPECT_EQ(rates.Rates[1].Desc, "USPS GXG Envelopes**");
  EXPECT_EQ(rates.Rates[4].Desc, "First-Class Package International Service**");
  EXPECT_DOUBLE_EQ(rates.Rates[4].Rate, 17.95);
  EXPECT_FALSE(rates.Errors.present());

  // The refusal of one service does not fail the read. It shows up in the mapped result, where the
  // good service stays as a rate next to the entry.
  body = Fixture("intlratev2_service_error.xml");
  a = international::ParseIntlRateV2Response(body, &why);
  ASSERT_TRUE(a) << why;
  rates = MapIntlRateV2(*a, *ReadUSPSError(body, &why), 1);
  // The service the carrier refuses is no rate of 0 but an entry.
  ASSERT_EQ(rates.Rates.size(), 1u);
  EXPECT_EQ(rates.Rates[0].Desc, "First-Class Package International Service");
  EXPECT_DOUBLE_EQ(rates.Rates[0].Rate, 10.30);
  ASSERT_EQ(rates.Errors.size(), 1u);
  // Code and text are those of the service's own error, passed on without a remark from the mapper
  // about a missing price: there is one entry in all.
  EXPECT_EQ(rates.Errors[0].Code, "50050");
  EXPECT_EQ(rates.Errors[0].Description, "This is a test response with the format of a real error.");
  EXPECT_EQ(rates.Errors[0].Type, "");
}

// As in Quote the text goes in unescaped. Here the price elements stand before the description, so
// a service's name is not yet known when its price is read.
std::string IntlService(const std::string& id, const std::string& desc, const std::string& rest) {
  return "<Service ID=\"" + id + "\">" + rest + "<SvcDescription>" + desc + "</SvcDescription></Service>";
}

// Several packages: one rate per service, the sum of its prices; a service
// quoted for only some packages (a package error or a refusal leaves it
// unquoted there) is left out with an entry.
TEST(IntlRateV2Answer, ErrorsComeFirstAndPackagesAddUpPerService) {
  // Escaped twice like the domestic name: one layer goes with the XML, the other with the clean-up
  // of the description, which leaves "Priority Mail International".
  const std::string pmi = "Priority Mail International&amp;lt;sup&amp;gt;&amp;#174;&amp;lt;/sup&amp;gt;";
  struct Case {
    const char* name;
    std::string body;
    size_t sent;                       // packages in the request
    // 34.20 + 41.10 gives "75.3", and the package type is that of the first package although the
    // second says Envelope. Without a MailType the line ends in a blank, as in "2 A=10 ".
    std::vector<std::string> rates;    // "id description=price package_type"
    // A remark of the mapper has no code and so starts with ": ". The order is the document error,
    // then package and service errors, then remarks. A service refused with a Postage of 0 does
    // not count as quoted, hence "1 of 2" for ID 15.
    std::vector<std::string> entries;  // "code: a piece of the description"
  } cases[] = {
      {"a package error: nothing is quoted for every package",
       "<IntlRateV2Response><Package ID=\"1\"><Error><Number>-5</Number><Description>first</Description></Error>"
       "</Package><Package ID=\"2\">" +
           IntlService("2", "A", "<Postage>10</Postage><MailType>Package</MailType>") + "</Package><Package ID=\"3\">" +
           IntlService("2", "A", "<Postage>11</Postage>") + "</Package></IntlRateV2Response>",
       3,
       {},
       {"80040B1A: top", "-5: first", ": A (ID 2) was quoted for 2 of 3 packages; it is left out"}},
      {"two packages summed to the cent, one service quoted once, one refused once",
       "<IntlRateV2Response><Package ID=\"1\">" +
           IntlService("2", pmi, "<Postage>34.20</Postage><MailType>Package</MailType>") +
           IntlService("1", "Priority Mail Express International", "<Postage>58.35</Postage>") +
           IntlService("15", "First-Class Package International Service", "<Postage>10.30</Postage>") +
           "</Package><Package ID=\"2\">" + IntlService("2", pmi, "<Postage>41.10</Postage><MailType>Envelope</MailType>") +
           IntlService("15", "First-Class Package International Service",
                       "<Postage>0</Postage><ServiceErrors><ServiceError><Id>50050</Id><Description>Too heavy"
                       "</Description></ServiceError></ServiceErrors>") +
           "</Package></IntlRateV2Response>",
       2,
       {"2 Priority Mail International=75.3 Package"},
       {"80040B1A: top", "50050: Too heavy",
        ": Priority Mail Express International (ID 1) was quoted for 1 of 2 packages; it is left out",
        ": First-Class Package International Service (ID 15) was quoted for 1 of 2 packages"}},
      {"a service without a Postage is no rate",
       "<IntlRateV2Response><Package ID=\"1\">" + IntlService("2", "A", "<Postage>10</Postage>") +
           IntlService("4", "GXG", "<MailType>Package</MailType>") + "</Package></IntlRateV2Response>",
       1,
       {"2 A=10 "},
       {"80040B1A: top", ": the answer gives no price for GXG (ID 4); left out of the rates"}},
      {"two packages sent, the first quoted: nothing is priced for both",
       "<IntlRateV2Response><Package ID=\"0\">" + IntlService("2", "A", "<Postage>10</Postage>") +
           IntlService("1", "B", "<Postage>20</Postage>") + "</Package></IntlRateV2Response>",
       2,
       {},
       {"80040B1A: top", ": the answer quotes 1 of the 2 packages sent", ": A (ID 2) was quoted for 1 of 2 packages",
        ": B (ID 1) was quoted for 1 of 2 packages"}},
      {"two packages sent, both quoted under one ID",
       "<IntlRateV2Response><Package ID=\"0\">" + IntlService("2", "A", "<Postage>10</Postage>") +
           "</Package><Package ID=\"0\">" + IntlService("2", "A", "<Postage>12.5</Postage>") +
           "</Package></IntlRateV2Response>",
       2,
       {"2 A=22.5 "},
       {"80040B1A: top"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto a = international::ParseIntlRateV2Response(c.body, &why);
    ASSERT_TRUE(a) << why;
    // The document error is handed in directly and not read from the body. This puts one in front
    // of all the rows, so the order of the entries is tested even where the body has no error.
    auto rates = MapIntlRateV2(*a, USPSError{"80040B1A", "top"}, c.sent);
    std::vector<std::string> got;
    for (const auto& r : rates.Rates)
      got.push_back(r.ServiceCode + " " + r.Desc + "=" + xml::FormatNumber(r.Rate) + " " + r.PackageType);
    EXPECT_EQ(got, c.rates);
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(rates.Errors.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      std::string e = rates.Errors[i].Code + ": " + rates.Errors[i].Description;
      // rfind with position 0 matches at the start alone, so this is a prefix test and an expected
      // entry may stop early.
      EXPECT_EQ(e.rfind(c.entries[i], 0), 0u) << e;
    }
  }

  std::string why;
  // Text in Postage fails the whole read, while a service with no Postage just costs that service
  // its rate.
  EXPECT_FALSE(international::ParseIntlRateV2Response(
      "<IntlRateV2Response><Package><Service><Postage>ten</Postage></Service></Package></IntlRateV2Response>", &why));
}

// Starts from an empty result, so fields that the mapper leaves alone can be told from those it
// sets. A failed read is recorded as a test failure and returns the empty result.
shipping::AddressValidation Verify(const std::string& body) {
  std::string why;
  auto a = domestic::ParseAddressValidateResponse(body, &why);
  EXPECT_TRUE(a) << why;
  shipping::AddressValidation out;
  if (a) MapAddressValidateResponse(*a, out);
  return out;
}

TEST(VerifyAnswer, Fixtures) {
  auto ok = Verify(Fixture("verify_valid_recorded.xml"));
  EXPECT_FALSE(ok.Errors.present());
  EXPECT_EQ(ok.Addr1, "SOUTH");
  EXPECT_EQ(ok.Addr2, "405 E 42ND ST");
  EXPECT_EQ(ok.City, "NEW YORK");
  EXPECT_EQ(ok.State, "NY");
  EXPECT_EQ(ok.ZipCode, "10017");
  EXPECT_EQ(ok.ZipCodeAddon, "3507");
  EXPECT_TRUE(ok.Match);
  EXPECT_TRUE(ok.CityStateZipMatch);
  // The country is filled in by the mapper for an address that was found; the hand-written answer
  // in the next test has no country element and still gives "US".
  EXPECT_EQ(ok.Country, "US");
  EXPECT_FALSE(ok.Suggestions.present());

  auto missing = Verify(Fixture("verify_address_not_found.xml"));
  ASSERT_EQ(missing.Errors.size(), 1u);
  EXPECT_EQ(missing.Errors[0].Code, "-2147219401");
  EXPECT_EQ(missing.Errors[0].Description, "Address Not Found.");  // blanks trimmed
  // With an error in place of an address the result keeps its starting values: no match and no
  // country.
  EXPECT_FALSE(missing.Match);
  EXPECT_EQ(missing.Country, "");
}

TEST(VerifyAnswer, SeveralAddressesAreSuggestionsAndTheLastOneWins) {
  // Three addresses, the middle one an error. It must not stop the third from being read, nor
  // count as a suggestion.
  auto v = Verify(
      "<AddressValidateResponse><Address><FirmName>A</FirmName><Address2>1 X St</Address2><City>C1</City>"
      "<Zip5>11111</Zip5></Address><Address><Error><Number>-9</Number><Description>\n bad \t</Description></Error>"
      "</Address><Address><FirmName>B</FirmName><Address2>2 Y St</Address2><City>C2</City><Zip5>22222</Zip5>"
      "<Zip4>0001</Zip4></Address></AddressValidateResponse>");
  // The main fields come from the last address, including the Zip4 that the first one lacks.
  EXPECT_EQ(v.Name, "B");
  EXPECT_EQ(v.City, "C2");
  EXPECT_EQ(v.ZipCodeAddon, "0001");
  // The address that supplies the main fields is listed as a suggestion as well, so two good
  // addresses give two suggestions.
  ASSERT_EQ(v.Suggestions.size(), 2u);
  EXPECT_EQ(v.Suggestions[0].Name, "A");
  EXPECT_EQ(v.Suggestions[0].Country, "US");
  EXPECT_FALSE(v.Suggestions[0].Match);
  EXPECT_EQ(v.Suggestions[1].ZipCode, "22222");
  ASSERT_EQ(v.Errors.size(), 1u);
  // The line break, blanks and tab around the text are trimmed.
  EXPECT_EQ(v.Errors[0].Description, "bad");
}

// This parser can fail and still hand back what it read so far, so its result goes to the mapper
// either way. A test that cares about the failure passes `parse_error` and looks at the message;
// it is empty when the read went well.
shipping::TrackResponse Tracked(const std::string& body, std::string* parse_error = nullptr) {
  std::string why;
  auto e = ReadUSPSError(body, &why);
  EXPECT_TRUE(e) << why;
  std::string second;
  auto a = domestic::ParseTrackResponse(body, &second);
  if (parse_error) *parse_error = second;
  return MapTrackResponse(a, e ? *e : USPSError{});
}

TEST(TrackAnswer, DeliveredFixture) {
  auto t = Tracked(Fixture("track_delivered.xml"));
  EXPECT_FALSE(t.Errors.present());
  EXPECT_EQ(t.ShipmentId, "9102901000462189604217");
  EXPECT_EQ(t.Destination.City, "HANNA CITY");
  EXPECT_EQ(t.Destination.State, "IL");
  EXPECT_EQ(t.Destination.PostalCode, "61536");
  EXPECT_EQ(t.Destination.Country, "US");
  EXPECT_EQ(t.Origin.City, "ARGYLE");
  EXPECT_EQ(t.Origin.PostalCode, "76226");
  EXPECT_EQ(t.EstimatedDelivery, "April 28, 2015");
  // The code is read as a number and written back, which drops the leading zeros.
  EXPECT_EQ(t.Service.Code, "1");  // "001"
  // Tracking keeps the markup of the service name, unlike the rate descriptions, which are
  // cleaned.
  EXPECT_EQ(t.Service.Description, "USPS Tracking<SUP>&#153;</SUP>");
  EXPECT_EQ(t.DeliveryDetail.Code, "01");
  EXPECT_EQ(t.DeliveryDetail.Date, "April 28, 2015");
  EXPECT_EQ(t.DeliveryDetail.Desc.rfind("Your item was delivered", 0), 0u);
  // Date and time of the summary event, joined by a blank.
  EXPECT_EQ(t.DeliveredTime, "April 28, 2015 9:01 am");
  ASSERT_EQ(t.Packages.size(), 1u);
  EXPECT_EQ(t.Packages[0].TrackingNumber, "9102901000462189604217");
  // The summary comes first and the details follow in their order, so index 0 is the latest event
  // and index 1 the first detail.
  ASSERT_EQ(t.Packages[0].Activity.size(), 10u);  // summary + 9 details
  const auto& first = t.Packages[0].Activity[0];
  EXPECT_EQ(first.Description, "Delivered, In/At Mailbox");
  EXPECT_EQ(first.StatusDescription, "Delivered, In/At Mailbox");
  EXPECT_EQ(first.StatusCode, "01");
  EXPECT_EQ(first.Time, "April 28, 2015 9:01 am");
  EXPECT_EQ(first.Location.City, "HANNA CITY");
  EXPECT_EQ(first.Location.PostalCode, "61536");
  EXPECT_EQ(first.Location.Country, "US");
  EXPECT_EQ(t.Packages[0].Activity[1].Description, "Out for Delivery");
  EXPECT_EQ(t.Packages[0].Activity[1].StatusCode, "OF");
}

TEST(TrackAnswer, ErrorFixtures) {
  auto t = Tracked(Fixture("track_not_found.xml"));
  ASSERT_EQ(t.Errors.size(), 1u);
  EXPECT_EQ(t.Errors[0].Code, "-2147219302");
  EXPECT_EQ(t.ShipmentId, "9102901000462189604217");
  ASSERT_EQ(t.Packages.size(), 1u);
  // The one package stays in the result even when there is nothing to report, so a caller finds
  // the tracking number at index 0 in both cases.
  EXPECT_FALSE(t.Packages[0].Activity.present());
  EXPECT_EQ(t.Service.Code, "0");

  // A batch answer: the first TrackInfo is used.
  auto batch = Tracked(Fixture("track_batch.xml"));
  EXPECT_EQ(batch.ShipmentId, "9102901000462189604217");
  EXPECT_EQ(batch.DeliveryDetail.Code, "01");
  EXPECT_FALSE(batch.Errors.present());

  auto doc = Tracked(Fixture("error_authorization_failure.xml"));
  // The document is no TrackResponse, yet it gives just its own error and no second entry about
  // the document element.
  ASSERT_EQ(doc.Errors.size(), 1u);
  EXPECT_EQ(doc.Errors[0].Code, "80040B1A");
  EXPECT_EQ(doc.ShipmentId, "");
  // The country is set for both ends even though no address was read.
  EXPECT_EQ(doc.Origin.Country, "US");
  EXPECT_EQ(doc.Destination.Country, "US");
  // With no service code in the document the number is 0, and it is written out like any other.
  EXPECT_EQ(doc.Service.Code, "0");
  ASSERT_EQ(doc.Packages.size(), 1u);
  EXPECT_EQ(doc.Packages[0].TrackingNumber, "");
  EXPECT_FALSE(doc.Packages[0].Activity.present());
}

TEST(TrackAnswer, DeliveryRules) {
  // `summary` supplies the event text and code, which the rules below depend on; date and time are
  // the same in all bodies. `details` is the number of TrackDetail elements that follow.
  auto body = [](const char* summary, int details) {
    std::string s = "<TrackResponse><TrackInfo ID=\"X1\"><StatusSummary>done</StatusSummary><TrackSummary>";
    s += summary;
    s += "<EventDate>May 1</EventDate><EventTime>1:00 pm</EventTime></TrackSummary>";
    for (int i = 0; i < details; ++i) s += "<TrackDetail><Event>step " + std::to_string(i) + "</Event></TrackDetail>";
    return s + "</TrackInfo></TrackResponse>";
  };
  // The word "Delivered" without an event code is no delivery: neither time nor detail is filled
  // in. The summary still counts as one activity.
  auto a = Tracked(body("<Event>Delivered</Event>", 0));
  EXPECT_EQ(a.DeliveredTime, "");
  EXPECT_EQ(a.DeliveryDetail.Code, "");
  EXPECT_EQ(a.Packages[0].Activity.size(), 1u);

  // The reverse case: the text doesn't say delivered, but code I0 makes it so. The description
  // comes from StatusSummary ("done") and not from the event text.
  auto b = Tracked(body("<Event>Left at door</Event><EventCode>I0</EventCode>", 1));
  EXPECT_EQ(b.DeliveryDetail.Code, "I0");
  EXPECT_EQ(b.DeliveryDetail.Desc, "done");
  EXPECT_EQ(b.DeliveredTime, "May 1 1:00 pm");

  // A summary with an empty Event adds no activity, so three details give three activities and not
  // four, and no delivery time is set.
  auto c = Tracked(body("<Event></Event><EventCode>10</EventCode>", 3));
  EXPECT_EQ(c.DeliveredTime, "");
  ASSERT_EQ(c.Packages[0].Activity.size(), 3u);
  EXPECT_EQ(c.Packages[0].Activity[2].Description, "step 2");
}

// An answer that tracks nothing keeps the one package, empty, and says why;
// a document of another kind is not read for tracking at all.
TEST(TrackAnswer, AnswersThatTrackNothingSayWhy) {
  // Pairs of a body and the one entry expected for it. The foreign documents do contain a
  // TrackInfo, to show that the document element decides and not what lies inside.
  const std::pair<const char*, const char*> cases[] = {
      {"<TrackResponse/>", "the answer holds no tracking information"},
      {"<TrackResponse><Note>x</Note></TrackResponse>", "the answer holds no tracking information"},
      {"<AddressValidateResponse><TrackInfo ID=\"9400\"><TrackSummary><Event>Delivered</Event></TrackSummary>"
       "<TrackDetail><Event>Out</Event></TrackDetail></TrackInfo></AddressValidateResponse>",
       "the answer's document element is <AddressValidateResponse>, not <TrackResponse>"},
      // Nothing in it is read, so nothing in it fails to read either.
      {"<AddressValidateResponse><TrackInfo ID=\"9400\"><ServiceTypeCode>x</ServiceTypeCode></TrackInfo>"
       "</AddressValidateResponse>",
       "the answer's document element is <AddressValidateResponse>, not <TrackResponse>"},
  };
  for (const auto& [body, entry] : cases) {
    SCOPED_TRACE(body);
    std::string unread;
    auto t = Tracked(body, &unread);
    // No read failure in any row. The last body has a service code of "x", which would fail the
    // read inside a TrackResponse.
    EXPECT_EQ(unread, "");
    ASSERT_EQ(t.Errors.size(), 1u);
    EXPECT_EQ(t.Errors[0].Code, "");
    EXPECT_EQ(t.Errors[0].Description, entry);
    EXPECT_EQ(t.ShipmentId, "");
    EXPECT_EQ(t.DeliveredTime, "");
    // Even here the result holds one package, with an empty number and no activity.
    ASSERT_EQ(t.Packages.size(), 1u);
    EXPECT_EQ(t.Packages[0].TrackingNumber, "");
    EXPECT_FALSE(t.Packages[0].Activity.present());
  }
}

// The elements are read in document order and the read stops at "x1". The city before it is kept,
// the one after it is not, and the service code stays at 0.
TEST(TrackAnswer, ABadServiceCodeKeepsWhatCameBefore) {
  std::string why;
  auto t = Tracked(
      "<TrackResponse><TrackInfo ID=\"Z9\"><DestinationCity>A</DestinationCity><ServiceTypeCode>x1</ServiceTypeCode>"
      "<OriginCity>B</OriginCity></TrackInfo></TrackResponse>",
      &why);
  // The failure is reported through the message alone, as the fields read before it are still
  // returned.
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(t.ShipmentId, "Z9");
  EXPECT_EQ(t.Destination.City, "A");
  EXPECT_EQ(t.Origin.City, "");
  EXPECT_EQ(t.Service.Code, "0");
}

TEST(SCANAnswer, FormNumberAndImage) {
  std::string why;
  auto a = scan::ParseSCANResponse(
      "<SCANResponse><SCANFormNumber>9475711201080301170035</SCANFormNumber><SCANFormImage>JVBERi0x</SCANFormImage>"
      "</SCANResponse>",
      &why);
  ASSERT_TRUE(a) << why;
  EXPECT_EQ(a->SCANFormNumber, "9475711201080301170035");
  EXPECT_EQ(a->SCANFormImage, "JVBERi0x");
  // An error document reads without failure and leaves the fields empty. An empty form number
  // therefore means that the caller has to look at what ReadUSPSError gives.
  a = scan::ParseSCANResponse(Fixture("error_authorization_failure.xml"), &why);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->SCANFormNumber, "");
  // An empty text has no document element, so this is a failed read and not an empty answer.
  EXPECT_FALSE(scan::ParseSCANResponse("", &why));
}

TEST(Answers, TruncatedRecordedAnswersFailEveryReadWithoutACrash) {
  const char* files[] = {"error_authorization_failure.xml", "intlratev2_retail.xml", "intlratev2_service_error.xml",
                         "ratev4_commercial_plus.xml",      "ratev4_package_error.xml", "ratev4_recorded_success.xml",
                         "ratev4_retail_multiple.xml",      "track_batch.xml",         "track_delivered.xml",
                         "track_not_found.xml",             "verify_address_not_found.xml",
                         "verify_valid_recorded.xml"};
  for (const char* f : files) {
    const std::string whole = Fixture(f);
    std::string why;
    // The complete file has to be readable first; otherwise the failures expected below would
    // prove nothing about the cuts.
    ASSERT_TRUE(ReadUSPSError(whole, &why)) << f << ": " << why;
    // Every cut inside the document element fails every read.
    size_t root_end = whole.rfind('>');
    // A cut before the last '>' leaves the document element unclosed. Later cuts are not tried,
    // since they could take away just trailing blanks and leave a whole document. The step of 29
    // spreads the cuts over tags, attributes and text without trying all of them, and the first
    // one, at 0, is the empty text.
    for (size_t n = 0; n < root_end; n += 29) {
      SCOPED_TRACE(std::string(f) + " cut at " + std::to_string(n));
      std::string cut = whole.substr(0, n);
      // One message per reader, so that a reader which fails without giving a reason is not
      // covered by the message of another.
      std::string e1, e2, e3, e4, e5, e6;
      EXPECT_FALSE(ReadUSPSError(cut, &e1));
      EXPECT_FALSE(domestic::ParseRateV4Response(cut, &e2));
      EXPECT_FALSE(international::ParseIntlRateV2Response(cut, &e3));
      EXPECT_FALSE(domestic::ParseAddressValidateResponse(cut, &e4));
      // The result is not tested, because this parser returns what it had read before the cut. Its
      // failure shows in e5, which the loop below checks with the others.
      domestic::ParseTrackResponse(cut, &e5);
      EXPECT_FALSE(scan::ParseSCANResponse(cut, &e6));
      for (const auto* e : {&e1, &e2, &e3, &e4, &e5, &e6}) EXPECT_FALSE(e->empty());
    }
  }
}

}  // namespace
}  // namespace zv::usps
