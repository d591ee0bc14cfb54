#include "rating/table_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "support/test_support.h"

using glrate::test_support::ErrorOf;
using glrate::test_support::Slurp;

namespace glrate::rating {
namespace {

using handover::Image;
using handover::IntTable;
using handover::Layout;
using handover::LayoutId;
using handover::RealTable;
using handover::TextTable;

class TableHelpersTest : public ::testing::Test {
 protected:
  Image block_{Layout::Get(LayoutId::kEdition18)};
};

struct ClearCase {
  const BuildRules* rules;
  bool all_columns;
};

TEST_F(TableHelpersTest, ClearClassEntriesClearsSlotsUpToN) {
  const ClearCase cases[] = {{&kCe18la, false}, {&kCe18nj, false}, {&kWs18wv, false},
                             {&kCe18wv, true},  {&kCe18cw2, true}, {&kCe18tx, true}};
  for (const ClearCase& c : cases) {
    IntTable words(block_, "entryWords");
    TextTable texts(block_, "entryTexts");
    RealTable reals(block_, "entryReals");
    RealTable factors(block_, "FactorMatrix");
    RealTable loss(block_, "LossCostMatrix");
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 40; ++j) words(k, j) = 7;
      for (int j = 0; j < 5; ++j) texts(k, j) = std::string("T");
      for (int j = 0; j < 10; ++j) reals(k, j) = 2.0f;
      for (int col = 0; col < 3; ++col) factors(k, col, 22) = 3.0f;
      loss(k, 2, 2, 1) = 4.0f;
      loss(k, 0, 0, 0) = 4.0f;
    }
    ClearClassEntries(1, words, texts, reals, factors, loss, *c.rules);
    const std::string name(c.rules->ProgramName);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(words(k, 0), 0) << name;
      EXPECT_EQ(words(k, 29), 0) << name;
      EXPECT_EQ(words(k, 30), 7) << name;  // words 30..39 are the slot's scratch
      EXPECT_EQ(texts(k, 4).Get(), "") << name;
      EXPECT_EQ(reals(k, 9), 0.0f) << name;
      EXPECT_EQ(factors(k, 0, 22), 0.0f) << name;
      EXPECT_EQ(factors(k, 1, 22), 0.0f) << name;
      EXPECT_EQ(factors(k, 2, 22), c.all_columns ? 0.0f : 3.0f) << name;
      EXPECT_EQ(loss(k, 2, 2, 1), 0.0f) << name;
      EXPECT_EQ(loss(k, 0, 0, 0), 0.0f) << name;
    }
    EXPECT_EQ(words(2, 0), 7) << name;
    EXPECT_EQ(texts(2, 0).Get(), "T") << name;
    EXPECT_EQ(factors(2, 0, 22), 3.0f) << name;
    EXPECT_EQ(loss(2, 2, 2, 1), 4.0f) << name;
  }
  IntTable words(block_, "entryWords");
  TextTable texts(block_, "entryTexts");
  RealTable reals(block_, "entryReals");
  RealTable factors(block_, "FactorMatrix");
  RealTable loss(block_, "LossCostMatrix");
  EXPECT_EQ(ErrorOf([&] { ClearClassEntries(6, words, texts, reals, factors, loss, kCe18la); }), 9);
}

TEST_F(TableHelpersTest, ClearEntryWork) {
  IntTable words(block_, "workingWords");
  TextTable texts(block_, "workingTexts");
  RealTable reals(block_, "workingReals");
  for (int i = 0; i <= 30; ++i) {
    words[i] = 5;
    texts[i] = std::string("X");
    reals[i] = 1.5f;
  }
  ClearEntryWork(words, texts, reals);
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(words[i], 0) << i;
    EXPECT_EQ(reals[i], 0.0f) << i;
    EXPECT_EQ(texts[i].Get(), i < 5 ? "" : "X") << i;
  }
}

