// Sessions of glrate-suite, headless: it rates a new policy by starting the
// class-entry build in place, and whatever goes wrong it keeps its screen,
// its menu and the policy's files.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/channels.h"
#include "platform/mbf.h"
#include "suite/policy_file.h"
#include "support/test_support.h"
#include "support/session.h"

using glrate::test_support::Slurp;

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kProbe = GLRATE_TEST_PROGRAM_DIR "/glrate_e2e_probe";

std::string Hex(const std::string& bytes) {
  std::string text;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    text += two;
  }
  return text;
}

class E2eStandInTest : public ::testing::Test {
 public:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    for (const char* sub : {"prog", "data", "out"}) fs::create_directories(dir_ / sub);
    work_ = dir_ / "data" / "G0100001";
    policy_ = dir_ / "data" / "RGN00001";
    report_ = dir_ / "report";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A suite of build ce18la whose class-entry program is prog/ce18la.
  void WriteSuite(const std::string& extra_block = "", const std::string& top = "") {
    std::string d = dir_.string();
    Spit(dir_ / "suite.toml", "build = \"ce18la\"\n" + top + "[block]\n" + "directories = [\"" + d + "/prog/\", \"" + d +
                                  "/data/\", \"" + d + "/data/\", \"" + d + "/out/\"]\n" +
                                  "\"fileNames(2)\" = \"ce18la\"\n"
                                  "\"programNames(5)\" = \"glrate-suite\"\n"
                                  "\"controlWords(3)\" = 1\n"
                                  "policyId = \"01\"\n"
                                  "entryCountRecordNumber = 4\n"
                                  "workFileName = \"" +
                                  work_.string() + "\"\npolicyFileName = \"" + policy_.string() + "\"\n" +
                                  "\"promptText(120)\" = '\\E \\1\\C \\N\\0 or \\1Search Key'\n" + extra_block);
  }

  void LinkProbe() { fs::create_symlink(kProbe, dir_ / "prog" / "ce18la"); }

  // Runs glrate-suite in the test's folder on the key script, for a bounded
  // time; the environment holds nothing of the test process's own session.
  Session Run(const std::string& keys, std::vector<std::string> args = {"suite.toml"},
              std::map<std::string, std::string> env = {}) {
    env["GLRATE_PROBE_REPORT"] = report_.string();
    return RunSession(dir_, GLRATE_SUITE_EXECUTABLE, std::move(args), keys, env);
  }

  void WriteNewPolicy() {
    platform::Channels channels;
    suite::policy::WriteNewPolicyFile(channels, policy_.string(), 4);
  }

  fs::path dir_, work_, policy_, report_;
};

TEST_F(E2eStandInTest, RatingStartsTheClassEntryBuildWithTheBlockAndBothFiles) {
  std::string multipliers(2 * 384, '\0');
  for (std::size_t i = 0; i < multipliers.size(); ++i) multipliers[i] = static_cast<char>(i * 7);
  Spit(dir_ / "LCM.DAT", multipliers);
  WriteSuite("multiplierInUse = 1\n\"policyWords(35)\" = 7\n", "multiplierFile = \"LCM.DAT\"\n");
  WriteNewPolicy();
  LinkProbe();

  Session session = Run("1");
  EXPECT_EQ(session.status, 0) << session.errors;
  std::string report = Slurp(report_);
  EXPECT_THAT(report, HasSubstr("suite " + (dir_ / "suite.toml").string() + "\n"));
  EXPECT_THAT(report, HasSubstr("cwd " + (dir_ / "prog").string() + "\n"));
  EXPECT_THAT(report, HasSubstr("policyId 01\n"));
  EXPECT_THAT(report, HasSubstr("lastRecordNumber 1\n"));  // a new policy's
  EXPECT_THAT(report, HasSubstr("groupSize 7\n"));         // the suite file's own
  EXPECT_THAT(report, HasSubstr("prompt120 \\E \\1\\C \\N\\0 or \\1Search Key\n"));
  EXPECT_THAT(report, HasSubstr("channel 2 640 read-write 0 " + Hex(std::string(640, '\0')) + "\n"));
  EXPECT_THAT(report, HasSubstr("channel 4 384 read-only 768 " + Hex(multipliers.substr(0, 384)) + "\n"));
  EXPECT_TRUE(fs::is_regular_file(work_));
  EXPECT_EQ(fs::file_size(work_), 0u);
  // The stand-in's screen was the last one before the start.
  EXPECT_THAT(session.LastScreen(), HasSubstr("1 - Rate this policy"));
  EXPECT_THAT(session.LastScreen(), HasSubstr("not there yet: a new policy"));
}

