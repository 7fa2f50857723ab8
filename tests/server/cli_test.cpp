// The built program from the outside: version mode, standard-input mode,
// option errors and their exit statuses.
#include <gtest/gtest.h>

#include "api/dispatch.h"
#include "build_info.h"
#include "harness.h"
#include "options.h"

namespace zv::test::server {
namespace {

// Each test starts the built program as a child process through RunProgram, with the option
// variables S, E, V and P stripped from its environment, and checks its exit status, output and
// error text. Expected answers come from calling the engine in the test process itself, so what is
// checked is how the program passes input and output along, not the engine's own results. EnvWith
// adds variables after the stripping, so a test's value is the sole one of that name.
std::vector<std::string> EnvWith(std::vector<std::string> extra) {
  auto env = CleanEnvironment();
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

const std::string kRequest = R"({"carrier":"fedex","action":"pickuprate"})";

TEST(Cli, VersionBlock) {
  RunResult r = RunProgram(ProgramPath(), {"-v"}, CleanEnvironment());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("Zolverastone Shipping API\n") + "Version:    Zolverastone " + zv::build::kVersion +
                       "\n" + "Build Hash: " + zv::build::kBuildHash + "\n" + "Build Time: " +
                       zv::build::kBuildTime + "\n");
  EXPECT_EQ(r.err, "");
}

// Running from a fresh folder means a log.log left by another run cannot affect the last check.
TEST(Cli, VersionWinsOverServerAndOpensNoFile) {
  TempDir dir;
  PlaceProgram(dir);
  RunResult r = RunProgram(dir / "zolverastone", {"-v", "-s"}, CleanEnvironment());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Zolverastone Shipping API\n", 0), 0u);
  EXPECT_FALSE(fs::exists(dir / "log.log"));
}

TEST(Cli, StdinRequestGoesThroughTheEngine) {
  RunResult r = RunProgram(ProgramPath(), {}, CleanEnvironment(), kRequest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, zv::api::DoRequest(kRequest) + "\n");
}

TEST(Cli, EmptyStdinGetsTheEngineErrorEnvelope) {
  RunResult r = RunProgram(ProgramPath(), {}, CleanEnvironment(), "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, zv::api::DoRequest("") + "\n");
  EXPECT_NE(r.out.find("Invalid JSON - "), std::string::npos);
}

TEST(Cli, ANulByteInStdinIsTrailingText) {
  // The NUL needs a counted string, since a literal "\0garbage" would append nothing. The request
  // fills offsets 0 to 40, so the NUL sits at the reported offset 41.
  const std::string input = kRequest + std::string(1, '\0') + "garbage";
  RunResult r = RunProgram(ProgramPath(), {}, CleanEnvironment(), input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, zv::api::DoRequest(input) + "\n");
  EXPECT_NE(r.out.find("\"error_message\": \"Invalid JSON - The document root must not be followed by other values. "
                       "(at offset 41)\""),
            std::string::npos)
      << r.out;
}

TEST(Cli, UnreadableStdinEndsWithStatus2) {
  // RunProgram feeds nothing in these modes: descriptor 0 is either a directory, on which read
  // fails, or not open at all.
  for (Stdin in : {Stdin::Directory, Stdin::Closed}) {
    RunResult r = RunProgram(ProgramPath(), {}, CleanEnvironment(), "", in);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

struct ExitCase {
  std::vector<std::string> args;
  std::string first_line;  // before the usage block; "" for help
};

TEST(Cli, OptionErrorsPrintTheLineAndUsageAndEndWith2) {
  const std::vector<ExitCase> cases = {
      {{"-h"}, ""},
      {{"-help"}, ""},
      {{"-x"}, "flag provided but not defined: -x\n"},
      {{"-s", "-p"}, "flag needs an argument: -p\n"},
      {{"---s"}, "bad flag syntax: ---s\n"},
  };
  for (const auto& c : cases) {
    // The trace reads args[0], so a case needs at least one argument.
    SCOPED_TRACE(c.args[0]);
    RunResult r = RunProgram(ProgramPath(), c.args, CleanEnvironment());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.first_line + zv::front::Usage(ProgramPath()));
  }
}

TEST(Cli, BadEnvironmentValueIsReportedAndTheProgramCarriesOn) {
  // The variable is upper-case E, but the message names it e.
  RunResult r = RunProgram(ProgramPath(), {}, EnvWith({"E=yes"}), kRequest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind("invalid boolean value \"yes\" for environment variable e: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(zv::front::Usage(ProgramPath())), std::string::npos);
  EXPECT_EQ(r.out, zv::api::DoRequest(kRequest) + "\n");
}

TEST(Cli, CommandLineSwitchOffWinsOverEnvironment) {
  // If S=1 won, the program would serve instead of exiting, and RunProgram, which has no time
  // limit, would hang rather than fail.
  RunResult r = RunProgram(ProgramPath(), {"-s=false"}, EnvWith({"S=1"}), kRequest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, zv::api::DoRequest(kRequest) + "\n");
}

TEST(Cli, SwitchFollowedByWordEndsParsingSoStdinModeRuns) {
  // A switch takes its value only after "=", so "false" is a plain word and the -s behind it is
  // never read.
  RunResult r = RunProgram(ProgramPath(), {"-e", "false", "-s"}, CleanEnvironment(), kRequest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, zv::api::DoRequest(kRequest) + "\n");
}

}  // namespace
}  // namespace zv::test::server
