#include "rating/loss_cost_multiplier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "handover/layout.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "support/test_support.h"

namespace glrate::rating {
namespace {

namespace fs = std::filesystem;
using test_support::ErrorOf;

constexpr int kLine = 2;
constexpr int kSlot = 3;

// Enter at every wait; counts the waits.
class EnterKeys : public platform::KeySource {
 public:
  std::string WaitKey() override {
    ++waits;
    return typed.empty() ? std::string("\r") : std::exchange(typed, std::string());
  }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  int waits = 0;
  std::string typed;
};

std::string Row(const platform::Console& console, int row) {
  std::string text;
  for (int column = 1; column <= platform::Console::kColumns; ++column) {
    text += static_cast<char>(console.At(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A data record: line, territory digits, and multipliers at byte positions.
std::string Record(int line, std::string_view territory, std::vector<std::pair<int, float>> multipliers = {}) {
  std::string r(kMultiplierRecordLength, '\0');
  r.replace(0, 2, platform::Le16(static_cast<std::int16_t>(line)));
  r.replace(2, territory.size(), territory);
  for (auto [at, value] : multipliers) r.replace(at - 1, 4, platform::FloatToMbf(value));
  return r;
}

class MultiplierTest : public ::testing::Test {
 protected:
  MultiplierTest() : block_(handover::Layout::Get(handover::LayoutId::kEdition18)), keyboard_(&keys_) {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("glrate-lcm-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    block_.SetInt("controlWords", {3}, kLine);
    block_.SetInt("multiplierInUse", {}, 1);
    block_.SetInt("entryIndex", {}, kSlot);
    block_.SetText("titleText", {}, "Class Entry");
    for (int i = 0; i < 6; ++i) block_.SetInt("screenColors", {i}, static_cast<std::int16_t>(7 + i));
  }
  ~MultiplierTest() override {
    channels_.CloseAll();
    fs::remove(path_);
  }

  // The header (its bytes 1-5 given) pointing line 2 at first, then records.
  void Write(int first, const std::vector<std::string>& records, std::string_view headerStart = {}) {
    std::string header(kMultiplierRecordLength, '\0');
    header.replace(0, headerStart.size(), headerStart);
    header.replace(12 + 2 * kLine, 2, platform::Le16(static_cast<std::int16_t>(first)));
    header.replace(107 + 8 * kLine, 8, "01/01/95");
    std::string bytes = header;
    for (const std::string& r : records) bytes += r;
    std::ofstream(path_, std::ios::binary) << bytes;
    if (channels_.IsOpen(platform::kMultiplierChannel)) channels_.Close(platform::kMultiplierChannel);
    channels_.OpenRandom(platform::kMultiplierChannel, path_.string(), kMultiplierRecordLength,
                         platform::Access::kReadOnly);
    file_.emplace(channels_, platform::kMultiplierChannel);
  }
  // The line's records of the fixture: 2 "001", 3 "002", 4 "004", then
  // record 5 of line 3 ("000", which must never be taken).
  void WriteFixture() {
    Write(2, {Record(kLine, "001", {{32, 1.35f}}), Record(kLine, "002", {{112, 1.42f}}),
              Record(kLine, "004", {{76, 1.117f}, {116, 1.25f}}), Record(3, "000", {{16, 9.99f}, {112, 9.99f}})});
  }

  // The territory of the record FindRecord took, or -1 for none; the
  // records the lookup read go to reads.
  int Find(int territory, long long& reads, int first = 2) {
    const long long before = file_->recordsRead();
    const std::string* r = file_->FindRecord(first, kLine, territory);
    reads = file_->recordsRead() - before;
    if (r == nullptr) return -1;
    EXPECT_EQ(r, &file_->buffer());
    return MultiplierRecordTerritory(*r);
  }

  MultiplierScreen Screen() {
    return {block_, console_, keyboard_, [this] { ++titles_; }};
  }
  float Rate(float lossCost, int column, int territory, const BuildRules& rules = kCe18cw, int set = 0) {
    MultiplierRequest r;
    r.lossCost = lossCost;
    r.multiplierColumn = column;
    r.columnSet = set;
    r.territoryNumber = territory;
    r.lineOfBusiness = kLine;
    r.firstRecord = 2;
    return RateWithLossCostMultiplier(*file_, Screen(), rules, r);
  }
  float Cell(int set, int part) { return block_.Real("LossCostMatrix", {kSlot, set, 1, part}); }
  void SetCell(int set, int part, float v) { block_.SetReal("LossCostMatrix", {kSlot, set, 1, part}, v); }

  fs::path path_;
  handover::Image block_;
  platform::Channels channels_;
  std::optional<MultiplierFile> file_;
  platform::Console console_;
  EnterKeys keys_;
  platform::Keyboard keyboard_;
  int titles_ = 0;
};

TEST_F(MultiplierTest, TheHeaderGivesTheLinesFirstRecordDateAndRateDevelopmentOption) {
  std::string header(kMultiplierRecordLength, ' ');
  header.replace(12 + 2 * 7, 2, platform::Le16(12));  // line 7 at bytes 27-28
  header.replace(107 + 8 * 7, 8, "03/15/95");         // bytes 164-171
  header.replace(211, 2, platform::Le16(2));
  const MultiplierHeader h = ParseMultiplierHeader(header, 7);
  EXPECT_EQ(h.firstRecord, 12);
  EXPECT_EQ(h.effectiveDate, "03/15/95");
  EXPECT_EQ(h.rateDevelopmentOption, 2);
}

TEST_F(MultiplierTest, AHeaderThatNamesItselfOrLessAsTheFirstRecordMeansNoMultipliers) {
  // 0 is the file's own "none"; 1 is the header itself and a negative
  // number no record at all, so neither can start a scan.
  for (std::int16_t first : {0, 1, -3}) {
    std::string header(kMultiplierRecordLength, '\0');
    header.replace(12 + 2 * kLine, 2, platform::Le16(first));
    EXPECT_EQ(ParseMultiplierHeader(header, kLine).firstRecord, 0) << first;
  }
}

TEST_F(MultiplierTest, ALineOfBusinessOutsideTheHeaderIsAnIllegalFunctionCall) {
  const std::string header(kMultiplierRecordLength, '\0');
  for (int line : {0, 12, -1}) {
    EXPECT_EQ(ErrorOf([&] { ParseMultiplierHeader(header, line); }), platform::err::kIllegalFunctionCall) << line;
  }
  EXPECT_EQ(ErrorOf([&] { ParseMultiplierHeader(header, 11); }), 0);
}

TEST_F(MultiplierTest, TheScanTakesTheLinesRecordOfTheTerritoryAndReusesItForTheSameLookup) {
  WriteFixture();
  long long reads = 0;
  // Territory 2: records 2 ("001", no) and 3 ("002", yes).
  EXPECT_EQ(Find(2, reads), 2);
  EXPECT_EQ(reads, 2);
  // The same lookup again reads nothing.
  EXPECT_EQ(Find(2, reads), 2);
  EXPECT_EQ(reads, 0);
  // Territory 4: records 2, 3 and 4.
  EXPECT_EQ(Find(4, reads), 4);
  EXPECT_EQ(reads, 3);
  // Territory 5: records 2 to 5; record 5 belongs to line 3 and ends the
  // scan untaken, although its "000" would serve every territory.
  EXPECT_EQ(Find(5, reads), -1);
  EXPECT_EQ(reads, 4);
  // A failed lookup leaves nothing to reuse: the same territory scans again.
  EXPECT_EQ(Find(5, reads), -1);
  EXPECT_EQ(reads, 4);
  // A first record beyond the end of the file (5 records): nothing read.
  EXPECT_EQ(Find(9, reads, 10), -1);
  EXPECT_EQ(reads, 0);
}

TEST_F(MultiplierTest, TerritoryZeroTakesTheLinesFirstRecordWhateverWasReadBefore) {
  WriteFixture();
  long long reads = 0;
  EXPECT_EQ(Find(4, reads), 4);
  // Territory 0 matches any record: the first of the line, record 2 ("001").
  EXPECT_EQ(Find(0, reads), 1);
  EXPECT_EQ(reads, 1);
}

TEST_F(MultiplierTest, ACatchAllRecordFirstInTheLineServesEveryTerritory) {
  Write(2, {Record(kLine, "000", {{16, 1.5f}}), Record(kLine, "003", {{16, 2.0f}})});
  long long reads = 0;
  EXPECT_EQ(Find(3, reads), 0);
  EXPECT_EQ(reads, 1);
  // Blanks read as 0 as well.
  Write(2, {Record(kLine, "   "), Record(kLine, "003")});
  EXPECT_EQ(Find(3, reads), 0);
}

TEST_F(MultiplierTest, ACatchAllTakenForOneTerritoryDoesNotHideAnotherTerritorysOwnRecord) {
  // Line 2: "005", "000", "007". Territory 6 has no record of its own and
  // takes the catch-all; territory 5 must then still get record "005".
  Write(2, {Record(kLine, "005"), Record(kLine, "000"), Record(kLine, "007")});
  long long reads = 0;
  EXPECT_EQ(Find(6, reads), 0);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(Find(5, reads), 5);
  EXPECT_EQ(reads, 1);
}

TEST_F(MultiplierTest, TheHeaderInTheBufferIsNeverTakenForARecord) {
  // Bytes 1-5 of the header look like line 2, every territory.
  Write(2, {Record(kLine, "001"), Record(kLine, "002")}, std::string(platform::Le16(kLine)) + "000");
  file_->ReadHeader(kLine);
  long long reads = 0;
  EXPECT_EQ(Find(2, reads), 2);
  EXPECT_EQ(reads, 2);
}

TEST_F(MultiplierTest, MultiplierColumnsByBandSublineAndForm) {
  // Sublines 0/1: 16 + 24 x (thresholds 39999, 49999, 59999, 89999 exceeded),
  // + 8 claims-made with its rates read, + 4 on subline 1. Subline 2:
  // 32 + 24 x (thresholds 19999, 29999 exceeded), + 4 claims-made, always.
  const struct {
    float code;
    int premises, products, protective;
  } bands[] = {
      {10000, 16, 20, 32}, {19999, 16, 20, 32}, {20000, 16, 20, 56}, {29999, 16, 20, 56}, {30000, 16, 20, 80},
      {39999, 16, 20, 80}, {40000, 40, 44, 80}, {45678, 40, 44, 80}, {49999, 40, 44, 80}, {50000, 64, 68, 80},
      {59999, 64, 68, 80}, {60000, 88, 92, 80}, {89999, 88, 92, 80}, {90000, 112, 116, 80}, {99999, 112, 116, 80},
  };
  for (const auto& b : bands) {
    const int expected[] = {b.premises, b.products, b.protective};
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(ChooseMultiplierColumn(b.code, s, 1, true, kCe18cw), expected[s]) << b.code << " " << s;
      const int claimsMade = s == 2 ? 4 : 8;
      EXPECT_EQ(ChooseMultiplierColumn(b.code, s, 2, true, kCe18cw), expected[s] + claimsMade) << b.code << " " << s;
      // Without the claims-made rate file the premises and products rates
      // read were the occurrence ones; subline 2 has no such test.
      EXPECT_EQ(ChooseMultiplierColumn(b.code, s, 2, false, kCe18cw), expected[s] + (s == 2 ? 4 : 0))
          << b.code << " " << s;
      // Commercial auto: its claims-made column whatever the file name.
      EXPECT_EQ(ChooseMultiplierColumn(b.code, s, 2, false, kCa16cw), expected[s] + claimsMade) << b.code << " " << s;
    }
  }
}

TEST_F(MultiplierTest, AFormOrSublineOutsideTheRatingIsAnIllegalFunctionCall) {
  for (auto [s, f] : {std::pair{3, 1}, {-1, 1}, {0, 0}, {2, 3}}) {
    EXPECT_EQ(ErrorOf([&] { ChooseMultiplierColumn(50000, s, f, true, kCe18cw); }), platform::err::kIllegalFunctionCall)
        << s << " " << f;
  }
}

TEST_F(MultiplierTest, TheRatedValueIsRoundedByItsMagnitude) {
  // Multipliers at 16 (1.3), 20 (1.1), 24 (1.0) of territory 1.
  Write(2, {Record(kLine, "001", {{16, 1.3f}, {20, 1.1f}, {24, 1.0f}})});
  const struct {
    float lossCost;
    int column;
    float edition18, edition17;
  } cases[] = {
      // 8 x 1.3 = 10.4 (above 9.99): one decimal, INT(104.0 + h) / 10.
      {8.0f, 16, 10.4f, 10.4f},
      // 0.2 x 1.1 = 0.22 (not above 0.249): three decimals.
      {0.2f, 20, 0.22f, 0.22f},
      {0.249f, 24, 0.249f, 0.249f},
      // 0.2491 is above 0.249: two decimals, INT(24.91 + h) = 25.
      {0.2491f, 24, 0.25f, 0.25f},
      // 9.99 keeps two decimals; 99.99 (the single 99.98999786) one:
      // INT(999.8999786 + 0.5001) = 1000, so 100.0.
      {9.99f, 24, 9.99f, 9.99f},
      {99.99f, 24, 100.0f, 100.0f},
      // Above 99.99: whole, INT(99.991 + h) = 100.
      {99.991f, 24, 100.0f, 100.0f},
      // An entered (negative) loss cost: edition 18 sizes -12.345 by its
      // absolute value, one decimal, INT(123.45 + h) = 123, -12.3; edition
      // 17 by the signed value, which is below 0.249: three decimals.
      {-12.345f, 24, -12.3f, -12.345f},
      // -0.0014 x 1: three decimals either way, INT(1.4 + h) = 1.
      {-0.0014f, 24, -0.001f, -0.001f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Rate(c.lossCost, c.column, 1, kCe18cw), c.edition18) << c.lossCost;
    EXPECT_FLOAT_EQ(Rate(c.lossCost, c.column, 1, kCe17cw), c.edition17) << c.lossCost;
  }
  EXPECT_EQ(keys_.waits, 0);
}

TEST_F(MultiplierTest, AFoundMultiplierAndTheLossCostGoToTheCellsOfTheColumnSet) {
  WriteFixture();
  // Territory 4, subline 1 occurrence of a 90000 class: column 116, 1.25.
  // 2.5 x 1.25 = 3.125, two decimals: INT(312.5 + h) = 313, 3.13.
  EXPECT_FLOAT_EQ(Rate(2.5f, 116, 4), 3.13f);
  EXPECT_FLOAT_EQ(Cell(0, 0), 2.5f);
  EXPECT_FLOAT_EQ(Cell(0, 1), 1.25f);
  // Column set 2 has its own cells; set 0's stay.
  EXPECT_FLOAT_EQ(Rate(1.0f, 32, 1, kCe18cw, 2), 1.35f);
  EXPECT_FLOAT_EQ(Cell(2, 0), 1.0f);
  EXPECT_FLOAT_EQ(Cell(2, 1), 1.35f);
  EXPECT_FLOAT_EQ(Cell(0, 1), 1.25f);
}

TEST_F(MultiplierTest, AnEnteredLossCostCellSurvivesUnlessTheOverrideLockIsSet) {
  WriteFixture();
  SetCell(0, 0, -5.0f);
  // The product uses the loss cost given: 4 x 1.25 = 5.
  EXPECT_FLOAT_EQ(Rate(4.0f, 116, 4), 5.0f);
  EXPECT_FLOAT_EQ(Cell(0, 0), -5.0f);
  block_.SetInt("OverrideLock", {}, 1);
  EXPECT_FLOAT_EQ(Rate(4.0f, 116, 4), 5.0f);
  EXPECT_FLOAT_EQ(Cell(0, 0), 4.0f);
}

TEST_F(MultiplierTest, WithoutMultipliersTheLossCostIsTheRateAndNothingIsRead) {
  WriteFixture();
  block_.SetInt("multiplierInUse", {}, 0);
  SetCell(0, 0, 3.0f);
  SetCell(0, 1, 1.2f);
  const long long before = file_->recordsRead();
  EXPECT_FLOAT_EQ(Rate(7.777f, 116, 4), 7.777f);
  EXPECT_EQ(file_->recordsRead(), before);
  EXPECT_FLOAT_EQ(Cell(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(Cell(0, 1), 0.0f);
}

TEST_F(MultiplierTest, ATerritoryWithoutARecordShowsTheMessageAndKeepsTheLossCost) {
  WriteFixture();
  SetCell(0, 0, 3.0f);
  SetCell(0, 1, 1.2f);
  keys_.typed = "x";
  // Territory 5: no record in line 2. The rate stays 2.5, L and M become 0.
  EXPECT_FLOAT_EQ(Rate(2.5f, 116, 5), 2.5f);
  EXPECT_FLOAT_EQ(Cell(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(Cell(0, 1), 0.0f);
  // "TERRITORY " and the sign blank: two blanks before 5.
  EXPECT_EQ(Row(console_, 5), "LOSS COST MULTIPLIER RECORD NOT FOUND FOR TERRITORY  5");
  EXPECT_EQ(Row(console_, 6), "");
  EXPECT_EQ(Row(console_, 7), "PRESS RETURN TO CONTINUE" + std::string("x"));
  EXPECT_EQ(block_.Text("scratchText"), "x");
  EXPECT_EQ(block_.Text("titleText"), "Rating");
  EXPECT_EQ(titles_, 2);  // drawn before the message and after Enter
  EXPECT_EQ(keys_.waits, 2);  // "x", then Enter
}

TEST_F(MultiplierTest, TheCwRelease1WorksheetsMessageHasNoTrailingBlank) {
  MultiplierScreen screen = Screen();
  ShowMultiplierNotFound(screen, 12, false);
  EXPECT_EQ(Row(console_, 5), "LOSS COST MULTIPLIER RECORD NOT FOUND FOR TERRITORY 12");
  EXPECT_FALSE(kWs18cw.MultiplierNotFoundTrailingBlank);
  EXPECT_TRUE(kWs18la.MultiplierNotFoundTrailingBlank);
}

TEST_F(MultiplierTest, ALineWithoutMultipliersSwitchesThemOffAtStartUp) {
  // The header names record 1 (itself) as line 2's first: no multipliers.
  Write(1, {Record(kLine, "001", {{16, 1.3f}})});
  const auto header = CheckMultiplierHeader(*file_, channels_, platform::kMultiplierChannel, Screen(),
                                            kCe18cw.MultiplierLineName);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->firstRecord, 0);
  EXPECT_EQ(block_.Int("multiplierInUse"), 0);
  EXPECT_FALSE(channels_.IsOpen(platform::kMultiplierChannel));
  EXPECT_EQ(Row(console_, 6), "LOSS COST MULTIPLIER FILE DOES NOT CONTAIN GENERAL LIABILITY MULTIPLIERS");
  EXPECT_EQ(Row(console_, 8), "PRESS RETURN TO CONTINUE");
  EXPECT_EQ(keys_.waits, 1);
  // Later lookups read nothing and rate at the loss cost.
  EXPECT_FLOAT_EQ(Rate(8.0f, 16, 1), 8.0f);
  EXPECT_EQ(NoMultipliersText(kCa16cw.MultiplierLineName),
            "LOSS COST MULTIPLIER FILE DOES NOT CONTAIN COMMERCIAL AUTO MULTIPLIERS");
}

TEST_F(MultiplierTest, StartUpWithMultipliersOffReadsNothing) {
  WriteFixture();
  block_.SetInt("multiplierInUse", {}, 0);
  EXPECT_FALSE(CheckMultiplierHeader(*file_, channels_, platform::kMultiplierChannel, Screen(), "GL").has_value());
  EXPECT_EQ(file_->recordsRead(), 0);
  EXPECT_TRUE(channels_.IsOpen(platform::kMultiplierChannel));
}

TEST_F(MultiplierTest, AMultiplierColumnOutsideTheRecordIsAnIllegalFunctionCall) {
  const std::string record = Record(kLine, "001");
  EXPECT_EQ(ErrorOf([&] { MultiplierAt(record, 382); }), platform::err::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { MultiplierAt(record, 0); }), platform::err::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { MultiplierAt(record, 381); }), 0);
}

}  // namespace
}  // namespace glrate::rating
