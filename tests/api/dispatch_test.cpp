/*
 * Sends JSON texts through DoRequest and checks the envelope that comes back, the record it leaves
 * in the history and the masking of secrets in that record. The fixture registers an adapter named
 * echo-test whose single rate spells out the parameters it received, so a test can read in the
 * answer what the dispatcher passed on; special service values make it slow, large, unencodable or
 * throwing. The history and the environment outlive a test. For that reason the tests compare
 * sizes before and after or take the newest record, and unset the variables they set.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

#include "api/carriers.h"
#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/display.h"
#include "shipping/env.h"

namespace zv::api {
namespace {

// An adapter that answers without a network exchange: it echoes what it was
// given and records one made-up exchange.
class EchoCarrier : public shipping::Carrier {
  // Declares New and the operations defined below, which could not be defined outside the class
  // without it.
  ZV_CARRIER_OPERATIONS
 private:
  // The request New was given, kept as a copy because the operations take no arguments.
  shipping::Request r_;
};

// Packs service, password, mode, length and city into the rate's Desc, separated by bars: a
// request with only the password from-env gives "|from-env|prod|0|". The service doubles as a
// switch for the special cases below. With fail set, the result carries both the data and an
// error.
shipping::OpResult Echo(const shipping::Request& r, bool fail) {
  shipping::OpResult res;
  shipping::Rates rates;
  shipping::Rate rate;
  rate.Desc = r.Params.Service + "|" + r.Params.Password + "|" + (r.Params.DebugMode ? "debug" : "prod") + "|" +
              std::to_string(r.Params.Length) + "|" + r.Params.ShipCity;
  // NaN cannot be written as a JSON number, so this service makes the envelope fail at encoding,
  // after the adapter has succeeded.
  rate.Rate = r.Params.Service == "nan" ? std::nan("") : 10.5;
  rates.Rates.push_back(rate);
  res.Response.Data = rates;
  res.Response.Transactions.push_back({"<req/>", "<resp/>", 200, "https://carrier.test/rate", 1500});
  // 300 << 10 is 307200 bytes, and the tags add 11 to the request and 13 to the answer, so each
  // text exceeds the 256 KiB that the history keeps of one text.
  if (r.Params.Service == "big") {  // exchanges of 300 KiB each way
    res.Response.Transactions.back().Request = "<req>" + std::string(300u << 10, 'q') + "</req>";
    res.Response.Transactions.back().Response = "<resp>" + std::string(300u << 10, 'r') + "</resp>";
  }
  if (fail) res.Err = "carrier said no";
  // Long enough for the other items of a small batch, which do not wait, to finish first.
  if (r.Params.Service == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Thrown after the result is built, so the rate and the exchange in it are lost and the
  // dispatcher has nothing but the exception to work with.
  if (r.Params.Service == "throw") throw std::runtime_error("boom");
  return res;
}

void EchoCarrier::New(const shipping::Request& r) { r_ = r; }
shipping::OpResult EchoCarrier::GetAllRates() { return Echo(r_, false); }
// Fails every time but still returns its rate and exchange, which lets tests check that an error
// does not suppress them.
shipping::OpResult EchoCarrier::SubmitShipment() { return Echo(r_, true); }
shipping::OpResult EchoCarrier::AccountInfo() { return shipping::UnsupportedAction(); }
shipping::OpResult EchoCarrier::CancelPickup() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::CreateManifest() { return shipping::UnsupportedAction(); }
shipping::OpResult EchoCarrier::CreatePickup() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::FindLocations() { return shipping::UnsupportedAction(); }
shipping::OpResult EchoCarrier::GetSubscription() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::PickupStatus() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::PurchasePostage() { return shipping::UnsupportedAction(); }
shipping::OpResult EchoCarrier::TimeInTransit() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::Track() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::ValidateAddress() { return shipping::EmptyAnswer(); }
shipping::OpResult EchoCarrier::VoidShipment() { return shipping::EmptyAnswer(); }

// Registers the echo adapter and gives the tests short ways to read an envelope. Code and Msg
// expect a meta object with both members, so they suit any text that DoRequest returns as an
// envelope.
class Dispatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once before the first test of the suite and is not undone; the count of 17 in the
    // carrier table relies on it. The factory makes a new adapter at each call, so requests
    // running side by side need not share r_.
    AddCarrierForTesting("echo-test", [] { return std::unique_ptr<shipping::Carrier>(new EchoCarrier()); });
  }
  static rapidjson::Document Parse(const std::string& s) {
    rapidjson::Document d;
    d.Parse(s.c_str());
    // A parse error is noted as a failure with the text shown, but does not end the test.
    EXPECT_FALSE(d.HasParseError()) << s;
    return d;
  }
  static int Code(const rapidjson::Document& d) { return d["meta"]["code"].GetInt(); }
  static std::string Msg(const rapidjson::Document& d) { return d["meta"]["error_message"].GetString(); }
};

// Shows the order and strictness of the lookups. The carrier is checked first, so an unknown
// carrier with an unknown action reports the carrier. Letter case is ignored, as UPS with
// AccountInfo shows, but "ups " with a trailing blank is not trimmed. An empty batch list does not
// make the request a batch: it falls through to the carrier lookup.
TEST_F(Dispatch, FixedMessagesOfTheDispatcher) {
  struct Case {
    const char* text;
    int code;
    const char* msg;
  } cases[] = {
      {R"({"carrier":"nope","action":"nope"})", 500, "Unsupported carrier"},
      {R"({"carrier":"ups ","action":"track"})", 500, "Unsupported carrier"},
      {R"({"batch":[],"carrier":""})", 500, "Unsupported carrier"},
      {R"({"carrier":"ups","action":"fly"})", 500, "Unsupported carrier action"},
      {R"({"carrier":"UPS","action":"AccountInfo"})", 500, "Unsupported action"},
      {R"({"carrier":"fedex","action":"pickuprate"})", 200, ""},
      {R"({"carrier":"dhl-de","action":"track"})", 200, ""},
      {R"({"carrier":"dhl-de","action":"findlocations"})", 500, "Unsupported action"},
      {R"({"carrier":"stamps","action":"findlocations"})", 500, "Unsupported action"},
      {R"({"carrier":"usps","action":"voidshipment"})", 200, ""},
  };
  for (const auto& c : cases) {
    auto d = Parse(DoRequest(c.text));
    EXPECT_EQ(Code(d), c.code) << c.text;
    EXPECT_EQ(Msg(d), c.msg) << c.text;
    // Holds for the rows with code 200 as well: an empty answer has null as its data.
    EXPECT_TRUE(d["data"].IsNull());
  }
}

// Crosses 16 carriers with 15 actions, 240 requests without parameters, and asks just that each
// one comes back as a readable envelope whose code and message agree.
TEST_F(Dispatch, EveryCarrierAndActionAnswersAnEnvelope) {
  const char* carriers[] = {"ups", "fedex", "usps", "usps-evs", "stamps", "dhl", "dhl-de", "dhl-globalmail",
                            "dhl-pl", "dpd", "royalmail", "canada", "purolator", "dicom", "gso", "ontrac"};
  const char* actions[] = {"track", "getallrates", "submitshipment", "addressvalidate", "voidshipment",
                           "timeintransit", "pickuprate", "createpickup", "pickupstatus", "cancelpickup",
                           "getsubscription", "purchasepostage", "createmanifest", "findlocations", "accountinfo"};
  // A carrier added to the table must be added to the list above too, or this stops the test. It
  // stands before any variable is set, so stopping here leaves nothing behind in the environment.
  ASSERT_EQ(CarrierTable().size(), 17u);  // 16 carriers and the test carrier
  // Carriers whose work is built would call out: send them to a closed port.
  std::vector<std::string> vars;
  for (const char* c : carriers) {
    // The variable name is built from the carrier's own environment name, giving three host
    // variables for each carrier. They are collected in vars so that the same names can be removed
    // at the end.
    std::string name = shipping::EnvCarrierName(c);
    for (const char* suffix : {"_HOST", "_TEST_HOST", "_SECURE_HOST"}) {
      vars.push_back("ZV_" + name + suffix);
      shipping::env::Set(vars.back(), "http://127.0.0.1:9");
    }
  }
  for (const char* c : carriers) {
    for (const char* a : actions) {
      std::string text = std::string(R"({"carrier":")") + c + R"(","action":")" + a + R"("})";
      auto d = Parse(DoRequest(text));
      int code = Code(d);
      std::string msg = Msg(d);
      // Empty answers have code 200; anything else names why it failed.
      if (code == 200) {
        EXPECT_EQ(msg, "") << text;
      } else {
        EXPECT_FALSE(msg.empty()) << text;
      }
    }
  }
  // The variables belong to the whole process; left in place, they would send the requests of
  // later tests to the closed port as well.
  for (const auto& v : vars) shipping::env::Unset(v);
}

// The third text is well-formed JSON, yet 12.5 does not fit the whole-number length, and that is
// reported with the same prefix as a syntax error.
TEST_F(Dispatch, InvalidJsonAddsNoHistory) {
  size_t before = HistorySize();
  for (const char* t : {"", "not json", R"({"carrier":"ups","params":{"length":12.5}})"}) {
    auto d = Parse(DoRequest(t));
    EXPECT_EQ(Code(d), 500);
    // rfind with position 0 can match at the start alone, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(Msg(d).rfind("Invalid JSON - ", 0), 0u) << Msg(d);
  }
  // A full history keeps its size whether or not a record is added, so the comparison tells
  // something only below the limit.
  if (before < kHistoryLimit) {
    EXPECT_EQ(HistorySize(), before);
  }
}

// Compares the raw text, since parsing would hide what is tested here: the indentation, meta
// standing before data, the escaping and the closing brace as the very last character.
TEST_F(Dispatch, EnvelopeLayout) {
  std::string out = DoRequest(R"({"carrier":"echo-test","action":"getallrates","params":{"service":"<b>"}})");
  EXPECT_EQ(out.rfind("{\n  \"meta\": {\n    \"code\": 200,\n    \"error_message\": \"\"\n  },\n  \"data\": {", 0), 0u)
      << out;
  EXPECT_EQ(out.back(), '}');
  EXPECT_NE(out.find("\\u003cb\\u003e"), std::string::npos);
  // The request did not ask for debug, so the block is absent altogether rather than empty.
  EXPECT_EQ(out.find("debug_information"), std::string::npos);
}

// For a single request, a missing or null password is filled from the environment, while an empty
// string counts as given and stays empty. Batch items differ; see
// BatchItemsTakeEnvironmentForEmptyKeys.
TEST_F(Dispatch, EnvironmentDefaultsAndPresentEmptyKeys) {
  shipping::env::Set("ZV_ECHO_TEST_PASSWORD", "from-env");
  // Returns what the adapter saw, as the text packed by Echo, for the given params object.
  auto desc = [&](const std::string& params) {
    auto d = Parse(DoRequest(R"({"carrier":"echo-test","action":"getallrates","params":)" + params + "}"));
    return std::string(d["data"]["rates"][0]["desc"].GetString());
  };
  EXPECT_EQ(desc("{}"), "|from-env|prod|0|");
  EXPECT_EQ(desc(R"({"password":null})"), "|from-env|prod|0|");
  EXPECT_EQ(desc(R"({"password":""})"), "||prod|0|");
  EXPECT_EQ(desc(R"({"password":"mine"})"), "|mine|prod|0|");
  // Either switch is enough: test turns debug mode on although debug_mode says false.
  EXPECT_EQ(desc(R"({"test":true,"debug_mode":false})"), "|from-env|debug|0|");
  shipping::env::Unset("ZV_ECHO_TEST_PASSWORD");
}

TEST_F(Dispatch, DebugBlockOnFailureCarriesTransactions) {
  // This build information is global and stays set after the test; the first two values are looked
  // for below.
  SetBuildInfo({"1.2.3", "abc", "2017-04-07_06:01:07PM"});
  auto d = Parse(DoRequest(R"({"carrier":"echo-test","action":"submitshipment","params":{"debug":true}})"));
  EXPECT_EQ(Code(d), 500);
  EXPECT_EQ(Msg(d), "carrier said no");
  const auto& dbg = d["meta"]["debug_information"];
  EXPECT_STREQ(dbg["version"].GetString(), "1.2.3");
  EXPECT_STREQ(dbg["build_hash"].GetString(), "abc");
  // Stops the test before element 0 is read from an empty list.
  ASSERT_EQ(dbg["transactions"].Size(), 1u);
  EXPECT_EQ(dbg["transactions"][0]["duration"].GetInt(), 1500);
  EXPECT_TRUE(d["data"].IsObject());  // data is written also with an error
  // Without a transaction list the block shows null.
  d = Parse(DoRequest(R"({"carrier":"fedex","action":"pickuprate","params":{"debug":true}})"));
  // This action makes no exchange, so there is no list to show, which is written as null and not
  // as an empty array.
  EXPECT_TRUE(d["meta"]["debug_information"]["transactions"].IsNull());
}

// One item succeeds late, one fails in the adapter with data, one has unreadable params and one
// names no known carrier. The answers stand in the order in which the items finish, so callers
// must match them by request_id and not by position.
TEST_F(Dispatch, BatchRunsItemsConcurrentlyAndReportsFirstFailure) {
  size_t before = HistorySize();
  std::string out = DoRequest(R"({"batch":[
    {"request_id":"slow","request":{"carrier":"echo-test","action":"getallrates","params":{"service":"slow"}}},
    {"request_id":"bad","request":{"carrier":"echo-test","action":"submitshipment","params":{"debug":true}}},
    {"request_id":"len","request":{"carrier":"echo-test","action":"getallrates","params":{"length":12.5}}},
    {"request_id":"nope","request":{"carrier":"nope","action":"track"}}
  ]})");
  auto d = Parse(out);
  EXPECT_EQ(Code(d), 500);
  // The debug wish of a single item does not bring a debug block into the envelope of the batch.
  EXPECT_FALSE(d["meta"].HasMember("debug_information"));
  const auto& items = d["data"];
  ASSERT_EQ(items.Size(), 4u);
  // The slow item finishes last.
  EXPECT_STREQ(items[3]["request_id"].GetString(), "slow");
  std::string msg = Msg(d);
  // Three items fail at nearly the same moment and any of them may be first, so each of their
  // messages is accepted.
  EXPECT_TRUE(msg == "carrier said no" || msg == "Unsupported carrier" || msg.rfind("Invalid JSON - ", 0) == 0) << msg;
  for (const auto& it : items.GetArray()) {
    std::string id = it["request_id"].GetString();
    // These two fail before an adapter runs and have no response. The item bad also fails, but its
    // adapter returned data, so its response is an object.
    if (id == "len" || id == "nope") {
      EXPECT_TRUE(it["response"].IsNull()) << id;
    } else {
      EXPECT_TRUE(it["response"].IsObject()) << id;
    }
  }
  if (before < kHistoryLimit) {
    // The batch leaves one record for itself and none for its items.
    EXPECT_EQ(HistorySize(), before + 1);
  }
  auto rec = RecentHistory(1);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].Transactions.size(), 2u);  // slow and bad made one each
  // The answer is far below the cutting limit, so the record holds it unchanged.
  EXPECT_EQ(rec[0].Response, out);
}

// Here an empty password is replaced by the environment's value, unlike in a single request, where
// "" is kept. Clients depend on which of the two forms they use, so the rules must not be merged
// unnoticed.
TEST_F(Dispatch, BatchItemsTakeEnvironmentForEmptyKeys) {
  shipping::env::Set("ZV_ECHO_TEST_PASSWORD", "env-pw");
  auto d = Parse(DoRequest(
      R"({"batch":[{"request_id":"1","request":{"carrier":"echo-test","action":"getallrates","params":{"password":""}}}]})"));
  EXPECT_STREQ(d["data"][0]["response"]["rates"][0]["desc"].GetString(), "|env-pw|prod|0|");
  shipping::env::Unset("ZV_ECHO_TEST_PASSWORD");
}

// Far more items than could sensibly run at once; the count shows that none is dropped. The items
// carry no params at all, which is accepted.
TEST_F(Dispatch, ALargeBatchRunsEveryItem) {
  std::string text = R"({"batch":[)";
  for (int i = 0; i < 2000; ++i) {
    if (i) text += ",";
    text += R"({"request_id":")" + std::to_string(i) + R"(","request":{"carrier":"echo-test","action":"getallrates"}})";
  }
  text += "]}";
  auto d = Parse(DoRequest(text));
  EXPECT_EQ(Code(d), 200);
  EXPECT_EQ(d["data"].Size(), 2000u);
}

// An exception in an adapter must not leave DoRequest: it turns into code 500 with its text in the
// message. In a batch it costs just its own item, and the other one is still answered, so two
// entries come back.
TEST_F(Dispatch, AFaultInsideAnAdapterIsAnError) {
  auto d = Parse(DoRequest(R"({"carrier":"echo-test","action":"getallrates","params":{"service":"throw"}})"));
  EXPECT_EQ(Code(d), 500);
  EXPECT_NE(Msg(d).find("boom"), std::string::npos);
  d = Parse(DoRequest(R"({"batch":[{"request_id":"t","request":{"carrier":"echo-test","action":"getallrates",
      "params":{"service":"throw"}}},{"request_id":"ok","request":{"carrier":"echo-test","action":"getallrates"}}]})"));
  EXPECT_EQ(Code(d), 500);
  EXPECT_EQ(d["data"].Size(), 2u);
}

// The adapter succeeds here and encoding its rate fails. The caller still gets a well-formed
// envelope, with the cause in the message and null in place of the data.
TEST_F(Dispatch, AnEnvelopeThatCannotBeEncodedSaysSo) {
  std::string out = DoRequest(R"({"carrier":"echo-test","action":"getallrates","params":{"service":"nan"}})");
  auto d = Parse(out);
  EXPECT_EQ(Code(d), 500);
  EXPECT_NE(Msg(d).find("NaN"), std::string::npos);
  EXPECT_TRUE(d["data"].IsNull());
}

TEST_F(Dispatch, HistoryIsMaskedAndBounded) {
  DoRequest(R"({"carrier":"echo-test","action":"getallrates","params":{"Password":"s3cret","key":"k3y",
      "license":"l1c","username":"me"}})");
  auto rec = RecentHistory(1);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].Request.find("s3cret"), std::string::npos);
  EXPECT_EQ(rec[0].Request.find("k3y"), std::string::npos);
  EXPECT_EQ(rec[0].Request.find("l1c"), std::string::npos);
  // Searched with its quotes, because the key username itself ends in the letters me.
  EXPECT_EQ(rec[0].Request.find("\"me\""), std::string::npos);
  EXPECT_NE(rec[0].Request.find("\"echo-test\""), std::string::npos);
  // Five more than the limit, so the history overflows whatever earlier tests left in it, and the
  // size must then stop exactly at the limit.
  for (size_t i = 0; i < kHistoryLimit + 5; ++i) DoRequest(R"({"carrier":"fedex","action":"pickuprate"})");
  EXPECT_EQ(HistorySize(), kHistoryLimit);
  EXPECT_EQ(RecentHistory(10).size(), 10u);
}

// Every text of a record is cut past 256 KiB with a mark of what was left
// out, and a record holds 1 MiB of text at most; the request runs whole and
// its answer is not cut.
TEST_F(Dispatch, HistoryRecordsAreBoundedInBytes) {
  using helpers::CutText;
  using helpers::EndsWithNotShown;
  using helpers::kMaxShownText;
  // Adds up the texts that count toward the limit of a record: request, answer and, for each
  // exchange, its URL, request and answer.
  auto total = [](const HistoryRecord& r) {
    size_t n = r.Request.size() + r.Response.size();
    for (const auto& t : r.Transactions) n += t.URL.size() + t.Request.size() + t.Response.size();
    return n;
  };
  // 400 << 10 is 409600 bytes, so the request and the answer that echoes the city are each cut in
  // the history, at 262144.
  const std::string city(400u << 10, 'c');
  const std::string single = R"({"carrier":"echo-test","action":"getallrates","params":{"ship_city":")" + city +
                             R"(","password":"LEAKME"}})";
  const std::string out = DoRequest(single);
  EXPECT_NE(out.find(city + "\""), std::string::npos);  // the whole city went through and back
  auto rec = RecentHistory(1);
  ASSERT_EQ(rec.size(), 1u);
  // The secrets are masked first and the text is cut afterwards. Plain comparisons inside
  // EXPECT_TRUE keep a failure from printing hundreds of kilobytes.
  EXPECT_TRUE(rec[0].Request == CutText(MaskRequestText(single)));
  EXPECT_TRUE(rec[0].Response == CutText(out));
  for (const std::string* text : {&rec[0].Request, &rec[0].Response}) {
    EXPECT_LE(text->size(), kMaxShownText);
    // Together with the line above, this requires a cut text to use nearly all of its room, the
    // mark included.
    EXPECT_GT(text->size(), kMaxShownText - 64);
    EXPECT_TRUE(EndsWithNotShown(*text));
  }
  ASSERT_EQ(rec[0].Transactions.size(), 1u);
  EXPECT_EQ(rec[0].Transactions[0].Request, "<req/>");

  // A batch of twelve items with exchanges of 300 KiB each way: each text is
  // cut at 256 KiB, and once the record holds a megabyte the later ones are
  // cut to fit and the exchanges left without room stand as one mark.
  std::string batch = R"({"batch":[)";
  for (int i = 0; i < 12; ++i) {
    batch += std::string(i ? "," : "") + R"({"request_id":")" + std::to_string(i) +
             R"(","request":{"carrier":"echo-test","action":"getallrates","params":{"service":"big",)"
             R"("password":"LEAKME","ship_city":")" + city + R"("}}})";
  }
  batch += "]}";
  const std::string batch_out = DoRequest(batch);
  EXPECT_GT(batch_out.size(), 12 * city.size());
  rec = RecentHistory(1);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_LE(total(rec[0]), kMaxRecordText);
  // The record must be filled almost to its limit, so cutting too much fails as well as cutting
  // too little.
  EXPECT_GT(total(rec[0]), kMaxRecordText - 1024);
  EXPECT_EQ(rec[0].Request.find("LEAKME"), std::string::npos);
  EXPECT_TRUE(rec[0].Request == CutText(MaskRequestText(batch)));
  EXPECT_TRUE(rec[0].Response == CutText(batch_out));
  const auto& txs = rec[0].Transactions;
  // Twelve exchanges shrink to two entries: the first, and one that stands for the other eleven.
  ASSERT_EQ(txs.size(), 2u);
  const std::string url = "https://carrier.test/rate";
  const std::string tx_request = "<req>" + std::string(300u << 10, 'q') + "</req>",
                    tx_response = "<resp>" + std::string(300u << 10, 'r') + "</resp>";
  EXPECT_EQ(txs[0].URL, url);
  EXPECT_TRUE(txs[0].Request == CutText(tx_request));
  // The first exchange's answer takes the room that is left.
  EXPECT_LT(txs[0].Response.size(), CutText(tx_response).size());
  EXPECT_TRUE(EndsWithNotShown(txs[0].Response));
  // The bytes are the UTF-8 ellipsis that opens the mark. What stands before it must be an
  // unaltered beginning of the real answer.
  EXPECT_EQ(tx_response.rfind(txs[0].Response.substr(0, txs[0].Response.rfind("\xE2\x80\xA6 [")), 0), 0u);
  // One exchange has 25 + 307211 + 307213 = 614449 bytes, so the mark reports 11 times that,
  // 6758939. The uncut sizes count here, URLs included.
  EXPECT_EQ(txs[1].Request, helpers::NotShown(11 * (url.size() + tx_request.size() + tx_response.size())));
  EXPECT_EQ(txs[1].Response, "");
  EXPECT_EQ(txs[1].URL, "");
}

// Each row gives a text and its masked form, byte for byte: blanks, escapes and key spelling
// survive and only values change. An escaped quote does not end a value, keyx is not key, and the
// word password as a value is no key. Broken JSON is masked up to its end, because rejected texts
// may pass through here too.
TEST(MaskRequestText, KeepsTheTextButTheSecrets) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {R"({"password":"a\"b","keyx":"v"})", R"({"password":"****","keyx":"v"})"},
      {R"({"batch":[{"request":{"params":{"KEY" : "zz"}}}]})", R"({"batch":[{"request":{"params":{"KEY" : "****"}}}]})"},
      {R"({"license":"","x":"password"})", R"({"license":"","x":"password"})"},
      {R"({"password":)", R"({"password":)"},
      {R"({"password":"unterminated)", R"({"password":"****)"},
      // Names are matched as the reader decodes them.
      {R"({"pass\u0077ord":"LEAKME1"})", R"({"pass\u0077ord":"****"})"},
      {R"({"\u0070\u0061\u0073\u0073\u0077\u006F\u0072\u0064":"LEAKME2"})",
       R"({"\u0070\u0061\u0073\u0073\u0077\u006F\u0072\u0064":"****"})"},
      {R"({"\u004bEY":"LEAKME3","lic\u0065nse":"LEAKME4","user\u006eame":"LEAKME5","user\u0069d":"LEAKME6"})",
       R"({"\u004bEY":"****","lic\u0065nse":"****","user\u006eame":"****","user\u0069d":"****"})"},
      {R"({"batch":[{"request":{"params":{"deep":{"pass\u0077ord" : "LEAKME7"}}}}]})",
       R"({"batch":[{"request":{"params":{"deep":{"pass\u0077ord" : "****"}}}}]})"},
      // Names that decode to something else stay as they are.
      {R"({"pass\u0077ord2":"v","password\u0000":"v","pass\\word":"v"})",
       R"({"pass\u0077ord2":"v","password\u0000":"v","pass\\word":"v"})"},
      // A secret written as a number is hidden too.
      {R"({"password":-12.5e3,"key" : 77,"n":5})", R"({"password":"****","key" : "****","n":5})"},
      // So is one written as a list, an object or a literal, whole; null
      // and the empty string hold nothing and stay.
      {R"({"password":["CANS1",{"a":"]"}],"key":{"secret":"CANS2","n":[1,{}]},"n":[5]})",
       R"({"password":"****","key":"****","n":[5]})"},
      {R"({"License": [ ] ,"userid":{},"username":true,"key":false,"password":null})",
       R"({"License": "****" ,"userid":"****","username":"****","key":"****","password":null})"},
      {R"({"batch":[{"request":{"params":{"Pass\u0077ord":["x\"]}"],"b":1}}}]})",
       R"({"batch":[{"request":{"params":{"Pass\u0077ord":"****","b":1}}}]})"},
      {R"({"key":{"a":["unterminated)", R"({"key":"****")"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskRequestText(c.in), c.want) << c.in;
}

// Runs escaped key names through the whole path, singly and in a batch, so that the history is
// shown to use the masking and not just the function to work.
TEST_F(Dispatch, HistoryMasksKeysWrittenWithEscapes) {
  const std::string single =
      R"({"carrier":"echo-test","action":"getallrates","params":{"pass\u0077ord":"LEAKME1","\u006bey":"LEAKME2"}})";
  const std::string batch = R"({"batch":[{"request_id":"a","request":{"carrier":"echo-test","action":"track",)"
                            R"("params":{"PASS\u0057ORD":"LEAKME3"}}},{"request_id":"b","request":{"carrier":)"
                            R"("echo-test","action":"track","params":{"user\u006eame":"LEAKME4"}}}]})";
  for (const auto& text : {single, batch}) {
    DoRequest(text);
    auto rec = RecentHistory(1);
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].Request.find("LEAKME"), std::string::npos) << rec[0].Request;
    EXPECT_NE(rec[0].Request.find("\\u0"), std::string::npos) << rec[0].Request;  // the text itself is kept
  }
}

}  // namespace
}  // namespace zv::api
