// The PHP extension, run in the real PHP engine: each test starts
//   php -n -d extension=<built zolverastone.so> -r '<script>'
// and reads back one JSON line the script prints.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "api/dispatch.h"
#include "helpers/base64.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"

namespace {

// Where the extension and the engine are: set by the extension's build when
// it builds (cmd/zv-php-extension/CMakeLists.txt).
#ifdef ZV_PHP_EXTENSION_FILE
constexpr const char* kExtension = ZV_PHP_EXTENSION_FILE;
constexpr const char* kPhp = ZV_PHP_BINARY;
#else
constexpr const char* kExtension = "";
constexpr const char* kPhp = "";
#endif

// Helpers every script starts with. zv_call() runs zolverastone_request()
// with the given arguments and reports the warnings it raised, what it
// returned and what it threw.
constexpr const char* kPrelude = R"php(
function zv_call(...$args) {
  $warnings = [];
  set_error_handler(function ($level, $message) use (&$warnings) {
    $warnings[] = ["level" => $level, "message" => $message];
    return true;
  });
  $out = ["type" => null, "result" => null, "thrown" => null];
  try {
    $r = zolverastone_request(...$args);
    $out["type"] = gettype($r);
    $out["result"] = $r;
  } catch (Throwable $e) {
    $out["thrown"] = get_class($e) . ": " . $e->getMessage();
  }
  restore_error_handler();
  $out["warnings"] = $warnings;
  return $out;
}
function zv_print($value) {
  echo json_encode($value, JSON_UNESCAPED_SLASHES | JSON_INVALID_UTF8_SUBSTITUTE), "\n";
}
)php";

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A PHP string literal holding any bytes.
std::string PhpBytes(const std::string& bytes) {
  return "base64_decode('" + zv::helpers::EncodeBase64(bytes) + "')";
}

struct PhpRun {
  int status = -1;
  std::string output;  // standard output and standard error
  rapidjson::Document json;  // the output parsed, when it is JSON
};

PhpRun RunPhp(const std::string& script) {
  PhpRun run;
  const std::string cmd = ShellQuote(kPhp) + " -n -d " + ShellQuote(std::string("extension=") + kExtension) +
                          " -r " + ShellQuote(std::string(kPrelude) + script) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
  const int rc = pclose(p);
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  run.json.Parse(run.output.c_str(), run.output.size());
  return run;
}

std::string Str(const rapidjson::Value& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : ""; }

struct Answer {
  int64_t code = 0;
  std::string message;
  rapidjson::Document doc;
};

Answer ParseAnswer(const std::string& text) {
  Answer a;
  a.doc.Parse(text.c_str(), text.size());
  if (a.doc.IsObject() && a.doc.HasMember("meta")) {
    const auto& meta = a.doc["meta"];
    if (meta.HasMember("code") && meta["code"].IsInt64()) a.code = meta["code"].GetInt64();
    if (meta.HasMember("error_message")) a.message = Str(meta["error_message"]);
  }
  return a;
}

const std::string kUnsupported = R"({"carrier":"nope","action":"track"})";

class PhpExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*kExtension) GTEST_SKIP() << "the PHP extension is not part of this build (php-config8.2 missing or ZV_PHP off)";
    if (access(kPhp, X_OK) != 0) GTEST_SKIP() << kPhp << " is not installed";
    ASSERT_EQ(access(kExtension, R_OK), 0) << kExtension << " has not been built";
  }

  // Runs a script that prints one JSON object and returns it parsed.
  PhpRun Run(const std::string& script) {
    PhpRun run = RunPhp(script);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.json.IsObject()) << run.output;
    return run;
  }
};

// Test names start with "php" so `ctest -R php` picks them.
using php = PhpExtension;

TEST_F(php, ModuleReportsNameVersionAndItsOneFunction) {
  PhpRun run = Run(R"php(
    $ext = new ReflectionExtension("Zolverastone");
    $fn = new ReflectionFunction("zolverastone_request");
    zv_print([
      "loaded" => extension_loaded("Zolverastone"),
      "name" => $ext->getName(),
      "version" => phpversion("Zolverastone"),
      "functions" => array_keys($ext->getFunctions()),
      "parameters" => $fn->getNumberOfParameters(),
    ]);
  )php");
  if (!run.json.IsObject()) return;
  EXPECT_TRUE(run.json["loaded"].IsTrue());
  EXPECT_EQ(Str(run.json["name"]), "Zolverastone");
  EXPECT_EQ(Str(run.json["version"]), "1.0");
  ASSERT_TRUE(run.json["functions"].IsArray());
  ASSERT_EQ(run.json["functions"].Size(), 1u);
  EXPECT_EQ(Str(run.json["functions"][0]), "zolverastone_request");
  EXPECT_EQ(run.json["parameters"].GetInt(), 1);
}

