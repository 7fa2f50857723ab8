// Answer records and mappings of the Stamps adapter, on recorded answers
// (moved to the v39 namespace) and on small answers that show one fault each.
#include <gtest/gtest.h>

#include "stamps/carrier.h"
#include "tests/stamps/stamps_test_util.h"

namespace zv::stamps {
namespace {

using test::Answer;
using test::BodyContent;
using test::ParamsFrom;
using test::RawFixture;
using test::V39Fixture;

// Takes the text of a whole SOAP envelope, cuts out the body's content with BodyContent and hands
// it to the answer type's own Decode. The result is empty when the answer is refused, and the
// reason is then in *error. The error text therefore means something only after a call that gave
// no value.
template <class T>
std::optional<T> DecodeEnvelope(const std::string& envelope, std::string* error) {
  return T::Decode(BodyContent(envelope), error);
}

// Plain capitalising gives "PDF" as "Pdf" and "EPL2" as "Epl2", but "AZpl", "BZpl",
// "EncryptedPngUrl" and "PrintOncePdf" have capitals inside that no such rule can produce, so
// those spellings must be known ones. The input's own case does not matter: "azpl" and "AZPL" both
// end as "AZpl".
TEST(StampsNames, ProperCaseImageType) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"AZPL", "AZpl"}, {"azpl", "AZpl"}, {"BzPl", "BZpl"}, {"EncryptedPNGURL", "EncryptedPngUrl"},
      {"printoncepdf", "PrintOncePdf"}, {"pdf", "Pdf"}, {"PDF", "Pdf"}, {"png", "Png"}, {"zpl", "Zpl"},
      {"gif", "Gif"}, {"", ""}, {"EPL2", "Epl2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProperCaseImageType(c.in), c.out) << c.in;
  // An empty type stays empty in ProperCaseImageType; the default of "Png" comes in only through
  // LabelImageType. Moving the default into the first function would break the empty case in the
  // table above.
  EXPECT_EQ(LabelImageType(""), "Png");
  EXPECT_EQ(LabelImageType("PDF"), "Pdf");
}

// Codes are matched with their case, so "us-pm" is as unknown as "US-GG" or an empty code. An
// unknown code still yields a text to show and is no failure.
TEST(StampsNames, ServiceNamesAndDeliveryDays) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {
      {"US-PM", "USPS Priority Mail"},        {"US-PMI", "USPS Priority Mail International"},
      {"US-XM", "USPS Express Mail"},         {"US-EMI", "USPS Express Mail International"},
      {"US-PP", "USPS Parcel Post"},          {"US-MM", "USPS Media Mail"},
      {"US-FC", "USPS First Class Mail"},     {"US-FCI", "USPS First Class Mail International"},
      {"US-BP", "USPS Bound Printed Matter"}, {"US-LM", "USPS Library Mail"},
      {"US-PS", "USPS Parcel Select"},        {"US-CM", "USPS Critical Mail"},
      {"US-GG", "Unknown service code"},      {"us-pm", "Unknown service code"},
      {"", "Unknown service code"},
  };
  for (const Case& c : cases) EXPECT_EQ(ServiceName(c.code), c.name) << c.code;

  // A count comes back only when the entire text is one whole number. The range "1-3" gives 0
  // rather than 1 or 3, and a leading blank or a decimal point gives 0 as well, so a reader of the
  // result must take 0 as "no single number known", not as same-day delivery.
  struct Days {
    const char* text;
    int64_t days;
  } days[] = {{"2", 2}, {"1-3", 0}, {"", 0}, {" 2", 0}, {"2.5", 0}, {"10", 10}, {"x", 0}};
  for (const Days& d : days) EXPECT_EQ(DeliveryDays(d.text), d.days) << d.text;
}

// An address without a country counts as domestic, and so does "AP". The comparison keeps case, so
// "us" is treated as foreign.
TEST(StampsNames, DomesticDestinations) {
  EXPECT_TRUE(IsDomestic(""));
  EXPECT_TRUE(IsDomestic("US"));
  EXPECT_TRUE(IsDomestic("AP"));
  EXPECT_FALSE(IsDomestic("us"));
  EXPECT_FALSE(IsDomestic("CA"));
}

// Cutting at single blanks would leave an empty piece between two blanks and another after a
// trailing one. Both are dropped, so the last input gives two URLs and not four pieces, and an
// empty text gives an empty list rather than a list holding one empty string.
TEST(StampsNames, SplitURLsDropsEmptyPieces) {
  EXPECT_EQ(SplitURLs(""), std::vector<std::string>{});
  EXPECT_EQ(SplitURLs("https://a/1"), std::vector<std::string>{"https://a/1"});
  // The extra parentheses around the expected vector are needed: the preprocessor splits macro
  // arguments at commas inside braces, so EXPECT_EQ would otherwise see three arguments.
  EXPECT_EQ(SplitURLs("https://a/1 https://a/2"), (std::vector<std::string>{"https://a/1", "https://a/2"}));
  EXPECT_EQ(SplitURLs("https://a/1  https://a/2 "), (std::vector<std::string>{"https://a/1", "https://a/2"}));
}

