// The code list of a policy of 205 class entries, on the sample's block and
// screen, beside the same 205 entries read through ReadClassEntry alone:
// listing an entry (its lines on the screen and the pause check) must cost
// little next to reading its records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "class_entry/class_entry_program.h"
#include "class_entry/class_entry_storage.h"
#include "class_entry/list_selection.h"
#include "handover/image.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "rating/build_rules.h"
#include "rating/work_file_records.h"
#include "suite/sample_kit.h"
#include "suite/suite_file.h"

namespace {

namespace fs = std::filesystem;
using namespace glrate;

constexpr int kEntries = 205;
constexpr int kTotalsPrompt = 72;
constexpr int kPromptOnly = 4;

// The sample laid out once; its block with a policy of 205 entries written
// to the work file, statuses 1..7 in turn, on the three sublines.
struct Policy {
  fs::path dir;
  std::unique_ptr<handover::Image> block;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<class_entry::ClassEntryProgram> program;

  Policy() {
    dir = fs::temp_directory_path() / ("glrate-bench-codes-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    suite::sample::LayOutSample(dir.string(), GLRATE_SAMPLE_SUITE_FILE, "");
    block = std::make_unique<handover::Image>(suite::SuiteFile::Read((dir / "suite.toml").string()).Block());
    // The totals line is shown without waiting, so that a run needs no key.
    block->SetInt("fieldAttr", {kTotalsPrompt, 4}, kPromptOnly);
    std::ofstream(dir / "keys") << "";
    ::setenv(platform::kKeysEnvironment, (dir / "keys").c_str(), 1);
    ::setenv(platform::kScreenLogEnvironment, "/dev/null", 1);
    machine = std::make_unique<platform::Machine>("code_list_bench", platform::HandOverNeed::kNone);
    machine->channels().OpenRandom(platform::kWorkFileChannel, (dir / "data" / "G0100001").string(),
                                   rating::kWorkRecordLength, platform::Access::kReadWrite,
                                   platform::Missing::kCreate);
    program = std::make_unique<class_entry::ClassEntryProgram>(*machine, *block, rating::kCe18la);
    block->SetInt("policyWords", {class_entry::kEntryGroupSizeWord}, 0);
    block->SetInt("entryIndex", {}, 0);
    for (int e = 1; e <= kEntries; ++e) {
      block->SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
      block->SetInt("entryWords", {0, 1}, static_cast<std::int16_t>(e % 3));
      block->SetInt("entryWords", {0, class_entry::kCompanionAnswerWord}, class_entry::kNoCompanion);
      block->SetReal("entryReals", {0, 0}, 91111.0f + static_cast<float>(e));
      block->SetText("entryTexts", {0, 0},
                     "Contractors - executive supervisors or executive superintendents, entry " + std::to_string(e) +
                         ", with the rest of the description carried on in the text record");
      block->SetText("entryTexts", {0, 3}, "011595");
      block->SetInt("entryRecordTable", {e, class_entry::kStatusColumn}, static_cast<std::int16_t>(1 + e % 7));
      program->storage().WriteClassEntry();
    }
    block->SetInt("policyWords", {class_entry::kEntryCountWord}, kEntries);
  }
  ~Policy() {
    program.reset();
    machine.reset();
    fs::remove_all(dir);
  }
};

Policy& ThePolicy() {
  static Policy policy;
  return policy;
}

void BM_CodeList(benchmark::State& state) {
  Policy& policy = ThePolicy();
  policy.block->SetInt("stepWords", {132}, 0);  // every entry
  for (auto _ : state) class_entry::ListClassCodes(*policy.program);
  benchmark::DoNotOptimize(policy.block->Int("stepWords", {131}));
  state.counters["entries"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kEntries, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodeList)->Unit(benchmark::kMicrosecond);

void BM_ReadEntriesOnly(benchmark::State& state) {
  Policy& policy = ThePolicy();
  handover::Image& block = *policy.block;
  for (auto _ : state) {
    block.SetInt("entryIndex", {}, 0);
    for (int e = 1; e <= kEntries; ++e) {
      block.SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
      policy.program->storage().ReadClassEntry();
    }
    benchmark::DoNotOptimize(block.Real("entryReals", {0, 0}));
  }
  state.counters["entries"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kEntries, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadEntriesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
