// The worksheet's recompute and save of a full policy: 205 class entries on
// three sublines (410 work file records), read and written back group by
// group in the rating pass, read again per subline and written once more in
// the return premium pass, then the saved results. Beside it the same file
// operations bare: 410 reads and 410 writes, then 410 reads per subline and
// 410 writes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/entry_storage.h"
#include "rating/policy_file.h"
#include "rating/work_file_records.h"
#include "worksheet/rating_context.h"
#include "worksheet/rating_pass.h"
#include "worksheet/saved_results.h"
#include "worksheet/worksheet_storage.h"

namespace {

using namespace glrate;

constexpr int kEntries = 205;
constexpr int kRecordLength = rating::kWorkRecordLength;

std::string ScratchFile(const char* leaf) {
  return (std::filesystem::temp_directory_path() / (std::string(leaf) + std::to_string(::getpid()))).string();
}

// Entry e on subline e mod 3, priced from its rate and exposure, with a
// minimum, a prior premium and a description that needs its text record.
void StoreEntry(handover::Image& block, rating::EntryStorage& storage, int e) {
  block.SetInt("entryIndex", {}, 0);
  block.SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
  block.SetInt("entryWords", {0, 1}, static_cast<std::int16_t>(e % 3));
  block.SetInt("entryWords", {0, 10}, 4);
  block.SetInt("entryWords", {0, 28}, 2);
  block.SetReal("entryReals", {0, 0}, 91111.0f + static_cast<float>(e));
  block.SetText("entryTexts", {0, 0},
                "Contractors - executive supervisors or executive superintendents, entry " + std::to_string(e) +
                    ", with the rest of the description carried on in the text record");
  for (int c = 0; c <= 1; ++c) {
    for (int r : {1, 3, 4, 6, 7, 8, 10, 13, 15}) block.SetReal("FactorMatrix", {0, c, r}, 1.0f);
  }
  block.SetReal("FactorMatrix", {0, 0, 0}, 1.5f + static_cast<float>(e % 7));
  block.SetReal("FactorMatrix", {0, 0, 12}, 10000.0f);
  block.SetReal("FactorMatrix", {0, 0, 19}, 100.0f);
  block.SetReal("FactorMatrix", {0, 1, 0}, 50.0f);
  block.SetReal("FactorMatrix", {0, 1, 12}, 1.0f);
  block.SetInt("entryRecordTable", {e, 2}, 1);
  storage.WriteClassEntry();
}

void SetUpPolicy(handover::Image& block, platform::Channels& channels, platform::Console& console,
                 const std::string& work, const std::string& policy) {
  channels.OpenRandom(platform::kWorkFileChannel, work, kRecordLength, platform::Access::kReadWrite,
                      platform::Missing::kCreate);
  block.SetInt("policyWords", {9}, 1);
  block.SetInt("policyWords", {35}, 5);
  block.SetInt("startGroupSize", {}, 5);
  for (int b = 0; b <= 2; ++b) block.SetInt("policyWords", {b}, 1);
  block.SetReal("totals", {27}, 1.0f);
  block.SetText("termFactorText", {}, platform::FloatToMbf(0.5f));
  block.SetText("fileNames", {0}, "0315960315");
  block.SetText("policyFileName", {}, policy);
  block.SetInt("entryCountRecordNumber", {}, 4);
  block.SetInt("controlWords", {3}, 2);
  block.SetInt("policyKind", {}, 2);
  rating::EntryStorage storage(block, channels, rating::kWs18cw, console);
  for (int e = 1; e <= kEntries; ++e) StoreEntry(block, storage, e);
  block.SetInt("policyWords", {33}, kEntries);
  std::string file(5 * rating::kPolicyRecordLength, 'p');
  const std::int16_t codes[] = {18210, rating::kPremiumTotalsCode, rating::kPremiumChangeTotalsCode,
                                rating::kEntryCountCode, 9999};
  for (int i = 0; i < 5; ++i) file.replace(i * rating::kPolicyRecordLength, 2, platform::Le16(codes[i]));
  std::ofstream(policy, std::ios::binary) << file;
}

void RecomputeAndSave(benchmark::State& state) {
  const std::string work = ScratchFile("glrate-bench-recompute-");
  const std::string policy = ScratchFile("glrate-bench-recompute-policy-");
  std::remove(work.c_str());
  handover::Image block(*handover::Layout::ForBuild("ws18cw"));
  platform::Channels channels;
  platform::Console console;
  SetUpPolicy(block, channels, console, work, policy);
  worksheet::RatingContext ctx(block, channels, rating::kWs18cw);
  worksheet::WorksheetStorage storage(block, channels, rating::kWs18cw, console, [] {});
  for (auto _ : state) {
    worksheet::RecomputePremiums(ctx, storage);
    worksheet::SaveResults(ctx, storage);
  }
  benchmark::DoNotOptimize(block.Real("totals", {35}));
  channels.CloseAll();
  std::remove(work.c_str());
  std::remove(policy.c_str());
}
BENCHMARK(RecomputeAndSave)->Unit(benchmark::kMillisecond);

// The same reads and writes of the 410 entry records, bare.
void BareRecomputeRecords(benchmark::State& state) {
  const std::string path = ScratchFile("glrate-bench-recompute-bare-");
  std::remove(path.c_str());
  std::string buffer(kRecordLength, ' ');
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  for (int r = 1; r <= 2 * kEntries; ++r) {
    benchmark::DoNotOptimize(::pwrite(fd, buffer.data(), kRecordLength, off_t(r - 1) * kRecordLength));
  }
  for (auto _ : state) {
    for (int r = 1; r <= 2 * kEntries; ++r) {
      benchmark::DoNotOptimize(::pread(fd, buffer.data(), kRecordLength, off_t(r - 1) * kRecordLength));
      benchmark::DoNotOptimize(::pwrite(fd, buffer.data(), kRecordLength, off_t(r - 1) * kRecordLength));
    }
    for (int b = 0; b <= 2; ++b) {
      for (int r = 1; r <= 2 * kEntries; ++r) {
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), kRecordLength, off_t(r - 1) * kRecordLength));
        if (r % 6 / 2 == b) {
          benchmark::DoNotOptimize(::pwrite(fd, buffer.data(), kRecordLength, off_t(r - 1) * kRecordLength));
        }
      }
    }
  }
  ::close(fd);
  std::remove(path.c_str());
}
BENCHMARK(BareRecomputeRecords)->Unit(benchmark::kMillisecond);

}  // namespace
