/*
 * Turns the command line and the environment into one set of options, with the text to print and
 * the exit decision beside them. A single table drives lookup, the usage block and the environment
 * pass, so the three agree on names and order. The command line is read first and notes each
 * option it sets; the environment then fills in only the others. Nothing is printed here: messages
 * gather in diagnostics for the caller to write.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "helpers/log.h"

namespace zv::front {

namespace {

// A Switch may stand alone or take "=value" and never uses up the next argument; a Text option
// must have a value.
enum class Kind { Switch, Text };

struct OptionDef {
  const char* name;
  Kind kind;
  const char* help;
  const char* env;
};

// In order of name, the order of the usage block.
constexpr std::array<OptionDef, 4> kOptions = {{
    {"e", Kind::Switch, "Enable API explorer at /", "E"},
    {"p", Kind::Text, "Port to start server on", "P"},
    {"s", Kind::Switch, "Start server mode", "S"},
    {"v", Kind::Switch, "Show version", "V"},
}};

constexpr const char* kSwitchReason = "not a valid switch value (use 1, t, true, 0, f or false)";

// The match is exact and case-sensitive. The pointer leads into the constant table, so it stays
// valid; null means an unknown name.
const OptionDef* Find(std::string_view name) {
  for (const auto& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// Every name but "e" and "s" lands on Version, so a new switch in the table needs its own branch
// here.
bool& SwitchOf(Options& o, std::string_view name) {
  if (name == "e") return o.Explorer;
  if (name == "s") return o.Server;
  return o.Version;
}

// Length of a valid UTF-8 sequence starting at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xC3 means 2, 0xE2 means 3, 0xF0 means 4. Bytes below 0xC2
  // give 0, and those from 0xF5 up, which fall into the 3 branch, are refused on the next line.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  // Reading s[i + 1] is within bounds because n is at least 2 by now.
  unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
  if (c == 0xE0 && c1 < 0xA0) return 0;               // overlong
  if (c == 0xED && c1 >= 0xA0) return 0;              // surrogate
  if (c == 0xF0 && c1 < 0x90) return 0;               // overlong
  if (c == 0xF4 && c1 >= 0x90) return 0;              // beyond U+10FFFF
  return n;
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = Utf8Length(s, i);
      if (n == 0) {
        // Only the one bad byte is escaped and reading resumes right after it, so "\xE2" followed
        // by "A" keeps the "A".
        log::AppendByteEscape(out, c);
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          log::AppendByteEscape(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

// Only these exact spellings count, so "tRUE" is refused. On false, value is left untouched.
bool ParseSwitchWord(std::string_view w, bool& value) {
  static const std::set<std::string_view> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static const std::set<std::string_view> kFalse = {"0", "f", "F", "FALSE", "false", "False"};
  if (kTrue.count(w)) {
    value = true;
    return true;
  }
  if (kFalse.count(w)) {
    value = false;
    return true;
  }
  return false;
}

std::string Usage(std::string_view program) {
  // The defaults shown come from a fresh Options, so the block follows any change to them. The
  // port line reads -p="8080": Port to start server on.
  Options defaults;
  std::string out = "Usage of " + std::string(program) + ":\n";
  for (const auto& o : kOptions) {
    out += "  -";
    out += o.name;
    out += "=";
    if (o.kind == Kind::Text) {
      out += Quote(defaults.Port);
    } else {
      out += SwitchOf(defaults, o.name) ? "true" : "false";
    }
    out += ": ";
    out += o.help;
    out += "\n";
  }
  return out;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  ParsedOptions r;
  const std::string program = args.empty() ? std::string() : args[0];
  std::set<std::string> given;

  // Every command-line error ends here: the message, then the usage block, then exit status 2.
  // Options set before the error stay in the result.
  auto fail = [&](const std::string& line) {
    r.diagnostics += line + "\n" + Usage(program);
    r.exit = true;
    r.exit_status = 2;
    return r;
  };

  // Command line.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') break;  // first non-option, or "-" alone
    size_t minuses = 1;
    if (a[1] == '-') {
      minuses = 2;
      if (a.size() == 2) break;  // "--" ends option parsing and is consumed
    }
    std::string name = a.substr(minuses);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail("bad flag syntax: " + a);
    std::string value;
    bool has_value = false;
    // Split at the first "=", so "-p=a=b" gives name "p" and value "a=b".
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    const OptionDef* def = Find(name);
    if (def == nullptr) {
      // Help is tested only after the table lookup fails, and it prints the usage block without an
      // error line.
      if (name == "h" || name == "help") {
        r.diagnostics += Usage(program);
        r.exit = true;
        r.exit_status = 2;
        return r;
      }
      return fail("flag provided but not defined: -" + name);
    }
    if (def->kind == Kind::Switch) {
      // A bare "-e" means true. In "-e false" the word "false" is not its value but the first
      // non-option, which ends parsing.
      bool v = true;
      if (has_value && !ParseSwitchWord(value, v))
        return fail("invalid boolean value " + Quote(value) + " for  -" + name + ": " + kSwitchReason);
      SwitchOf(r.options, name) = v;
    } else {
      if (!has_value) {
        if (i + 1 >= args.size()) return fail("flag needs an argument: -" + name);
        // The next argument is taken whatever it looks like, even with a leading "-", and the
        // index moves past it.
        value = args[++i];
      }
      r.options.Port = value;
    }
    given.insert(name);
  }

  // Environment, for the options the command line left out. An entry is split
  // at its first "="; entries without one, or starting with one, are ignored.
  // The first entry of a name wins, as for getenv.
  std::map<std::string, std::string, std::less<>> env;
  for (const auto& entry : environment) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
  }
  for (const auto& o : kOptions) {
    if (given.count(o.name)) continue;
    auto it = env.find(o.env);
    if (it == env.end()) continue;
    const std::string& value = it->second;
    if (o.kind == Kind::Switch) {
      bool v = true;
      // An empty variable turns its switch on, whereas an empty "-e=" on the command line is an
      // error.
      if (!value.empty() && !ParseSwitchWord(value, v)) {
        SwitchOf(r.options, o.name) = false;
        r.diagnostics += "invalid boolean value " + Quote(value) + " for environment variable " + o.name + ": " +
                         kSwitchReason + "\n" + Usage(program);
        // A bad variable ends the environment pass but does not set exit. As the table runs e, p,
        // s, v, a bad E leaves P, S and V unread.
        break;
      }
      SwitchOf(r.options, o.name) = v;
    } else {
      if (value.empty()) {
        r.diagnostics += std::string("environment variable needs an value: ") + o.name + "\n" + Usage(program);
        break;
      }
      r.options.Port = value;
    }
  }
  return r;
}

}  // namespace zv::front
