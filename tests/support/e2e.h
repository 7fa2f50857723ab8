// Helpers of the carrier end-to-end tests: a request through the dispatcher,
// the parsed envelope and its parts, answers for the mock carrier, and the
// places a credential must not reach.
#pragma once

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"

namespace zv::test {

// The response envelope parsed; a parse error fails the test.
inline rapidjson::Document ParseEnvelope(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.c_str());
  EXPECT_FALSE(d.HasParseError()) << text;
  return d;
}

// One request text through the dispatcher; the envelope parsed.
inline rapidjson::Document Exec(const std::string& request_json) { return ParseEnvelope(api::DoRequest(request_json)); }

// One action of a carrier with its params object; the response text is kept in
// `response`.
inline rapidjson::Document RunAction(const std::string& carrier, const std::string& action, const std::string& params,
                                     std::string& response) {
  response = api::DoRequest(R"({"carrier":")" + carrier + R"(","action":")" + action + R"(","params":)" + params + "}");
  return ParseEnvelope(response);
}

inline int Code(const rapidjson::Document& d) { return d["meta"]["code"].GetInt(); }
inline const rapidjson::Value& Data(const rapidjson::Document& d) { return d["data"]; }
inline const rapidjson::Value& Txns(const rapidjson::Document& d) {
  return d["meta"]["debug_information"]["transactions"];
}
// Number of transactions; the list is null when there were none.
inline size_t TxnCount(const rapidjson::Document& d) {
  const auto& t = Txns(d);
  return t.IsArray() ? t.Size() : 0;
}
inline std::string Str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : "<not a string>"; }
inline std::string Message(const rapidjson::Document& d) {
  return d["meta"].HasMember("error_message") ? Str(d["meta"]["error_message"]) : "";
}

inline mock::HeaderList XmlHeaders() { return {{"Content-Type", "text/xml; charset=utf-8"}}; }

inline mock::Answer A(int status, std::string body, mock::Fault mode = mock::Fault::kNone) {
  mock::Answer a;
  a.Status = status;
  a.Body = std::move(body);
  a.Mode = mode;
  return a;
}

// application/x-www-form-urlencoded decoding of one value.
inline std::string FormDecode(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') out += ' ';
    else if (v[i] == '%' && i + 2 < v.size()) {
      out += static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += v[i];
  }
  return out;
}

// The log captured since log::CaptureForTest(true); capturing stops.
inline std::string EndLogCapture() {
  std::string logged = log::CapturedForTest();
  log::CaptureForTest(false);
  return logged;
}

// Everything the given history records kept: their requests and responses and
// the request, response and URL of each of their transactions.
inline std::string HistoryText(const std::vector<api::HistoryRecord>& records) {
  std::string all;
  for (const auto& h : records) {
    all += h.Request + h.Response;
    for (const auto& t : h.Transactions) all += t.Request + t.Response + t.URL;
  }
  return all;
}

}  // namespace zv::test
