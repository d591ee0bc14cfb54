// Sessions of glrate-suite and a class-entry build, headless, across real
// program starts, on a folder that glrate-sample lays out: the start-up
// checks, the first visit's switch to the worksheet, the policy-level action
// prompt, the end of the line's rating, and the error trap.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/channels.h"
#include "platform/mbf.h"
#include "suite/policy_file.h"
#include "support/session.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kWorksheetProbe = GLRATE_TEST_PROGRAM_DIR "/wsprobe";
constexpr int kLine = 1;

// The offset of the policy file's record of code 18210, found by its code.
std::size_t LineStatusRecord(const std::string& policy) {
  constexpr std::size_t kLength = suite::policy::kRecordLength;
  for (std::size_t at = 0; at + kLength <= policy.size(); at += kLength) {
    const int code = static_cast<unsigned char>(policy[at]) | static_cast<unsigned char>(policy[at + 1]) << 8;
    if (code == suite::policy::kLineStatusCode) return at;
  }
  return std::string::npos;
}

// A session folder: the suite's stand-in started on DIR/suite.toml with a key
// script, its screens and standard error kept.
class SessionFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-ce-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    work_ = dir_ / "data" / "G0100001";
    policy_ = dir_ / "data" / "RGN00001";
    classFile_ = dir_ / "prog" / "GLCLASS.DAT";
    report_ = dir_ / "report";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The build as the program directory holds it; with a fault, a script that
  // arms it for the class-entry program alone.
  void LinkBuild(const std::string& fault = "", const char* executable = GLRATE_CE18CW_EXECUTABLE,
                 const std::string& build = "ce18cw") {
    const fs::path link = dir_ / "prog" / build;
    fs::remove(link);
    if (fault.empty()) {
      fs::create_symlink(executable, link);
      return;
    }
    Spit(link, "#!/bin/sh\nGLRATE_FAULT='" + fault + "' exec '" + executable + "'\n");
    fs::permissions(link, fs::perms::owner_all);
  }

  Session Run(const std::string& keys, std::map<std::string, std::string> env = {}) {
    env["GLRATE_PROBE_REPORT"] = report_.string();
    return RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, keys, env);
  }

  fs::path dir_, work_, policy_, classFile_, report_;
};

// The folder as glrate-sample lays it out, with the stand-in worksheet under
// the name the suite gives the worksheet.
class SampleSessionTest : public SessionFolderTest {
 protected:
  void SetUp() override {
    SessionFolderTest::SetUp();
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0) << "glrate-sample " << dir_;
    suite_ = Slurp(dir_ / "suite.toml");
    ASSERT_THAT(suite_, HasSubstr("\n\"fileNames(3)\" = \"ws18la\"\n"));
    // The stand-in takes the place of the worksheet build the sample links.
    fs::remove(dir_ / "prog" / "ws18la");
    fs::create_symlink(kWorksheetProbe, dir_ / "prog" / "ws18la");
    policyBefore_ = Slurp(policy_);
    status_ = LineStatusRecord(policyBefore_);
    ASSERT_EQ(status_, 4u * suite::policy::kRecordLength) << "the sample's line status record is record 5";
  }

  std::string suite_, policyBefore_;
  std::size_t status_ = 0;
};

// The sample's policy steps on a first visit: package group 1, F2 at the
// modification factors' item, transition year 1, the occurrence form, Enter
// at the exclusions and "0" at the sublines, which leaves the list.
constexpr const char* kPolicySteps = "1<F2>11<Enter>0";

// The sample turned to build ce18cw (its screen tables and files serve both
// builds), at the line's first visit (actionLevel 0) as the sample is.
class ClassEntrySessionTest : public SampleSessionTest {
 protected:
  void SetUp() override {
    SampleSessionTest::SetUp();
    if (HasFatalFailure()) return;
    ReplaceOnce(suite_, "\nbuild = \"ce18la\"\n", "\nbuild = \"ce18cw\"\n");
    ReplaceOnce(suite_, "\n\"fileNames(2)\" = \"ce18la\"\n", "\n\"fileNames(2)\" = \"ce18cw\"\n");
    if (HasFatalFailure()) return;
    Spit(dir_ / "suite.toml", suite_);
  }
};

