// Whole entry walks on the sample files, headless, across real program
// starts: glrate-suite rates the sample policy and starts in place a probe
// that runs the class-entry program's walk (programs/walkprobe.cpp); the
// probe goes to a stand-in worksheet that starts it again for a walk of
// the products subline. The policy work file is then read back record by
// record and compared byte for byte with records built here from the
// record layout of the class entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/mbf.h"
#include "support/session.h"
#include "support/test_support.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

constexpr std::size_t kRecord = 640;

// A class entry record as the layout holds it (positions 1-based in the
// comments, 0-based in the code).
struct EntryRecord {
  int code = 7101, number = 0, subline = 0, status = 1;
  std::array<int, 30> words{};  // words 3..29 are stored
  std::string description, territory, letter, date = "011595";
  std::array<float, 10> reals{};
  std::array<float, 5> extra{};
  // The rate chain's: the rated base rate (factor column 0, row 0), the
  // entry's minimum premium (column 1, row 0), and row 1 of column set 0 of
  // the loss cost matrix, the loss cost and its multiplier.
  float rate = 0, minimum = 0, lossCost = 0, multiplier = 0;
  std::string suffix = "      ";
};

void PutWord(std::string& r, std::size_t byte, int value) {
  r.replace(byte - 1, 2, platform::Le16(static_cast<std::int16_t>(value)));
}
void PutSingle(std::string& r, std::size_t byte, float value) { r.replace(byte - 1, 4, platform::FloatToMbf(value)); }
void PutText(std::string& r, std::size_t byte, const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  r.replace(byte - 1, width, field);
}

std::string ClassRecord(const EntryRecord& e) {
  std::string r(kRecord, ' ');
  PutWord(r, 1, e.code);                  // 1-2 record code
  PutWord(r, 3, e.number);                // 3-4 entry number
  PutWord(r, 5, e.subline);               // 5-6 subline
  PutWord(r, 7, 1 << e.status);           // 7-8 2^status
  for (int j = 3; j <= 29; ++j) PutWord(r, 3 + 2 * j, e.words[j]);  // 9-62
  PutText(r, 63, e.description, 70);      // 63-132
  PutText(r, 133, e.territory, 80);       // 133-212
  PutText(r, 213, e.letter, 1);           // 213
  PutText(r, 214, e.date, 6);             // 214-219
  PutText(r, 220, "", 10);                // 220-229
  for (int i = 0; i < 10; ++i) PutSingle(r, 230 + 4 * i, e.reals[i]);      // 230-269
  for (int i = 0; i < 46; ++i) PutSingle(r, 270 + 4 * i, 0.0f);           // factor columns 0, 1
  PutSingle(r, 270, e.rate);                                               // column 0, row 0
  PutSingle(r, 270 + 92, e.minimum);                                       // column 1, row 0
  for (int i = 0; i < 5; ++i) PutSingle(r, 454 + 4 * i, e.extra[i]);       // 454-473
  // 474-565 the second column set: blank outside subline 2.
  for (int i = 0; i < 12; ++i) PutSingle(r, 566 + 4 * i, 0.0f);           // 566-613 loss costs and multipliers
  PutSingle(r, 562 + 4, e.lossCost);                                       // (0, 1, 0) at 562 + 8i + 4j
  PutSingle(r, 586 + 4, e.multiplier);                                     // (0, 1, 1) at 586 + 8i + 4j
  PutWord(r, 614, 0);                     // rule bits
  PutWord(r, 618, 0);                     // entry flags
  PutSingle(r, 624, 0.0f);                // the two carried values
  PutSingle(r, 628, 0.0f);
  PutText(r, 632, e.suffix, 6);           // 632-637 code suffix
  PutWord(r, 638, 1);                     // 2^entry code 0
  r[639] = ' ';                           // the sample's record flag, 32
  return r;
}

// The text record: the description from character 71 on (none here).
std::string TextRecord(const EntryRecord& e) {
  std::string r(kRecord, ' ');
  PutWord(r, 1, e.code + 1);
  PutWord(r, 3, e.number);
  PutWord(r, 5, e.subline);
  PutWord(r, 7, 1 << e.status);
  PutWord(r, 194, 1);
  r[639] = ' ';
  return r;
}

const char* const kAirConditioning = "Air Conditioning Equipment - dealers or distributors only";
const char* const kSupervisors = "Contractors - executive supervisors or executive superintendents";

class EntryWalkSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("glrate-walk-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
    std::string suite = Slurp(dir_ / "suite.toml");
    ReplaceOnce(suite, "\n\"fileNames(2)\" = \"ce18la\"\n", "\n\"fileNames(2)\" = \"walkprobe\"\n");
    ReplaceOnce(suite, "\n\"fileNames(3)\" = \"ws18la\"\n", "\n\"fileNames(3)\" = \"wsbounce\"\n");
    Spit(dir_ / "suite.toml", suite);
    for (const char* program : {"walkprobe", "wsbounce"}) {
      fs::create_symlink(std::string(GLRATE_TEST_PROGRAM_DIR) + "/" + program, dir_ / "prog" / program);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// Every entry of the sample's LA build starts from the working set left by
// the one before (only its number, status and masks are new), so the words
// below follow the answers in order. Words: 3 location, 4 territory choice,
// 5 territory number, 6 rate-lookup status (1: from the file), 7 code band
// (0 mercantile, 4 contracting), 10 exposure unit (5: per 1,000 for kinds 1
// to 5), 11 exposure flag (2), 12 transition answer (2: none for these
// classes, word 19 0 and no T flag), 13 exclusion answer, 15 premium base
// kind (1 payroll, 3 sales), 16 and 17 the limit tables (1), 18 classBits
// (P and C: 4 + 8), 21 RatingStepMask (-1, new), 28 companion answer, 29 the
// link; the rate chain sets 8 (1: a rate that is not 0) and 9 (1: found),
// and 13 (2: the sample policy has no premises exclusion). Statuses are 1
// (returnPremiumMode -1), stored as 2^1. Rates: the loss cost of the
// territory's rate group (premises) or column 4 (products) from the
// occurrence file, times the multiplier of its class group in the
// territory's record, rounded by its size; the minimum premium is $250
// (limit table 1 on both sublines) without prompt 41.
//
// Visit 1, premises/operations, group size 5 (slots 0-2, companions 3-5):
//  slot 0: 10010, location 5, suffix A1, territory 2 (Jefferson Parish),
//          sales 20,000, companion yes -> entry 1; its companion in slot 3
//          takes territory 3 (East Baton Rouge Parish) and the amount with
//          Enter -> entry 2 (suffix A1 copied, words 12 and 13 2, 28 0,
//          linked both ways); slots 1 and 2 are renumbered 3 and 4.
//  slot 1: 91580; F1 at the location goes back to the classification
//          (Enter keeps 91580); location 7 over 5, F2 for no suffix,
//          territory 1, F1 at the amount back to the territory, 4
//          (Remainder of State), payroll 15,000, no companion -> entry 3.
//  slot 2: 10010, location 7 and territory 4 kept, no suffix, 15,000 kept,
//          no companion -> entry 4. Page 1 is written: entries 1, 3, 4 and
//          2 take records 2-3, 4-5, 6-7 and 8-9.
//  page 2 (slots 5, 6, 7): F1 at its first prompt: page 1 again, at the
//          prompt of its last slot (entry 4): Enter, the fields again,
//          the amount 9,000 (typed as 09000 over the default 15000); page
//          1 is written again; page 2, F2 ends the walk.
// The worksheet stand-in starts the program again for products:
//  slot 0: 91580 (from a working set cleared at the walk's start):
//          location 0, no suffix, territory 1 (Orleans Parish), payroll
//          30,000 -> entry 5, records 10-11; F2 at the next prompt.
TEST_F(EntryWalkSessionTest, EntriesWithACompanionOverTwoPagesAndAProductsWalkAreStoredAsEntered) {
  const std::string visit1 =
      "10010<Enter>5<Enter>A1<Enter>220000<Enter>1"  // entry 1
      "3<Enter>"                                      // its companion, entry 2
      "91580<Enter><F1><Enter>7<Enter><F2>1<F1>415000<Enter>2"  // entry 3
      "10010<Enter><Enter><Enter>4<Enter>2"           // entry 4
      "<F1>"                                          // page 2 back to page 1
      "<Enter><Enter><Enter>409000<Enter>2"           // entry 4 edited
      "<F2>";                                         // page 2: done
  const std::string visit2 = "91580<Enter><Enter><Enter>130000<Enter><F2>";
  Session session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, "1" + visit1 + visit2,
                               {{"GLRATE_PROBE_SUBLINES", "0 1"}});
  ASSERT_EQ(session.status, 0) << session.errors << session.LastScreen();
  EXPECT_THAT(session.screens, ::testing::Not(::testing::HasSubstr("TKD")));

  EntryRecord e1;
  e1.number = 1;
  e1.words = {0, 0, 0, 5, 2, 2, 1, 0, 1, 1, 5, 2, 2, 2, 0, 3, 1, 1, 12, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1, 2};
  e1.description = kAirConditioning;
  e1.territory = "Jefferson Parish";
  e1.letter = "S";
  e1.reals = {10010, 0, 20000};
  e1.extra = {0.312f, 0.343f, 0.198f, 0.218f, 0};
  e1.suffix = "A1    ";
  e1.lossCost = 0.25f;  // 10010, rate group 2 (Jefferson Parish): 250 / 1000
  e1.multiplier = 1.29f;  // territory 002, group 0, premises occurrence
  e1.rate = 0.32f;        // 0.3225: two decimals above 0.249, INT(32.25 + 0.5001) / 100
  e1.minimum = 250;       // factor table 16, limit table 1, column 1

  EntryRecord e2 = e1;  // the companion: the entry's answers, its own territory
  e2.code = 7201;
  e2.number = 2;
  e2.subline = 1;
  e2.words = {0, 0, 0, 5, 3, 3, 1, 0, 1, 1, 5, 2, 2, 2, 0, 3, 1, 1, 12, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 1};
  e2.territory = "East Baton Rouge Parish";
  e2.extra = {};  // the companion's slot never took the class's rates
  e2.lossCost = 0.158f;   // the products loss cost, productsRateColumn 4
  e2.multiplier = 1.22f;  // territory 003, group 0, products occurrence
  e2.rate = 0.193f;       // 0.19276: three decimals, INT(192.76 + 0.5001) / 1000
  e2.minimum = 250;       // factor table 17, limit table 1

  EntryRecord e3;
  e3.number = 3;
  e3.words = {0, 0, 0, 7, 4, 4, 1, 4, 1, 1, 5, 2, 2, 2, 0, 1, 1, 1, 12, 0, 0, -1, 0, 0, 0, 0, 0, 0, 2, 0};
  e3.description = kSupervisors;
  e3.territory = "Remainder of State";
  e3.letter = "P";
  e3.reals = {91580, 0, 15000};
  e3.extra = {3.145f, 3.460f, 1.211f, 1.332f, 0};
  e3.lossCost = 2.214f;   // 91580, rate group 3 (Remainder of State)
  e3.multiplier = 1.25f;  // territory 004, group 4 (90000 and above)
  e3.rate = 2.77f;        // 2.7675: INT(276.75 + 0.5001) / 100
  e3.minimum = 250;

  EntryRecord e4 = e3;
  e4.number = 4;
  e4.words = {0, 0, 0, 7, 4, 4, 1, 0, 1, 1, 5, 2, 2, 2, 0, 3, 1, 1, 12, 0, 0, -1, 0, 0, 0, 0, 0, 0, 2, 0};
  e4.description = kAirConditioning;
  e4.letter = "S";
  e4.reals = {10010, 0, 9000};
  e4.extra = e1.extra;
  e4.lossCost = 0.22f;   // 10010, rate group 3
  e4.multiplier = 1.2f;  // territory 004, group 0
  e4.rate = 0.26f;       // 0.264: INT(26.4 + 0.5001) / 100

  EntryRecord e5 = e3;
  e5.code = 7201;
  e5.number = 5;
  e5.subline = 1;
  e5.words = {0, 0, 0, 0, 1, 1, 1, 4, 1, 1, 5, 2, 2, 2, 0, 1, 1, 1, 12, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  e5.territory = "Orleans Parish";
  e5.reals = {91580, 0, 30000};
  e5.lossCost = 0.969f;   // the products loss cost
  e5.multiplier = 1.35f;  // territory 001, group 4, products occurrence
  e5.rate = 1.31f;        // 1.30815: INT(130.815 + 0.5001) / 100

  const std::string file = Slurp(dir_ / "data" / "G0100001");
  ASSERT_EQ(file.size(), 11 * kRecord);
  const struct {
    int record;
    const EntryRecord* entry;
  } records[] = {{2, &e1}, {4, &e3}, {6, &e4}, {8, &e2}, {10, &e5}};
  for (const auto& r : records) {
    SCOPED_TRACE("record " + std::to_string(r.record));
    const std::string stored = file.substr((r.record - 1) * kRecord, kRecord);
    const std::string expected = ClassRecord(*r.entry);
    for (std::size_t i = 0; i < kRecord; ++i) {
      if (stored[i] != expected[i]) {
        ADD_FAILURE() << "byte " << i + 1 << ": " << int(static_cast<unsigned char>(stored[i])) << " expected "
                      << int(static_cast<unsigned char>(expected[i]));
        break;
      }
    }
    EXPECT_EQ(file.substr(r.record * kRecord, kRecord), TextRecord(*r.entry));
  }
}

}  // namespace
}  // namespace glrate
