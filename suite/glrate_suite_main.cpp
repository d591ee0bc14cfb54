// glrate-suite [SUITE_FILE]: the stand-in for the suite's calling program.
// Without an argument it takes the file GLRATE_SUITE names; it exports the
// absolute name, because the rating programs start it again by name when a
// line's rating ends, and that start carries nothing but the environment.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "suite/stand_in.h"
#include "suite/suite_file.h"

namespace {

constexpr const char* kSuiteEnvironment = "GLRATE_SUITE";

int Usage() {
  std::fprintf(stderr,
               "usage: glrate-suite [SUITE_FILE]\n"
               "  Without SUITE_FILE, the suite file is the one %s names.\n",
               kSuiteEnvironment);
  return glrate::platform::kExitCannotRun;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  if (argc > 2) return Usage();
  if (argc == 2) {
    name = argv[1];
    // glrate-suite takes no options; a suite file of such a name can be
    // given as ./-name.
    if (name.starts_with("-")) return Usage();
  } else if (const char* from_environment = std::getenv(kSuiteEnvironment)) {
    name = from_environment;
  }
  if (name.empty()) return Usage();

  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(name, error).lexically_normal();
  if (error) path = name;
  std::optional<glrate::suite::SuiteFile> suite;
  try {
    suite.emplace(glrate::suite::SuiteFile::Read(path.string()));
  } catch (const glrate::suite::SuiteFileError& bad) {
    std::fprintf(stderr, "%s\n", bad.what());
    return glrate::platform::kExitCannotRun;
  }
  // The records of a kept policy are read by the rules of the build that
  // wrote them.
  const glrate::rating::BuildRules* rules = glrate::rating::RulesForBuild(suite->Build());
  if (rules == nullptr) {
    std::fprintf(stderr, "%s: build %s: no rules of that build\n", path.c_str(), suite->Build().c_str());
    return glrate::platform::kExitCannotRun;
  }
  ::setenv(kSuiteEnvironment, path.c_str(), 1);

  // A session that cannot start (a key script that will not open) ends the
  // same way as one that ran out: with its status, not an abort.
  try {
    glrate::platform::Machine machine("glrate-suite", glrate::platform::HandOverNeed::kNone);
    return glrate::suite::StandIn(machine, *suite, *rules).Run();
  } catch (const glrate::platform::ProgramEnd& end) {
    return end.status;
  }
}
