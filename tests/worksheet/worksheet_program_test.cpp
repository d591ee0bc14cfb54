#include "worksheet/worksheet_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handover/layout.h"
#include "platform/headless.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "rating/build_rules.h"
#include "rating/policy_file.h"
#include "support/screen_block.h"
#include "support/session.h"
#include "support/test_support.h"

namespace glrate::worksheet {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using test_support::Slurp;
using test_support::Spit;

constexpr int kLine = 1;

// What a program start of the test doubles throws in place of replacing
// the process.
struct Started {
  std::string how;
};

class WorksheetProgramTest : public ::testing::Test {
 protected:
  WorksheetProgramTest() : block_(handover::Layout::Get(handover::LayoutId::kEdition18)) {
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("glrate-ws-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    test_support::SetScreenBasics(block_);
    block_.SetText("titleText", {}, "General Liability Rating");
    block_.SetInt("controlWords", {3}, kLine);
    block_.SetText("directories", {0}, dir_.string() + "/");
    block_.SetText("fileNames", {2}, "CE");
    block_.SetText("programNames", {5}, "SUITE");
    block_.SetText("policyFileName", {}, (dir_ / "POLICY").string());
    block_.SetText("workFileName", {}, (dir_ / "WORK").string());
    block_.SetInt("policyWords", {35}, 5);
    block_.SetInt("policyKind", {}, 3);
    std::string status(rating::kPolicyRecordLength, 'a');
    status.replace(0, 2, platform::Le16(rating::kLineStatusCode));
    Spit(dir_ / "POLICY", status);
    Spit(dir_ / "WORK", std::string(1280, 'w'));
  }
  ~WorksheetProgramTest() override {
    program_.reset();
    machine_.reset();
    ::unsetenv(platform::kKeysEnvironment);
    ::unsetenv(platform::kScreenLogEnvironment);
    fs::remove_all(dir_);
  }

  // The machine on a key script, the work file open as channel 2, and the
  // program with doubles in the procedures of its main sequence.
  WorksheetProgram& Start(const std::string& keys, const rating::BuildRules& rules = rating::kWs18cw) {
    program_.reset();
    machine_.reset();
    calls_.clear();
    Spit(dir_ / "keys", keys);
    ::setenv(platform::kKeysEnvironment, (dir_ / "keys").c_str(), 1);
    ::unsetenv(platform::kKeysDescriptorEnvironment);
    ::setenv(platform::kScreenLogEnvironment, (dir_ / "screens").c_str(), 1);
    ::unsetenv(platform::kScreenLogDescriptorEnvironment);
    machine_ = std::make_unique<platform::Machine>("glrate_worksheet_tests", platform::HandOverNeed::kNone);
    machine_->channels().OpenRandom(platform::kWorkFileChannel, (dir_ / "WORK").string(), 640,
                                    platform::Access::kReadWrite);
    program_ = std::make_unique<WorksheetProgram>(*machine_, block_, rules);
    WorksheetSteps steps;
    steps.RecomputePremiums = [this] { Note("recompute"); };
    steps.StartRateReview = [this] { Note("review " + std::to_string(block_.Int("stepWords", {160}))); };
    steps.CoverageNamesScreen = [this] { Note("coverage names"); };
    steps.OutputMenu = [this] { Note("output menu"); };
    steps.SaveResults = [this] { Note("save"); };
    program_->SetSteps(steps);
    WorksheetStarts starts;
    starts.InPlace = [](std::string_view name) { throw Started{"in place " + std::string(name)}; };
    starts.Fresh = [](std::string_view name) { throw Started{"fresh " + std::string(name)}; };
    program_->SetStarts(starts);
    return *program_;
  }
  void Note(const std::string& what) {
    calls_.push_back(what);
    if (fault_ != 0 && what == faultAt_) platform::Raise(fault_);
  }
  std::string Run(const std::function<void()>& body) {
    try {
      body();
    } catch (const Started& started) {
      return started.how;
    }
    return "returned";
  }
  std::string Screen() { return machine_->console().Text(); }
  void MultiplierFile(std::int16_t first) {
    std::string header(384, '\0');
    header.replace(12 + 2 * kLine, 2, platform::Le16(first));
    header.replace(107 + 8 * kLine, 8, "01/15/95");
    header.replace(211, 2, platform::Le16(2));
    Spit(dir_ / "LCM", header + std::string(384, 'm'));
    machine_->channels().OpenRandom(platform::kMultiplierChannel, (dir_ / "LCM").string(), 384,
                                    platform::Access::kReadOnly);
    block_.SetInt("multiplierInUse", {}, 1);
  }

  fs::path dir_;
  handover::Image block_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<WorksheetProgram> program_;
  std::vector<std::string> calls_;
  int fault_ = 0;
  std::string faultAt_;
};

TEST_F(WorksheetProgramTest, TheMainSequenceWorksOffTheFlagsInItsOrder) {
  // Every combination of the flags: recompute when recomputeFlag, the
  // review entry point whenever rateReviewRequest is set (it reviews only
  // at 2), the coverage names for policy kind 4 unless runMode 3, the
  // output menu by outputMenuFlag, always the save; runMode 0 and 1 hand
  // back in place to fileNames (2), above 1 end the line (the suite's
  // program fresh). recomputeFlag and rateReviewRequest are cleared;
  // outputMenuFlag only by the hand-back.
  for (int recompute : {0, 1}) {
    for (int review : {0, 1, 2}) {
      for (int kind : {3, 4}) {
        for (int runMode : {0, 1, 2, 3}) {
          for (int menu : {0, 1}) {
            SCOPED_TRACE(testing::Message() << recompute << review << kind << runMode << menu);
            block_.SetInt("stepWords", {42}, static_cast<std::int16_t>(recompute));
            block_.SetInt("stepWords", {160}, static_cast<std::int16_t>(review));
            block_.SetInt("stepWords", {43}, static_cast<std::int16_t>(menu));
            block_.SetInt("policyKind", {}, static_cast<std::int16_t>(kind));
            block_.SetInt("controlWords", {5}, static_cast<std::int16_t>(runMode));
            Spit(dir_ / "WORK", std::string(1280, 'w'));
            WorksheetProgram& program = Start("");
            const std::string how = Run([&] { program.MainSequence(); });
            std::vector<std::string> expected;
            if (recompute) expected.push_back("recompute");
            if (review) expected.push_back("review " + std::to_string(review));
            if (kind >= 4 && runMode != 3) expected.push_back("coverage names");
            if (menu) expected.push_back("output menu");
            expected.push_back("save");
            EXPECT_EQ(calls_, expected);
            EXPECT_EQ(how, runMode > 1 ? "fresh SUITE" : "in place CE");
            EXPECT_EQ(block_.Int("stepWords", {42}), 0);
            EXPECT_EQ(block_.Int("stepWords", {160}), 0);
            EXPECT_EQ(block_.Int("stepWords", {43}), runMode > 1 ? menu : 0);
          }
        }
      }
    }
  }
}

TEST_F(WorksheetProgramTest, TheHandBackOpensThePolicyLevelAfterAFirstVisitOrAnF2AfterAChange) {
  // actionLevel 0 becomes 1 when the line status is 0, or when replyText is
  // the F2 code and policyChangeWord is set; any other level stays.
  const struct {
    int level, lineStatus;
    const char* reply;
    int change, after;
  } cases[] = {{0, 0, "", 0, 1},   {0, 1, "|2", 5, 1}, {0, 1, "|2", 0, 0},
               {0, 1, "|1", 5, 0}, {2, 0, "", 0, 2},   {0, 1, "", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << c.lineStatus << c.reply << c.change);
    block_.SetInt("stepWords", {117}, static_cast<std::int16_t>(c.level));
    block_.SetInt("lineStatus", {0, kLine}, static_cast<std::int16_t>(c.lineStatus));
    block_.SetText("replyText", {}, c.reply);
    block_.SetInt("stepWords", {40}, static_cast<std::int16_t>(c.change));
    block_.SetInt("stepWords", {42}, 1);
    block_.SetInt("stepWords", {43}, 1);
    block_.SetInt("stepWords", {119}, 0x0FFF);
    WorksheetProgram& program = Start("");
    machine_->keyboard().SetSoftKey(5, "x");
    EXPECT_EQ(Run([&] { program.ReturnToClassEntry(); }), "in place CE");
    EXPECT_EQ(block_.Int("stepWords", {117}), c.after);
    for (int word : {40, 42, 43, 119}) EXPECT_EQ(block_.Int("stepWords", {word}), 0) << word;
    EXPECT_EQ(machine_->keyboard().SoftKey(5), "");
    EXPECT_THAT(Screen(), HasSubstr("Please Stand By"));
    EXPECT_EQ(block_.Int("firstRow"), 6);
  }
}

TEST_F(WorksheetProgramTest, TheStartTakesTheLinesMultiplierHeaderAndTheGroupSize) {
  // Header: line 1's first record 2 (bytes 15-16), date "01/15/95" (bytes
  // 116-123), rate development option 2 (bytes 212-213).
  WorksheetProgram& program = Start("");
  MultiplierFile(2);
  EXPECT_EQ(Run([&] { program.StartWorksheetProgram(); }), "in place CE");
  EXPECT_EQ(block_.Int("firstMultiplierRecord"), 2);
  EXPECT_EQ(block_.Text("lcmEffectiveDateText"), "01/15/95");
  EXPECT_EQ(block_.Int("rateDevelopmentOption"), 2);
  EXPECT_EQ(block_.Int("startGroupSize"), 5);
  EXPECT_EQ(block_.Int("multiplierInUse"), 1);
  EXPECT_EQ(calls_, std::vector<std::string>{"save"});
  // The reply codes are on F1..F3 until the hand-back clears every key.
  EXPECT_EQ(machine_->keyboard().SoftKey(3), "");
}

TEST_F(WorksheetProgramTest, AHeaderWithoutTheLinesMultipliersIsReportedAndTheFileClosed) {
  // First record 0: the message and the Enter, multiplierInUse 0, channel 4
  // closed; the date and option are still taken.
  WorksheetProgram& program = Start("<Enter>");
  MultiplierFile(0);
  EXPECT_EQ(Run([&] { program.StartWorksheetProgram(); }), "in place CE");
  EXPECT_EQ(block_.Int("multiplierInUse"), 0);
  EXPECT_FALSE(machine_->channels().IsOpen(platform::kMultiplierChannel));
  EXPECT_THAT(test_support::Words(Slurp(dir_ / "screens")),
              HasSubstr("LOSS COST MULTIPLIER FILE DOES NOT CONTAIN GENERAL LIABILITY MULTIPLIERS PRESS RETURN TO "
                        "CONTINUE"));
  EXPECT_EQ(block_.Int("firstMultiplierRecord"), 0);
  EXPECT_EQ(block_.Text("lcmEffectiveDateText"), "01/15/95");
  EXPECT_EQ(block_.Int("rateDevelopmentOption"), 2);
}

TEST_F(WorksheetProgramTest, WithoutMultipliersTheHeaderIsNotReadAndItsItemsStay) {
  WorksheetProgram& program = Start("");
  block_.SetInt("multiplierInUse", {}, 0);
  block_.SetInt("firstMultiplierRecord", {}, 7);
  block_.SetText("lcmEffectiveDateText", {}, "kept");
  block_.SetInt("rateDevelopmentOption", {}, 9);
  EXPECT_EQ(Run([&] { program.StartWorksheetProgram(); }), "in place CE");
  EXPECT_EQ(block_.Int("firstMultiplierRecord"), 7);
  EXPECT_EQ(block_.Text("lcmEffectiveDateText"), "kept");
  EXPECT_EQ(block_.Int("rateDevelopmentOption"), 9);
}

TEST_F(WorksheetProgramTest, AnErrorAbandonsOnlyTheProcedureAndTheTrapNamesTheWorksheet) {
  // The output menu fails with 61: the trap's screen with "TKF Error code
  // 61", "Disk full"; after the key the sequence goes on to the save and
  // hands back.
  block_.SetInt("stepWords", {43}, 1);
  WorksheetProgram& program = Start("<Enter>");
  fault_ = 61;
  faultAt_ = "output menu";
  EXPECT_EQ(Run([&] { program.MainSequence(); }), "in place CE");
  EXPECT_EQ(calls_, (std::vector<std::string>{"output menu", "save"}));
  const std::string words = test_support::Words(Slurp(dir_ / "screens"));
  EXPECT_THAT(words, HasSubstr("TKF Error code 61 /"));
  EXPECT_THAT(words, HasSubstr("Disk full Press Return to Continue"));
  EXPECT_THAT(words, HasSubstr("Error Handler"));
  EXPECT_THAT(words, Not(HasSubstr("TKD")));
  // The hand-back's heading is what the screen shows at the end.
  EXPECT_THAT(Screen(), HasSubstr("Please Stand By"));
}

TEST_F(WorksheetProgramTest, CtrlCAtTheErrorScreenEndsTheProgram) {
  WorksheetProgram& program = Start("<Ctrl-C>");
  fault_ = 72;
  faultAt_ = "save";
  int status = -1;
  EXPECT_EQ(Run([&] { status = program.StartWorksheetProgram(); }), "returned");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(calls_, std::vector<std::string>{"save"});
  EXPECT_THAT(Screen(), HasSubstr("Disk failure"));
}

TEST_F(WorksheetProgramTest, TheMultiplierNotFoundMessageEndsWithoutItsBlankOnlyInReleaseOne) {
  // The text, the territory number in print form (" 9"), an empty line and
  // the Enter, under the title "Rating". CW release 1 has no blank after
  // "TERRITORY": "TERRITORY 9"; the others "TERRITORY  9".
  for (const rating::BuildRules* rules : {&rating::kWs18cw, &rating::kWs18la}) {
    WorksheetProgram& program = Start("<Enter>", *rules);
    program.rating().MultiplierNotFound(9);
    const std::string words = Slurp(dir_ / "screens");
    const bool releaseOne = rules == &rating::kWs18cw;
    EXPECT_THAT(words, HasSubstr(releaseOne ? "FOR TERRITORY 9 " : "FOR TERRITORY  9 ")) << rules->ProgramName;
    EXPECT_THAT(words, HasSubstr("PRESS RETURN TO CONTINUE"));
    EXPECT_EQ(block_.Text("titleText"), "Rating");
    EXPECT_THAT(Screen(), HasSubstr("Rating"));
  }
}

TEST_F(WorksheetProgramTest, TheEndOfTheLineWritesItsPendingStatusWhateverReplyTheWorksheetLeft) {
  // runMode 2 ends the line's rating. A coverage names screen left with F1
  // would make the end skip the pending status; the worksheet clears the
  // reply first, so the status 3 of lineStatus (2, 1) reaches the policy
  // file's status record (byte 13).
  block_.SetInt("controlWords", {5}, 2);
  block_.SetInt("lineStatus", {2, kLine}, 3);
  block_.SetText("replyText", {}, "|1");
  WorksheetProgram& program = Start("");
  EXPECT_EQ(Run([&] { program.MainSequence(); }), "fresh SUITE");
  EXPECT_EQ(Slurp(dir_ / "POLICY")[rating::PendingStatusByte(kLine) - 1], '\x03');
}

}  // namespace
}  // namespace glrate::worksheet

namespace glrate::worksheet {
namespace {

TEST_F(WorksheetProgramTest, AGroupSizeOutsideTheSixSlotsIsRefusedBeforeAnyEntryIsRead) {
  // Group sizes -1 and 6 are error 5 on the trap's screen: nothing is
  // recomputed or saved; 0 and 5 start as usual.
  const std::pair<int, bool> cases[] = {{-1, false}, {6, false}, {0, true}, {5, true}};
  for (auto [size, runs] : cases) {
    block_.SetInt("policyWords", {35}, static_cast<std::int16_t>(size));
    block_.SetInt("stepWords", {42}, 1);
    WorksheetProgram& program = Start("<Enter>");
    Run([&] { program.StartWorksheetProgram(); });
    EXPECT_EQ(calls_.empty(), !runs) << size;
    if (!runs) {
      EXPECT_THAT(Screen(), HasSubstr("TKF Error code 5")) << size;
    }
  }
}

}  // namespace
}  // namespace glrate::worksheet