TEST_F(TableHelpersTest, LoadAndSwapEntryWork) {
  IntTable kind(block_, "deductibleKind");
  IntTable dwords(block_, "deductibleWords");
  RealTable dfactors(block_, "deductibleFactors");
  IntTable words(block_, "workingWords");
  RealTable reals(block_, "workingReals");
  kind[2] = 4;
  for (int j = 0; j < 8; ++j) dwords(2, j) = 20 + j;
  for (int i = 0; i < 3; ++i) dfactors(2, i) = 0.5f + i;
  for (int i = 0; i <= 30; ++i) {
    words[i] = -1;
    reals[i] = -1.0f;
  }
  LoadEntryToWork(2, kind, dwords, dfactors, words, reals);
  const int expected_words[] = {4, -1, -1, -1, 24, 25, 26, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(words[i], expected_words[i]) << i;
  const float expected_reals[] = {0.5f, 1.5f, 2.5f, -1.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reals[i], expected_reals[i]) << i;

  words[0] = 1;
  words[4] = 40;
  reals[0] = 9.0f;
  SwapEntryWork(2, kind, dwords, dfactors, words, reals);
  EXPECT_EQ(kind[2], 1);
  EXPECT_EQ(dwords(2, 4), 40);
  EXPECT_EQ(dwords(2, 3), 23);
  EXPECT_EQ(dfactors(2, 0), 9.0f);
  EXPECT_EQ(words[0], 4);
  EXPECT_EQ(words[4], 24);
  EXPECT_EQ(reals[0], 0.5f);
  EXPECT_EQ(reals[1], 1.5f);
  EXPECT_EQ(ErrorOf([&] { LoadEntryToWork(4, kind, dwords, dfactors, words, reals); }), 9);
}

struct DetailCase {
  const BuildRules* rules;
  int s;
  int row;  // the subline row the build works on
};

TEST(TableSwapEntryDetailTest, ExchangesTheSublinesLimitsBothWays) {
  const DetailCase cases[] = {{&kCe18la, 3, 3}, {&kCe18la, 1, 1}, {&kCe17cw, 2, 2},
                              {&kCe17ne, 3, 3}, {&kCe17qz, 2, 2}};
  for (const DetailCase& c : cases) {
    Image block(*Layout::ForBuild(c.rules->ProgramName));
    IntTable policy(block, "policyWords");
    IntTable choice(block, "limitChoiceWords");
    RealTable kind1(block, "limitFactorsKind1");
    RealTable kind2(block, "limitFactorsKind2");
    IntTable words(block, "workingWords");
    RealTable reals(block, "workingReals");
    for (int i = 0; i <= 30; ++i) {
      words[i] = 100 + i;
      reals[i] = 100.0f + i;
    }
    for (int i = 0; i <= 50; ++i) policy[i] = i;
    for (int s = 0; s < 4; ++s) {
      for (int i = 0; i < 2; ++i) choice(s, i, 8) = 10 * s + i;
      for (int i = 0; i < 3; ++i) {
        kind1(s, i) = 10.0f * s + i;
        kind2(s, i, 0) = 20.0f * s + i;
        kind2(s, i, 1) = -1.0f;
      }
    }
    SwapEntryDetail(policy, choice, kind1, kind2, words, reals, c.s);
    const std::string name(c.rules->ProgramName);
    const int r = c.row;
    EXPECT_EQ(words[12], 12) << name;
    EXPECT_EQ(words[20], 20) << name;
    EXPECT_EQ(words[21], 121) << name;
    EXPECT_EQ(policy[12], 112) << name;
    EXPECT_EQ(policy[20], 120) << name;
    EXPECT_EQ(policy[11], 11) << name;
    EXPECT_EQ(words[0], 10 * r) << name;
    EXPECT_EQ(words[1], 10 * r + 1) << name;
    EXPECT_EQ(words[2], 102) << name;
    EXPECT_EQ(choice(r, 0, 8), 100) << name;
    EXPECT_EQ(choice(r, 1, 8), 101) << name;
    EXPECT_EQ(reals[3], 10.0f * r) << name;
    EXPECT_EQ(reals[5], 10.0f * r + 2) << name;
    EXPECT_EQ(reals[6], 20.0f * r) << name;
    EXPECT_EQ(reals[8], 20.0f * r + 2) << name;
    EXPECT_EQ(reals[9], 109.0f) << name;
    EXPECT_EQ(kind1(r, 0), 103.0f) << name;
    EXPECT_EQ(kind2(r, 2, 0), 108.0f) << name;
    EXPECT_EQ(kind2(r, 2, 1), -1.0f) << name;
    // Premises/operations' row keeps its words and factors in every build.
    EXPECT_EQ(choice(0, 1, 8), 1) << name;
    EXPECT_EQ(kind1(0, 2), 2.0f) << name;
    EXPECT_EQ(kind2(0, 1, 0), 1.0f) << name;
  }
}

struct BandCase {
  float code;
  int band;
};

TEST_F(TableHelpersTest, ClassCodeBand) {
  RealTable bands(block_, "classCodeBands");
  const float limits[5][2] = {{10000, 19999}, {20000, 29999}, {5000, 12000}, {30000, 30000}, {40000, 49999}};
  for (int i = 0; i < 5; ++i) {
    bands(i, 0) = limits[i][0];
    bands(i, 1) = limits[i][1];
  }
  const BandCase cases[] = {{10000, 0}, {19999, 0}, {11000, 0}, {6000, 2},  {5000, 2},  {20000, 1},
                            {29999, 1}, {30000, 3}, {45000, 4}, {49999, 4}, {30001, 1}, {4999, 1},
                            {0, 1},     {99999, 1}, {19999.5f, 1}};
  for (const BandCase& c : cases) EXPECT_EQ(ClassCodeBand(c.code, bands), c.band) << c.code;
}

struct KeyCase {
  float count;
  float code;
  std::int16_t found;
  float value;
};

TEST_F(TableHelpersTest, LookupKeyValue) {
  RealTable table(block_, "classFactorTable");
  const float rows[][2] = {{91111, 1250}, {91112, 800}, {91113, 1500}, {91114, 2000}, {91112, 900}};
  for (int i = 0; i < 5; ++i) {
    table(i + 1, 0) = rows[i][0];
    table(i + 1, 1) = rows[i][1];
  }
  const KeyCase cases[] = {
      {2, 91113, -1, 1.5f}, {2, 91111, -1, 1.25f}, {2, 91114, 0, 0.0f},  // rows 1..3 only
      {3, 91114, -1, 2.0f}, {4, 91112, -1, 0.8f},  {0, 91112, 0, 0.0f},  // rows 1..1
      {-1, 91111, 0, 0.0f}, {1.4f, 91112, -1, 0.8f},
  };
  for (const KeyCase& c : cases) {
    table(0, 0) = c.count;
    float value = 99.0f;
    EXPECT_EQ(LookupKeyValue(table, c.code, value), c.found) << c.count << " " << c.code;
    EXPECT_EQ(value, c.value) << c.count << " " << c.code;
  }
  table(0, 0) = 40.0f;  // a count past the table's 31 rows
  float value = 0.0f;
  EXPECT_EQ(ErrorOf([&] { LookupKeyValue(table, 12345.0f, value); }), 9);
}

struct YearCase {
  int subline;
  std::string year;
  int column;
  std::string flag;
  float expected;
};

TEST_F(TableHelpersTest, FactorByYear) {
  RealTable table(block_, "itemNineFactorTable");
  for (int r = 0; r <= 6; ++r) {
    for (int y = 0; y <= 3; ++y) table(r, y) = 10.0f * r + y;
  }
  const std::string off("\0\0", 2);
  const std::string on("\x01\0", 2);
  const YearCase cases[] = {
      {2, "3", 1, off, 42},   {0, "1", 0, off, 0},   {1, "4", 2, off, 23},      {2, "2.5", 0, off, 32},
      {0, "1.5", 1, off, 10}, {1, " 2", 0, off, 1},  {2, "3", 1, on, 1},        {0, "9", 0, on + "XY", 1},
      {0, "2", 0, "\x02", 1},
      // Two blanks read as the integer 8224, not 1: the table's T(2, 2).
      {1, "3", 2, "  ", 22},
  };
  for (const YearCase& c : cases) {
    if (c.flag.size() < 2) {
      EXPECT_EQ(ErrorOf([&] { FactorByYear(c.subline, c.year, c.column, c.flag, table); }), 5);
      continue;
    }
    EXPECT_EQ(FactorByYear(c.subline, c.year, c.column, c.flag, table), c.expected) << c.year;
  }
  EXPECT_EQ(ErrorOf([&] { FactorByYear(0, "9", 0, off, table); }), 9);
  EXPECT_EQ(ErrorOf([&] { FactorByYear(2, "1", 4, off, table); }), 9);
}

TEST(TableLookupTest, IsSpecialClassRuleAppliesIsKind1to3ExposureDivisor) {
  const std::pair<float, std::int16_t> special[] = {{27111, -1}, {27112, -1}, {16291, -1}, {16292, -1},
                                                    {27113, 0},  {16290, 0},  {0, 0},      {27111.5f, 0}};
  for (const auto& [code, expected] : special) EXPECT_EQ(IsSpecialClass(code), expected) << code;

  struct RuleCase {
    int mode;
    std::int16_t mask;
    std::int16_t expected;
  };
  const RuleCase rules[] = {{2, 4, -1}, {0, 4, 0},  {1, 4, 0},  {0, 3, -1}, {1, 0, -1},
                            {2, 1, 0},  {2, 2, 0},  {2, 3, 0},  {3, 7, -1}, {-1, 4, -1},
                            {0, -1, 0}, {2, -8, -1}};
  for (const RuleCase& c : rules) EXPECT_EQ(RuleApplies(c.mode, c.mask), c.expected) << c.mode << " " << c.mask;

  const std::pair<int, std::int16_t> kinds[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}};
  for (const auto& [x, expected] : kinds) EXPECT_EQ(IsKind1to3(x), expected) << x;

  const std::pair<int, float> divisors[] = {{1, 1},      {2, 1},       {3, 10},       {4, 100}, {5, 1000},
                                            {6, 10000}, {7, 100000}, {8, 1000000}, {0, 1},   {9, 1}};
  for (const auto& [code, expected] : divisors) EXPECT_EQ(ExposureDivisor(code), expected) << code;
}