// A request text gives exactly the text the request engine gives for it.
TEST_F(php, ReturnsTheEngineAnswerUnchanged) {
  struct Case {
    std::string text;
    int64_t code;
    std::string message_prefix;
  };
  const std::vector<Case> cases = {
      {kUnsupported, 500, "Unsupported carrier"},
      {R"({"carrier":"NoPe","action":"track","params":{"ship_name":"A"}})", 500, "Unsupported carrier"},
      {R"({"carrier":"canada","action":"teleport"})", 500, "Unsupported carrier action"},
      {"{", 500, "Invalid JSON - "},
      {R"({"carrier":"nope","action":"track","params":{"weight":"heavy"}})", 500, "Invalid JSON - "},
      {"", 500, "Invalid JSON - "},
  };
  std::string script = "$out = [];\n";
  for (const auto& c : cases) script += "$out[] = zv_call(" + PhpBytes(c.text) + ");\n";
  script += "zv_print([\"calls\" => $out]);\n";
  PhpRun run = Run(script);
  if (!run.json.IsObject()) return;
  const auto& calls = run.json["calls"];
  ASSERT_EQ(calls.Size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    const auto& call = calls[i];
    EXPECT_EQ(Str(call["type"]), "string");
    EXPECT_EQ(call["warnings"].Size(), 0u);
    const std::string got = Str(call["result"]);
    EXPECT_EQ(got, zv::api::DoRequest(cases[i].text));
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got.back(), '\n');
    Answer a = ParseAnswer(got);
    EXPECT_EQ(a.code, cases[i].code);
    EXPECT_EQ(a.message.rfind(cases[i].message_prefix, 0), 0u) << a.message;
    EXPECT_NE(got.find("\n  \"meta\""), std::string::npos) << "indented by two blanks: " << got;
  }
}

TEST_F(php, BatchAnswersEveryItem) {
  const std::string batch =
      R"({"batch":[{"request_id":"first","request":{"carrier":"nope","action":"track"}},)"
      R"({"request_id":"second","request":{"carrier":"canada","action":"teleport"}},)"
      R"({"request_id":"third","request":{"carrier":"other","action":"getallrates"}}]})";
  PhpRun run = Run("zv_print(zv_call(" + PhpBytes(batch) + "));");
  if (!run.json.IsObject()) return;
  EXPECT_EQ(run.json["warnings"].Size(), 0u);
  Answer a = ParseAnswer(Str(run.json["result"]));
  EXPECT_EQ(a.code, 500);
  // The first item to fail names the message; items finish in any order.
  EXPECT_TRUE(a.message == "Unsupported carrier" || a.message == "Unsupported carrier action") << a.message;
  ASSERT_TRUE(a.doc.IsObject() && a.doc["data"].IsArray());
  std::set<std::string> ids;
  for (const auto& item : a.doc["data"].GetArray()) ids.insert(Str(item["request_id"]));
  EXPECT_EQ(ids, (std::set<std::string>{"first", "second", "third"}));
}

TEST_F(php, DebugBlockCarriesNoBuildInformation) {
  const std::string text = R"({"carrier":"nope","action":"track","params":{"debug":true}})";
  PhpRun run = Run("zv_print(zv_call(" + PhpBytes(text) + "));");
  if (!run.json.IsObject()) return;
  Answer a = ParseAnswer(Str(run.json["result"]));
  ASSERT_TRUE(a.doc.IsObject()) << Str(run.json["result"]);
  ASSERT_TRUE(a.doc["meta"].HasMember("debug_information")) << Str(run.json["result"]);
  const auto& dbg = a.doc["meta"]["debug_information"];
  for (const char* key : {"version", "build_hash", "build_time"}) {
    ASSERT_TRUE(dbg.HasMember(key)) << key;
    EXPECT_EQ(Str(dbg[key]), "") << key;
  }
}