TEST_F(E2eStandInTest, AtTheEndOfTheLineTheStandInIsStartedAgainByNameAndShowsTheOutcome) {
  WriteSuite("\"lineStatus(2,1)\" = 1\n");
  WriteNewPolicy();
  LinkProbe();
  fs::create_symlink(GLRATE_SUITE_EXECUTABLE, dir_ / "prog" / "glrate-suite");
  Session session = Run("1<Esc>", {"suite.toml"}, {{"GLRATE_PROBE_END", "1"}});
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_TRUE(fs::exists(report_));
  // Started without an argument, from the program directory: the suite file
  // came from GLRATE_SUITE.
  std::string last = session.LastScreen();
  EXPECT_THAT(last, HasSubstr("Suite file        " + (dir_ / "suite.toml").string()));
  EXPECT_THAT(last, HasSubstr("Pending status      1    0    0"));
  EXPECT_THAT(last, HasSubstr("Premium total     250"));
  // The probe saved nothing: the work file it left holds no record.
  EXPECT_EQ(fs::file_size(work_), 0u);
  EXPECT_THAT(last, HasSubstr("empty: a new policy"));
}

TEST_F(E2eStandInTest, WithoutMultipliersChannelFourStaysClosed) {
  WriteSuite("multiplierInUse = 0\n");
  WriteNewPolicy();
  LinkProbe();
  Session session = Run("1");
  EXPECT_EQ(session.status, 0) << session.errors;
  std::string report = Slurp(report_);
  EXPECT_THAT(report, HasSubstr("groupSize 5\n"));
  EXPECT_THAT(report, HasSubstr("channel 2 640 read-write 0 "));
  EXPECT_THAT(report, Not(HasSubstr("channel 4")));
}

TEST_F(E2eStandInTest, AProgramThatCannotStartIsReportedAndTheMenuGoesOn) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    int error;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, 53},
      {"not executable", [](const fs::path& program) { Spit(program, "#!/bin/sh\n"); }, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "prog" / "ce18la");
    c.make(dir_ / "prog" / "ce18la");
    WriteSuite();
    WriteNewPolicy();
    Session session = Run("12");
    EXPECT_EQ(session.status, 0) << session.errors;
    std::string last = session.LastScreen();
    EXPECT_THAT(last, HasSubstr("cannot start ce18la (error " + std::to_string(c.error) + ")"));
    EXPECT_THAT(last, HasSubstr("2 - Quit"));
    EXPECT_FALSE(fs::exists(work_)) << "the new work file holds nothing and must go";
    EXPECT_FALSE(fs::exists(report_));
  }
}

TEST_F(E2eStandInTest, AKeptWorkFileIsNeverEmptiedOrReplaced) {
  const std::string kept = std::string(640, ' ') + "second record" + std::string(627, 'x');
  Spit(work_, kept);
  WriteSuite();
  WriteNewPolicy();
  LinkProbe();
  Session session = Run("12");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_EQ(Slurp(work_), kept);
  EXPECT_FALSE(fs::exists(report_));
  std::string last = session.LastScreen();
  EXPECT_THAT(last, HasSubstr("kept, 1280 bytes: rated before, it can be rated again"));
  EXPECT_THAT(last, HasSubstr("1 - Rate again    (line 1: pending status 0, end byte 0)"));
  // Its first record is blanks, no policy header: it cannot be reopened.
  EXPECT_THAT(Words(last), HasSubstr("Not reopened: record 1 of the policy work file " + work_.string() +
                                     " is no policy header (its code is 8224, not 7000). Removing that file starts "
                                     "the policy again: a first visit that ended before the worksheet saved leaves "
                                     "entries without a header."));
}