// The sample as it stands: a new policy's first visit opens at the package
// group, the first question of the policy steps. F1 there goes to step 1
// and ends the line with the F1 reply: nothing else is asked, the empty
// work file goes and the line is no longer pending; the stand-in is started
// again by name.
TEST_F(SampleSessionTest, F1AtTheFirstPolicyQuestionEndsTheLine) {
  Session session = Run("1<F1><Esc>");
  EXPECT_EQ(session.status, 0) << session.errors;
  const std::size_t group = session.screens.find("Select Package Group");
  ASSERT_NE(group, std::string::npos) << session.screens;
  EXPECT_THAT(Words(session.screens.substr(0, group)), HasSubstr("Pending status 1 0 0"));
  const std::string later = session.screens.substr(group);
  EXPECT_THAT(later, Not(HasSubstr("Select Item")));
  EXPECT_THAT(Words(later), HasSubstr("Pending status 0 0 0"));
  EXPECT_FALSE(fs::exists(report_));
  EXPECT_FALSE(fs::exists(work_));
  EXPECT_THAT(session.screens, Not(HasSubstr("TKD")));
}

// The Louisiana build, back from the worksheet after the line's first
// visit (actionLevel 1).
TEST_F(SampleSessionTest, ThePolicyActionPromptLeftWithF1EndsTheLineAtTheStandIn) {
  ReplaceOnce(suite_, "\n\"stepWords(117)\" = 0 ", "\n\"stepWords(117)\" = 1 ");
  Spit(dir_ / "suite.toml", suite_);
  ASSERT_EQ(fs::canonical(dir_ / "prog" / "ce18la"), fs::canonical(GLRATE_CLASS_ENTRY_BUILD_DIR "/ce18la"));
  Session session = Run("1<F1><Esc>");
  EXPECT_EQ(session.status, 0) << session.errors;
  // No change was made, so the worksheet was never started.
  EXPECT_FALSE(fs::exists(report_));
  const std::size_t prompt = session.screens.find("Policy Actions");
  ASSERT_NE(prompt, std::string::npos) << session.screens;
  const std::string earlier = Words(session.screens.substr(0, prompt));
  const std::string later = Words(session.screens.substr(prompt));
  EXPECT_THAT(earlier, HasSubstr("Pending status 1 0 0"));
  // The action list of the level, the two key lines and the prompt.
  EXPECT_THAT(later, HasSubstr("1 - Package Options"));
  EXPECT_THAT(later, HasSubstr("11 - List Class Codes"));
  // A line never finished offers eleven actions, not the twelfth.
  EXPECT_THAT(later, Not(HasSubstr("12 - Worksheet")));
  EXPECT_THAT(later, HasSubstr("F2 = Previous Level"));
  EXPECT_THAT(later, HasSubstr("F3 = Worksheet"));
  EXPECT_THAT(later, HasSubstr("Select Action"));
  EXPECT_THAT(session.screens, Not(HasSubstr("TKD")));
  // F1 left the policy level and the line's rating: nothing was rated, so the
  // empty work file went and the pending status with it, and the stand-in
  // was started again by name.
  EXPECT_FALSE(fs::exists(work_));
  EXPECT_THAT(later, HasSubstr("Pending status 0 0 0"));
  std::string expected = policyBefore_;
  expected[status_ + suite::policy::PendingStatusByte(kLine) - 1] = '\0';
  EXPECT_EQ(Slurp(policy_), expected);
}

TEST_F(ClassEntrySessionTest, AFirstVisitReachesTheWorksheetWithItsFlagsAndBothFiles) {
  // glrate-sample linked the build from the build tree.
  ASSERT_EQ(fs::canonical(dir_ / "prog" / "ce18cw"), fs::canonical(GLRATE_CE18CW_EXECUTABLE));
  const std::string classes = Slurp(classFile_);
  ASSERT_EQ(classes.size(), 64u * 128u);
  Session session = Run(std::string("1") + kPolicySteps);
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_EQ(Slurp(report_),
            "OverrideLock 1\nrecomputeFlag 1\noutputMenuFlag 1\nmultiplierInUse 1\n"
            "channel 2 640\nchannel 4 384\n");
  EXPECT_THAT(session.screens, Not(HasSubstr("TKD")));
  EXPECT_EQ(Slurp(classFile_), classes);
  EXPECT_TRUE(fs::exists(work_));
}

// The edition-17 builds take a block of their own layout, which the sample
// suite's members do not all fit: a small suite and files of their own.
class ClassEntryEdition17SessionTest : public SessionFolderTest {
 protected:
  void SetUp() override {
    SessionFolderTest::SetUp();
    for (const char* sub : {"prog", "data", "out"}) fs::create_directories(dir_ / sub);
    fs::create_symlink(GLRATE_SUITE_EXECUTABLE, dir_ / "prog" / "glrate-suite");
    fs::create_symlink(kWorksheetProbe, dir_ / "prog" / "wsprobe");
    platform::Channels channels;
    suite::policy::WriteNewPolicyFile(channels, policy_.string(), 4);
  }