// A value that is not a string: a warning naming its type, then the request
// engine runs the engine's string form of the value.
TEST_F(php, NonStringArgumentWarnsAndRunsItsStringForm) {
  struct Case {
    std::string value;      // PHP expression
    std::string type_name;  // named in the warning
    std::string as_text;    // PHP expression: the string form that is run
    std::vector<std::string> engine_warnings;  // raised by the conversion itself
  };
  const std::vector<Case> cases = {
      {"5", "long", "'5'", {}},
      {"-12", "long", "'-12'", {}},
      {"null", "void", "''", {}},
      {"2.5", "double", "'2.5'", {}},
      {"true", "unknown", "'1'", {}},
      {"false", "unknown", "''", {}},
      {"[1, 2]", "array", "'Array'", {"Array to string conversion"}},
      {"$GLOBALS['zv_res']", "pointer", "'Resource id #' . get_resource_id($GLOBALS['zv_res'])", {}},
      {"new class { function __toString(): string { return '" + kUnsupported + "'; } }", "object",
       "'" + kUnsupported + "'", {}},
  };
  std::string script = "$zv_res = fopen('php://memory', 'r');\n$out = [];\n";
  for (const auto& c : cases)
    script += "$r = zv_call(" + c.value + "); $r['ran'] = " + c.as_text + "; $out[] = $r;\n";
  script += "zv_print([\"calls\" => $out]);\n";
  PhpRun run = Run(script);
  if (!run.json.IsObject()) return;
  const auto& calls = run.json["calls"];
  ASSERT_EQ(calls.Size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].value);
    const auto& call = calls[i];
    const auto& warnings = call["warnings"];
    ASSERT_EQ(warnings.Size(), 1 + cases[i].engine_warnings.size());
    EXPECT_EQ(Str(warnings[0]["message"]), "Parameters type not match, need (s), given: " + cases[i].type_name);
    EXPECT_EQ(warnings[0]["level"].GetInt(), 2);  // E_WARNING
    for (size_t k = 0; k < cases[i].engine_warnings.size(); ++k)
      EXPECT_EQ(Str(warnings[k + 1]["message"]), cases[i].engine_warnings[k]);
    EXPECT_EQ(Str(call["type"]), "string");
    EXPECT_EQ(Str(call["result"]), zv::api::DoRequest(Str(call["ran"])));
  }
  // The integer and the null cases, spelled out: code 500, invalid JSON.
  EXPECT_EQ(ParseAnswer(Str(calls[0]["result"])).code, 500);
  EXPECT_EQ(ParseAnswer(Str(calls[0]["result"])).message.rfind("Invalid JSON - ", 0), 0u);
  EXPECT_EQ(ParseAnswer(Str(calls[2]["result"])).message.rfind("Invalid JSON - ", 0), 0u);
  EXPECT_EQ(ParseAnswer(Str(calls[8]["result"])).message, "Unsupported carrier");
}

// An object without a string form: the warning, then the engine's own
// conversion error; no request is run and the script goes on.
TEST_F(php, ObjectWithoutStringFormRunsNothing) {
  PhpRun run = Run("$r = zv_call(new stdClass); $r['after'] = true; zv_print($r);");
  if (!run.json.IsObject()) return;
  ASSERT_EQ(run.json["warnings"].Size(), 1u);
  EXPECT_EQ(Str(run.json["warnings"][0]["message"]), "Parameters type not match, need (s), given: object");
  EXPECT_EQ(Str(run.json["thrown"]), "Error: Object of class stdClass could not be converted to string");
  EXPECT_TRUE(run.json["result"].IsNull());
  EXPECT_TRUE(run.json["after"].IsTrue());
}

TEST_F(php, ArgumentsAfterTheFirstAreIgnored) {
  PhpRun run = Run("zv_print(zv_call(" + PhpBytes(kUnsupported) + ", 'ignored', 42, []));");
  if (!run.json.IsObject()) return;
  EXPECT_EQ(run.json["warnings"].Size(), 0u);
  EXPECT_EQ(Str(run.json["result"]), zv::api::DoRequest(kUnsupported));
}

