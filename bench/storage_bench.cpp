// A full policy of 205 class entries (410 work file records) read and saved
// through the class entry storage, group by group of six as the entry walk
// moves them, beside the same 410 records read and written with bare
// pread/pwrite: packing and unpacking an entry must stay cheap next to the
// file operations themselves.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "class_entry/class_entry_storage.h"
#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/work_file_records.h"

namespace {

using namespace glrate;

constexpr int kEntries = 205;
constexpr int kGroupSlots = 6;
constexpr int kRecordLength = rating::kWorkRecordLength;

std::string ScratchFile(const char* leaf) {
  return (std::filesystem::temp_directory_path() / (std::string(leaf) + std::to_string(::getpid())))
      .string();
}

// Slot k of the group holds entry e with a description long enough to need
// its text record, on the subline the entry number gives.
void FillSlot(handover::Image& block, int k, int e) {
  block.SetInt("entryWords", {k, 0}, static_cast<std::int16_t>(e));
  block.SetInt("entryWords", {k, 1}, static_cast<std::int16_t>(e % 3));
  block.SetInt("entryWords", {k, class_entry::kCompanionAnswerWord}, class_entry::kNoCompanion);
  block.SetReal("entryReals", {k, 0}, 91111.0f + static_cast<float>(e));
  block.SetReal("entryReals", {k, 2}, 125000.0f);
  block.SetText("entryTexts", {k, 0},
                "Contractors - executive supervisors or executive superintendents, entry " + std::to_string(e) +
                    ", with the rest of the description carried on in the text record");
  block.SetInt("entryRecordTable", {e, class_entry::kStatusColumn}, 1);
}

// The entry numbers of group g: 1 + 6 g onward, at most up to kEntries.
int GroupEnd(int first) { return std::min(first + kGroupSlots - 1, kEntries); }

void SetGroup(handover::Image& block, int first) {
  const int last = GroupEnd(first);
  block.SetInt("policyWords", {class_entry::kEntryGroupSizeWord}, static_cast<std::int16_t>(last - first));
}

// The policy as the entry walk first writes it: group by group, each group
// cleared, filled and saved.
void WritePolicy(handover::Image& block, class_entry::ClassEntryStorage& storage) {
  for (int first = 1; first <= kEntries; first += kGroupSlots) {
    SetGroup(block, first);
    storage.ClearEntryGroup();
    for (int e = first; e <= GroupEnd(first); ++e) FillSlot(block, e - first, e);
    storage.SaveClassEntries();
  }
}

// Every group of the stored policy read and written back, as a walk over
// all entries does it: the group cleared, its entry numbers set, the group
// loaded from the file and saved again.
void StorageLoadAndSave(benchmark::State& state) {
  const std::string path = ScratchFile("glrate-bench-storage-");
  std::remove(path.c_str());
  handover::Image block(handover::Layout::Get(handover::LayoutId::kEdition18));
  platform::Channels channels;
  platform::Console console;
  class_entry::ClassEntryStorage storage(block, channels, rating::kCe18la, console);
  channels.OpenRandom(platform::kWorkFileChannel, path, kRecordLength, platform::Access::kReadWrite,
                      platform::Missing::kCreate);
  WritePolicy(block, storage);
  for (auto _ : state) {
    for (int first = 1; first <= kEntries; first += kGroupSlots) {
      SetGroup(block, first);
      storage.ClearEntryGroup();
      for (int e = first; e <= GroupEnd(first); ++e) {
        block.SetInt("entryWords", {e - first, 0}, static_cast<std::int16_t>(e));
      }
      storage.LoadEntryGroup();
      storage.SaveClassEntries();
    }
  }
  benchmark::DoNotOptimize(block.Text("entryTexts", {0, 0}));
  channels.CloseAll();
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kEntries * 2 * 2);
}
BENCHMARK(StorageLoadAndSave)->Unit(benchmark::kMillisecond);

// The same 410 records read and written back with bare pread and pwrite.
void BareRecords(benchmark::State& state) {
  const std::string path = ScratchFile("glrate-bench-storage-bare-");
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
  }
  ::close(fd);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kEntries * 2 * 2);
}
BENCHMARK(BareRecords)->Unit(benchmark::kMillisecond);

}  // namespace