TEST_F(TableHelpersTest, SumColumns) {
  RealTable totals(block_, "totals");
  for (int i = 0; i <= 35; ++i) totals[i] = static_cast<float>(i + 1);
  EXPECT_EQ(SumColumn2(totals), 3.0f + 7.0f + 11.0f);
  EXPECT_EQ(SumColumn3(totals), 4.0f + 8.0f + 12.0f);
}

TEST(TableRowListTest, ClearAndSetRows) {
  std::vector<std::int16_t> list(5, 9);
  ClearIntList(list, 2);
  EXPECT_EQ(list, (std::vector<std::int16_t>{0, 0, 0, 9, 9}));
  ClearIntList(list, -1);
  EXPECT_EQ(list, (std::vector<std::int16_t>{0, 0, 0, 9, 9}));
  EXPECT_EQ(ErrorOf([&] { ClearIntList(list, 5); }), 9);
  SetRowIndex(list, 3);
  SetRowFlag(list, 1);
  EXPECT_EQ(list, (std::vector<std::int16_t>{0, -1, 0, 3, 0}));
  EXPECT_EQ(ErrorOf([&] { SetRowIndex(list, 5); }), 9);
  EXPECT_EQ(ErrorOf([&] { SetRowFlag(list, -1); }), 9);
}

