// Sessions from the suite's stand-in through a class-entry build to its
// worksheet build and back, headless, across real program starts: F3 at the
// policy-level action prompt (or a line's first visit) starts the worksheet
// in place, which runs its main sequence and hands back in place; a stand-in
// under the class-entry build's name then reports what came back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/channels.h"
#include "platform/mbf.h"
#include "suite/policy_file.h"
#include "support/session.h"
#include "support/test_support.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kReturnProbe = GLRATE_TEST_PROGRAM_DIR "/glrate_e2e_return_probe";

struct BuildPair {
  const char* classEntry;
  const char* worksheet;
};

// Every class-entry build of edition 18 and the worksheet build it hands
// over to.
constexpr BuildPair kEdition18Pairs[] = {
    {"ce18la", "ws18la"}, {"ce18wv", "ws18wv"}, {"ce18cw", "ws18cw"},   {"ce18hi", "ws18cw"},
    {"ce18nj", "ws18cw"}, {"ce18ma", "ws18cw"}, {"ce18vt", "ws18cw"},   {"ce18ne", "ws18cw"},
    {"ce18cw2", "ws18cw2"}, {"ce18tx", "ws18tx"}};

class WorksheetSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("glrate-ws-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    report_ = dir_ / "report";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The class-entry build under its name: the real build on its first
  // start, the reporting stand-in on the next (the worksheet's hand-back).
  void LinkClassEntry(const std::string& build) {
    const fs::path link = dir_ / "prog" / build;
    fs::remove(link);
    Spit(link, "#!/bin/sh\nif [ -e '" + (dir_ / "started").string() + "' ]; then exec '" + kReturnProbe +
                   "'; fi\n: > '" + (dir_ / "started").string() + "'\nexec '" + GLRATE_CLASS_ENTRY_BUILD_DIR "/" +
                   build + "'\n");
    fs::permissions(link, fs::perms::owner_all);
  }
  // The worksheet build under its name, with a fault armed for it alone.
  void LinkWorksheet(const std::string& build, const std::string& fault) {
    const fs::path link = dir_ / "prog" / build;
    fs::remove(link);
    Spit(link, "#!/bin/sh\nGLRATE_FAULT='" + fault + "' exec '" + GLRATE_WORKSHEET_BUILD_DIR "/" + build + "'\n");
    fs::permissions(link, fs::perms::owner_all);
  }
  Session Run(const std::string& keys, const std::string& build) {
    fs::remove(dir_ / "started");
    fs::remove(report_);
    return RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, keys,
                      {{"GLRATE_PROBE_REPORT", report_.string()}, {"GLRATE_PROBE_BUILD", build}});
  }

  fs::path dir_, report_;
};

// The sample turned to one build pair, back from the worksheet after the
// line's first visit: the class-entry program opens at the policy-level
// action prompt (actionLevel 1).
class SampleWorksheetSessionTest : public WorksheetSessionTest {
 protected:
  void SetUp() override {
    WorksheetSessionTest::SetUp();
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
    suite_ = Slurp(dir_ / "suite.toml");
    policy_ = Slurp(dir_ / "data" / "RGN00001");
  }
  void UsePair(const BuildPair& pair) {
    std::string suite = suite_;
    ReplaceOnce(suite, "\nbuild = \"ce18la\"\n", std::string("\nbuild = \"") + pair.classEntry + "\"\n");
    ReplaceOnce(suite, "\n\"fileNames(2)\" = \"ce18la\"\n", std::string("\n\"fileNames(2)\" = \"") + pair.classEntry + "\"\n");
    ReplaceOnce(suite, "\n\"fileNames(3)\" = \"ws18la\"\n", std::string("\n\"fileNames(3)\" = \"") + pair.worksheet + "\"\n");
    // A policy change is pending, so that F3 asks the worksheet for the
    // recompute as well as the output menu.
    ReplaceOnce(suite, "\n\"stepWords(117)\" = 0 ", "\n\"stepWords(40)\" = 1\n\"stepWords(117)\" = 1 ");
    Spit(dir_ / "suite.toml", suite);
    LinkClassEntry(pair.classEntry);
    // A new policy each time: the stand-in rates only one without a work file.
    fs::remove(dir_ / "data" / "G0100001");
    Spit(dir_ / "data" / "RGN00001", policy_);
  }
  std::string suite_, policy_;
};

