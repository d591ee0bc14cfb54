// A policy on file for the rating pass: a worksheet block, a policy work file
// on channel 2 whose entries the tests write through the shared storage, and
// a policy file with the records the saved results patch.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handover/image.h"
#include "handover/layout.h"
#include "handover/views.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/entry_storage.h"
#include "rating/policy_file.h"
#include "rating/work_file_records.h"
#include "support/test_support.h"
#include "worksheet/rating_context.h"
#include "worksheet/worksheet_storage.h"

namespace glrate::worksheet::test {

namespace fs = std::filesystem;
constexpr int kWork = platform::kWorkFileChannel;

inline std::string Word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string Mbf(float v) { return platform::FloatToMbf(v); }
inline void Patch(std::string& record, int byte, std::string_view bytes) {
  record.replace(byte - 1, bytes.size(), bytes);
}

// One entry as the class-entry program stores it: factors of column 0 and
// column 1 that the premium chain multiplies out to rate x exposure / 100
// (premium-base code 4) and to the minimum rate, and a prior premium.
struct EntrySpec {
  int entry = 0;
  int subline = 0;
  int status = 1;
  float rate = 0;
  float exposure = 0;
  float minimumRate = 0;
  float prior = 0;
  int minimumKind = 0;
  int companionAnswer = 2;
  int link = 0;
  float classCode = 91111;
  int mask = 0;
};

class PassFixture {
 public:
  explicit PassFixture(const rating::BuildRules& rules = rating::kWs18cw)
      : rules_(rules),
        block(*handover::Layout::ForBuild(rules.ProgramName)),
        ctx(block, channels, rules),
        storage(block, channels, rules, console, [] {}) {
    static int counter = 0;
    dir = fs::temp_directory_path() / ("glrate-pass-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    channels.OpenRandom(kWork, (dir / "WORK").string(), rating::kWorkRecordLength, platform::Access::kReadWrite,
                        platform::Missing::kCreate);
    block.SetInt("policyWords", {9}, 1);  // record 1 is the header
    block.SetInt("policyWords", {35}, 5);
    block.SetInt("startGroupSize", {}, 5);
    block.SetReal("totals", {27}, 1.0f);
    block.SetText("termFactorText", {}, Mbf(1.0f));
    block.SetText("fileNames", {0}, "0315960315");  // the change date is its last six: 960315
    block.SetInt("stepWords", {3}, 'F');
    block.SetText("policyFileName", {}, (dir / "POLICY").string());
    block.SetInt("entryCountRecordNumber", {}, 4);
    block.SetInt("controlWords", {3}, 2);  // line of business
    block.SetInt("policyKind", {}, 2);
    block.SetText("policyId", {}, "A1");
    block.SetText("programNames", {0}, "POL77");
    block.SetReal("modificationFactors", {2}, 1.0f);
    block.SetReal("modificationFactors", {3}, 1.0f);
    block.SetInt("policyWords", {12}, 1);
    block.SetInt("policyWords", {21}, 1);
  }
  ~PassFixture() {
    channels.CloseAll();
    fs::remove_all(dir);
  }

  // Writes the entry through the shared storage (no change date of its own)
  // and leaves slot 0 empty again.
  void Store(const EntrySpec& e) {
    handover::IntTable w(block, "entryWords");
    handover::RealTable f(block, "FactorMatrix");
    block.SetInt("entryIndex", {}, 0);
    for (int j = 0; j <= 39; ++j) w(0, j) = 0;
    for (int c = 0; c <= 2; ++c) {
      for (int r = 0; r <= 22; ++r) f(0, c, r) = 0.0f;
    }
    w(0, 0) = e.entry;
    w(0, 1) = e.subline;
    w(0, 6) = 1;
    w(0, 10) = 4;  // per 100 units
    w(0, 21) = e.mask;
    w(0, 22) = e.minimumKind;
    w(0, 28) = e.companionAnswer;
    w(0, 29) = e.link;
    block.SetReal("entryReals", {0, 0}, e.classCode);
    block.SetReal("entryReals", {0, 2}, e.exposure);
    block.SetText("entryTexts", {0, 0}, "CLASS " + std::to_string(e.entry));
    block.SetText("entryTexts", {0, 3}, "OLDDAT");
    for (int c = 0; c <= 1; ++c) {
      for (int r : {1, 3, 4, 6, 7, 8, 10, 13, 15}) f(0, c, r) = 1.0f;
    }
    f(0, 0, 0) = e.rate;
    f(0, 0, 12) = e.exposure;
    f(0, 0, 19) = e.prior;
    f(0, 1, 0) = e.minimumRate;
    f(0, 1, 12) = 1.0f;
    block.SetInt("entryRecordTable", {e.entry, 2}, static_cast<std::int16_t>(e.status));
    rating::EntryStorage shared(block, channels, rules_, console);
    shared.WriteClassEntry();
    if (e.entry > block.Int("policyWords", {33})) block.SetInt("policyWords", {33}, static_cast<std::int16_t>(e.entry));
  }

  std::string Record(int number) { return channels.Get(kWork, number); }
  int RecordOf(int entry) { return block.Int("entryRecordTable", {entry, 0}); }
  // F(r, c) as stored in the entry's record.
  float Stored(int entry, int r, int c) {
    const int byte = c == 2 ? 474 + 4 * r : 270 + 92 * c + 4 * r;
    return platform::MbfToFloat(std::string_view(Record(RecordOf(entry))).substr(byte - 1, 4));
  }
  float Total(int i) { return block.Real("totals", {i}); }

  // The suite's policy file: records 1..5, record 1 and 5 of codes the
  // worksheet does not write, 2, 3 and 4 the ones it patches, each filled
  // with a pattern so that every byte it must not touch can be compared.
  void WritePolicyFile(std::int16_t code2 = rating::kPremiumTotalsCode) {
    policyFile.clear();
    const std::int16_t codes[] = {18210, code2, rating::kPremiumChangeTotalsCode, rating::kEntryCountCode, 9999};
    for (int i = 0; i < 5; ++i) {
      std::string record(128, '\0');
      for (int b = 0; b < 128; ++b) record[b] = static_cast<char>('a' + (b + i) % 26);
      Patch(record, 1, Word(codes[i]));
      policyFile += record;
    }
    std::ofstream(dir / "POLICY", std::ios::binary) << policyFile;
  }
  std::string PolicyRecord(const std::string& file, int n) { return file.substr((n - 1) * 128, 128); }
  std::string PolicyFileNow() { return test_support::Slurp(dir / "POLICY"); }

  const rating::BuildRules& rules_;
  fs::path dir;
  platform::Channels channels;
  platform::Console console;
  handover::Image block;
  RatingContext ctx;
  WorksheetStorage storage;
  std::string policyFile;
};

}  // namespace glrate::worksheet::test