struct FactorRowCase {
  std::vector<std::int16_t> kinds;
  std::vector<float> values;
  std::vector<std::int16_t> rows;  // as they come in
  bool show_all;
  bool use_policy;
  int last;
  std::vector<std::int16_t> expected;  // the listed rows at the front
  int expected_last;
};

TEST(TableRowListTest, BuildFactorRowList) {
  const FactorRowCase cases[] = {
      // Every kind once: 5, an orphan 4, a zero 3 and a unit 2 are hidden.
      {{0, 1, 2, 3, 4, 5}, {0, 0, 1, 0, 0, 0}, {9, 9, 9, 9, 9, 9}, false, false, 5, {0, 1}, 1},
      // Each 4 follows a shown 1..3 further down the list.
      {{4, 2, 4, 3}, {0, 1.5f, 0, 2}, {9, 9, 9, 9}, false, false, 3, {0, 1, 2, 3}, 3},
      {{4, 2, 4, 3}, {0, -1, 0, 2}, {9, 9, 9, 9}, false, false, 3, {2, 3}, 1},
      // A kind 0 resets the carry.
      {{4, 0, 3}, {0, 0, 5}, {9, 9, 9}, false, false, 2, {1, 2}, 1},
      {{4, 1, 5}, {0, 0, 0}, {9, 9, 9}, false, false, 2, {0, 1}, 1},
      // An unknown kind keeps what its row held.
      {{5, 9, 5}, {0, 0, 0}, {0, 4, 2}, false, false, 2, {4}, 0},
      {{5, 9, 5}, {0, 0, 0}, {0, -1, 2}, false, false, 2, {}, -1},
      {{5, 5}, {0, 0}, {9, 9}, false, false, 1, {}, -1},
      {{5, 5, 5}, {0, 0, 0}, {9, 9, 9}, true, false, 2, {0, 1, 2}, 2},
      // last clamped to the lists.
      {{5, 5, 5}, {0, 0, 0}, {9, 9, 9}, true, false, 10, {0, 1, 2}, 2},
      {{3, 3, 3}, {1, 0, 1, 1}, {9, 9, 9, 9}, false, false, 3, {0, 2}, 1},
      // The rows only walk down to 0; only the first last+1 rows are looked at.
      {{3, 3, 3}, {1, 1, 1}, {9, 9, 9}, false, false, 0, {0}, 0},
  };
  const std::vector<std::int16_t> other_kinds(6, 5);
  const std::vector<float> other_values(6, 0.0f);
  for (const FactorRowCase& c : cases) {
    for (bool use_policy : {false, true}) {
      std::vector<std::int16_t> rows = c.rows;
      int first = 7;
      int last = c.last;
      const FactorRowSource given{c.kinds, c.values};
      const FactorRowSource other{other_kinds, other_values};
      BuildFactorRowList(rows, c.show_all, first, last, use_policy ? other : given,
                         use_policy ? given : other, use_policy);
      EXPECT_EQ(first, 0);
      EXPECT_EQ(last, c.expected_last) << c.last;
      ASSERT_GE(rows.size(), c.expected.size());
      EXPECT_EQ(std::vector<std::int16_t>(rows.begin(), rows.begin() + c.expected.size()), c.expected)
          << c.last;
    }
  }
}

