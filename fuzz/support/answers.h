#pragma once
// Carrier answers for the fuzz targets: the fuzzer's bytes stand in for the
// network. The targets link with the exchange wrapped (see fuzz/CMakeLists.txt),
// so every adapter and the SOAP client reach the answers below through their
// own exchange call, exactly as a carrier's answer would arrive; nothing goes
// through a socket.
//
// Input layout: answers separated by kAnswerSeparator. The first byte of each
// answer picks its outcome (AnswerHead), the rest is the body. Exchanges past
// the last answer fail as a transport failure.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "transport/http.h"

namespace zv::fuzz {

inline constexpr std::string_view kAnswerSeparator = "\n--zv-answer--\n";

// The status, headers and transport failure one head byte stands for:
// bits 0-3 the status (mostly 200), bits 4-6 the content type, bit 7 a
// transport failure instead of an answer.
transport::HttpResponse AnswerHead(uint8_t head);

// Replaces the queued answers (thread-safe: adapters may exchange from
// several threads at once).
void QueueAnswers(std::string_view bytes);

// Exchanges made since the last QueueAnswers, and how many of them got an
// answer rather than a transport failure.
size_t ExchangesMade();
size_t ExchangesAnswered();

// Requests the exchanges sent since the last QueueAnswers, in order.
std::vector<transport::HttpRequest> SentRequests();

}  // namespace zv::fuzz
