#pragma once
// The process-wide request history (masked, bounded), read by the explorer.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::api {

struct HistoryTransaction {
  std::string Request;
  std::string Response;
  int64_t StatusCode = 0;
  std::string URL;
  std::chrono::nanoseconds Duration{0};
};

struct HistoryRecord {
  std::string Request;  // as received, with credential values masked
  std::string Response;
  std::vector<HistoryTransaction> Transactions;
};

// Records kept; older ones are dropped.
inline constexpr size_t kHistoryLimit = 100;

void AppendHistory(HistoryRecord record);
// The newest n records, newest first (copied under the lock).
std::vector<HistoryRecord> RecentHistory(size_t n);
size_t HistorySize();

// Replaces the string values of "password", "key", "license", "username" and
// "userid" keys (any
// letter case, any depth) in a JSON text with asterisks, leaving everything
// else of the text as it is.
std::string MaskRequestText(std::string_view json);

}  // namespace zv::api