class TablePrintTest : public ::testing::Test {
 protected:
  std::string Printed(const std::function<void(platform::Channels&)>& print) {
    // ctest runs every test as a process of its own, side by side.
    const std::string path = ::testing::TempDir() + "table_helpers_print-" + std::to_string(::getpid()) + ".txt";
    {
      platform::Channels channels;
      channels.OpenOutput(3, path);
      print(channels);
      channels.Close(3);
    }
    return Slurp(path);
  }
};

TEST_F(TablePrintTest, PrintFactorList) {
  Image block(Layout::Get(LayoutId::kEdition18));
  TextTable names(block, "exclusionNames");
  IntTable values(block, "exclusionFactors");
  for (int i = 0; i <= 12; ++i) {
    names[i] = "N" + std::to_string(i);
    values[i] = static_cast<std::int16_t>(1000 + 250 * i);
  }
  values[2] = 875;
  const std::string text = Printed([&](platform::Channels& ch) {
    PrintFactorList(9, 0b1110000101, names, values, ch, 3);  // bits 0, 2, 7, 8, 9
  });
  EXPECT_EQ(text, "N0   1.000\r\nN2   0.875\r\nN7\r\nN8\r\nN9   3.250\r\n\r\n");
  EXPECT_EQ(Printed([&](platform::Channels& ch) { PrintFactorList(12, 0, names, values, ch, 3); }), "\r\n");
  // Bit 13 set names an exclusion the table does not have.
  EXPECT_EQ(ErrorOf([&] { Printed([&](platform::Channels& ch) { PrintFactorList(13, 1 << 13, names, values, ch, 3); }); }),
            9);
}

struct RateCase {
  float x;
  std::string_view format;
  std::string printed;
};

TEST_F(TablePrintTest, PrintRateAuto) {
  const RateCase cases[] = {
      {0.1234f, "#####.###", "    0.123"}, {-5.0f, "#####.###", "   -5.000"}, {0.25f, "######.##", "     0.25"},
      {5.5f, "######.##", "     5.50"},    {10.0f, "#######.#", "     10.0"}, {50.25f, "#######.#", "     50.3"},
      {100.0f, "#########", "      100"},  {1234.5f, "#########", "     1235"},
  };
  for (const RateCase& c : cases) {
    EXPECT_EQ(RateAutoFormat(c.x), c.format) << c.x;
    EXPECT_EQ(Printed([&](platform::Channels& ch) { PrintRateAuto(c.x, ch, 3); }), c.printed) << c.x;
  }
}

}  // namespace
}  // namespace glrate::rating
