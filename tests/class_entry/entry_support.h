// A class-entry program in the test process on the sample's block and data
// files (laid out by glrate-sample), on a key script, with doubles for the
// rate chain's four fields that note their calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class_entry/class_entry_program.h"
#include "handover/image.h"
#include "platform/channels.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"
#include "rating/build_rules.h"
#include "rating/work_file_records.h"
#include "suite/suite_file.h"
#include "support/session.h"
#include "support/test_support.h"

namespace glrate::class_entry {

class EntryProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("glrate-entry-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(test_support::LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
    text_ = test_support::Slurp(dir_ / "suite.toml");
    UseBuild("ce18la");
  }

  // The sample's block in the layout of another build (the NE edition-17
  // block has no secondColumnFlag).
  void UseBuild(const std::string& build) {
    std::string text = text_;
    test_support::UseSampleBuild(text, build);
    block_.emplace(suite::SuiteFile::Parse(text, "suite.toml").Block());
  }
  void TearDown() override {
    program_.reset();
    machine_.reset();
    ::unsetenv(platform::kKeysEnvironment);
    ::unsetenv(platform::kScreenLogEnvironment);
    std::filesystem::remove_all(dir_);
  }

  handover::Image& B() { return *block_; }

  // The program on the keys; the work file is the sample's new policy's.
  ClassEntryProgram& Start(const std::string& keys, const rating::BuildRules& rules = rating::kCe18la) {
    rules_ = &rules;
    if (&block_->layout() != handover::Layout::ForBuild(rules.ProgramName)) UseBuild(std::string(rules.ProgramName));
    test_support::Spit(dir_ / "keys", keys);
    program_.reset();
    machine_.reset();
    std::filesystem::remove(dir_ / "screens");
    ::setenv(platform::kKeysEnvironment, (dir_ / "keys").c_str(), 1);
    ::unsetenv(platform::kKeysDescriptorEnvironment);
    ::setenv(platform::kScreenLogEnvironment, (dir_ / "screens").c_str(), 1);
    ::unsetenv(platform::kScreenLogDescriptorEnvironment);
    machine_ = std::make_unique<platform::Machine>("glrate_class_entry_tests", platform::HandOverNeed::kNone);
    machine_->channels().OpenRandom(platform::kWorkFileChannel, (dir_ / "data" / "G0100001").string(),
                                    rating::kWorkRecordLength, platform::Access::kReadWrite,
                                    platform::Missing::kCreate);
    for (int key = 1; key <= 3; ++key) machine_->keyboard().SetSoftKey(key, "|" + std::to_string(key) + "\r");
    program_ = std::make_unique<ClassEntryProgram>(*machine_, *block_, *rules_);
    ProgramSeams seams = program_->steps();
    seams.RateClassEntry = [this] { rated_.push_back("rate"); };
    seams.AskClassMinimum = [this] { rated_.push_back("minimum"); };
    seams.AskTransitionRatios = [this] { rated_.push_back("ratios"); };
    seams.AskExclusionRate = [this] { rated_.push_back("exclusion"); };
    program_->SetSteps(seams);
    return *program_;
  }

  // Runs a routine of the program; false when the key script ran out first.
  template <class F>
  bool Run(F routine) {
    try {
      routine(*program_);
    } catch (const platform::ProgramEnd&) {
      return false;
    }
    return true;
  }

  std::string Screens() { return test_support::Words(test_support::Slurp(dir_ / "screens")); }
  int Word(int i) { return B().Int("workingWords", {i}); }
  float Real(int i) { return B().Real("workingReals", {i}); }
  std::string Text(int i) { return B().Text("workingTexts", {i}); }

  std::filesystem::path dir_;
  std::string text_;
  std::optional<handover::Image> block_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<ClassEntryProgram> program_;
  const rating::BuildRules* rules_ = nullptr;
  std::vector<std::string> rated_;
};

}  // namespace glrate::class_entry
