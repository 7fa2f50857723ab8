/*
 * Turns the fuzzer's bytes into a queue of answers and hands them out one per exchange, first in,
 * first out. QueueAnswers must run before the code that exchanges, since it replaces leftover
 * answers and resets the records of the previous input. FuzzExchange then stores each request and
 * takes the front answer, while the counting functions read the same process-wide state under one
 * mutex.
 */
#include "fuzz/support/answers.h"

#include <deque>
#include <mutex>
#include <string>

namespace zv::fuzz {
namespace {

struct Queue {
  std::mutex mu;
  std::deque<transport::HttpResponse> answers;
  std::vector<transport::HttpRequest> sent;
  size_t answered = 0;
};

Queue& TheQueue() {
  static Queue q;
  return q;
}

constexpr int64_t kStatuses[16] = {200, 200, 200, 200, 200, 201, 204, 301, 400, 401, 403, 404, 429, 500, 502, 503};
constexpr std::string_view kContentTypes[8] = {
    "text/xml; charset=utf-8", "application/xml", "application/json", "", "text/html",
    "application/soap+xml; charset=utf-8", "application/pdf", "text/plain; charset=iso-8859-1"};

}  // namespace

transport::HttpResponse AnswerHead(uint8_t head) {
  transport::HttpResponse r;
  if (head & 0x80) {
    r.Error = "connection reset by peer";
    return r;
  }
  // Both masks stay inside their tables, so no head byte is out of range: 0x29 gives index 9,
  // status 401, and index 2, application/json.
  r.StatusCode = kStatuses[head & 0x0f];
  std::string_view type = kContentTypes[(head >> 4) & 0x07];
  if (!type.empty()) r.Headers.emplace_back("content-type", std::string(type));
  return r;
}

void QueueAnswers(std::string_view bytes) {
  std::deque<transport::HttpResponse> answers;
  while (true) {
    const size_t cut = bytes.find(kAnswerSeparator);
    // Without a further separator, cut is npos and substr takes the whole remainder. An empty
    // piece still queues an answer: head 0, status 200, no body.
    std::string_view one = bytes.substr(0, cut);
    transport::HttpResponse r = AnswerHead(one.empty() ? 0 : static_cast<uint8_t>(one.front()));
    if (r.ok() && !one.empty()) r.Body.assign(one.substr(1));
    answers.push_back(std::move(r));
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + kAnswerSeparator.size());
  }
  Queue& q = TheQueue();
  std::lock_guard lock(q.mu);
  q.answers = std::move(answers);
  q.sent.clear();
  q.answered = 0;
}

size_t ExchangesMade() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mu);
  return q.sent.size();
}

size_t ExchangesAnswered() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mu);
  return q.answered;
}

std::vector<transport::HttpRequest> SentRequests() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mu);
  return q.sent;
}

}  // namespace zv::fuzz

// Takes the place of zv::transport::Exchange in the fuzz targets (linked with
// --wrap of its symbol).
zv::transport::HttpResponse FuzzExchange(const zv::transport::HttpRequest& request) __asm__(
    "__wrap__ZN2zv9transport8ExchangeERKNS0_11HttpRequestE");
zv::transport::HttpResponse FuzzExchange(const zv::transport::HttpRequest& request) {
  using namespace zv::fuzz;
  Queue& q = TheQueue();
  std::lock_guard lock(q.mu);
  // Recorded before the queue is checked, so exchanges past the last answer still count as made,
  // though not as answered.
  q.sent.push_back(request);
  if (q.answers.empty()) {
    zv::transport::HttpResponse none;
    none.Error = "no answer";
    return none;
  }
  zv::transport::HttpResponse r = std::move(q.answers.front());
  q.answers.pop_front();
  if (r.ok()) ++q.answered;
  return r;
}

// Canada Post's pause between fetches of a link that came back empty: the
// answers come from memory here, so the fuzz targets do not wait.
void FuzzPause() __asm__("__wrap__ZN2zv6canada9OneSecondEv");
void FuzzPause() {}