TEST_F(php, NoArgumentWarnsAndReturnsNull) {
  PhpRun run = Run("$r = zv_call(); $r['after'] = zolverastone_request('{}') !== null; zv_print($r);");
  if (!run.json.IsObject()) return;
  ASSERT_EQ(run.json["warnings"].Size(), 1u);
  EXPECT_EQ(Str(run.json["warnings"][0]["message"]), "Wrong parameter count for zolverastone_request()");
  EXPECT_EQ(run.json["warnings"][0]["level"].GetInt(), 2);  // E_WARNING
  EXPECT_EQ(Str(run.json["type"]), "NULL");
  EXPECT_TRUE(run.json["thrown"].IsNull());
  EXPECT_TRUE(run.json["after"].IsTrue());  // the engine goes on
}

TEST_F(php, TextIsRunUpToItsFirstNul) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kUnsupported + std::string("\0{\"carrier\":\"canada\"", 20), kUnsupported},
      {std::string("\0", 1) + kUnsupported, ""},
  };
  std::string script = "$out = [];\n";
  for (const auto& c : cases) script += "$out[] = zv_call(" + PhpBytes(c.first) + ");\n";
  script += "zv_print([\"calls\" => $out]);\n";
  PhpRun run = Run(script);
  if (!run.json.IsObject()) return;
  ASSERT_EQ(run.json["calls"].Size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Str(run.json["calls"][i]["result"]), zv::api::DoRequest(cases[i].second)) << i;
}

// A long-lived worker: many large requests in one process. The engine keeps
// only its newest requests, so the process does not grow with the calls.
TEST_F(php, ManyCallsInOneProcessStayBounded) {
  PhpRun run = Run(R"php(
    function rss_kb() {
      preg_match('/VmRSS:\s+(\d+)/', file_get_contents('/proc/self/status'), $m);
      return (int)$m[1];
    }
    $req = json_encode(["carrier" => "nope", "action" => "track",
                        "params" => ["ship_name" => str_repeat("x", 65536)]]);
    $ok = 0;
    for ($i = 0; $i < 300; $i++)
      if (json_decode(zolverastone_request($req), true)["meta"]["error_message"] === "Unsupported carrier") $ok++;
    $before = rss_kb();
    for ($i = 0; $i < 1500; $i++)
      if (json_decode(zolverastone_request($req), true)["meta"]["error_message"] === "Unsupported carrier") $ok++;
    zv_print(["ok" => $ok, "before" => $before, "after" => rss_kb()]);
  )php");
  if (!run.json.IsObject()) return;
  EXPECT_EQ(run.json["ok"].GetInt(), 1800);
  const int64_t growth_kb = run.json["after"].GetInt64() - run.json["before"].GetInt64();
  // Keeping all 1500 later requests would add about 96 MB.
  EXPECT_LT(growth_kb, 24 * 1024) << "before " << run.json["before"].GetInt64() << " kB";
}

}  // namespace

namespace {

// A request that reaches a carrier: the PHP process inherits the settings that
// point UPS at the loopback mock and trust its CA, and its answer comes back
// through the function.
TEST_F(php, ARequestReachesTheCarrierThroughTheMock) {
  zv::mock::MockCarrier mock;
  auto scope = zv::mock::PointCarrier(mock, "ups");
  mock.Enqueue(200, zv::test::Fixture("ups/fixtures/void_success.xml"), {{"Content-Type", "text/xml"}});
  PhpRun run = Run(R"php(
    $r = zv_call('{"carrier":"ups","action":"voidshipment","params":{"username":"u","password":"canary-php-pw",
        "key":"k","shipment_id":"1Z12345E0390817264","debug":true}}');
    zv_print(["result" => $r["result"], "warnings" => $r["warnings"]]);
  )php");
  ASSERT_TRUE(run.json.IsObject()) << run.output;
  Answer a = ParseAnswer(Str(run.json["result"]));
  EXPECT_EQ(a.code, 200) << Str(run.json["result"]);
  ASSERT_TRUE(a.doc["data"].IsObject()) << Str(run.json["result"]);
  EXPECT_EQ(Str(a.doc["data"]["status"]), "Voided");
  EXPECT_EQ(run.json["warnings"].Size(), 0u);
  // The carrier got the password; the answer's debug block shows it masked.
  auto seen = mock.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].Body.find("canary-php-pw"), std::string::npos);
  EXPECT_EQ(Str(run.json["result"]).find("canary-php-pw"), std::string::npos);
}

}  // namespace
