// The rate chain on the sample's files: 205 premises entries rated through
// RateClassEntry and AskClassMinimum (the class-rate record by binary search
// in its file, the multiplier record of the territory, the rounding, the
// stores through the block), beside a baseline that makes the same record
// reads directly (open, pread of the same probes, close; the multiplier
// records of each new territory) and multiplies. The chain works through the
// block's views and the program's channels, so it must stay close to the
// bare reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "class_entry/class_entry_program.h"
#include "class_entry/rate_chain.h"
#include "handover/views.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "rating/rounding.h"
#include "rating/working_set.h"
#include "suite/sample_kit.h"
#include "suite/suite_file.h"

namespace {

namespace fs = std::filesystem;
namespace ww = glrate::rating::working_word;
namespace wr = glrate::rating::working_real;

constexpr int kEntries = 205;
constexpr int kOccurrenceValues = 4;
constexpr int kTerritories = 4;

// The sample laid out once, its block, and the premises classes of its
// occurrence loss-cost file that have a rate in every territory column.
struct Sample {
  fs::path dir;
  std::unique_ptr<glrate::handover::Image> block;
  std::string rateFile;
  std::string multiplierFile;
  std::vector<float> codes;

  Sample() {
    dir = fs::temp_directory_path() / ("glrate-bench-chain-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    glrate::suite::sample::LayOutSample(dir.string(), GLRATE_SAMPLE_SUITE_FILE, "");
    const auto suite = glrate::suite::SuiteFile::Read((dir / "suite.toml").string());
    block = std::make_unique<glrate::handover::Image>(suite.Block());
    multiplierFile = suite.MultiplierFile();
    rateFile = block->Text("directories", {0}) + block->Text("fileNames", {5});
    std::ifstream in(rateFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::size_t length = 4 + 4 * kOccurrenceValues;
    const int records = block->Int("rateFileSizes", {0, 0});
    for (int r = 2; r < records + 2; ++r) {
      const std::string_view record(bytes.data() + (r - 1) * length, length);
      bool rated = true;
      for (int c = 1; c <= 3; ++c) rated = rated && glrate::platform::MbfToFloat(record.substr(4 * c, 4)) > 0.0f;
      if (rated) codes.push_back(glrate::platform::MbfToFloat(record.substr(0, 4)));
    }
    // No prompt is asked for these classes; a script that ran out would end
    // the run.
    std::ofstream(dir / "keys") << "";
    ::setenv(glrate::platform::kKeysEnvironment, (dir / "keys").c_str(), 1);
  }
  ~Sample() { fs::remove_all(dir); }
};

Sample& TheSample() {
  static Sample sample;
  return sample;
}

int TerritoryOf(int entry) { return 1 + (entry / 5) % kTerritories; }

void BM_RateChain(benchmark::State& state) {
  Sample& sample = TheSample();
  glrate::handover::Image block = *sample.block;
  glrate::platform::Machine machine("rate_chain_bench", glrate::platform::HandOverNeed::kNone);
  machine.channels().OpenRandom(glrate::platform::kMultiplierChannel, sample.multiplierFile, 384,
                                glrate::platform::Access::kReadOnly);
  glrate::class_entry::ClassEntryProgram program(machine, block, glrate::rating::kCe18la);
  program.CheckMultiplierFile();
  block.SetInt("sublineIndex", {}, 0);
  block.SetInt("policyWords", {21}, 1);  // occurrence, as the policy steps would have set it
  glrate::handover::IntTable workingWords(block, "workingWords");
  glrate::handover::RealTable workingReals(block, "workingReals");
  float sum = 0.0f;
  for (auto _ : state) {
    for (int e = 0; e < kEntries; ++e) {
      block.SetInt("entryIndex", {}, static_cast<std::int16_t>(e % 6));
      workingReals[wr::classCode] = sample.codes[e % sample.codes.size()];
      workingWords[ww::rateLookupStatus] = 1;
      workingWords[ww::premisesLimitTable] = 1;
      workingWords[ww::territoryChoice] = static_cast<std::int16_t>(TerritoryOf(e));
      workingWords[ww::territoryNumber] = static_cast<std::int16_t>(TerritoryOf(e));
      glrate::class_entry::RateClassEntry(program);
      glrate::class_entry::AskClassMinimum(program);
      sum += workingReals[wr::baseRate];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["entries"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntries,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RateChain)->Unit(benchmark::kMicrosecond);

// The same reads by hand: the class-rate file opened per entry and searched
// with the same probes; the multiplier records read from the line's first
// whenever the territory changes.
void BM_DirectReads(benchmark::State& state) {
  Sample& sample = TheSample();
  glrate::handover::Image& block = *sample.block;
  const int records = block.Int("rateFileSizes", {0, 0});
  const int length = 4 + 4 * kOccurrenceValues;
  const int line = block.Int("controlWords", {3});
  const int mfd = ::open(sample.multiplierFile.c_str(), O_RDONLY);
  char header[384];
  if (::pread(mfd, header, 384, 0) != 384) std::abort();
  const int first = glrate::platform::ReadLe16(std::string_view(header + 12 + 2 * line, 2));
  const long long last = ::lseek(mfd, 0, SEEK_END) / 384;
  // The loss-cost column of each territory, as the territory table gives it.
  int columns[kTerritories + 1] = {};
  for (int t = 1; t <= kTerritories; ++t) {
    columns[t] = std::atoi(block.Text("territoryTable", {block.Int("territoryFirst", {0}) + t - 1, 3}).c_str());
  }
  float sum = 0.0f;
  for (auto _ : state) {
    int heldTerritory = -1;
    char multiplier[384];
    for (int e = 0; e < kEntries; ++e) {
      const float code = sample.codes[e % sample.codes.size()];
      const int territory = TerritoryOf(e);
      const int fd = ::open(sample.rateFile.c_str(), O_RDONLY);
      char record[64];
      long long lo = 2, hi = records + 2;
      bool found = false;
      while (hi >= lo && !found) {
        const long long mid = (hi + lo) / 2;
        if (::pread(fd, record, length, (mid - 1) * length) != length) break;
        const float c = glrate::platform::MbfToFloat(std::string_view(record, 4));
        if (c == code) {
          found = true;
        } else if (hi <= lo) {
          break;
        } else if (code > c) {
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      ::close(fd);
      if (territory != heldTerritory) {
        for (long long r = first; r <= last; ++r) {
          if (::pread(mfd, multiplier, 384, (r - 1) * 384) != 384) break;
          if (glrate::platform::ReadLe16(std::string_view(multiplier, 2)) != line) break;
          if (std::atoi(std::string(multiplier + 2, 3).c_str()) == territory) break;
        }
        heldTerritory = territory;
      }
      const int group = code > 89999 ? 4 : code > 59999 ? 3 : code > 49999 ? 2 : code > 39999 ? 1 : 0;
      const float lossCost = glrate::platform::MbfToFloat(std::string_view(record + 4 * columns[territory], 4)) / 1000.0f;
      const float m = glrate::platform::MbfToFloat(std::string_view(multiplier + 15 + 24 * group, 4));
      sum += glrate::rating::RoundByMagnitude(lossCost * m, glrate::rating::kCe18la);
    }
  }
  ::close(mfd);
  benchmark::DoNotOptimize(sum);
  state.counters["entries"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntries,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectReads)->Unit(benchmark::kMicrosecond);

// The same reads through the program's channels, as BASIC's OPEN, GET and
// CLOSE make them: what the chain adds to the records it has to read.
void BM_ChannelReads(benchmark::State& state) {
  Sample& sample = TheSample();
  glrate::handover::Image& block = *sample.block;
  const int records = block.Int("rateFileSizes", {0, 0});
  const int length = 4 + 4 * kOccurrenceValues;
  const int line = block.Int("controlWords", {3});
  glrate::platform::Channels channels;
  channels.OpenRandom(4, sample.multiplierFile, 384, glrate::platform::Access::kReadOnly);
  const std::string header = channels.Get(4, 1);
  const int first = glrate::platform::ReadLe16(std::string_view(header).substr(12 + 2 * line, 2));
  const long long last = channels.Length(4) / 384;
  int columns[kTerritories + 1] = {};
  for (int t = 1; t <= kTerritories; ++t) {
    columns[t] = std::atoi(block.Text("territoryTable", {block.Int("territoryFirst", {0}) + t - 1, 3}).c_str());
  }
  float sum = 0.0f;
  for (auto _ : state) {
    int heldTerritory = -1;
    std::string multiplier;
    for (int e = 0; e < kEntries; ++e) {
      const float code = sample.codes[e % sample.codes.size()];
      const int territory = TerritoryOf(e);
      channels.OpenRandom(1, sample.rateFile, length, glrate::platform::Access::kReadOnly);
      std::string record;
      long long lo = 2, hi = records + 2;
      while (hi >= lo) {
        const long long mid = (hi + lo) / 2;
        record = channels.Get(1, mid);
        const float c = glrate::platform::MbfToFloat(std::string_view(record).substr(0, 4));
        if (c == code || hi <= lo) break;
        if (code > c) {
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      channels.Close(1);
      if (territory != heldTerritory) {
        for (long long r = first; r <= last; ++r) {
          multiplier = channels.Get(4, r);
          if (glrate::platform::ReadLe16(std::string_view(multiplier).substr(0, 2)) != line) break;
          if (std::atoi(multiplier.substr(2, 3).c_str()) == territory) break;
        }
        heldTerritory = territory;
      }
      const int group = code > 89999 ? 4 : code > 59999 ? 3 : code > 49999 ? 2 : code > 39999 ? 1 : 0;
      const float lossCost =
          glrate::platform::MbfToFloat(std::string_view(record).substr(4 * columns[territory], 4)) / 1000.0f;
      const float m = glrate::platform::MbfToFloat(std::string_view(multiplier).substr(15 + 24 * group, 4));
      sum += glrate::rating::RoundByMagnitude(lossCost * m, glrate::rating::kCe18la);
    }
  }
  channels.CloseAll();
  benchmark::DoNotOptimize(sum);
  state.counters["entries"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntries,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChannelReads)->Unit(benchmark::kMicrosecond);

}  // namespace
