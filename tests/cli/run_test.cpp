#include "cli/run.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

namespace lumvex::cli {
namespace {

struct Reported {
  std::string out;
  int exitCode;
};

Reported report(const std::function<Result<int>()>& command) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  prompt::Console console(in, out, err);
  const int code = ReportOutcome(console, command);
  return {out.str(), code};
}

TEST(ReportOutcome, OneEscapedLineForAnErrorOrAnEscapedException) {
  struct Case {
    std::string name;
    std::function<Result<int>()> command;
    std::string out;
    int exitCode;
  };
  const Case cases[] = {
      {"Success", [] { return Result<int>(0); }, "", 0},
      {"Findings", [] { return Result<int>(1); }, "", 1},
      {"Error", [] { return Result<int>(Fail("no manifest")); }, "Unexpected error: no manifest\n", 2},
      // Text from the service may hold anything: no terminal control and no
      // second line reaches the console; quoted parts stay as they are.
      {"ServiceText", [] { return Result<int>(Fail("modrinth API: e: \x1b[2Jgone\nnext line \"caf\u00e9\" \\x")); },
       "Unexpected error: modrinth API: e: \\x1b[2Jgone\\nnext line \"caf\u00e9\" \\x\n", 2},
      {"Exception", []() -> Result<int> { throw std::runtime_error("broken\a"); }, "Unexpected error: broken\\a\n", 2},
      {"OutOfMemory", []() -> Result<int> { throw std::bad_alloc(); }, "Unexpected error: out of memory\n", 2},
      {"AnythingElse", []() -> Result<int> { throw 42; }, "Unexpected error: unknown exception\n", 2},
  };
  for (const Case& c : cases) {
    const Reported reported = report(c.command);
    EXPECT_EQ(reported.out, c.out) << c.name;
    EXPECT_EQ(reported.exitCode, c.exitCode) << c.name;
  }
}

}  // namespace
}  // namespace lumvex::cli
