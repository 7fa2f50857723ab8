// Feeds arbitrary bytes to the server's request handling exactly as a client's
// connection delivers them (over a socketpair, then the end of sending), with
// the routes of server mode (API, health, parameter types, static files and the
// explorer). Everything the server answers is read back and must be a
// well-formed sequence of HTTP answers, one per request that reached a
// handler and at most one failure answer after them; no handler may fail and
// no log line may be split by outside text.
//
// Carrier adapters are replaced by one that fails every operation at once, so
// no request ever leaves the process.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "api/carriers.h"
#include "fuzz/support/fail.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "http_server.h"
#include "server.h"
#include "shipping/carrier.h"
#include "tests/support/connection.h"

namespace {

namespace bhttp = boost::beast::http;
using zv::shipping::OpResult;

// The API key the fuzzer's server accepts: "Basic ZnV6ei1rZXk6" is its header.
constexpr const char* kKey = "fuzz-key";
// Small limits, so that short inputs reach the size answers too.
constexpr size_t kMaxHeader = 2048, kMaxBody = 4096;

class NoExchange final : public zv::shipping::Carrier {
 public:
  OpResult AccountInfo() override { return Off(); }
  OpResult CancelPickup() override { return Off(); }
  OpResult CreateManifest() override { return Off(); }
  OpResult CreatePickup() override { return Off(); }
  OpResult FindLocations() override { return Off(); }
  OpResult GetAllRates() override { return Off(); }
  OpResult GetSubscription() override { return Off(); }
  void New(const zv::shipping::Request&) override {}
  OpResult PickupRate() override { return Off(); }
  OpResult PickupStatus() override { return Off(); }
  OpResult PurchasePostage() override { return Off(); }
  OpResult SubmitShipment() override { return Off(); }
  OpResult TimeInTransit() override { return Off(); }
  OpResult Track() override { return Off(); }
  OpResult ValidateAddress() override { return Off(); }
  OpResult VoidShipment() override { return Off(); }

 private:
  static OpResult Off() { return OpResult{{}, std::string("carrier exchanges are off")}; }
};

// What the answer to a handled request depends on.
struct Handled {
  bool head = false;   // a HEAD request: the answer has no body
  bool close = false;  // "Connection: close": the answer closes the connection
};

struct Service {
  zv::front::KeyRing keys{std::vector<std::string>{kKey}};
  zv::front::http::Mux mux;
  std::mutex mu;
  std::vector<Handled> handled;  // the requests that reached the handler, in order

  Service() {
    std::vector<std::string> carriers;
    for (const auto& entry : zv::api::CarrierTable()) carriers.push_back(entry.first);
    for (const auto& key : carriers)
      zv::api::AddCarrierForTesting(key, [] { return std::unique_ptr<zv::shipping::Carrier>(new NoExchange); });
    zv::front::RegisterRoutes(mux, keys, true);
    zv::log::CaptureForTest(true);
  }

  zv::front::http::Handler Handler() {
    return [this](zv::front::http::Request& req, zv::front::http::Response& res) {
      {
        std::lock_guard lock(mu);
        handled.push_back({req.method == "HEAD", zv::helpers::ToLower(req.Get("Connection")) == "close"});
      }
      mux.Serve(req, res);
    };
  }
};

Service& TheService() {
  static Service* s = new Service;
  return *s;
}

[[noreturn]] void Fail(std::string_view what) { zv::fuzz::Fail(what, "server_fuzz"); }

// The answers must parse one after the other to the last byte: interim 100
// answers, then one final answer per handled request (a HEAD one without a
// body), then at most one closing failure answer; nothing after an answer
// that closes the connection.
void CheckAnswers(std::string_view out, const std::vector<Handled>& handled) {
  std::vector<bool> head;
  for (const auto& h : handled) head.push_back(h.head);
  std::vector<zv::test::RawAnswer> answers;
  std::string why;
  if (!zv::test::SplitAnswers(out, head, answers, why)) Fail(why.c_str());
  size_t finals = 0;
  bool closed = false;
  for (const auto& a : answers) {
    if (closed) Fail("an answer after one that closes the connection");
    if (a.status == 100) {
      if (finals >= handled.size()) Fail("100 Continue for a request no handler took");
      continue;
    }
    if (a.status < 200 || a.status > 599) Fail("an answer with an odd status");
    if (a.status == 500) Fail("a handler failed");
    // A request that never reached a handler: a failure answer that closes.
    if (finals >= handled.size() && (a.status < 400 || a.keep_alive))
      Fail("a failure answer that is no failure or keeps the connection");
    if (finals < handled.size() && handled[finals].close && a.keep_alive)
      Fail("an answer keeps a connection its request asked to close");
    ++finals;
    closed = !a.keep_alive;
  }
  if (finals < handled.size()) Fail("a handled request without an answer");
  if (finals > handled.size() + 1) Fail("more answers than requests");
}

// Every captured line starts with the date and time stamp: text from outside
// never starts a line of its own.
void CheckLog(const std::string& log) {
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) Fail("a log line without its line feed");
    std::string_view line(log.data() + at, end - at);
    static constexpr std::string_view kShape = "dddd/dd/dd dd:dd:dd ";
    if (line.size() < kShape.size()) Fail("a log line without a time stamp");
    for (size_t i = 0; i < kShape.size(); ++i) {
      bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
      if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) Fail("a log line without a time stamp");
    }
    if (line.find('\r') != std::string_view::npos) Fail("a carriage return in a log line");
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Service& service = TheService();
  std::string_view input(reinterpret_cast<const char*>(data), std::min(size, zv::test::kMaxConnectionInput));
  {
    std::lock_guard lock(service.mu);
    service.handled.clear();
  }
  zv::front::http::Limits limits;
  limits.max_header = kMaxHeader;
  limits.max_body = kMaxBody;
  const std::string answers = zv::test::ServeBytes(input, service.Handler(), limits);

  std::vector<Handled> handled;
  {
    std::lock_guard lock(service.mu);
    handled.swap(service.handled);
  }
  CheckAnswers(answers, handled);
  const std::string log = zv::log::CapturedForTest();
  CheckLog(log);
  if (!log.empty()) zv::log::CaptureForTest(true);  // starts the capture afresh
  return 0;
}