  void WriteSuite(const std::string& extra_block, const std::string& top, const std::string& build) {
    const std::string d = dir_.string();
    Spit(dir_ / "suite.toml",
         "build = \"" + build + "\"\n" + top + "[block]\n" + "directories = [\"" + d + "/prog/\", \"" + d +
             "/data/\", \"" + d + "/data/\", \"" + d + "/out/\"]\n" + "\"fileNames(2)\" = \"" + build +
             "\"\n"
             "\"fileNames(3)\" = \"wsprobe\"\n"
             "\"fileNames(16)\" = \"GLCLASS.DAT\"\n"
             "\"programNames(5)\" = \"glrate-suite\"\n"
             "\"controlWords(3)\" = 1\n"
             "\"lineStatus(2,1)\" = 1\n"
             "replyCodeF1 = \"|1\"\n"
             "replyCodeF2 = \"|2\"\n"
             "replyCodeF3 = \"|3\"\n"
             "descriptorPointerOffset = 2\n"
             "screenColors = [7, 15, 11, 14, 10, 12]\n"
             "framePieces = [\"-\", \"|\", \"+\", \"+\", \"+\", \"+\"]\n"
             "titleText = \"General Liability Rating\"\n"
             "firstRow = 6\n"
             "\"substText(16)\" = \"Please Stand By\"\n"
             "policyId = \"01\"\n"
             "entryCountRecordNumber = 4\n"
             "\"fieldAttr(125,2)\" = 2\n"
             "AmountFormats = [\"#####.###\", \"#########\"]\n"
             "workFileName = \"" +
             work_.string() + "\"\npolicyFileName = \"" + policy_.string() + "\"\n" + extra_block);
  }
  void WriteClassFile(std::int16_t last) {
    std::string header(128, ' ');
    header.replace(0, 2, platform::Le16(0));
    header.replace(2, 2, platform::Le16(last));
    Spit(classFile_, header + std::string(128 * (last > 1 ? last - 1 : 0), 'c'));
  }
  // A multiplier file whose header names record 2 for line 1.
  std::string WriteMultipliers() {
    std::string header(384, '\0');
    header.replace(12 + 2 * kLine, 2, platform::Le16(2));
    header.replace(12 + 2 * (kLine + 1), 2, platform::Le16(5));
    Spit(dir_ / "LCM.DAT", header + std::string(384, 'm'));
    return "multiplierFile = \"LCM.DAT\"\n";
  }
};

