// The classification search over a large classification file: every page of
// hits for one key through SearchRecordsPage, beside a scan that only reads
// the same records (pread of 128 bytes each) and looks for the key with
// memmem. The search reads, tests and copies hits through the block, so it
// must stay close to the bare scan. Also the time of one lookup by code.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "class_entry/class_selection.h"
#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "platform/mbf.h"
#include "rating/class_file.h"
#include "rating/class_search.h"

namespace {

using glrate::platform::Access;
using glrate::platform::Channels;

constexpr int kClasses = 10000;
constexpr int kRecordLength = 128;
constexpr const char* kKey = "stores";      // as the user types it
constexpr const char* kFileKey = "Stores";  // as the descriptions hold it

const char* const kWords[] = {"Contractors", "Buildings", "Premises",  "Manufacturing", "Dealers", "Repair",
                              "Installation", "Residential", "Commercial", "Wholesale", "Retail", "Service"};

// A classification file of kClasses classes, codes 10000 up in steps of 7;
// every third class has one continuation and every seventh two, and every
// tenth description holds the key.
struct ClassFile {
  std::string path;
  int lastRecord = 0;
  std::vector<float> codes;

  ClassFile() {
    path = (std::filesystem::temp_directory_path() / ("glrate-bench-classes-" + std::to_string(::getpid()))).string();
    std::string file(kRecordLength, ' ');
    int r = 1;
    for (int c = 0; c < kClasses; ++c) {
      const float code = 10000.0f + 7.0f * c;
      codes.push_back(code);
      std::string description;
      for (int w = 0; description.size() < 240; ++w) {
        description += kWords[(c * 5 + w * 3) % 12];
        description += (w == 4 && c % 10 == 0) ? std::string(" ") + kFileKey + " - " : " - ";
      }
      const int continuations = c % 7 == 0 ? 2 : c % 3 == 0 ? 1 : 0;
      ++r;
      std::string record = glrate::platform::Le16(static_cast<std::int16_t>(r)) + glrate::platform::FloatToMbf(code);
      record += static_cast<char>(continuations);
      record += glrate::platform::Le16(1) + glrate::platform::Le16(1) + glrate::platform::Le16(1) +
                glrate::platform::Le16(12);
      record.resize(50, ' ');
      record += description.substr(0, 78);
      record.resize(kRecordLength, ' ');
      file += record;
      for (int k = 1; k <= continuations; ++k) {
        ++r;
        std::string more =
            glrate::platform::Le16(static_cast<std::int16_t>(-r)) + glrate::platform::FloatToMbf(code);
        more += description.substr(k == 1 ? 78 : 200, k == 1 ? 122 : 50);
        more.resize(kRecordLength, ' ');
        file += more;
      }
    }
    lastRecord = r;
    file.replace(2, 2, glrate::platform::Le16(static_cast<std::int16_t>(lastRecord)));
    std::ofstream(path, std::ios::binary) << file;
  }
  ~ClassFile() { std::remove(path.c_str()); }
};

ClassFile& File() {
  static ClassFile file;
  return file;
}

glrate::handover::Image SearchBlock() {
  glrate::handover::Image block(*glrate::handover::Layout::ForBuild("ce18cw"));
  block.SetInt("searchChannel", {}, glrate::rating::kClassFileChannel);
  block.SetInt("searchRecordLength", {}, kRecordLength);
  block.SetInt("searchPageSize", {}, glrate::class_entry::kPageSize);
  block.SetInt("lastClassRecord", {}, static_cast<std::int16_t>(File().lastRecord));
  block.SetInt("sublineIndex", {}, 0);
  block.SetText("searchKey", {}, kKey);
  return block;
}

void SearchAllPages(benchmark::State& state) {
  glrate::handover::Image block = SearchBlock();
  Channels channels;
  channels.OpenRandom(glrate::rating::kClassFileChannel, File().path, kRecordLength, Access::kReadOnly);
  long long hits = 0;
  for (auto _ : state) {
    block.SetText("searchPageStack", {}, glrate::platform::Le16(1));
    for (;;) {
      glrate::class_entry::SearchRecordsPage(block, channels);
      hits += block.Int("searchHitCount");
      const std::string& stack = block.Text("searchPageStack");
      if (glrate::platform::ReadLe16(std::string_view(stack).substr(0, 2)) > File().lastRecord) break;
    }
  }
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * File().lastRecord);
}
BENCHMARK(SearchAllPages)->Unit(benchmark::kMillisecond);

void ReadAndMemmem(benchmark::State& state) {
  const int fd = ::open(File().path.c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[kRecordLength];
  const std::size_t keyLength = std::strlen(kFileKey);
  long long hits = 0;
  for (auto _ : state) {
    for (int r = 1; r <= File().lastRecord; ++r) {
      benchmark::DoNotOptimize(::pread(fd, buffer, kRecordLength, off_t(r - 1) * kRecordLength));
      if (::memmem(buffer + 50, kRecordLength - 50, kFileKey, keyLength) != nullptr) ++hits;
    }
  }
  ::close(fd);
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * File().lastRecord);
}
BENCHMARK(ReadAndMemmem)->Unit(benchmark::kMillisecond);

void LookUpOneCode(benchmark::State& state) {
  Channels channels;
  channels.OpenRandom(glrate::rating::kClassFileChannel, File().path, kRecordLength, Access::kReadOnly);
  std::size_t next = 0;
  for (auto _ : state) {
    const float code = File().codes[next];
    next = (next + 3331) % File().codes.size();
    glrate::rating::ClassLookup found = glrate::rating::FindClassByCode(channels, File().lastRecord, code);
    if (found.classFound != 1) state.SkipWithError("a code of the file was not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(LookUpOneCode)->Unit(benchmark::kMicrosecond);

}  // namespace
