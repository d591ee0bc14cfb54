// The reopening of a kept policy of 205 class entries (each with its text
// record, companions on subline 1, and the header: 411 records) beside the
// same file read record by record with bare pread: rebuilding the block must
// cost little more than reading the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "rating/build_rules.h"
#include "rating/policy_records.h"
#include "rating/work_file_records.h"
#include "suite/reopen.h"

namespace {

using namespace glrate;

constexpr int kEntries = 205;
constexpr int kRecordLength = rating::kWorkRecordLength;
constexpr int kChannel = 2;

std::string ScratchFile() {
  return (std::filesystem::temp_directory_path() / ("glrate-reopen-bench-" + std::to_string(::getpid()))).string();
}

// The policy as the programs store it: every entry through PackClassEntry and
// PackClassEntryText, the header through PackPolicyHeader.
void WritePolicy(const std::string& name, handover::Image& block, const rating::BuildRules& rules) {
  platform::Channels channels;
  std::filesystem::remove(name);
  channels.OpenRandom(kChannel, name, kRecordLength, platform::Access::kReadWrite, platform::Missing::kCreate);
  rating::EntryGroupTables group(block);
  const rating::RecordVariant variant = rating::RecordVariantFor(rules);
  int record = 1;
  for (int e = 1; e <= kEntries; ++e) {
    const bool lead = e % 2 == 1;
    group.entryWords(0, 0) = e;
    group.entryWords(0, 1) = lead ? 0 : 1;
    group.entryWords(0, 2) = 1;
    group.entryWords(0, 29) = e == kEntries ? 0 : lead ? e + 1 : e - 1;
    group.entryTexts(0, 0) = "Contractors - executive supervisors or executive superintendents, entry " +
                             std::to_string(e) + ", with the rest of the description in the text record";
    std::string entry = rating::BlankWorkRecord();
    rating::PackClassEntry(entry, 0, group, {}, 32, 0, variant);
    channels.Put(kChannel, ++record, entry);
    std::string text = rating::BlankWorkRecord();
    rating::PackClassEntryText(text, static_cast<std::int16_t>(e), group.entryWords(0, 1), 1,
                               group.entryTexts(0, 0).View(), 32);
    channels.Put(kChannel, ++record, text);
  }
  block.SetInt("policyWords", {9}, static_cast<std::int16_t>(record));
  block.SetInt("policyWords", {33}, kEntries);
  rating::PolicyRecordTables tables(block);
  std::string header = rating::BlankWorkRecord();
  rating::PackPolicyHeader(header, "01", "00001", "011595", tables, 32);
  channels.Put(kChannel, rating::kPolicyHeaderRecord, header);
  channels.Close(kChannel);
}

struct Fixture {
  Fixture() : name(ScratchFile()), rules(*rating::RulesForBuild("ce18la")), block(*handover::Layout::ForBuild("ce18la")) {
    block.SetInt("controlWords", {3}, 1);
    handover::Image writer = block;
    WritePolicy(name, writer, rules);
  }
  ~Fixture() { std::filesystem::remove(name); }
  std::string name;
  const rating::BuildRules& rules;
  handover::Image block;
};

Fixture& Policy() {
  static Fixture fixture;
  return fixture;
}

void BM_RebuildBlockOf205Entries(benchmark::State& state) {
  Fixture& f = Policy();
  platform::Channels channels;
  channels.OpenRandom(kChannel, f.name, kRecordLength, platform::Access::kReadOnly, platform::Missing::kError);
  for (auto _ : state) {
    suite::ReopenedPolicy reopened = suite::RebuildBlock(f.block, channels, kChannel, f.rules);
    if (!reopened.block || reopened.entries != kEntries) state.SkipWithError("the policy was not reopened");
    benchmark::DoNotOptimize(reopened);
  }
  channels.Close(kChannel);
}
BENCHMARK(BM_RebuildBlockOf205Entries)->Unit(benchmark::kMicrosecond);

void BM_BareReadsOfThe411Records(benchmark::State& state) {
  Fixture& f = Policy();
  const int fd = ::open(f.name.c_str(), O_RDONLY | O_CLOEXEC);
  char record[kRecordLength];
  const off_t records = ::lseek(fd, 0, SEEK_END) / kRecordLength;
  for (auto _ : state) {
    long sum = 0;
    for (off_t n = 0; n < records; ++n) {
      if (::pread(fd, record, kRecordLength, n * kRecordLength) != kRecordLength) state.SkipWithError("short read");
      sum += record[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  ::close(fd);
}
BENCHMARK(BM_BareReadsOfThe411Records)->Unit(benchmark::kMicrosecond);

}  // namespace