// CheckMediaURL returns the reason for a refusal, or nothing when the URL may be fetched. A URL
// passes over https either by matching the endpoint's host and port, or by matching an entry of
// the media host list or a subdomain of one. A match by name needs a dot before the entry:
// "swsim.stamps.com" passes for "stamps.com", "evilstamps.com" does not. An entry without a port
// covers just 443, so "stamps.com:443" passes and "stamps.com:8443" fails.
TEST(StampsMedia, OnlyHttpsURLsOfTheCarrierAreFetched) {
  // The unusual port matters: the first two cases differ in nothing but 8443 against 9443, which
  // shows that sharing the endpoint's host is not enough.
  const std::string endpoint = "https://127.0.0.1:8443/swsim/swsimv39.asmx";
  struct Case {
    const char* url;
    const char* media_hosts;
    bool allowed;
  } cases[] = {
      {"https://127.0.0.1:8443/label/1.png", "stamps.com", true},  // the endpoint's own host and port
      {"https://127.0.0.1:9443/label/1.png", "stamps.com", false},  // same host, other port
      {"http://127.0.0.1:8443/label/1.png", "stamps.com", false},   // plain http
      {"HTTPS://127.0.0.1:8443/x", "stamps.com", true},
      {"https://swsim.stamps.com/label/label.ashx/label-200.png", "stamps.com", true},
      {"https://swsim.testing.stamps.com/l.png?x=1", "stamps.com", true},
      {"https://stamps.com/l.png", "stamps.com", true},
      {"https://stamps.com:443/l.png", "stamps.com", true},
      {"https://stamps.com:8443/l.png", "stamps.com", false},
      {"https://evilstamps.com/l.png", "stamps.com", false},
      {"https://stamps.com.evil.example/l.png", "stamps.com", false},
      {"https://stamps.com@evil.example/l.png", "stamps.com", false},
      {"https://user:pw@swsim.stamps.com/l.png", "stamps.com", false},
      {"https://evil.example\\@swsim.stamps.com/", "stamps.com", false},
      {"https://swsim.stamps.com /l.png", "stamps.com", false},
      {"https://[::1]:8443/l.png", "stamps.com", false},
      {"file:///etc/passwd", "stamps.com", false},
      {"ftp://swsim.stamps.com/l.png", "stamps.com", false},
      {"gopher://127.0.0.1:8443/", "stamps.com", false},
      {"//swsim.stamps.com/l.png", "stamps.com", false},
      {"", "stamps.com", false},
      {"https:///l.png", "stamps.com", false},
      {"https://labels.example.net/l.png", "stamps.com, example.net", true},
      {"https://labels.example.net/l.png", "", false},
      {"https://10.0.0.5:444/l.png", "10.0.0.5:444", true},
      {"https://10.0.0.5/l.png", "10.0.0.5:444", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // User info, a backslash or a blank in the authority part is refused outright, even when the
    // host after it is a listed one. URL readers can disagree on where the host begins in such
    // texts, and then the host that was checked need not be the host that is contacted.
    auto why = CheckMediaURL(c.url, endpoint, c.media_hosts);
    // The sense is turned round here, because a value in the result means refusal. The reason is
    // printed when a URL is refused that the table allows.
    EXPECT_EQ(!why.has_value(), c.allowed) << why.value_or("");
  }
}

// Pins the typed fields of two recorded rates, then sends both through ToXML and Decode again, so
// that reader and writer are held to the same element names and number formats.
TEST(StampsRates, RecordedAnswerDecodes) {
  std::string error;
  auto r = DecodeEnvelope<GetRatesResponse>(V39Fixture("getrates_success.xml"), &error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->Rates.size(), 2u);
  const RateV14& pm = r->Rates[0];
  EXPECT_EQ(pm.ServiceType, "US-PM");
  EXPECT_DOUBLE_EQ(pm.Amount, 12.17);
  // The delivery days stay text at this level, since a range has no integer form. MapRates turns
  // them into a number later, and "1-3" becomes 0 there.
  EXPECT_EQ(pm.DeliverDays, "1-3");
  EXPECT_DOUBLE_EQ(pm.WeightOz, 192);
  EXPECT_EQ(pm.Length, 3);
  EXPECT_DOUBLE_EQ(pm.InsuredValue, 100);
  EXPECT_TRUE(pm.NonMachinable);
  EXPECT_TRUE(pm.IsIntraBMC);
  EXPECT_EQ(pm.Zone, 1);
  EXPECT_EQ(pm.RateCategory, 7500);
  EXPECT_EQ(pm.ToState, "CA");
  // Must be an ASSERT: the lines below index into the list, and going on with a shorter one would
  // read past its end.
  ASSERT_GE(pm.AddOns.size(), 4u);
  EXPECT_EQ(pm.AddOns[0].AddOnType, "US-A-INS");
  EXPECT_DOUBLE_EQ(pm.AddOns[0].Amount, 2.6);
  EXPECT_EQ(pm.AddOns[0].ProhibitedWithAnyOf.size(), 5u);
  EXPECT_EQ(pm.AddOns[1].MissingData, "CODValue");
  EXPECT_EQ(r->Rates[1].ServiceType, "US-XM");
  EXPECT_DOUBLE_EQ(r->Rates[1].Amount, 22.09);

  // Each rate written back reads back the same.
  for (const RateV14& rate : r->Rates) {
    // The rate is put under a wrapper element in the service's namespace and parsed from text
    // again, so Decode meets it as a child element, the way it stands in an answer. Decoding the
    // element in memory would skip the writing and parsing of the text.
    xml::Element wrapper("Wrap", test::kNS);
    wrapper.Append(rate.ToXML());
    auto doc = xml::Document::Parse(wrapper.Compact());
    ASSERT_TRUE(doc);
    auto again = RateV14::Decode(doc->Root().Child("Rate"), &error);
    ASSERT_TRUE(again) << error;
    // Comparing the written XML covers every value that ToXML writes, not just those checked by
    // name above. A field that ToXML leaves out would not show here, which is why the number of
    // add-ons is compared separately.
    EXPECT_EQ(again->ToXML().Compact(), rate.ToXML().Compact());
    EXPECT_EQ(again->AddOns.size(), rate.AddOns.size());
  }
}

// The raw fixture has the same element names as the one above and differs in its namespace. The
// refusal therefore shows that the root is matched by name and namespace together, even though the
// message names just the element.
TEST(StampsRates, AnswerInAnOlderNamespaceIsRefused) {
  std::string error;
  EXPECT_FALSE(DecodeEnvelope<GetRatesResponse>(RawFixture("getrates_success.xml"), &error));
  EXPECT_NE(error.find("expected element <GetRatesResponse>"), std::string::npos) << error;
}

// Follows an add-on from the shipping parameters to the price. With insurance US-PM goes from
// 12.17 to 12.17 + 2.6 = 14.77, while US-XM stays at 22.09 because an add-on counts only for a
// rate that offers it. With US-A-RR as well, 2.70 more makes 17.47, and US-XM rises by the same
// 2.70 to 24.79.
TEST(StampsRates, AddOnPricing) {
  std::string error;
  auto answer = DecodeEnvelope<GetRatesResponse>(V39Fixture("getrates_success.xml"), &error);
  ASSERT_TRUE(answer) << error;
  struct Case {
    const char* name;
    const char* params;
    double pm_rate;
    // Add-on types in the order the answer lists them, not the order of the request: asking for
    // US-A-RR before US-A-INS still gives US-A-INS first.
    std::vector<std::string> pm_details;
    double xm_rate;
  } cases[] = {
      {"no add-ons keep the amounts", R"({"packages":[{"weight":1}]})", 12.17, {}, 22.09},
      {"insured first package", R"({"packages":[{"weight":1,"insured_value":100}]})", 14.77, {"US-A-INS"}, 22.09},
      // "US-A-SC" asked for and added for the DIRECT signature: priced once.
      {"signature asked for twice", R"({"addons":["US-A-SC"],"packages":[{"weight":1,"signature_type":"DIRECT"}]})",
       14.52, {"US-A-SC"}, 22.09},
      {"insurance asked for and added", R"({"addons":["US-A-INS"],"packages":[{"weight":1,"insured_value":100}]})",
       14.77, {"US-A-INS"}, 22.09},
      {"requested add-ons in the answer's order", R"({"addons":["US-A-RR","US-A-INS"],"packages":[{"weight":1}]})",
       17.47, {"US-A-INS", "US-A-RR"}, 24.79},
      {"unknown add-on ignored", R"({"addons":["US-A-NOPE"]})", 12.17, {}, 22.09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shipping::Params p = ParamsFrom(c.params);
    // Called for what it does to p, not for the request it returns: it adds the add-ons that
    // follow from the first package's insured value and signature type to p.Addons. MapRates reads
    // that list next, so without this call, or with the two swapped, the "insured first package"
    // case would stay at 12.17.
    BuildRateRequest(p, "id", "2024-03-05");
    shipping::Rates rates = MapRates(*answer, p.Addons);
    // Present and empty are two different states: the list of errors is given and holds nothing.
    // Both checks are needed, since an absent list would also have no entries.
    EXPECT_TRUE(rates.Errors.present());
    EXPECT_TRUE(rates.Errors.empty());
    ASSERT_EQ(rates.Rates.size(), 2u);
    const shipping::Rate& pm = rates.Rates[0];
    EXPECT_EQ(pm.Desc, "USPS Priority Mail");
    EXPECT_EQ(pm.ServiceCode, "US-PM");
    EXPECT_EQ(pm.PackageType, "Package");
    EXPECT_EQ(pm.DeliveryDays, 0);  // "1-3"
    // The rate itself carries no currency, while its add-on details below say "USD". A caller that
    // reads the currency must cope with the empty one.
    EXPECT_EQ(pm.Currency, "");
    EXPECT_DOUBLE_EQ(pm.Rate, c.pm_rate);
    std::vector<std::string> details;
    for (const auto& d : pm.RateDetail) {
      details.push_back(d.Type);
      EXPECT_EQ(d.Currency, "USD");
    }
    EXPECT_EQ(details, c.pm_details);
    EXPECT_DOUBLE_EQ(rates.Rates[1].Rate, c.xm_rate);
    EXPECT_EQ(rates.Rates[1].Desc, "USPS Express Mail");
  }
}

// Built by hand so that rounding shows. Without an add-on 3.14159 passes through untouched; with
// one, 3.14159 + 1.005 = 4.14659 becomes 4.15. The add-on's own detail keeps 1.005, so the details
// need not add up to the rounded price to the last digit.
TEST(StampsRates, SumsAreBroughtToCentsOnlyWhenAnAddOnIsAdded) {
  GetRatesResponse answer;
  RateV14 r;
  r.ServiceType = "US-FC";
  r.Amount = 3.14159;
  // No decoder runs here, so the flag that an amount was stated has to be set by hand. It is what
  // lets a stated price of 0 be told from no price at all.
  r.HasAmount = true;
  r.DeliverDays = "2";
  r.DeliveryDate = "2024-03-07";
  answer.Rates.push_back(r);
  // push_back has copied r, so the first entry stays US-FC without add-ons. The same variable goes
  // on as the second rate with the amount, flag and dates already set, which leaves the service
  // and the add-on as the differences.
  r.ServiceType = "US-PS";
  AddOnV6 a;
  a.AddOnType = "US-A-INS";
  a.Amount = 1.005;
  r.AddOns.push_back(a);
  answer.Rates.push_back(r);
  auto rates = MapRates(answer, {"US-A-INS", "US-A-INS"});
  ASSERT_EQ(rates.Rates.size(), 2u);
  EXPECT_DOUBLE_EQ(rates.Rates[0].Rate, 3.14159);
  EXPECT_EQ(rates.Rates[0].DeliveryDays, 2);
  EXPECT_EQ(rates.Rates[0].EstDeliveryTime, "2024-03-07");
  EXPECT_DOUBLE_EQ(rates.Rates[1].Rate, 4.15);
  ASSERT_EQ(rates.Rates[1].RateDetail.size(), 1u);  // asked for twice, priced once
  EXPECT_DOUBLE_EQ(rates.Rates[1].RateDetail[0].Amount, 1.005);

  // An answer without rates maps to a list that is present and empty, not to an absent one.
  auto empty = MapRates(GetRatesResponse{}, {});
  EXPECT_TRUE(empty.Rates.present());
  EXPECT_TRUE(empty.Rates.empty());
}

// A service the answer gives no price for is left out, never quoted at 0
// (nor at its add-ons alone); a stated 0 stays a price.
TEST(StampsRates, ServicesWithoutAPriceAreLeftOut) {
  const std::string xm_amount = "<Amount>22.09</Amount>";
  const std::string recorded = V39Fixture("getrates_success.xml");
  // Guards the replacements below: if the fixture no longer held this text, they would have
  // nothing to replace and the cases would not test what their names say.
  ASSERT_NE(recorded.find(xm_amount), std::string::npos);
  // The parameters are the same for all cases and ask for insurance, so a priced US-PM is 12.17 +
  // 2.6 = 14.77. In the last case US-PM offers the 2.6 add-on but states no amount of its own, and
  // must not appear at 2.6.
  struct Case {
    const char* name;
    std::string answer;
    std::vector<std::string> services;  // quoted, in order
    std::vector<double> prices;
    std::string entry;  // "" for none
  } cases[] = {
      {"recorded: both priced", recorded, {"US-PM", "US-XM"}, {14.77, 22.09}, ""},
      {"one without its Amount", test::ReplaceAll(recorded, xm_amount, ""), {"US-PM"}, {14.77},
       "the answer gives no price for USPS Express Mail (US-XM); left out of the rates"},
      {"a stated 0 is a price", test::ReplaceAll(recorded, xm_amount, "<Amount>0</Amount>"), {"US-PM", "US-XM"},
       {14.77, 0}, ""},
      {"none priced, the insured add-on offered",
       Answer("GetRatesResponse",
              "<Rates><Rate><ServiceType>US-PM</ServiceType><AddOns><AddOnV6><Amount>2.6</Amount><AddOnType>US-A-INS"
              "</AddOnType></AddOnV6></AddOns></Rate><Rate><ServiceType>US-GG</ServiceType></Rate></Rates>"),
       {}, {},
       "the answer gives no price for USPS Priority Mail (US-PM), Unknown service code (US-GG); left out of the rates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto answer = DecodeEnvelope<GetRatesResponse>(c.answer, &error);
    ASSERT_TRUE(answer) << error;
    shipping::Params p = ParamsFrom(R"({"packages":[{"weight":1,"insured_value":100}]})");
    BuildRateRequest(p, "id", "2024-03-05");
    shipping::Rates rates = MapRates(*answer, p.Addons);
    std::vector<std::string> services;
    std::vector<double> prices;
    for (const auto& r : rates.Rates) {
      services.push_back(r.ServiceCode);
      prices.push_back(r.Rate);
    }
    EXPECT_EQ(services, c.services);
    // Vectors of double are compared exactly here, with none of the tolerance of EXPECT_DOUBLE_EQ.
    // The sum with its add-on must therefore be the very double that the literal 14.77 gives,
    // which holds because MapRates brings such sums to cents.
    EXPECT_EQ(prices, c.prices);
    if (c.entry.empty()) {
      EXPECT_TRUE(rates.Errors.empty());
    } else {
      // However many services have no price, they share one entry that names them in the answer's
      // order. Its type is "Warning", as the remaining rates are still usable.
      ASSERT_EQ(rates.Errors.size(), 1u);
      EXPECT_EQ(rates.Errors[0].Description, c.entry);
      EXPECT_EQ(rates.Errors[0].Type, "Warning");
    }
  }
}

// For a rates answer, one value that does not read fails the whole decode, even deep inside an
// add-on. The echoed Rate of a label answer is treated differently, see EchoedRateIsReadLeniently.
TEST(StampsRates, ValuesThatDoNotFitTheirTypeFailTheAnswer) {
  // Blanks around a boolean are accepted, blanks around a number are not. NaN and infinities are
  // refused although common number parsers take them, and so is 1e400, since the largest double is
  // about 1.8e308. The AddOnV5 case passes with a broken amount because an element of that name is
  // never looked at.
  struct Case {
    const char* name;
    const char* rate;
    bool ok;
  } cases[] = {
      {"plain", "<Amount>1.5</Amount><Zone>2</Zone><NonMachinable> true </NonMachinable>", true},
      {"empty amount", "<Amount></Amount>", false},
      {"blank around amount", "<Amount> 1.5</Amount>", false},
      {"letters in a weight", "<WeightLb>two</WeightLb>", false},
      {"decimal zone", "<Zone>1.5</Zone>", false},
      {"empty switch", "<CubicPricing></CubicPricing>", false},
      {"word switch", "<IsIntraBMC>yes</IsIntraBMC>", false},
      {"add-on amount", "<AddOns><AddOnV6><Amount>x</Amount><AddOnType>US-A-SC</AddOnType></AddOnV6></AddOns>",
       false},
      {"NaN amount", "<Amount>NaN</Amount>", false},
      {"infinite amount", "<Amount>inf</Amount>", false},
      {"infinity in a weight", "<WeightOz>-infinity</WeightOz>", false},
      {"NaN add-on amount", "<AddOns><AddOnV6><Amount>nan</Amount></AddOnV6></AddOns>", false},
      {"amount beyond a double", "<Amount>1e400</Amount>", false},
      {"older add-on names are not this version's and are not read",
       "<AddOns><AddOnV5><Amount>x</Amount></AddOnV5></AddOns>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto r = DecodeEnvelope<GetRatesResponse>(Answer("GetRatesResponse", std::string("<Rates><Rate>") + c.rate +
                                                                              "</Rate></Rates>"),
                                              &error);
    EXPECT_EQ(r.has_value(), c.ok) << error;
    // A refusal has to come with a text. The error string is new for each case, so a text left by
    // an earlier one cannot satisfy this check.
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(StampsLabel, RecordedAnswerDecodes) {
  std::string error;
  auto r = DecodeEnvelope<CreateIndiciumResponse>(V39Fixture("createindicium_success.xml"), &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->TrackingNumber, "9101010521290895036903");
  EXPECT_DOUBLE_EQ(r->RateAmount, 10.36);
  EXPECT_DOUBLE_EQ(r->Charges, 12.21);  // 10.36 + the insurance add-on's 1.85
  EXPECT_TRUE(r->ChargesRead);
  EXPECT_TRUE(r->RateUnread.empty());
  // Base line for the lenient cases below: a label answer whose Rate reads in full gives no
  // warnings.
  EXPECT_TRUE(LabelWarnings(*r).empty());
  EXPECT_EQ(r->StampsTxID, "0dd49299-d89c-4997-b8ac-28db5542edc9");
  EXPECT_EQ(r->URL, "https://swsim.testing.stamps.com/label/label.ashx/label-200.png");
  EXPECT_FALSE(DecodeEnvelope<CreateIndiciumResponse>(RawFixture("createindicium_success.xml"), &error));
}

// The label is paid for once its answer comes: a value of the echoed Rate
// that does not read loses neither the label's ids nor the charges that do
// read, and each is a warning.
TEST(StampsLabel, EchoedRateIsReadLeniently) {
  const std::string recorded = V39Fixture("createindicium_success.xml");
  // Makes a variant of the recorded answer and first checks that the text to replace is there, so
  // a changed fixture shows up as a failure here instead of as an unchanged answer.
  auto with = [&](const std::string& from, const std::string& to) {
    EXPECT_NE(recorded.find(from), std::string::npos) << from;
    return test::ReplaceAll(recorded, from, to);
  };
  // Serves as an anchor: it is replaced by itself plus new elements, which puts a faulty <Zone> or
  // <CubicPricing> inside the Rate without removing anything from it.
  const std::string dim = "<DimWeighting>N</DimWeighting>";
  const std::string no_charge = "the answer gives no charge for the label (Rate/Amount); charges shown as 0";
  // What decides the charges is whether the amounts read. A bad zone or weight leaves 10.36 + 1.85
  // = 12.21 and adds a warning. A bad amount, of the rate or of an add-on, makes the charges 0 and
  // the warning says so; the part that did read, such as 10.36 alone, is not passed off as the
  // total. Two bad values give two warnings, in the order of the answer.
  struct Case {
    const char* name;
    std::string answer;
    double charges;
    std::vector<std::string> warnings;
  } cases[] = {
      {"integer with letters", with(dim, dim + "<Zone>1a</Zone>"), 12.21,
       {"the answer's Rate does not read: cannot read \"1a\" as an integer in element <Zone>"}},
      {"blank after a weight", with("<WeightOz>192</WeightOz>", "<WeightOz>192.0 </WeightOz>"), 12.21,
       {"the answer's Rate does not read: cannot read \"192.0 \" as a number in element <WeightOz>"}},
      {"two values", with(dim, dim + "<Zone>1a</Zone><CubicPricing>maybe</CubicPricing>"), 12.21,
       {"the answer's Rate does not read: cannot read \"1a\" as an integer in element <Zone>",
        "the answer's Rate does not read: cannot read \"maybe\" as a boolean in element <CubicPricing>"}},
      {"the amount", with("<Amount>10.36</Amount>", "<Amount>ten</Amount>"), 0,
       {"the answer's Rate does not read: cannot read \"ten\" as a number in element <Amount>; charges shown as 0"}},
      {"an add-on's amount not finite", with("<Amount>1.85</Amount>", "<Amount>NaN</Amount>"), 0,
       {"the answer's Rate does not read: cannot read \"NaN\" as a number in element <Amount>; charges shown as 0"}},
      {"no amount", with("<Amount>10.36</Amount>", ""), 0, {no_charge}},
      {"no rate", Answer("CreateIndiciumResponse", "<TrackingNumber>9101010521290895036903</TrackingNumber>"
                                                   "<StampsTxID>0dd49299-d89c-4997-b8ac-28db5542edc9</StampsTxID>"),
       0, {no_charge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto r = DecodeEnvelope<CreateIndiciumResponse>(c.answer, &error);
    // The decode must succeed in every case of the table, including the one with no Rate at all:
    // the tracking number and transaction id have to reach the caller.
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->TrackingNumber, "9101010521290895036903");
    EXPECT_EQ(r->StampsTxID, "0dd49299-d89c-4997-b8ac-28db5542edc9");
    EXPECT_DOUBLE_EQ(r->Charges, c.charges);
    EXPECT_EQ(LabelWarnings(*r), c.warnings);
  }
}

// A service is found by its exact code, case included, and a null pointer means that the answer
// has no such rate. Callers must check for null before using the result.
TEST(StampsLabel, ChooseRateBySeviceType) {
  std::string error;
  auto answer = DecodeEnvelope<GetRatesResponse>(V39Fixture("getrates_success.xml"), &error);
  ASSERT_TRUE(answer);
  ASSERT_NE(ChooseRate(*answer, "US-XM"), nullptr);
  EXPECT_DOUBLE_EQ(ChooseRate(*answer, "US-XM")->Amount, 22.09);
  EXPECT_EQ(ChooseRate(*answer, "US-FC"), nullptr);
  EXPECT_EQ(ChooseRate(*answer, "us-pm"), nullptr);
}

TEST(StampsCleanse, RecordedAnswerAndResidentialIndicator) {
  std::string error;
  auto r = DecodeEnvelope<CleanseAddressResponse>(V39Fixture("cleanseaddress_success.xml"), &error);
  ASSERT_TRUE(r) << error;
  // The name given in the request wins over the one in the answer. Further down the same answer is
  // mapped without "to_name", and then the answer's "John Doe" is used.
  auto v = MapCleanseAddress(ParamsFrom(R"({"to_name":"Geoff"})"), *r);
  EXPECT_EQ(v.Name, "Geoff");
  EXPECT_EQ(v.Addr1, "12959 CORAL TREE PL");
  EXPECT_EQ(v.Addr2, "");
  EXPECT_EQ(v.City, "LOS ANGELES");
  EXPECT_EQ(v.State, "CA");
  EXPECT_EQ(v.ZipCode, "90066");
  EXPECT_EQ(v.ZipCodeAddon, "7020");
  EXPECT_TRUE(v.Match);
  EXPECT_TRUE(v.CityStateZipMatch);
  EXPECT_FALSE(v.Residential);
  EXPECT_EQ(v.Country, "US");
  EXPECT_FALSE(v.Suggestions.present());
  EXPECT_EQ(MapCleanseAddress(ParamsFrom("{}"), *r).Name, "John Doe");

  // The indicator is a word rather than a boolean, and just the exact "Yes" makes an address
  // residential. "Unknown", a lower-case "yes" and no element at all give false, so false does not
  // prove a business address.
  struct Case {
    const char* indicator;
    bool residential;
  } cases[] = {{"<ResidentialDeliveryIndicator>Yes</ResidentialDeliveryIndicator>", true},
               {"<ResidentialDeliveryIndicator>No</ResidentialDeliveryIndicator>", false},
               {"<ResidentialDeliveryIndicator>Unknown</ResidentialDeliveryIndicator>", false},
               {"<ResidentialDeliveryIndicator>yes</ResidentialDeliveryIndicator>", false},
               {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indicator);
    auto a = DecodeEnvelope<CleanseAddressResponse>(
        Answer("CleanseAddressResponse", std::string("<Address><City>X</City></Address>") + c.indicator), &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(MapCleanseAddress({}, *a).Residential, c.residential);
  }
  // An element that is there but empty does not read as a boolean and fails the answer, whereas
  // the absent match elements in the cases above did no harm.
  EXPECT_FALSE(DecodeEnvelope<CleanseAddressResponse>(
      Answer("CleanseAddressResponse", "<AddressMatch></AddressMatch>"), &error));
}

TEST(StampsTrack, RecordedAnswerAndCountryDefault) {
  std::string error;
  auto r = DecodeEnvelope<TrackShipmentResponse>(V39Fixture("trackshipment_success.xml"), &error);
  ASSERT_TRUE(r) << error;
  auto t = MapTrackShipment(*r);
  ASSERT_EQ(t.Packages.size(), 1u);
  // The mapping sees just the answer and leaves the tracking number and the shipment id empty, so
  // a caller that wants them in the result has to set them from its own request.
  EXPECT_EQ(t.Packages[0].TrackingNumber, "");
  const auto& acts = t.Packages[0].Activity;
  ASSERT_EQ(acts.size(), 3u);
  EXPECT_EQ(acts[0].Description, "DELIVERED");
  EXPECT_EQ(acts[0].Time, "2008-02-19T10:32:00");
  EXPECT_EQ(acts[0].StatusCode, "Delivered");
  EXPECT_EQ(acts[0].Location.City, "FORT WAYNE");
  EXPECT_EQ(acts[0].Location.PostalCode, "46809");
  EXPECT_EQ(acts[2].Description, "Electronic Notification");
  EXPECT_EQ(acts[2].Location.City, "");
  EXPECT_EQ(t.ShipmentId, "");
  EXPECT_FALSE(t.Errors.present());

  // An event's own country is kept, and an event without one gets "US". A missing status code has
  // no such default and stays empty.
  auto other = DecodeEnvelope<TrackShipmentResponse>(
      Answer("TrackShipmentResponse",
             "<TrackingEvents><TrackingEvent><Event>A</Event><Country>CA</Country></TrackingEvent>"
             "<TrackingEvent><Event>B</Event></TrackingEvent></TrackingEvents>"),
      &error);
  ASSERT_TRUE(other) << error;
  auto t2 = MapTrackShipment(*other);
  EXPECT_EQ(t2.Packages[0].Activity[0].Location.Country, "CA");
  EXPECT_EQ(t2.Packages[0].Activity[1].Location.Country, "US");
  EXPECT_EQ(t2.Packages[0].Activity[1].StatusCode, "");

  // HasEvents separates an answer with no <TrackingEvents> element from one whose element is
  // empty. The first has no result to show, while the second is a valid result with nothing in it
  // yet and still maps to one package.
  auto hollow = DecodeEnvelope<TrackShipmentResponse>(Answer("TrackShipmentResponse", ""), &error);
  ASSERT_TRUE(hollow);
  EXPECT_FALSE(hollow->HasEvents);  // holds no result: the operation makes it an entry
  auto none = DecodeEnvelope<TrackShipmentResponse>(Answer("TrackShipmentResponse", "<TrackingEvents/>"), &error);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->HasEvents);
  auto t3 = MapTrackShipment(*none);
  ASSERT_EQ(t3.Packages.size(), 1u);
  EXPECT_TRUE(t3.Packages[0].Activity.empty());
}

TEST(StampsAccount, RecordedAnswerAndPurchaseAnswers) {
  std::string error;
  auto a = DecodeEnvelope<GetAccountInfoResponse>(V39Fixture("getaccountinfo_success.xml"), &error);
  ASSERT_TRUE(a) << error;
  EXPECT_DOUBLE_EQ(a->AvailablePostage, 123.45);
  EXPECT_DOUBLE_EQ(a->ControlTotal, 543.21);
  EXPECT_TRUE(a->HasBalance && a->HasAvailablePostage && a->HasControlTotal);
  // Each balance value has its own flag, so a total the answer does not state can be told from one
  // stated as 0. An absent value is accepted, but the two decodes below fail because their value
  // is there and does not read, being infinite or empty.
  auto part = DecodeEnvelope<GetAccountInfoResponse>(
      Answer("GetAccountInfoResponse",
             "<AccountInfo><PostageBalance><AvailablePostage>1</AvailablePostage></PostageBalance></AccountInfo>"),
      &error);
  ASSERT_TRUE(part) << error;
  EXPECT_TRUE(part->HasBalance && part->HasAvailablePostage);
  EXPECT_FALSE(part->HasControlTotal);
  EXPECT_FALSE(DecodeEnvelope<GetAccountInfoResponse>(
      Answer("GetAccountInfoResponse",
             "<AccountInfo><PostageBalance><ControlTotal>inf</ControlTotal></PostageBalance></AccountInfo>"),
      &error));
  EXPECT_FALSE(DecodeEnvelope<GetAccountInfoResponse>(
      Answer("GetAccountInfoResponse", "<AccountInfo><PostageBalance><ControlTotal/></PostageBalance></AccountInfo>"),
      &error));

  // A rejected purchase still decodes: the rejection is content of the answer, carried by the
  // status and the reason, and not a decoding error.
  auto p = DecodeEnvelope<PurchasePostageResponse>(
      Answer("PurchasePostageResponse", "<PurchaseStatus>Rejected</PurchaseStatus><PostageBalance><AvailablePostage>"
                                        "10</AvailablePostage></PostageBalance><RejectionReason>Over limit"
                                        "</RejectionReason>"),
      &error);
  ASSERT_TRUE(p) << error;
  EXPECT_DOUBLE_EQ(p->AvailablePostage, 10);
  EXPECT_EQ(p->RejectionReason, "Over limit");
  EXPECT_EQ(p->PurchaseStatus, "Rejected");
  EXPECT_TRUE(p->HasAvailablePostage && p->BalanceRead);

  // The balance of a purchase answer is read on its own: one that is not
  // a number, or none, leaves the status and the reason standing.
  struct Balance {
    // The two flags answer different questions. HasAvailablePostage says that the element was in
    // the answer, even with "x" or nothing in it; BalanceRead says that a number came out of it.
    // The amount stays 0 in all four cases, so BalanceRead must be checked before the amount is
    // used.
    const char* inner;
    bool given;
  } balances[] = {{"<PostageBalance><AvailablePostage>x</AvailablePostage></PostageBalance>", true},
                  {"<PostageBalance><AvailablePostage></AvailablePostage></PostageBalance>", true},
                  {"<PostageBalance><ControlTotal>5</ControlTotal></PostageBalance>", false},
                  {"", false}};
  for (const Balance& b : balances) {
    SCOPED_TRACE(b.inner);
    auto q = DecodeEnvelope<PurchasePostageResponse>(
        Answer("PurchasePostageResponse", std::string("<PurchaseStatus>Success</PurchaseStatus>") + b.inner +
                                              "<RejectionReason>r</RejectionReason>"),
        &error);
    ASSERT_TRUE(q) << error;
    EXPECT_EQ(q->PurchaseStatus, "Success");
    EXPECT_EQ(q->RejectionReason, "r");
    EXPECT_EQ(q->HasAvailablePostage, b.given);
    EXPECT_FALSE(q->BalanceRead);
    EXPECT_EQ(q->AvailablePostage, 0);
  }

  auto scan = DecodeEnvelope<CreateScanFormResponse>(
      Answer("CreateScanFormResponse", "<ScanFormId>SF1</ScanFormId><Url>https://a/b.pdf</Url>"), &error);
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->ScanFormId, "SF1");
  EXPECT_EQ(scan->Url, "https://a/b.pdf");
}

// The service's session token is a credential: never recorded in clear,
// also when the answer is cut off inside it.
TEST(StampsAnswers, AuthenticatorIsMaskedInRecordedAnswers) {
  const std::string whole = Answer("CancelIndiciumResponse", "<Authenticator>tok-SECRET</Authenticator><X>1</X>");
  EXPECT_EQ(MaskAnswer(whole), Answer("CancelIndiciumResponse", "<Authenticator>****</Authenticator><X>1</X>"));
  // Ends the text three letters into "SECRET", leaving "<Authenticator>tok-SEC" with no closing
  // tag. A mask that searched for the closing tag first would leave this piece in clear.
  const std::string cut = whole.substr(0, whole.find("SECRET") + 3);
  const std::string masked = MaskAnswer(cut);
  EXPECT_EQ(masked.find("SEC"), std::string::npos) << masked;
  EXPECT_NE(masked.find("<Authenticator>****"), std::string::npos) << masked;
  const std::string fixture = V39Fixture("createindicium_success.xml");
  // The fixture has a placeholder where the token was. Comparing with a plain replacement of it
  // shows that masking changes nothing else in the answer.
  EXPECT_EQ(MaskAnswer(fixture), test::ReplaceAll(fixture, "***authenticator***", "****"));
  EXPECT_EQ(MaskAnswer("<a>no token</a>"), "<a>no token</a>");
}

// Covers the name and the namespace of the root one at a time: first another operation's response
// in the right namespace, then the right name in "urn:other". The content is not held to a list,
// so an unknown child or an empty response is still accepted for these two operations.
TEST(StampsAnswers, RootMustBeTheOperationsResponseInTheServiceNamespace) {
  std::string error;
  EXPECT_FALSE(DecodeEnvelope<CancelIndiciumResponse>(Answer("CarrierPickupResponse", ""), &error));
  EXPECT_FALSE(DecodeEnvelope<CarrierPickupResponse>(
      test::Envelope("<CarrierPickupResponse xmlns=\"urn:other\"/>"), &error));
  EXPECT_TRUE(DecodeEnvelope<CarrierPickupResponse>(Answer("CarrierPickupResponse", "<Anything/>"), &error));
  EXPECT_TRUE(DecodeEnvelope<CancelIndiciumResponse>(Answer("CancelIndiciumResponse", ""), &error));
}

}  // namespace
}  // namespace zv::stamps