// A work file whose first record is a policy header is reopened: channel 2
// is the kept file, open for reading and writing and not cut short; a start
// that fails leaves it as it was.
TEST_F(E2eStandInTest, AKeptPolicyIsReopenedOnItsOwnFileAndKeptWhenTheStartFails) {
  // Record 1: code 7000 (bytes 1-2 0x58 0x1B), lastRecordNumber 0 at 16-17
  // and 44-45 (the rest blanks, as the worksheet blanks its buffer); record
  // 2 a deleted record. Two records: lastRecordNumber becomes 2.
  std::string header(640, ' ');
  header.replace(0, 2, platform::Le16(7000));
  for (int j = 0; j <= 43; ++j) header.replace(25 + 2 * j, 2, platform::Le16(0));
  header.replace(25, 2, platform::Le16(1));  // subline statuses 0: 2^0
  header.replace(27, 2, platform::Le16(1));
  header.replace(29, 2, platform::Le16(1));
  header.replace(47, 2, platform::Le16(1));  // policy status 0
  header.replace(15, 2, platform::Le16(0));
  std::string deleted(640, ' ');
  deleted.replace(0, 2, platform::Le16(0));
  const std::string kept = header + deleted;
  Spit(work_, kept);
  WriteSuite();
  WriteNewPolicy();

  Session session = Run("12");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.LastScreen(), HasSubstr("cannot start ce18la (error 53)"));
  EXPECT_EQ(Slurp(work_), kept);

  LinkProbe();
  session = Run("1");
  EXPECT_EQ(session.status, 0) << session.errors;
  std::string report = Slurp(report_);
  EXPECT_THAT(report, HasSubstr("lastRecordNumber 2\n"));
  EXPECT_THAT(report, HasSubstr("channel 2 640 read-write 1280 " + Hex(header) + "\n"));
  EXPECT_EQ(Slurp(work_), kept);
}

// Any end of the class-entry program before its first save leaves the work
// file it was handed, empty; the policy is still a new one.
TEST_F(E2eStandInTest, AnEmptyWorkFileIsRatedAsANewPolicyAndKept) {
  Spit(work_, "");
  WriteSuite();
  WriteNewPolicy();
  LinkProbe();
  Session session = Run("1");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(Words(session.LastScreen()), HasSubstr("Work file " + work_.string() + " empty: a new policy"));
  std::string report = Slurp(report_);
  EXPECT_THAT(report, HasSubstr("lastRecordNumber 1\n"));
  EXPECT_THAT(report, HasSubstr("channel 2 640 read-write 0 " + Hex(std::string(640, '\0')) + "\n"));

  // A start that fails leaves it as it was: there, and empty.
  fs::remove(dir_ / "prog" / "ce18la");
  session = Run("12");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.LastScreen(), HasSubstr("cannot start ce18la (error 53)"));
  ASSERT_TRUE(fs::is_regular_file(work_));
  EXPECT_EQ(fs::file_size(work_), 0u);
}

// multiplierInUse is a truth value: BASIC's true is -1, and any value but 0
// is set.
TEST_F(E2eStandInTest, AnyMultiplierInUseButZeroOpensTheMultiplierFile) {
  const std::string multipliers(384, 'm');
  Spit(dir_ / "LCM.DAT", multipliers);
  WriteNewPolicy();
  LinkProbe();
  for (const char* value : {"-1", "2"}) {
    SCOPED_TRACE(value);
    fs::remove(report_);
    fs::remove(work_);
    WriteSuite(std::string("multiplierInUse = ") + value + "\n", "multiplierFile = \"LCM.DAT\"\n");
    Session session = Run("1");
    EXPECT_EQ(session.status, 0) << session.errors;
    EXPECT_THAT(Slurp(report_), HasSubstr("channel 4 384 read-only 384 " + Hex(multipliers) + "\n"));
  }
}

