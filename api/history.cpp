#include "api/history.h"

#include <cctype>
#include <deque>
#include <mutex>

#include "helpers/display.h"
#include "json/reader.h"

namespace zv::api {
namespace {

std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
std::deque<HistoryRecord>& Records() {
  static std::deque<HistoryRecord> records;
  return records;
}

// token is a whole JSON string with its quotes; its name is compared as
// the request reader sees it: escapes decoded, letters without regard to
// case.
bool IsSecretKey(std::string_view token) {
  std::string k(token.substr(1, token.size() - 2));
  if (k.find('\\') != std::string::npos) k = json::DecodeString(token).value_or(std::string());
  for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The USPS user id travels as "username"; user names are masked for every
  // carrier alike.
  return k == "password" || k == "key" || k == "license" || k == "username" || k == "userid";
}

bool IsNumberStart(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool IsNumberChar(char c) { return IsNumberStart(c) || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// End of the JSON string that starts at text[i] (the opening quote); the
// index after its closing quote, or npos.
size_t StringEnd(std::string_view text, size_t i) {
  for (size_t j = i + 1; j < text.size(); ++j) {
    if (text[j] == '\\') ++j;
    else if (text[j] == '"') return j + 1;
  }
  return std::string_view::npos;
}

// End of the list or object that starts at text[i]: the index after the
// bracket that closes it, or the end of the text when none does.
size_t ContainerEnd(std::string_view text, size_t i) {
  size_t depth = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      i = StringEnd(text, i);
      if (i == std::string_view::npos) return text.size();
      continue;
    }
    if (c == '[' || c == '{') ++depth;
    if ((c == ']' || c == '}') && --depth == 0) return i + 1;
    ++i;
  }
  return text.size();
}

// Cuts the texts of a record, in the order the page shows them, to what
// the record may hold: each text to kMaxShownText, and all of them to
// kMaxRecordText. Room is kept for the marks of the last cuts; exchanges
// beyond the room left are dropped and stand as one whose request says how
// many bytes they held.
void Bound(HistoryRecord& record) {
  constexpr size_t kRoomForMarks = 256;
  size_t left = kMaxRecordText - kRoomForMarks;
  auto fit = [&left](std::string& text) {
    const size_t limit = std::min(helpers::kMaxShownText, left);
    if (text.size() > limit) text = helpers::CutText(text, limit);
    left -= std::min(left, text.size());
  };
  fit(record.Request);
  fit(record.Response);
  auto& list = record.Transactions;
  for (size_t i = 0; i < list.size(); ++i) {
    if (left < kRoomForMarks / 2) {
      size_t dropped = 0;
      for (size_t j = i; j < list.size(); ++j)
        dropped += list[j].URL.size() + list[j].Request.size() + list[j].Response.size();
      list.resize(i);
      list.push_back(HistoryTransaction{helpers::NotShown(dropped), "", 0, "", {}});
      break;
    }
    fit(list[i].URL);
    fit(list[i].Request);
    fit(list[i].Response);
  }
}

}  // namespace

void AppendHistory(HistoryRecord record) {
  Bound(record);
  std::lock_guard lock(Mu());
  auto& r = Records();
  r.push_back(std::move(record));
  while (r.size() > kHistoryLimit) r.pop_front();
}

std::vector<HistoryRecord> RecentHistory(size_t n) {
  std::lock_guard lock(Mu());
  const auto& r = Records();
  std::vector<HistoryRecord> out;
  for (auto it = r.rbegin(); it != r.rend() && out.size() < n; ++it) out.push_back(*it);
  return out;
}

size_t HistorySize() {
  std::lock_guard lock(Mu());
  return Records().size();
}

std::string MaskRequestText(std::string_view text) {
  // A small scanner over the JSON tokens: a string directly followed by ":"
  // is a key; a string value after a secret key is replaced.
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  bool mask_next = false;
  while (i < text.size()) {
    char c = text[i];
    if (c != '"') {
      if (mask_next && IsNumberStart(c)) {
        // A secret given as a number is hidden all the same.
        while (i < text.size() && IsNumberChar(text[i])) ++i;
        out += "\"****\"";
        mask_next = false;
        continue;
      }
      if (mask_next && (c == '[' || c == '{')) {
        // So is one given as a list or an object, whole, whatever it holds.
        i = ContainerEnd(text, i);
        out += "\"****\"";
        mask_next = false;
        continue;
      }
      if (mask_next && std::isalpha(static_cast<unsigned char>(c))) {
        size_t end = i;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        if (text.substr(i, end - i) == "null") {
          out += "null";  // no value at all
        } else {
          out += "\"****\"";
        }
        i = end;
        mask_next = false;
        continue;
      }
      if (mask_next && c != ':' && c != ' ' && c != '\t' && c != '\n' && c != '\r') mask_next = false;
      out += c;
      ++i;
      continue;
    }
    size_t end = StringEnd(text, i);
    if (end == std::string_view::npos) {
      // An unterminated string: keep nothing of it that might be a secret.
      if (mask_next) out += "\"****";
      else out.append(text.substr(i));
      break;
    }
    std::string_view token = text.substr(i, end - i);
    size_t k = end;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r')) ++k;
    bool is_key = k < text.size() && text[k] == ':';
    if (is_key) {
      out.append(token);
      mask_next = IsSecretKey(token);
    } else if (mask_next) {
      out += token.size() > 2 ? "\"****\"" : "\"\"";
      mask_next = false;
    } else {
      out.append(token);
    }
    i = end;
  }
  return out;
}

}  // namespace zv::api
