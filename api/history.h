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
// The most text one record holds, all its texts together.
inline constexpr size_t kMaxRecordText = 1u << 20;

// Keeps a record whose texts are masked already. Each text is cut past
// helpers::kMaxShownText with a mark of what was left out (helpers::CutText),
// and the record's texts together to kMaxRecordText: the request, the answer,
// then each exchange's URL, request and response in turn, later ones cut to
// fit; exchanges left without room are dropped and stand as one whose
// request is the mark of the bytes they held.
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