TEST_F(SampleWorksheetSessionTest, F3AtTheActionPromptRunsTheWorksheetWhichHandsBackItsFlagsCleared) {
  for (const BuildPair& pair : kEdition18Pairs) {
    SCOPED_TRACE(std::string(pair.classEntry) + " -> " + pair.worksheet);
    // glrate-sample linked the worksheet build from the build tree.
    ASSERT_EQ(fs::canonical(dir_ / "prog" / pair.worksheet),
              fs::canonical(std::string(GLRATE_WORKSHEET_BUILD_DIR "/") + pair.worksheet));
    UsePair(pair);
    // F2 leaves the output menu.
    Session session = Run("1<F3><F2>", pair.classEntry);
    EXPECT_EQ(session.status, 0) << session.errors;
    // The sample's line 1 has multipliers from record 2 on; both files came
    // back open, and the flags the class-entry program set are cleared.
    EXPECT_EQ(Slurp(report_),
              "recomputeFlag 0\noutputMenuFlag 0\npolicyChangeWord 0\nactionLevel 1\nmultiplierInUse 1\nfirstMultiplierRecord 2\n"
              "channel 2 640\nchannel 4 384\n");
    EXPECT_THAT(session.screens, Not(HasSubstr("Error code")));
    EXPECT_THAT(session.screens, HasSubstr("Select Action"));
    // The worksheet saved its results: the new policy's work file starts
    // with the header record, its last record number 1 (nothing else yet).
    const std::string work = Slurp(dir_ / "data" / "G0100001");
    ASSERT_GE(work.size(), 640u);
    EXPECT_EQ(work.substr(0, 2), platform::Le16(7000));
    EXPECT_EQ(work.substr(15, 2), platform::Le16(1));
  }
}

TEST_F(SampleWorksheetSessionTest, TheWorksheetGoesToTheScreenAndHoldsAtItsEnd) {
  // Enter takes the screen at the output menu, Enter again leaves the hold
  // at prompt 67, and F2 leaves the menu.
  UsePair(kEdition18Pairs[0]);
  Session session = Run("1<F3><Enter><Enter><F2>", "ce18la");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.screens, HasSubstr("Select Output"));
  EXPECT_THAT(session.screens, HasSubstr("DEMO MUTUAL INSURANCE  GL WORKSHEET   01 POL 00001"));
  EXPECT_THAT(session.screens, HasSubstr("Subline Totals"));
  EXPECT_THAT(session.screens, HasSubstr("Press Enter to continue"));
  EXPECT_THAT(session.screens, Not(HasSubstr("Error code")));
  EXPECT_THAT(Slurp(report_), HasSubstr("recomputeFlag 0\noutputMenuFlag 0\n"));
}

TEST_F(SampleWorksheetSessionTest, AFailureInTheWorksheetIsReportedAndTheRunGoesOn) {
  // The worksheet's first read (the multiplier header) fails with 72: its
  // trap shows "TKF Error code 72", "Disk failure"; after Enter the main
  // sequence runs and hands back.
  UsePair(kEdition18Pairs[0]);
  LinkWorksheet("ws18la", "read:1:72");
  Session session = Run("1<F3><Enter><F2>", "ce18la");
  EXPECT_EQ(session.status, 0) << session.errors;
  const std::string words = Words(session.screens);
  EXPECT_THAT(words, HasSubstr("TKF Error code 72 /"));
  EXPECT_THAT(words, HasSubstr("Disk failure Press Return to Continue"));
  EXPECT_THAT(session.screens, HasSubstr("Error Handler"));
  EXPECT_THAT(Slurp(report_), HasSubstr("recomputeFlag 0\noutputMenuFlag 0\n"));
  EXPECT_THAT(Slurp(report_), HasSubstr("channel 2 640\nchannel 4 384\n"));
}