// The end of a line's rating writes to the policy file: a rating that could
// not end there is never begun. A file without a line status record is
// rated all the same (nothing is written into it at the end).
TEST_F(E2eStandInTest, APolicyFileThatIsMissingOrCannotBeReadIsNotRated) {
  struct Case {
    const char* what;
    std::function<void(E2eStandInTest&)> make;
    std::map<std::string, std::string> env;
    std::string status;   // beside the policy file's name
    std::string refusal;  // at the foot of the screen, after "1"
  };
  const std::string policy = policy_.string();
  const Case cases[] = {
      {"missing", [](E2eStandInTest&) {}, {},
       "no policy file: this policy cannot be rated",
       "Not rated: the policy file " + policy +
           " is missing, and the end of a line's rating writes the line's status there. Correct policyFileName in "
           "the suite file, or put the policy's file there."},
      {"a folder", [](E2eStandInTest& t) { fs::create_directory(t.policy_); }, {},
       "The policy file is a folder: this policy cannot be rated.",
       "Not rated: the policy file " + policy + " is a folder. Correct policyFileName in the suite file."},
      // Every open fails as a device error would.
      {"unreadable", [](E2eStandInTest& t) { t.WriteNewPolicy(); }, {{"GLRATE_FAULT", "open:1:57+"}},
       "The policy file cannot be read (error 57): this policy cannot be rated.",
       "Not rated: the policy file " + policy +
           " cannot be read (error 57). Correct policyFileName in the suite file, or make the file readable."},
  };
  LinkProbe();
  WriteSuite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(policy_);
    c.make(*this);
    Session session = Run("12", {"suite.toml"}, c.env);
    EXPECT_EQ(session.status, 0) << session.errors;
    const std::string last = session.LastScreen();
    EXPECT_THAT(last, HasSubstr(c.status));
    EXPECT_THAT(Words(last), HasSubstr(c.refusal));
    EXPECT_THAT(last, HasSubstr("2 - Quit"));
    EXPECT_FALSE(fs::exists(report_));
    EXPECT_FALSE(fs::exists(work_));
  }

  fs::remove_all(policy_);
  Spit(policy_, suite::policy::BlankRecord(suite::policy::kEntryCountCode));
  Session session = Run("1");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.LastScreen(), HasSubstr("no line status record"));
  EXPECT_TRUE(fs::exists(report_));
}

TEST_F(E2eStandInTest, ABlockOfAnotherLayoutIsRefusedAndNoFileIsTouched) {
  WriteSuite();
  WriteNewPolicy();
  const std::string policy = Slurp(policy_);
  LinkProbe();
  Session session = Run("1", {"suite.toml"}, {{"GLRATE_PROBE_BUILD", "ce17cw"}});
  EXPECT_EQ(session.status, 2);
  EXPECT_THAT(session.errors, HasSubstr("the hand-over block is refused"));
  EXPECT_FALSE(fs::exists(report_));
  EXPECT_EQ(Slurp(policy_), policy);
  EXPECT_EQ(fs::file_size(work_), 0u);
}

TEST_F(E2eStandInTest, TheScreenShowsWhatThePolicyFileSays) {
  struct Case {
    const char* what;
    std::function<void(E2eStandInTest&)> make;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"none", [](E2eStandInTest&) {}, {"no policy file: this policy cannot be rated"}},
      {"no status record",
       [](E2eStandInTest& t) { Spit(t.policy_, suite::policy::BlankRecord(suite::policy::kEntryCountCode)); },
       {"no line status record", "no premium totals record", "no change totals record"}},
      {"after a rating",
       [](E2eStandInTest& t) {
         t.WriteNewPolicy();
         std::string file = Slurp(t.policy_);
         file[suite::policy::PendingStatusByte(2) - 1] = 1;
         file[suite::policy::LineEndedByte(11) - 1] = ' ';
         file.replace(suite::policy::kRecordLength + suite::policy::kGrandTotalByte - 1, 4,
                      platform::FloatToMbf(250.0f));
         file.replace(2 * suite::policy::kRecordLength + suite::policy::kGrandTotalByte - 1, 4,
                      platform::FloatToMbf(-12.5f));
         Spit(t.policy_, file);
       },
       {"Line                1    2    3    4    5    6    7    8    9   10   11",
        "Pending status      0    1    0    0    0    0    0    0    0    0    0",
        "End byte            0    0    0    0    0    0    0    0    0    0   32",
        "Premium total     250", "Return/additional -12.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(policy_);
    c.make(*this);
    WriteSuite();
    Session session = Run("<Esc>");
    EXPECT_EQ(session.status, 0) << session.errors;
    std::string last = session.LastScreen();
    EXPECT_THAT(last, HasSubstr("Policy            01"));
    EXPECT_THAT(last, HasSubstr("Line of business  1"));
    EXPECT_THAT(last, HasSubstr("Build             ce18la (edition18 layout)"));
    for (const std::string& text : c.shown) EXPECT_THAT(last, HasSubstr(text));
  }
}

TEST_F(E2eStandInTest, TheSuiteFileComesFromTheEnvironmentOrTheProgramSaysHowToCallIt) {
  WriteSuite();
  Session session = Run("2", {}, {{"GLRATE_SUITE", (dir_ / "suite.toml").string()}});
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.LastScreen(), HasSubstr("ce18la"));

  session = Run("2", {});
  EXPECT_EQ(session.status, 2);
  EXPECT_THAT(session.errors, HasSubstr("usage: glrate-suite [SUITE_FILE]"));

  Spit(dir_ / "bad.toml", "build = \"ce18la\"\n[block]\nnoSuchMember = 1\n");
  session = Run("2", {"bad.toml"});
  EXPECT_EQ(session.status, 2);
  EXPECT_THAT(session.errors, HasSubstr((dir_ / "bad.toml").string() + ":3: noSuchMember: unknown member"));
  EXPECT_EQ(session.screens, "");
}

