// The option parser: command line, environment fallback, messages.
#include <gtest/gtest.h>

#include "options.h"

namespace zv::front {
namespace {

// The failing rows of the table below append this block to their diagnostics, so a changed default
// or wording here moves many expectations at once. The port default is quoted and the switch
// defaults are not.
const std::string kUsage =
    "Usage of prog:\n"
    "  -e=true: Enable API explorer at /\n"
    "  -p=\"8080\": Port to start server on\n"
    "  -s=false: Start server mode\n"
    "  -v=false: Show version\n";

TEST(Options, UsageBlockListsTheOptionsInOrderOfName) { EXPECT_EQ(Usage("prog"), kUsage); }

// One row of the table: the inputs first, then what ParseOptions must return. The option values
// are compared when exit is false and the status when exit is true, so the other side of a row is
// filler.
struct Case {
  const char* what;
  std::vector<std::string> args;  // after the program name
  // Entries have the form NAME=value and their order counts: with P=1 before P=2 the port is 1. On
  // the command line the last one wins instead, so -p=1 -p=2 gives 2.
  std::vector<std::string> env;
  bool server, explorer, version;
  std::string port;
  bool exit;
  int status;
  std::string diagnostics;
};

class ParseCases : public ::testing::TestWithParam<Case> {};

// Diagnostics are compared in both outcomes, because a bad environment value is reported while
// exit stays false.
TEST_P(ParseCases, GivesOptionsStatusAndMessages) {
  const Case& c = GetParam();
  // The parser expects the program name first, as in argv, so a row lists just what follows it.
  std::vector<std::string> args = {"prog"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ParsedOptions r = ParseOptions(args, c.env);
  EXPECT_EQ(r.exit, c.exit);
  if (c.exit) {
    EXPECT_EQ(r.exit_status, c.status);
  }
  EXPECT_EQ(r.diagnostics, c.diagnostics);
  if (!c.exit) {
    EXPECT_EQ(r.options.Server, c.server);
    EXPECT_EQ(r.options.Explorer, c.explorer);
    EXPECT_EQ(r.options.Version, c.version);
    EXPECT_EQ(r.options.Port, c.port);
  }
}

// It starts with a colon because it follows the option or variable name, and it is followed by
// kUsage. Both the command line and the environment rows use it.
const std::string kBadSwitch = ": not a valid switch value (use 1, t, true, 0, f or false)\n";

// Rows follow the field order of Case. A command line error sets exit with status 2, whereas a bad
// variable adds its message and leaves exit false. Variables are looked at in the order e, p, s,
// v, and a failure ends the lookups: with P= and V=1 the port keeps 8080 and version stays false,
// since v comes after p. The two spaces before -s and -v in the switch messages are part of the
// expected text.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCases,
    ::testing::Values(
        Case{"defaults", {}, {}, false, true, false, "8080", false, 0, ""},
        Case{"switches", {"-s", "--v"}, {}, true, true, true, "8080", false, 0, ""},
        Case{"switch values", {"-e=false", "-s=T", "--v=0"}, {}, true, false, false, "8080", false, 0, ""},
        Case{"every accepted word", {"-s=1", "-e=F", "-v=True"}, {}, true, false, true, "8080", false, 0, ""},
        Case{"port as next argument", {"-p", "9000", "-s"}, {}, true, true, false, "9000", false, 0, ""},
        Case{"port after =", {"-p=9000", "-s"}, {}, true, true, false, "9000", false, 0, ""},
        Case{"port never validated", {"--p=abc"}, {}, false, true, false, "abc", false, 0, ""},
        Case{"empty port after =", {"-p="}, {}, false, true, false, "", false, 0, ""},
        Case{"port value may start with a hyphen", {"-p", "-s"}, {}, false, true, false, "-s", false, 0, ""},
        Case{"last one wins", {"-p=1", "-p=2"}, {}, false, true, false, "2", false, 0, ""},
        Case{"switch takes no separate value: parsing ends at false",
             {"-e", "false", "-s"}, {}, false, true, false, "8080", false, 0, ""},
        Case{"-- ends parsing", {"--", "-s"}, {}, false, true, false, "8080", false, 0, ""},
        Case{"lone - ends parsing", {"-", "-s"}, {}, false, true, false, "8080", false, 0, ""},
        Case{"non-option ends parsing", {"x", "-s"}, {}, false, true, false, "8080", false, 0, ""},
        Case{"later errors ignored", {"-v", "stop", "-x"}, {}, false, true, true, "8080", false, 0, ""},
        Case{"help", {"-h"}, {}, false, true, false, "8080", true, 2, kUsage},
        Case{"help long", {"--help"}, {}, false, true, false, "8080", true, 2, kUsage},
        Case{"help with value", {"-help=1"}, {}, false, true, false, "8080", true, 2, kUsage},
        Case{"undefined", {"-x"}, {}, false, true, false, "8080", true, 2,
             "flag provided but not defined: -x\n" + kUsage},
        Case{"undefined with value", {"--port=1"}, {}, false, true, false, "8080", true, 2,
             "flag provided but not defined: -port\n" + kUsage},
        Case{"three hyphens", {"---s"}, {}, false, true, false, "8080", true, 2, "bad flag syntax: ---s\n" + kUsage},
        Case{"hyphen and =", {"-=1"}, {}, false, true, false, "8080", true, 2, "bad flag syntax: -=1\n" + kUsage},
        Case{"bad switch value", {"-s=yes"}, {}, false, true, false, "8080", true, 2,
             "invalid boolean value \"yes\" for  -s" + kBadSwitch + kUsage},
        Case{"empty switch value", {"-v="}, {}, false, true, false, "8080", true, 2,
             "invalid boolean value \"\" for  -v" + kBadSwitch + kUsage},
        Case{"port needs an argument", {"-s", "-p"}, {}, false, true, false, "8080", true, 2,
             "flag needs an argument: -p\n" + kUsage},
        Case{"error stops at first", {"-x", "-y"}, {}, false, true, false, "8080", true, 2,
             "flag provided but not defined: -x\n" + kUsage},
        // Environment fallback.
        Case{"env fills in", {}, {"S=1", "P=9001", "E=false", "V=f"}, true, false, false, "9001", false, 0, ""},
        Case{"empty switch variable means true", {}, {"S="}, true, true, false, "8080", false, 0, ""},
        Case{"command line wins", {"-s=false"}, {"S=1"}, false, true, false, "8080", false, 0, ""},
        Case{"command line wins for port", {"-p", "1"}, {"P=2"}, false, true, false, "1", false, 0, ""},
        Case{"entries without = or starting with = are ignored", {}, {"S", "=S=1", "V=t"}, false, true, true, "8080",
             false, 0, ""},
        Case{"first entry of a name counts", {}, {"P=1", "P=2"}, false, true, false, "1", false, 0, ""},
        Case{"lower-case names are not the variables", {}, {"s=1", "p=1"}, false, true, false, "8080", false, 0, ""},
        Case{"bad switch variable turns it off and carries on", {}, {"E=yes"}, false, false, false, "8080", false, 0,
             "invalid boolean value \"yes\" for environment variable e" + kBadSwitch + kUsage},
        // e is looked at first: its failure leaves the later variables unread.
        Case{"first bad value stops the other lookups", {}, {"E=no", "S=1", "P=7"}, false, false, false, "8080",
             false, 0, "invalid boolean value \"no\" for environment variable e" + kBadSwitch + kUsage},
        Case{"empty port variable", {}, {"P=", "V=1"}, false, true, false, "8080", false, 0,
             "environment variable needs an value: p\n" + kUsage},
        Case{"bad variable of an option given on the line is not read", {"-e"}, {"E=yes"}, false, true, false,
             "8080", false, 0, ""}),
    [](const ::testing::TestParamInfo<Case>& i) {
      // The test framework accepts letters, digits and underscores in a parameter name and needs
      // the names to differ. "-- ends parsing" becomes "___ends_parsing", so two rows whose texts
      // differ just in punctuation would clash. The cast matters because isalnum is undefined for
      // negative char values.
      std::string n;
      for (char ch : std::string(i.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// Quotes and backslashes get a backslash, tab and newline their short forms, and other control
// bytes a two-digit hex form. Bytes at 0x80 and above depend on their neighbours: c3 a9 form a
// valid UTF-8 sequence and stay, while a lone ff becomes the four characters \xff.
TEST(Options, QuoteEscapesLikeAQuotedLiteral) {
  EXPECT_EQ(Quote("8080"), "\"8080\"");
  EXPECT_EQ(Quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(Quote("tab\tnl\n\x01"), "\"tab\\tnl\\n\\x01\"");
  EXPECT_EQ(Quote("caf\xc3\xa9"), "\"caf\xc3\xa9\"");  // valid UTF-8 stays
  EXPECT_EQ(Quote("\xff"), "\"\\xff\"");
}

}  // namespace
}  // namespace zv::front