// The two edition-17 builds hand over to a worksheet outside the system; a
// stand-in that takes their block shows what reached it.
TEST_F(ClassEntryEdition17SessionTest, TheBuildsReachTheirWorksheetOnAFirstVisit) {
  const struct {
    const char* build;
    const char* executable;
    const char* options;
  } cases[] = {{"ce17cw", GLRATE_CE17CW_EXECUTABLE, ""},
               {"ce17ne", GLRATE_CE17NE_EXECUTABLE, ""},
               // In direct class-code mode the NE build never opens the file.
               {"ce17ne", GLRATE_CE17NE_EXECUTABLE, "\"optionWords(0)\" = 1\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " " + c.options);
    fs::remove(report_);
    fs::remove(work_);
    fs::remove(classFile_);
    if (std::string(c.options).empty()) WriteClassFile(3);
    WriteSuite(std::string("multiplierInUse = 1\n") + c.options, WriteMultipliers(), c.build);
    LinkBuild("", c.executable, c.build);
    // The policy steps on a suite without their prompts' tables: F2 leaves
    // the factor panel and the two lists, the coverage form is occurrence.
    Session session = Run("1<F2>1<F2><F2>", {{"GLRATE_PROBE_BUILD", c.build}});
    EXPECT_EQ(session.status, 0) << session.errors;
    const std::string report = Slurp(report_);
    EXPECT_THAT(report, HasSubstr("OverrideLock 1\nrecomputeFlag 1\noutputMenuFlag 1\nmultiplierInUse 1\n"));
    EXPECT_THAT(report, HasSubstr("channel 2 640\n"));
    EXPECT_THAT(report, HasSubstr("channel 4 384\n"));
    EXPECT_THAT(session.screens, Not(HasSubstr("TKD")));
  }
}

TEST_F(ClassEntrySessionTest, AMultiplierFileWithoutTheLinesMultipliersIsReportedAndLeftOut) {
  // Line 2 of the sample has no multipliers.
  ReplaceOnce(suite_, "\n\"controlWords(3)\" = 1 ", "\n\"controlWords(3)\" = 2 ");
  Spit(dir_ / "suite.toml", suite_);
  // Line 2 takes group 1 without prompt 74.
  Session session = Run(std::string("1<Enter>") + (kPolicySteps + 1));
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(Words(session.screens),
              HasSubstr("LOSS COST MULTIPLIER FILE DOES NOT CONTAIN GENERAL LIABILITY MULTIPLIERS PRESS RETURN "
                        "TO CONTINUE"));
  EXPECT_EQ(Slurp(report_),
            "OverrideLock 1\nrecomputeFlag 1\noutputMenuFlag 1\nmultiplierInUse 0\nchannel 2 640\n");
}

TEST_F(ClassEntrySessionTest, AnEmptyClassFileIsDeletedAndTheLineEndsWithTheStandInAgain) {
  // The sample's classification file cut to its header, with no classes.
  std::string header = Slurp(classFile_).substr(0, 128);
  header.replace(2, 2, platform::Le16(0));
  Spit(classFile_, header);
  // Line 1 is pending in the sample; its end byte set, so that its clearing
  // is seen too.
  std::string before = policyBefore_;
  ASSERT_EQ(before[status_ + suite::policy::PendingStatusByte(kLine) - 1], '\x01');
  before[status_ + suite::policy::LineEndedByte(kLine) - 1] = '\x07';
  Spit(policy_, before);
  Session session = Run("1x<Esc>");
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(Words(session.screens), HasSubstr("Classification file is empty. Press any key"));
  EXPECT_FALSE(fs::exists(classFile_));
  EXPECT_FALSE(fs::exists(work_));
  EXPECT_FALSE(fs::exists(report_));
  std::string expected = before;
  expected[status_ + suite::policy::PendingStatusByte(kLine) - 1] = '\0';
  expected[status_ + suite::policy::LineEndedByte(kLine) - 1] = '\0';
  EXPECT_EQ(Slurp(policy_), expected);
  // The stand-in was started again by name and read the outcome.
  const std::size_t prompt = session.screens.find("Classification file is empty");
  ASSERT_NE(prompt, std::string::npos);
  const std::string earlier = Words(session.screens.substr(0, prompt));
  const std::string later = Words(session.screens.substr(prompt));
  EXPECT_THAT(earlier, HasSubstr("Pending status 1 0 0"));
  EXPECT_THAT(earlier, HasSubstr("End byte 7 0 0"));
  EXPECT_THAT(later, HasSubstr("Pending status 0 0 0"));
  EXPECT_THAT(later, HasSubstr("End byte 0 0 0"));
}

TEST_F(ClassEntrySessionTest, AnInjectedFailureIsReportedAndTheProgramGoesOnAfterAKey) {
  const struct {
    const char* fault;
    const char* number;
    const char* message;
  } cases[] = {{"open:1:61", "61", "Disk full"},
               {"open:1:70", "70", "Disk not ready"},
               {"open:1:25", "25", "Printer not ready"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    fs::remove(report_);
    fs::remove(work_);
    LinkBuild(c.fault);
    Session session = Run(std::string("1<Enter>") + kPolicySteps);
    EXPECT_EQ(session.status, 0) << session.errors;
    const std::string words = Words(session.screens);
    EXPECT_THAT(words, HasSubstr(std::string("TKD Error code ") + c.number + " /"));
    EXPECT_THAT(words, HasSubstr(std::string(c.message) + " Press Return to Continue"));
    EXPECT_THAT(session.screens, HasSubstr("Error Handler"));
    // Resumed after InitClassFile: the body ran and reached the worksheet.
    EXPECT_THAT(Slurp(report_), HasSubstr("recomputeFlag 1\n"));
  }
}

TEST_F(ClassEntrySessionTest, CtrlCAtTheErrorScreenEndsTheProgram) {
  LinkBuild("open:1:61");
  Session session = Run("1<Ctrl-C>");
  EXPECT_EQ(session.status, 1) << session.errors;
  EXPECT_THAT(Words(session.screens), HasSubstr("Disk full Press Return to Continue"));
  EXPECT_FALSE(fs::exists(report_));
  EXPECT_TRUE(fs::exists(classFile_));
}

}  // namespace
}  // namespace glrate