TEST_F(E2eStandInTest, AnOptionGetsTheUsage) {
  WriteSuite();
  for (const char* option : {"--help", "-h", "-"}) {
    SCOPED_TRACE(option);
    Session session = Run("2", {option});
    EXPECT_EQ(session.status, 2);
    EXPECT_THAT(session.errors, HasSubstr("usage: glrate-suite [SUITE_FILE]"));
    EXPECT_THAT(session.errors, Not(HasSubstr("cannot be read")));
    EXPECT_EQ(session.screens, "");
  }
}

// Every name the stand-in reads may turn out to be a folder: the suite file
// ends the program with a message, the others refuse the rating and leave
// the menu up.
TEST_F(E2eStandInTest, AFolderWhereAFileShouldBeIsNamedAsSuch) {
  fs::create_directory(dir_ / "folder.toml");
  for (const auto& [args, env] : std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>>{
           {{"folder.toml"}, {}}, {{}, {{"GLRATE_SUITE", (dir_ / "folder.toml").string()}}}}) {
    Session session = Run("2", args, env);
    EXPECT_EQ(session.status, 2);
    EXPECT_THAT(session.errors, HasSubstr((dir_ / "folder.toml").string() +
                                          ": is a folder, not a suite file; name the suite file itself"));
    EXPECT_THAT(session.errors, Not(HasSubstr("terminate")));
    EXPECT_EQ(session.screens, "");
  }

  WriteNewPolicy();
  LinkProbe();
  fs::create_directory(work_);
  WriteSuite();
  Session session = Run("12");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.LastScreen(), HasSubstr("is a folder: this policy cannot be rated"));
  EXPECT_THAT(Words(session.LastScreen()), HasSubstr("Not rated: the policy work file " + work_.string() +
                                                     " is a folder. Correct workFileName in the suite file."));
  EXPECT_TRUE(fs::is_directory(work_));
  fs::remove(work_);

  fs::create_directory(dir_ / "LCM.DAT");
  WriteSuite("multiplierInUse = 1\n", "multiplierFile = \"LCM.DAT\"\n");
  session = Run("12");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(Words(session.LastScreen()), HasSubstr("Not rated: the loss cost multiplier file " +
                                                     (dir_ / "LCM.DAT").string() +
                                                     " is a folder. Correct multiplierFile in the suite file."));
  fs::remove(dir_ / "LCM.DAT");
  session = Run("12");
  EXPECT_THAT(Words(session.LastScreen()), HasSubstr("Not rated: the loss cost multiplier file " +
                                                     (dir_ / "LCM.DAT").string() +
                                                     " is missing. Correct multiplierFile in the suite file."));
  EXPECT_FALSE(fs::exists(work_));
  EXPECT_FALSE(fs::exists(report_));
}

// A key script that cannot be opened ends the session with the status of
// an ended script and says why, rather than aborting.
TEST_F(E2eStandInTest, AKeyScriptThatCannotBeOpenedEndsTheSessionCleanly) {
  WriteSuite();
  const std::string missing = (dir_ / "no-such-keys").string();
  Session session = Run("", {"suite.toml"}, {{"GLRATE_KEYS", missing}});
  EXPECT_EQ(session.status, 3);
  EXPECT_THAT(session.errors, HasSubstr("cannot open the key script " + missing));
  EXPECT_THAT(session.errors, Not(HasSubstr("terminate")));
}

}  // namespace
}  // namespace glrate
