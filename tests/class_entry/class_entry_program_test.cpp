#include "class_entry/class_entry_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "handover/layout.h"
#include "platform/headless.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "rating/build_rules.h"
#include "rating/policy_file.h"
#include "screen/screen_call_block.h"
#include "support/screen_block.h"

namespace glrate::class_entry {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kLine = 1;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void Spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What a program start of the test doubles throws in place of replacing
// the process.
struct Started {
  std::string how;
};

std::string Row(const platform::Console& console, int row) {
  std::string text;
  for (int column = 1; column <= platform::Console::kColumns; ++column) {
    text += static_cast<char>(console.At(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ClassEntryProgramTest : public ::testing::Test {
 protected:
  ClassEntryProgramTest() : block_(handover::Layout::Get(handover::LayoutId::kEdition18)) {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-ce-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    test_support::SetScreenBasics(block_);
    block_.SetText("inputPrefix", {}, "? ");
    block_.SetText("titleText", {}, "General Liability Rating");
    block_.SetInt("controlWords", {3}, kLine);
    block_.SetText("directories", {0}, dir_.string() + "/");
    block_.SetText("fileNames", {3}, "WS");
    block_.SetText("fileNames", {16}, "GLCLASS");
    block_.SetText("programNames", {5}, "SUITE");
    block_.SetText("policyFileName", {}, (dir_ / "POLICY").string());
    block_.SetText("workFileName", {}, (dir_ / "WORK").string());
    block_.SetText("promptText", {58}, "Classification file is empty.");
    block_.SetInt("fieldAttr", {58, screen::field_attr::fieldType},
                  static_cast<std::int16_t>(screen::FieldTypeCode::SingleKeyField));
    std::string status(rating::kPolicyRecordLength, 'a');
    status.replace(0, 2, platform::Le16(rating::kLineStatusCode));
    Spit(dir_ / "POLICY", status);
    Spit(dir_ / "WORK", std::string(1280, 'w'));
  }
  ~ClassEntryProgramTest() override {
    program_.reset();
    machine_.reset();
    ::unsetenv(platform::kKeysEnvironment);
    ::unsetenv(platform::kScreenLogEnvironment);
    fs::remove_all(dir_);
  }

  // The machine on a key script, the work file open as channel 2, and the
  // program with doubles for the parts it hands control to.
  ClassEntryProgram& Start(const std::string& keys, const rating::BuildRules& rules = rating::kCe18cw) {
    Spit(dir_ / "keys", keys);
    ::setenv(platform::kKeysEnvironment, (dir_ / "keys").c_str(), 1);
    ::unsetenv(platform::kKeysDescriptorEnvironment);
    ::setenv(platform::kScreenLogEnvironment, (dir_ / "screens").c_str(), 1);
    ::unsetenv(platform::kScreenLogDescriptorEnvironment);
    machine_ = std::make_unique<platform::Machine>("glrate_class_entry_tests", platform::HandOverNeed::kNone);
    machine_->channels().OpenRandom(platform::kWorkFileChannel, (dir_ / "WORK").string(), 640,
                                    platform::Access::kReadWrite);
    program_ = std::make_unique<ClassEntryProgram>(*machine_, block_, rules);
    ProgramSeams steps;
    steps.PolicyStepMachine = [this] { Note("policy steps"); };
    steps.ActionLoop = [this] { Note("action loop " + std::to_string(block_.Int("fieldAttr", {80, 2}))); };
    steps.PolicyActions = [this] { Note("policy action " + std::to_string(block_.Int("actionNumber"))); };
    steps.ClosePolicyLevel = [this] { Note("close policy level"); };
    program_->SetSteps(steps);
    ProgramStarts starts;
    starts.InPlace = [](std::string_view name) { throw Started{"in place " + std::string(name)}; };
    starts.Fresh = [](std::string_view name) { throw Started{"fresh " + std::string(name)}; };
    program_->SetStarts(starts);
    return *program_;
  }
  void Note(const std::string& what) {
    calls_.push_back(what);
    if (fault_ != 0 && what == faultAt_) platform::Raise(fault_);
  }
  // Runs the body; the program start it ended with.
  std::string Body() {
    try {
      program_->ProgramBody();
    } catch (const Started& started) {
      return started.how;
    }
    return "returned";
  }
  std::string Screen() { return machine_->console().Text(); }
  void ClassFile(std::int16_t last) {
    std::string header(128, 'h');
    header.replace(2, 2, platform::Le16(last));
    Spit(dir_ / "GLCLASS", header + std::string(128 * (last > 1 ? last - 1 : 0), 'c'));
  }

  fs::path dir_;
  handover::Image block_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<ClassEntryProgram> program_;
  std::vector<std::string> calls_;
  int fault_ = 0;
  std::string faultAt_;
};

TEST(ErrorMessageTest, EachErrorNumberHasItsMessageAndClass) {
  const struct {
    int number;
    const char* text;
    int errorClass;
  } cases[] = {{24, "Printer not ready", 1}, {25, "Printer not ready", 1}, {27, "Printer not ready", 1},
               {61, "Disk full", 3},         {70, "Disk not ready", 2},    {71, "Disk not ready", 2},
               {72, "Disk failure", 3},      {62, "Program error", 0},     {53, "Program error", 0},
               {57, "Program error", 0},     {5, "Program error", 0}};
  for (const auto& c : cases) {
    EXPECT_STREQ(ErrorMessageFor(c.number).text, c.text) << c.number;
    EXPECT_EQ(ErrorMessageFor(c.number).errorClass, c.errorClass) << c.number;
  }
}

TEST_F(ClassEntryProgramTest, TheTrapShowsTheErrorAndLeavesItsClassInTitleWidth) {
  const struct {
    int number;
    const char* text;
    int errorClass;
  } cases[] = {{25, "Printer not ready", 1}, {61, "Disk full", 3}, {71, "Disk not ready", 2},
               {72, "Disk failure", 3}, {62, "Program error", 0}};
  for (const auto& c : cases) {
    ClassEntryProgram& program = Start("<Enter>");
    block_.SetText("scratchText", {}, "scratch");
    // The routine that raised is abandoned where it stood, and its caller
    // goes on as if it had returned.
    std::vector<std::string> ran;
    EXPECT_NO_THROW(program.trap().Call([&] {
      program.trap().Call([&] {
        ran.push_back("raised");
        platform::Raise(c.number);
        ran.push_back("after the error");
      });
      ran.push_back("caller");
    }));
    EXPECT_EQ(ran, (std::vector<std::string>{"raised", "caller"})) << c.number;
    EXPECT_EQ(block_.Int("TitleWidth"), c.errorClass) << c.number;
    const std::string screen = Screen();
    EXPECT_THAT(screen, HasSubstr("Error Handler"));
    EXPECT_THAT(screen, HasSubstr("TKD Error code " + std::to_string(c.number) + " /"));
    EXPECT_THAT(screen, HasSubstr(c.text));
    EXPECT_THAT(screen, HasSubstr("Press Return to Continue"));
    EXPECT_THAT(screen, HasSubstr("Please Standby"));
    EXPECT_EQ(block_.Text("titleText"), "General Liability Rating");
    EXPECT_EQ(block_.Text("scratchText"), "Error Handler");
    EXPECT_EQ(block_.Text("replyText"), "\r");
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, TheErrorLinesStandInTheirColours) {
  ClassEntryProgram& program = Start("x");
  program.trap().Call([] { platform::Raise(61); });
  const platform::Console& console = machine_->console();
  // The title leaves the cursor's column as it was; the message starts there.
  int row = 0;
  std::size_t column = 0;
  for (int r = 1; r <= 25 && row == 0; ++r) {
    column = Row(console, r).find("TKD Error code");
    if (column != std::string::npos) row = r;
  }
  ASSERT_NE(row, 0) << Screen();
  EXPECT_EQ(console.At(row, static_cast<int>(column) + 1).attribute, 0x07);
  EXPECT_EQ(console.At(row, static_cast<int>(column) + 16).attribute & 0x0F, 15);  // the number
  EXPECT_EQ(Row(console, row + 2), "Disk full");
  EXPECT_EQ(Row(console, row + 4), "Press Return to Continue");
  EXPECT_EQ(Row(console, row + 5), "Please Standby");
  EXPECT_EQ(console.At(row + 5, 1).attribute & 0x0F, 12);
}

TEST_F(ClassEntryProgramTest, WithoutScreenTablesTheTrapTakesPlainColoursAndClearsTheScreen) {
  for (int offset : {0, -1}) {
    ClassEntryProgram& program = Start("<Enter>");
    block_.SetInt("descriptorPointerOffset", {}, static_cast<std::int16_t>(offset));
    block_.SetInt("screenColors", {0}, 3);
    machine_->console().Print("left over");
    program.trap().Call([] { platform::Raise(62); });
    EXPECT_EQ(block_.Int("screenColors", {0}), 7);
    EXPECT_EQ(block_.Int("screenColors", {1}), 15);
    EXPECT_EQ(block_.Int("screenColors", {5}), 15);
    EXPECT_THAT(Screen(), Not(HasSubstr("left over")));
    EXPECT_THAT(Screen(), Not(HasSubstr("Error Handler")));
    EXPECT_TRUE(Row(machine_->console(), 1).starts_with("TKD Error code 62 /"));
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, CtrlCAfterTheErrorEndsTheProgram) {
  ClassEntryProgram& program = Start("<Ctrl-C>");
  bool after = false;
  try {
    program.trap().Call([] { platform::Raise(61); });
    after = true;
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::kExitAfterError);
  }
  EXPECT_FALSE(after);
  EXPECT_FALSE(machine_->channels().IsOpen(platform::kWorkFileChannel));
  EXPECT_THAT(Screen(), Not(HasSubstr("Please Standby")));
}

TEST_F(ClassEntryProgramTest, TheBodyChoosesByLineStatusAndActionLevel) {
  const struct {
    int entryStatus;
    int actionLevel;
    int policyChangeWord;
    const rating::BuildRules* rules;
    std::vector<std::string> calls;
    const char* end;
  } cases[] = {
      {0, 0, 0, &rating::kCe18cw, {"policy steps"}, "in place WS"},
      {0, 1, 0, &rating::kCe18cw, {"action loop 11"}, "fresh SUITE"},
      {0, 2, 0, &rating::kCe18wv, {"action loop 12"}, "fresh SUITE"},
      {1, 0, 0, &rating::kCe18cw, {"policy action 1", "policy action 2", "action loop 12"}, "fresh SUITE"},
      {3, 0, 4,
       &rating::kCe18hi,
       {"policy action 1", "policy action 2", "close policy level", "action loop 13"},
       "fresh SUITE"},
      {2, 1, 4, &rating::kCe18cw, {"action loop 12"}, "fresh SUITE"},
      {1, 3, 0, &rating::kCe18hi, {"action loop 13"}, "fresh SUITE"},
  };
  for (const auto& c : cases) {
    Start("", *c.rules);
    calls_.clear();
    block_.SetInt("lineStatus", {0, kLine}, static_cast<std::int16_t>(c.entryStatus));
    block_.SetInt("stepWords", {117}, static_cast<std::int16_t>(c.actionLevel));
    block_.SetInt("stepWords", {40}, static_cast<std::int16_t>(c.policyChangeWord));
    block_.SetInt("OverrideLock", {}, 5);
    block_.SetInt("stepWords", {42}, 0);
    block_.SetInt("stepWords", {43}, 0);
    const std::string end = Body();
    EXPECT_EQ(calls_, c.calls) << c.entryStatus << "/" << c.actionLevel;
    EXPECT_EQ(end, c.end) << c.entryStatus << "/" << c.actionLevel;
    const int set = std::string(c.end).starts_with("in place") ? 1 : 0;
    EXPECT_EQ(block_.Int("OverrideLock"), set);
    EXPECT_EQ(block_.Int("stepWords", {42}), set);
    EXPECT_EQ(block_.Int("stepWords", {43}), set);
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, ChainingToTheWorksheetShowsTheHeadingAndClearsTheSoftKeys) {
  ClassEntryProgram& program = Start("");
  machine_->keyboard().SetSoftKey(4, "x");
  machine_->keyboard().SetSoftKey(1, "|1\r");
  EXPECT_EQ(Body(), "in place WS");
  (void)program;
  EXPECT_EQ(block_.Int("firstRow"), 6);
  const std::string heading = Row(machine_->console(), 5);
  const std::size_t column = heading.find_first_not_of(' ');
  ASSERT_NE(column, std::string::npos);
  EXPECT_EQ(heading.substr(column), "Please Stand By");
  EXPECT_EQ(machine_->console().At(5, static_cast<int>(column) + 1).attribute & 0x0F, 12);
  EXPECT_EQ(machine_->console().Attribute() & 0x0F, 15);
  for (int key = 1; key <= 10; ++key) EXPECT_EQ(machine_->keyboard().SoftKey(key), "") << key;
  EXPECT_TRUE(machine_->channels().IsOpen(platform::kWorkFileChannel));
}

TEST_F(ClassEntryProgramTest, AnErrorInAPartOfTheBodyAbandonsOnlyThatPart) {
  Start("<Enter>");
  fault_ = platform::err::kDiskFull;
  faultAt_ = "policy steps";
  EXPECT_EQ(Body(), "in place WS");
  // The error screen took its key; the body then went on to the worksheet.
  EXPECT_EQ(block_.Text("replyText"), "\r");
  EXPECT_EQ(block_.Int("stepWords", {42}), 1);
  EXPECT_EQ(block_.Int("OverrideLock"), 1);
}

TEST_F(ClassEntryProgramTest, AFailedStartOfTheWorksheetIsReportedAndEndsTheProgram) {
  ClassEntryProgram& program = Start("<Enter>");
  ProgramStarts starts;
  starts.InPlace = [](std::string_view) { platform::Raise(platform::err::kFileNotFound); };
  starts.Fresh = [](std::string_view name) { throw Started{"fresh " + std::string(name)}; };
  program.SetStarts(starts);
  try {
    program.ProgramBody();
    ADD_FAILURE() << "the body went on";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::kExitAfterError);
  }
  EXPECT_THAT(Screen(), HasSubstr("TKD Error code 53 /"));
  EXPECT_THAT(Screen(), HasSubstr("Please Standby"));
}

TEST_F(ClassEntryProgramTest, AFailedEndOfTheLineIsReportedAndEndsTheProgram) {
  Start("<Enter>");
  fs::remove(dir_ / "POLICY");
  block_.SetInt("lineStatus", {0, kLine}, 1);
  block_.SetInt("stepWords", {117}, 1);
  try {
    program_->ProgramBody();
    ADD_FAILURE() << "the body went on";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::kExitAfterError);
  }
  EXPECT_THAT(Screen(), HasSubstr("TKD Error code 53 /"));
}

TEST_F(ClassEntryProgramTest, TheStartBindsTheReplyKeysAndRunsTheBody) {
  ClassFile(5);
  Start("");
  int status = -1;
  std::string end;
  try {
    status = program_->StartClassEntryProgram();
  } catch (const Started& started) {
    end = started.how;
  }
  EXPECT_EQ(status, -1);
  EXPECT_EQ(end, "in place WS");
  EXPECT_FALSE(machine_->keyboard().SoftKeyLineShown());
  EXPECT_FALSE(machine_->channels().IsOpen(1));
  EXPECT_TRUE(fs::exists(dir_ / "GLCLASS"));
  EXPECT_EQ(calls_, std::vector<std::string>{"policy steps"});
  // ChainToWorksheet clears what the start bound; the binding itself is
  // seen through a body that stops before the chain.
}

TEST_F(ClassEntryProgramTest, FunctionKeysTypeTheReplyCodes) {
  ClassFile(5);
  Start("");
  ProgramSeams steps;
  std::vector<std::string> bound;
  steps.PolicyStepMachine = [&] {
    for (int key = 1; key <= 3; ++key) bound.push_back(machine_->keyboard().SoftKey(key));
  };
  steps.ActionLoop = steps.PolicyActions = steps.ClosePolicyLevel = [] {};
  program_->SetSteps(steps);
  try {
    program_->StartClassEntryProgram();
  } catch (const Started&) {
  }
  EXPECT_EQ(bound, (std::vector<std::string>{"|1\r", "|2\r", "|3\r"}));
}

TEST_F(ClassEntryProgramTest, AnEmptyClassFileIsDeletedAndEndsTheLineWithTheF1Reply) {
  ClassFile(0);
  block_.SetInt("lineStatus", {2, kLine}, 1);
  Start("<Enter>");
  std::string end;
  try {
    program_->StartClassEntryProgram();
  } catch (const Started& started) {
    end = started.how;
  }
  EXPECT_EQ(end, "fresh SUITE");
  EXPECT_FALSE(fs::exists(dir_ / "GLCLASS"));
  // The prompt was on the screen while it waited for its key.
  machine_.reset();
  EXPECT_THAT(Slurp(dir_ / "screens"), HasSubstr("Classification file is empty."));
  EXPECT_EQ(block_.Int("promptNumber"), 58);
  EXPECT_EQ(block_.Text("replyText"), "|1");
  EXPECT_TRUE(calls_.empty());
  // The pending byte stays as the file had it; the line's end byte is 0.
  const std::string policy = Slurp(dir_ / "POLICY");
  EXPECT_EQ(policy[rating::PendingStatusByte(kLine) - 1], 'a');
  EXPECT_EQ(policy[rating::LineEndedByte(kLine) - 1], '\0');
}

TEST_F(ClassEntryProgramTest, DirectClassCodeModeSkipsTheClassFileOnlyWhereTheBuildSupportsIt) {
  const struct {
    const rating::BuildRules* rules;
    int mode;
    bool opened;
  } cases[] = {{&rating::kCe17ne, 1, false}, {&rating::kCe17qz, 1, false}, {&rating::kCe17ne, 0, true},
               {&rating::kCe18cw, 1, true}, {&rating::kCe17cw, 1, true}};
  for (const auto& c : cases) {
    // No class file: opening it is error 53, which the trap reports.
    Start("<Enter>", *c.rules);
    block_.SetInt("optionWords", {0}, static_cast<std::int16_t>(c.mode));
    program_->trap().Call([&] { program_->InitClassFile(); });
    EXPECT_EQ(Screen().find("TKD Error code 53") != std::string::npos, c.opened) << c.rules->ProgramName;
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, AMultiplierFileWithoutTheLinesMultipliersIsClosedAndNotUsed) {
  const struct {
    int line;
    std::int16_t first;
    bool message;
  } cases[] = {{1, 0, true}, {1, 2, false}, {3, 0, true}, {3, 7, false}};
  for (const auto& c : cases) {
    std::string header(384, '\0');
    header.replace(12 + 2 * c.line, 2, platform::Le16(c.first));
    header.replace(12 + 2 * (c.line + 1), 2, platform::Le16(9));
    Spit(dir_ / "LCM", header + std::string(384, 'm'));
    ClassFile(5);
    Start("<Enter>");
    block_.SetInt("controlWords", {3}, static_cast<std::int16_t>(c.line));
    block_.SetInt("multiplierInUse", {}, 1);
    machine_->channels().OpenRandom(platform::kMultiplierChannel, (dir_ / "LCM").string(), 384,
                                    platform::Access::kReadOnly);
    ProgramSeams steps;
    std::string seen;
    std::string row6;
    steps.PolicyStepMachine = [&] {
      seen = Screen();
      row6 = Row(machine_->console(), 6);
    };
    steps.ActionLoop = steps.PolicyActions = steps.ClosePolicyLevel = [] {};
    program_->SetSteps(steps);
    try {
      program_->StartClassEntryProgram();
    } catch (const Started&) {
    }
    EXPECT_EQ(seen.find("LOSS COST MULTIPLIER FILE DOES NOT CONTAIN GENERAL LIABILITY MULTIPLIERS") !=
                  std::string::npos,
              c.message);
    EXPECT_EQ(seen.find("PRESS RETURN TO CONTINUE") != std::string::npos, c.message);
    EXPECT_EQ(block_.Int("multiplierInUse"), c.message ? 0 : 1);
    EXPECT_EQ(machine_->channels().IsOpen(platform::kMultiplierChannel), !c.message);
    EXPECT_EQ(program_->FirstMultiplierRecord(), c.first);
    if (c.message) {
      EXPECT_EQ(row6, "LOSS COST MULTIPLIER FILE DOES NOT CONTAIN GENERAL LIABILITY MULTIPLIERS");
    }
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, WithoutMultipliersInUseTheMultiplierFileIsNotRead) {
  ClassFile(5);
  Start("");
  block_.SetInt("multiplierInUse", {}, 0);
  std::string end;
  try {
    program_->StartClassEntryProgram();
  } catch (const Started& started) {
    end = started.how;
  }
  // Channel 4 is not open: a read would have been error 52.
  EXPECT_EQ(end, "in place WS");
  EXPECT_THAT(Screen(), Not(HasSubstr("TKD")));
  EXPECT_THAT(Screen(), Not(HasSubstr("MULTIPLIER")));
}

TEST_F(ClassEntryProgramTest, AnErrorInTheStartStepsEndsTheProgramAfterTheKey) {
  ClassFile(5);
  Start("<Enter>");
  block_.SetInt("multiplierInUse", {}, 1);  // but channel 4 is not open
  EXPECT_EQ(program_->StartClassEntryProgram(), platform::kExitAfterError);
  EXPECT_THAT(Screen(), HasSubstr("TKD Error code 52 /"));
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(machine_->channels().IsOpen(platform::kWorkFileChannel));
}

// The line of the one statement of a source file that holds `statement`, so
// that the expected line follows the source as it is edited.
int SourceLine(const std::string& file, const std::string& statement) {
  std::ifstream in(fs::path(GLRATE_SOURCE_DIR) / file);
  EXPECT_TRUE(in) << file;
  int found = 0;
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    if (text.find(statement) == std::string::npos) continue;
    EXPECT_EQ(found, 0) << file << ": \"" << statement << "\" stands on more than one line";
    found = number;
  }
  EXPECT_NE(found, 0) << file << ": no \"" << statement << "\"";
  return found;
}

// The number after the "/" of the error line, -1 when none is shown.
int ShownLine(const std::string& screen, int error) {
  std::smatch match;
  const std::regex line("TKD Error code " + std::to_string(error) + " / (\\d+)");
  return std::regex_search(screen, match, line) ? std::stoi(match[1]) : -1;
}

TEST_F(ClassEntryProgramTest, TheErrorScreenNamesTheLineOfTheStatementThatFailed) {
  // Reads in the start: 1 the multiplier file's header (the start steps),
  // 2 the class file's header (InitClassFile, through OpenClassFile). A
  // missing class file fails at its open.
  const struct {
    const char* name;
    int read;  // the read that fails, 0 none
    bool classFile;
    int error;
    const char* file;
    const char* statement;
  } cases[] = {
      {"multiplier header", 1, true, platform::err::kDiskNotReady, "rating/loss_cost_multiplier.cpp",
       "buffer_ = channels_.Get(channel_, kHeaderRecord);"},
      {"class file header", 2, true, platform::err::kDiskNotReady, "rating/class_file.cpp",
       "channels.Get(kClassFileChannel, 1)"},
      {"no class file", 0, false, platform::err::kFileNotFound, "rating/class_file.cpp",
       "channels.OpenRandom(kClassFileChannel,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string header(384, '\0');
    header.replace(12 + 2 * kLine, 2, platform::Le16(2));
    Spit(dir_ / "LCM", header + std::string(384, 'm'));
    fs::remove(dir_ / "GLCLASS");
    if (c.classFile) ClassFile(5);
    Start("<Enter>");
    block_.SetInt("multiplierInUse", {}, 1);
    machine_->channels().OpenRandom(platform::kMultiplierChannel, (dir_ / "LCM").string(), 384,
                                    platform::Access::kReadOnly);
    if (c.read != 0) machine_->channels().Faults().Arm(platform::FaultKind::kRead, c.read, c.error);
    // An error in InitClassFile is shown and the start goes on: the screen
    // is taken before the body moves on from it.
    std::string seen;
    ProgramSeams steps;
    steps.PolicyStepMachine = [&] { seen = Screen(); };
    steps.ActionLoop = steps.PolicyActions = steps.ClosePolicyLevel = [] {};
    program_->SetSteps(steps);
    try {
      if (program_->StartClassEntryProgram() == platform::kExitAfterError) seen = Screen();
    } catch (const Started&) {
    }
    EXPECT_EQ(ShownLine(seen, c.error), SourceLine(c.file, c.statement)) << seen;
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, TheTitleLineNamesTheCurrentEntry) {
  const struct {
    int entry;
    float classCode;
    int codeText;
    int location;
    const char* line;
    int column;
  } cases[] = {
      {12, 91111, 1, 3, "Code Number 12 91111 Premises Location 3", 20},
      {12, 91111, 1, 13, "Code Number 12 91111 Premises Location 13", 20},
      {-2, 0, 0, 0, "Code Number-2", 34},
      {7, 0, 1, 0, "Code Number 7", 34},
      {5, 41650, 0, 0, "Code Number 5 41650 ", 30},
      {101, 0, 0, 22, "Code Number 101 Location 22", 27},
  };
  for (const auto& c : cases) {
    Start("");
    block_.SetText("entryCodeTexts", {1}, "Premises");
    block_.SetText("entryCodeTexts", {0}, "");
    block_.SetInt("workingWords", {0}, static_cast<std::int16_t>(c.entry));
    block_.SetReal("workingReals", {0}, c.classCode);
    block_.SetInt("workingWords", {7}, static_cast<std::int16_t>(c.codeText));
    block_.SetInt("workingWords", {3}, static_cast<std::int16_t>(c.location));
    program_->ShowTitleLine();
    const std::string line = c.line;
    EXPECT_EQ(block_.Text("titleLineText"), line);
    EXPECT_EQ(Row(machine_->console(), 4), std::string(c.column - 1, ' ') + line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(machine_->console().At(4, c.column).attribute & 0x0F, 11);
    EXPECT_EQ(machine_->console().Row(), 6);
    EXPECT_EQ(machine_->console().Attribute() & 0x0F, 7);
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, LoadingANewSlotKeepsThePreviousWorkingValues) {
  Start("");
  block_.SetInt("policyWords", {35}, 5);
  block_.SetInt("entryIndex", {}, 2);
  block_.SetInt("entryWords", {2, 0}, 9);
  block_.SetInt("entryRecordTable", {9, 2}, 0);
  for (int i : {0, 2, 5, 20, 21}) block_.SetInt("workingWords", {i}, 44);
  block_.SetReal("workingReals", {3}, 1.5f);
  program_->LoadWorkingEntry();
  EXPECT_EQ(block_.Int("workingWords", {0}), 9);
  EXPECT_EQ(block_.Int("workingWords", {2}), 0);
  EXPECT_EQ(block_.Int("workingWords", {20}), 0);
  EXPECT_EQ(block_.Int("workingWords", {21}), 0);
  EXPECT_EQ(block_.Int("workingWords", {5}), 44);
  EXPECT_EQ(block_.Real("workingReals", {3}), 1.5f);
}

TEST_F(ClassEntryProgramTest, AnEntryKeepsItsRealsOnlyWithWord12Set) {
  for (int keep : {0, 1}) {
    Start("");
    block_.SetInt("policyWords", {35}, 5);
    block_.SetInt("entryIndex", {}, 1);
    block_.SetInt("entryWords", {1, 0}, 4);
    block_.SetInt("entryRecordTable", {4, 2}, 17);
    block_.SetInt("entryWords", {1, 12}, static_cast<std::int16_t>(keep));
    block_.SetInt("entryWords", {1, 29}, 8);
    block_.SetText("entryTexts", {1, 4}, "four");
    for (int i = 0; i < 10; ++i) block_.SetReal("entryReals", {1, i}, 10.0f + i);
    block_.SetReal("FactorMatrix", {1, 0, 0}, 1.1f);
    block_.SetReal("FactorMatrix", {1, 1, 0}, 2.2f);
    block_.SetReal("FactorMatrix", {1, 0, 2}, 3.3f);
    block_.SetReal("FactorMatrix", {1, 0, 7}, 4.4f);
    program_->LoadWorkingEntry();
    EXPECT_EQ(block_.Int("entryWords", {1, 2}), 17);
    EXPECT_EQ(block_.Int("workingWords", {2}), 17);
    EXPECT_EQ(block_.Int("workingWords", {29}), 8);
    EXPECT_EQ(block_.Text("workingTexts", {4}), "four");
    for (int i = 0; i < 10; ++i) {
      const float expected = (keep == 1 || i == 0 || i == 2) ? 10.0f + i : 0.0f;
      EXPECT_EQ(block_.Real("workingReals", {i}), expected) << keep << " " << i;
    }
    EXPECT_EQ(block_.Real("workingReals", {10}), 1.1f);
    EXPECT_EQ(block_.Real("workingReals", {11}), 2.2f);
    EXPECT_EQ(block_.Real("workingReals", {12}), 3.3f);
    EXPECT_EQ(block_.Real("workingReals", {17}), 4.4f);

    // Back into slot 3 as entry 6.
    block_.SetInt("entryIndex", {}, 3);
    block_.SetInt("workingWords", {0}, 6);
    block_.SetReal("workingReals", {5}, 99.0f);
    program_->StoreWorkingEntry();
    EXPECT_EQ(block_.Int("entryWords", {3, 0}), 6);
    EXPECT_EQ(block_.Int("entryRecordTable", {6, 2}), 17);
    EXPECT_EQ(block_.Text("entryTexts", {3, 4}), "four");
    EXPECT_EQ(block_.Real("entryReals", {3, 5}), keep == 1 ? 99.0f : 0.0f);
    EXPECT_EQ(block_.Real("entryReals", {3, 2}), 12.0f);
    EXPECT_EQ(block_.Real("FactorMatrix", {3, 0, 7}), 4.4f);
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, ASlotOutsideTheGroupIsNotLoaded) {
  Start("");
  block_.SetInt("policyWords", {35}, 2);
  block_.SetInt("workingWords", {0}, 44);
  for (int slot : {3, -1}) {
    block_.SetInt("entryIndex", {}, static_cast<std::int16_t>(slot));
    program_->LoadWorkingEntry();
    EXPECT_EQ(block_.Int("workingWords", {0}), 44);
  }
}

// The store has no group guard: a slot past groupSize is stored as any
// other, and only a slot outside the six of the tables is refused, as every
// table access is, with error 9.
TEST_F(ClassEntryProgramTest, AStorePastTheGroupIsMadeAndOneOutsideTheSlotsIsError9) {
  for (int slot : {3, 5}) {
    SCOPED_TRACE(slot);
    Start("");
    block_.SetInt("policyWords", {35}, 2);
    block_.SetInt("entryIndex", {}, static_cast<std::int16_t>(slot));
    block_.SetInt("workingWords", {0}, 7);
    block_.SetInt("workingWords", {2}, 3);
    block_.SetInt("workingWords", {12}, 1);
    block_.SetInt("workingWords", {29}, 8);
    block_.SetText("workingTexts", {0}, "Carpentry");
    block_.SetReal("workingReals", {0}, 91580.0f);
    block_.SetReal("workingReals", {4}, 2.5f);
    block_.SetReal("workingReals", {17}, 0.75f);
    program_->StoreWorkingEntry();
    EXPECT_EQ(block_.Int("entryWords", {slot, 0}), 7);
    EXPECT_EQ(block_.Int("entryWords", {slot, 29}), 8);
    EXPECT_EQ(block_.Int("entryRecordTable", {7, 2}), 3);
    EXPECT_EQ(block_.Text("entryTexts", {slot, 0}), "Carpentry");
    EXPECT_EQ(block_.Real("entryReals", {slot, 0}), 91580.0f);
    EXPECT_EQ(block_.Real("entryReals", {slot, 4}), 2.5f);
    EXPECT_EQ(block_.Real("FactorMatrix", {slot, 0, 7}), 0.75f);
    program_.reset();
    machine_.reset();
  }
  Start("");
  block_.SetInt("policyWords", {35}, 5);
  for (int slot : {6, -1}) {
    block_.SetInt("entryIndex", {}, static_cast<std::int16_t>(slot));
    int error = 0;
    try {
      program_->StoreWorkingEntry();
    } catch (const platform::RuntimeError& e) {
      error = e.Number();
    }
    EXPECT_EQ(error, platform::err::kSubscriptOutOfRange) << slot;
  }
}

TEST_F(ClassEntryProgramTest, TheProgressDisplayShowsOnlyWhenItIsOn) {
  for (int on : {0, 1}) {
    Start("");
    block_.SetInt("stepWords", {13}, static_cast<std::int16_t>(on));
    block_.SetText("substText", {3}, "Class");
    block_.SetText("substText", {14}, "Code");
    machine_->console().Print("before");
    program_->ShowActionHeader();
    if (on == 1) {
      EXPECT_THAT(Row(machine_->console(), 5), HasSubstr("Please Stand By"));
      EXPECT_EQ(Row(machine_->console(), 8), "Action  Class Code");
      EXPECT_EQ(machine_->console().Row(), 10);
    } else {
      EXPECT_EQ(Row(machine_->console(), 1), "before");
    }
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ClassEntryProgramTest, TheEntryStatusNamesTheSlotsEntryUnderTheProgressTitle) {
  for (int on : {0, 1}) {
    Start("");
    block_.SetInt("stepWords", {13}, static_cast<std::int16_t>(on));
    block_.SetInt("stepWords", {21}, 31);
    block_.SetText("substText", {31}, "Writing");
    block_.SetInt("entryIndex", {}, 4);
    block_.SetInt("entryWords", {4, 0}, 12);
    block_.SetReal("entryReals", {4, 0}, 91111);
    block_.SetText("entryTexts", {4, 0}, "Stores");
    machine_->console().Locate(10, 1);
    program_->ShowEntryStatus();
    if (on == 1) {
      EXPECT_EQ(Row(machine_->console(), 10), "Writing   12  91111");
      EXPECT_EQ(Row(machine_->console(), 11), std::string(21, ' ') + "Stores");
      EXPECT_EQ(machine_->console().At(10, 1).attribute & 0x0F, 14);
      EXPECT_EQ(machine_->console().At(10, 11).attribute & 0x0F, 15);
    } else {
      EXPECT_EQ(Row(machine_->console(), 10), "");
    }
    program_.reset();
    machine_.reset();
  }
}

// The group is read under the progress heading, one status line per slot
// with a record; slot 0 is current afterwards.
TEST_F(ClassEntryProgramTest, ReadingTheGroupShowsItsProgressAndEndsOnSlotZero) {
  Start("");
  block_.SetInt("policyWords", {35}, 2);
  const struct {
    int slot, entry;
    const char* text;
  } stored[] = {{0, 1, "Stores"}, {2, 2, "Offices"}};
  for (const auto& e : stored) {
    block_.SetInt("entryWords", {e.slot, 0}, static_cast<std::int16_t>(e.entry));
    block_.SetInt("entryWords", {e.slot, 28}, 2);
    block_.SetText("entryTexts", {e.slot, 0}, e.text);
    block_.SetInt("entryRecordTable", {e.entry, 2}, 1);
  }
  program_->storage().SaveClassEntries();
  program_->storage().ClearEntryGroup();
  for (const auto& e : stored) block_.SetInt("entryWords", {e.slot, 0}, static_cast<std::int16_t>(e.entry));
  block_.SetInt("entryIndex", {}, 5);
  block_.SetInt("stepWords", {13}, 1);
  block_.SetText("substText", {32}, "Reading");
  block_.SetText("substText", {3}, "Class");
  block_.SetText("substText", {14}, "Code");
  program_->LoadEntryGroup();
  EXPECT_EQ(Row(machine_->console(), 8), "Action  Class Code");
  const std::string screen = Screen();
  const std::size_t first = screen.find("Reading");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(screen.find("Reading", first + 1), std::string::npos);
  EXPECT_EQ(block_.Int("stepWords", {21}), 32);
  EXPECT_EQ(block_.Int("entryIndex"), 0);
  EXPECT_EQ(block_.Text("entryTexts", {2, 0}).substr(0, 7), "Offices");
  EXPECT_EQ(block_.Text("entryTexts", {1, 0}), "");
}

TEST_F(ClassEntryProgramTest, ATitleLinePromptShowsTitleThenLineThenPrompt) {
  Start("<Enter>");
  block_.SetText("promptText", {58}, "Next prompt");
  block_.SetInt("promptNumber", {}, 58);
  block_.SetInt("workingWords", {0}, 3);
  program_->ShowTitleLinePrompt();
  machine_.reset();
  const std::string screens = Slurp(dir_ / "screens");
  EXPECT_THAT(screens, HasSubstr("General Liability Rating"));
  EXPECT_THAT(screens, HasSubstr(std::string(33, ' ') + "Code Number 3"));
  EXPECT_THAT(screens, HasSubstr("Next prompt"));
}

}  // namespace
}  // namespace glrate::class_entry
