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

// Replaces the whole value of the keys "password", "key", "license",
// "username" and "userid" in a JSON text, of whatever type (a string, a
// number, true or false, a list or an object with all it holds), by "****",
// at any depth, leaving everything else of the text as it is; an empty
// string and null, which hold nothing, stay. A key is recognised by the name
// the request reader decodes from it (escapes such as \u0077 resolved, any
// letter case).
std::string MaskRequestText(std::string_view json);

}  // namespace zv::api