TEST_F(SampleWorksheetSessionTest, CtrlCAtTheWorksheetsErrorScreenEndsTheProgram) {
  UsePair(kEdition18Pairs[0]);
  LinkWorksheet("ws18la", "read:1:72");
  Session session = Run("1<F3><Ctrl-C>", "ce18la");
  EXPECT_EQ(session.status, 1) << session.errors;
  EXPECT_THAT(Words(session.screens), HasSubstr("TKF Error code 72 /"));
  EXPECT_FALSE(fs::exists(report_));
}

// The older New Jersey pair on a small suite of its edition-17 layout,
// which the sample's members do not fit: its first visit switches to the
// worksheet.
TEST_F(WorksheetSessionTest, TheOlderNewJerseyFirstVisitRunsItsWorksheetAndComesBack) {
  for (const char* sub : {"prog", "data", "out"}) fs::create_directories(dir_ / sub);
  fs::create_symlink(GLRATE_SUITE_EXECUTABLE, dir_ / "prog" / "glrate-suite");
  fs::create_symlink(GLRATE_WORKSHEET_BUILD_DIR "/ws17qz", dir_ / "prog" / "ws17qz");
  LinkClassEntry("ce17qz");
  const fs::path work = dir_ / "data" / "G0100001";
  const fs::path policy = dir_ / "data" / "RGN00001";
  platform::Channels channels;
  suite::policy::WriteNewPolicyFile(channels, policy.string(), 4);
  std::string header(128, ' ');
  header.replace(0, 2, platform::Le16(0));
  header.replace(2, 2, platform::Le16(3));
  Spit(dir_ / "prog" / "GLCLASS.DAT", header + std::string(256, 'c'));
  std::string lcm(384, '\0');
  lcm.replace(12 + 2, 2, platform::Le16(2));
  Spit(dir_ / "LCM.DAT", lcm + std::string(384, 'm'));
  const std::string d = dir_.string();
  Spit(dir_ / "suite.toml",
       "build = \"ce17qz\"\nmultiplierFile = \"LCM.DAT\"\n[block]\n"
       "directories = [\"" + d + "/prog/\", \"" + d + "/data/\", \"" + d + "/data/\", \"" + d + "/out/\"]\n"
       "\"fileNames(2)\" = \"ce17qz\"\n\"fileNames(3)\" = \"ws17qz\"\n\"fileNames(16)\" = \"GLCLASS.DAT\"\n"
       "\"programNames(5)\" = \"glrate-suite\"\n\"controlWords(3)\" = 1\n\"lineStatus(2,1)\" = 1\n"
       "replyCodeF1 = \"|1\"\nreplyCodeF2 = \"|2\"\nreplyCodeF3 = \"|3\"\ndescriptorPointerOffset = 2\n"
       "screenColors = [7, 15, 11, 14, 10, 12]\nframePieces = [\"-\", \"|\", \"+\", \"+\", \"+\", \"+\"]\n"
       "titleText = \"General Liability Rating\"\nfirstRow = 6\n\"substText(16)\" = \"Please Stand By\"\n"
       "policyId = \"01\"\nentryCountRecordNumber = 4\nmultiplierInUse = 1\n\"policyWords(35)\" = 5\ntermFactorText = { mbf = 1.0 }\n"
       "\"fieldAttr(125,2)\" = 2\n"
       "AmountFormats = [\"#####.###\", \"#########\"]\n"
       "workFileName = \"" + work.string() + "\"\npolicyFileName = \"" + policy.string() + "\"\n");
  // The policy steps of the first visit on a suite without their prompts'
  // tables: the package questions, the transition year and the lists'
  // maxima are 0, so F2 leaves the factor panel and the two lists and only
  // the coverage form asks (occurrence).
  Session session = Run("1<F2>1<F2><F2>", "ce17qz");
  EXPECT_EQ(session.status, 0) << session.errors;
  // The first visit set both flags for the worksheet, which cleared them;
  // the line's status 0 opened the policy level (actionLevel 1).
  EXPECT_EQ(Slurp(report_),
            "recomputeFlag 0\noutputMenuFlag 0\npolicyChangeWord 0\nactionLevel 1\nmultiplierInUse 1\nfirstMultiplierRecord 2\n"
            "channel 2 640\nchannel 4 384\n");
  EXPECT_THAT(session.screens, Not(HasSubstr("Error code")));
}

}  // namespace
}  // namespace glrate
