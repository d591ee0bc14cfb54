#include "rating/class_rates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "handover/layout.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "rating/class_rate_file.h"
#include "support/test_support.h"

namespace glrate::rating {
namespace {

namespace fs = std::filesystem;
using test_support::ErrorOf;

// One class record: the code, then each value as the files keep it (times
// 1000). Values are chosen so that value x 1000 / 1000 is exact.
std::string Record(float code, std::initializer_list<float> values) {
  std::string bytes = platform::FloatToMbf(code);
  for (float v : values) bytes += platform::FloatToMbf(v * 1000.0f);
  return bytes;
}

// Worked out by hand: 1000 is 0.1111101 x 2^10, so exponent 138 (0x8A) and
// mantissa 1111010 (the leading 1 implied) in the high byte; 1250 and 2500
// are 0.1001110001 x 2^11 and 2^12.
const std::string kMbf1000("\x00\x00\x7A\x8A", 4);
const std::string kMbf1250("\x00\x40\x1C\x8B", 4);
const std::string kMbf2500("\x00\x40\x1C\x8C", 4);
const std::string kMbfZero(4, '\0');
// Class 1000 of the occurrence file: values 1.25, 2.5, 0 and 1.
const std::string kClass1000 = kMbf1000 + kMbf1250 + kMbf2500 + kMbfZero + kMbf1000;

class ClassRatesTest : public ::testing::Test {
 protected:
  static constexpr int kSlot = 2;

  ClassRatesTest() : block_(handover::Layout::Get(handover::LayoutId::kEdition18)) {
    static int serial = 0;
    dir_ = (fs::temp_directory_path() /
            ("glrate-classrates-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
               .string() +
           "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    block_.SetText("directories", {0}, dir_);
    const std::pair<int, const char*> names[] = {{5, "OCC"},   {6, "CLM"},  {7, "OCP"},
                                                 {8, "TRCOL"}, {9, "EXCL"}, {14, "TRYR"}};
    for (const auto& [element, name] : names) block_.SetText("fileNames", {element}, name);
    block_.SetInt("entryIndex", {}, kSlot);
    block_.SetInt("policyWords", {21}, 1);  // occurrence
    block_.SetInt("policyWords", {30}, 1);  // transition year 1
    // Subline 0's territories are rows 3-5, their rate columns 1, 2 and 3;
    // row 0 (another subline's) has column 4.
    block_.SetInt("territoryFirst", {0}, 3);
    block_.SetText("territoryTable", {3, 3}, "1");
    block_.SetText("territoryTable", {4, 3}, " 2");
    block_.SetText("territoryTable", {5, 3}, "3");
    block_.SetText("territoryTable", {0, 3}, "4");
    block_.SetInt("productsRateColumn", {}, 4);
  }
  ~ClassRatesTest() override {
    channels_.CloseAll();
    fs::remove_all(dir_);
  }

  // A class-rate file: record 1 of zeros, the classes, then the record past
  // the last class that the search may read; the class count and the number
  // of values go into row table of rateFileSizes.
  void WriteTable(const std::string& name, int table, int values, const std::vector<std::string>& classes) {
    std::string file(4 * values + 4, '\0');
    for (const std::string& c : classes) file += c;
    file += Record(1000000, {});
    file += std::string(4 * values, '\0');
    std::ofstream(dir_ + name, std::ios::binary) << file;
    SetSizes(table, static_cast<int>(classes.size()), values);
  }
  void SetSizes(int table, int records, int values) {
    block_.SetInt("rateFileSizes", {table, 0}, records);
    block_.SetInt("rateFileSizes", {table, 1}, values);
  }
  // The loss-cost files of sublines 0 and 1 (one file, both rate tables).
  void WriteLossCosts() {
    const std::vector<std::string> classes = {kClass1000, Record(2000, {0.5f, 0.75f, 1.5f, 0.25f})};
    WriteTable("OCC", 0, 4, classes);
    SetSizes(1, 2, 4);
  }
  void Entry(int source, int subline, float classCode) {
    block_.SetInt("rateSource", {}, source);
    block_.SetInt("sublineIndex", {}, subline);
    block_.SetReal("workingReals", {0}, classCode);
  }
  void Read(const BuildRules& rules = kCe18la) { ReadClassRates(block_, channels_, rules); }

  int Word(int i) { return block_.Int("workingWords", {i}); }
  float Real(int i) { return block_.Real("workingReals", {i}); }
  float Ratio(int i) { return block_.Real("entryReals", {kSlot, i}); }

  std::string dir_;
  handover::Image block_;
  platform::Channels channels_;
};

TEST_F(ClassRatesTest, TheHandWorkedBytesAreTheMbfSingles) {
  EXPECT_EQ(platform::FloatToMbf(1000.0f), kMbf1000);
  EXPECT_EQ(platform::FloatToMbf(1250.0f), kMbf1250);
  EXPECT_EQ(platform::FloatToMbf(2500.0f), kMbf2500);
}

TEST_F(ClassRatesTest, LossCostsComeFromTheColumnOfTheSublineAndTerritory) {
  WriteLossCosts();
  WriteTable("OCP", 2, 2, {Record(26100, {3.5f, 4.25f}), Record(27111, {3.5f, 4.25f})});
  const struct {
    const char* what;
    int subline, form, territory;
    float code, rate, exposure;
    int column;
    float wantRate;
    int wantZero;
    float wantSecond;
  } cases[] = {
      // The territory's column 3 holds the digit 2: bytes 9-12.
      {"premises, column 2", 0, 1, 2, 1000, 9, 0, 2, 2.5f, 1, 7},
      {"premises, column 1", 0, 1, 1, 2000, 9, 0, 1, 0.5f, 1, 7},
      {"a rate of 0", 0, 1, 3, 1000, 9, 0, 3, 0.0f, 2, 7},
      // No territory chosen yet (a code typed in direct mode): found, but no
      // column to read, so rate, column and zero mark stay as they were.
      {"premises, no territory yet", 0, 1, 0, 1000, 9, 0, 11, 9, 5, 7},
      // Products: productsRateColumn, whatever the territory says.
      {"products", 1, 1, 2, 1000, -9, 0, 4, 1.0f, 1, 7},
      // Protective: the coverage form's value, claims-made at bytes 9-12;
      // rateColumn stays as it was.
      {"protective, occurrence", 2, 1, 1, 26100, 0, 0, 11, 3.5f, 1, 7},
      {"protective, claims-made", 2, 2, 1, 26100, 0, 0, 11, 4.25f, 1, 7},
      {"an entered rate stays", 2, 2, 1, 26100, -3, 0, 11, -3, 1, 7},
      {"special class, exposure", 2, 2, 1, 27111, 0, 10, 11, 4.25f, 1, 4.25f},
      {"special class, entered", 2, 2, 1, 27111, -3, 0, 11, -3, 1, 7},
  };
  for (const auto& c : cases) {
    Entry(kSourceLossCost, c.subline, c.code);
    block_.SetInt("policyWords", {21}, c.form);
    block_.SetInt("workingWords", {4}, c.territory);
    block_.SetInt("rateColumn", {}, 11);
    block_.SetReal("workingReals", {10}, c.rate);
    block_.SetReal("workingReals", {25}, 7);
    block_.SetReal("FactorMatrix", {kSlot, 2, 12}, c.exposure);
    block_.SetInt("workingWords", {8}, 5);
    block_.SetInt("workingWords", {9}, 0);
    Read();
    EXPECT_EQ(Word(6), kRateFound) << c.what;
    EXPECT_EQ(Word(9), 1) << c.what;
    EXPECT_EQ(block_.Int("classFound"), 1) << c.what;
    EXPECT_EQ(block_.Int("rateColumn"), c.column) << c.what;
    EXPECT_FLOAT_EQ(Real(10), c.wantRate) << c.what;
    EXPECT_EQ(Word(8), c.wantZero) << c.what;
    EXPECT_FLOAT_EQ(Real(25), c.wantSecond) << c.what;
  }
  // The record found is kept as classHits (1).
  Entry(kSourceLossCost, 0, 1000);
  block_.SetInt("policyWords", {21}, 1);
  Read();
  EXPECT_EQ(block_.Text("classHits", {1}), kClass1000);
}

TEST_F(ClassRatesTest, AnEnteredSpecialRateGivesItsMagnitudeAsTheSecondRate) {
  WriteTable("OCP", 2, 2, {Record(16291, {3.5f, 4.25f})});
  Entry(kSourceLossCost, 2, 16291);
  block_.SetReal("workingReals", {10}, -3);
  block_.SetReal("workingReals", {25}, 0);
  Read();
  EXPECT_FLOAT_EQ(Real(10), -3);
  EXPECT_FLOAT_EQ(Real(25), 3);
}

TEST_F(ClassRatesTest, AClassNotInTheFileTakesNothing) {
  WriteLossCosts();
  for (int source : {kSourceLossCost, kSourceRatiosByYear}) {
    WriteTable("TRYR", 5, 4, {Record(1000, {1, 2, 3, 4})});
    Entry(source, 0, 1500);
    block_.SetText("classHits", {1}, "the class record");
    block_.SetInt("classFound", {}, 1);
    block_.SetInt("workingWords", {4}, 2);
    block_.SetInt("workingWords", {8}, 5);
    block_.SetInt("workingWords", {9}, 3);
    block_.SetInt("rateColumn", {}, 11);
    block_.SetReal("workingReals", {10}, 9);
    block_.SetReal("entryReals", {kSlot, 3}, -7);
    block_.SetInt("entryWords", {kSlot, 19}, 1);
    Read();
    EXPECT_EQ(Word(6), kRateNotFound) << source;
    EXPECT_EQ(block_.Int("classFound"), 0) << source;
    EXPECT_EQ(Word(9), 3) << source;  // the found flag is left as it was
    EXPECT_EQ(block_.Text("classHits", {1}), "the class record") << source;
    EXPECT_EQ(block_.Int("rateColumn"), 11) << source;
    EXPECT_FLOAT_EQ(Real(10), 9) << source;
    EXPECT_EQ(Word(8), 5) << source;
    EXPECT_FLOAT_EQ(Ratio(3), -7) << source;
  }
}

TEST_F(ClassRatesTest, AProbeReadsTheRecordAndTakesNothing) {
  WriteLossCosts();
  WriteTable("TRYR", 5, 4, {Record(1000, {1, 2, 3, 4})});
  for (int source : {kSourceLossCost, kSourceRatiosByYear}) {
    Entry(source, 0, 1000);
    block_.SetInt("rateProbeOnly", {}, 1);
    block_.SetInt("workingWords", {4}, 2);
    block_.SetInt("workingWords", {6}, 0);
    block_.SetInt("workingWords", {8}, 5);
    block_.SetInt("rateColumn", {}, 11);
    block_.SetReal("workingReals", {10}, 9);
    block_.SetReal("entryReals", {kSlot, 3}, -7);
    block_.SetInt("entryWords", {kSlot, 19}, 1);
    Read();
    EXPECT_EQ(Word(6), kRateFound) << source;
    EXPECT_EQ(block_.Int("classFound"), 1) << source;
    EXPECT_EQ(block_.Int("rateColumn"), 11) << source;
    EXPECT_FLOAT_EQ(Real(10), 9) << source;
    EXPECT_EQ(Word(8), 5) << source;
    EXPECT_FLOAT_EQ(Ratio(3), -7) << source;
  }
  // A probe of a class that is not there reports it in the status.
  Entry(kSourceLossCost, 0, 1500);
  Read();
  EXPECT_EQ(Word(6), kRateNotFound);
  EXPECT_EQ(block_.Int("classFound"), 0);
}

TEST_F(ClassRatesTest, RatiosByColumnFollowTheColumnAndTheYear) {
  // Class 5000 with 24 values; value i is i.
  std::initializer_list<float> values = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  WriteTable("TRCOL", 3, 24, {Record(5000, values)});
  const struct {
    int subline, territory, year, territories, column;
    float minimum, maximum;
  } cases[] = {
      // Column 3 of year 2 among 4 territories: b = 1 + 16 + 24 = 41, the
      // pair at bytes 45 and 49, values 11 and 12.
      {0, 3, 2, 4, 3, 11, 12},
      {0, 1, 1, 4, 1, 1, 2},
      // Products, productsRateColumn 4 of year 1: b = 25, bytes 29 and 33.
      {1, 3, 1, 4, 4, 7, 8},
      // Protective keeps rateColumn 1; year 3 of 2 territories: b = 17.
      {2, 3, 3, 2, 1, 5, 6},
  };
  for (const auto& c : cases) {
    Entry(kSourceRatiosByColumn, c.subline, 5000);
    block_.SetInt("workingWords", {4}, c.territory);
    block_.SetInt("policyWords", {30}, c.year);
    block_.SetInt("territoryCount", {c.subline}, c.territories);
    block_.SetInt("rateColumn", {}, 1);
    Read();
    EXPECT_EQ(block_.Int("rateColumn"), c.column) << c.subline << ' ' << c.year;
    EXPECT_FLOAT_EQ(Ratio(3), c.minimum) << c.subline << ' ' << c.year;
    EXPECT_FLOAT_EQ(Ratio(4), c.maximum) << c.subline << ' ' << c.year;
  }
  // Year 5 of column 3 lies at b = 1 + 16 + 96, past the 24 values.
  Entry(kSourceRatiosByColumn, 0, 5000);
  block_.SetInt("workingWords", {4}, 3);
  block_.SetInt("policyWords", {30}, 5);
  block_.SetInt("territoryCount", {0}, 4);
  EXPECT_EQ(ErrorOf([&] { Read(); }), platform::err::kIllegalFunctionCall);
}

TEST_F(ClassRatesTest, TheSingleRateIsTheFirstValue) {
  WriteTable("EXCL", 4, 1, {Record(61212, {0.021f}), Record(63010, {6.3f})});
  Entry(kSourceSingleRate, 1, 63010);
  block_.SetReal("stepFactor", {}, 9);
  Read();
  EXPECT_FLOAT_EQ(block_.Real("stepFactor"), 6.3f);
  Entry(kSourceSingleRate, 0, 61212);
  Read();
  EXPECT_FLOAT_EQ(block_.Real("stepFactor"), 0.021f);
}

TEST_F(ClassRatesTest, ALookupOfAnotherSourceKeepsTheEntrysStatusAndFoundFlag) {
  // The entry's own lookup found its class and its minimum was entered
  // (word 9 is 2); the exclusion lookup finds 61212 and misses 70000.
  WriteTable("EXCL", 4, 1, {Record(61212, {0.021f})});
  for (auto [code, status] : {std::pair{61212.0f, 1}, {70000.0f, 2}}) {
    Entry(kSourceSingleRate, 0, code);
    block_.SetInt("workingWords", {6}, 1);
    block_.SetInt("workingWords", {9}, 2);
    EXPECT_EQ(ReadClassRatesKeepingStatus(block_, channels_, kCe18la), status) << code;
    EXPECT_EQ(Word(6), 1);
    EXPECT_EQ(Word(9), 2);
  }
  EXPECT_FLOAT_EQ(block_.Real("stepFactor"), 0.021f);
}

TEST_F(ClassRatesTest, ATerritoryWithoutItsRateColumnIsError5) {
  // Column 0 would read the class code (bytes 1-4) as the rate.
  WriteLossCosts();
  block_.SetText("territoryTable", {4, 3}, "");
  Entry(kSourceLossCost, 0, 1000);
  block_.SetInt("workingWords", {4}, 2);
  EXPECT_EQ(ErrorOf([&] { Read(); }), platform::err::kIllegalFunctionCall);
}

TEST_F(ClassRatesTest, RatiosByYearOnlyForTheSublinesOfClassWord19) {
  // Four years of (premises minimum, maximum, products minimum, maximum);
  // value i is i, so year t's premises pair is 4t - 3 and 4t - 2.
  WriteTable("TRYR", 5, 16, {Record(1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})});
  const struct {
    int word19, subline, year;
    float minimum, maximum;  // -7: nothing read
  } cases[] = {
      {1, 0, 1, 1, 2},  {1, 0, 2, 5, 6},   {1, 1, 1, -7, -7},  // premises only: nothing on products
      {2, 1, 2, 7, 8},  {2, 0, 1, -7, -7},                     // products only
      {3, 0, 3, 9, 10}, {3, 1, 4, 15, 16}, {3, 2, 1, -7, -7},  // both, never protective
      {0, 0, 1, -7, -7}, {4, 1, 1, -7, -7},
  };
  for (const auto& c : cases) {
    Entry(kSourceRatiosByYear, c.subline, 1000);
    block_.SetInt("entryWords", {kSlot, 19}, c.word19);
    block_.SetInt("policyWords", {30}, c.year);
    block_.SetInt("rateColumn", {}, 11);
    block_.SetReal("entryReals", {kSlot, 3}, -7);
    block_.SetReal("entryReals", {kSlot, 4}, -7);
    Read();
    EXPECT_EQ(block_.Int("rateColumn"), 1);
    EXPECT_FLOAT_EQ(Ratio(3), c.minimum) << c.word19 << ' ' << c.subline << ' ' << c.year;
    EXPECT_FLOAT_EQ(Ratio(4), c.maximum) << c.word19 << ' ' << c.subline << ' ' << c.year;
  }
}

TEST_F(ClassRatesTest, TheWvAndCwReleaseTwoBuildsTakeTheRateTableOfTheFile) {
  // Both loss-cost files hold classes 1000-3000; rate table 0 counts none
  // past record 2, so it finds only 1000, and table 1 counts all three.
  const std::vector<std::string> classes = {kClass1000, Record(2000, {1, 1, 1, 1}), Record(3000, {1, 2, 3, 4})};
  WriteTable("OCC", 0, 4, classes);
  WriteTable("CLM", 1, 4, classes);
  SetSizes(0, 0, 4);
  const struct {
    const BuildRules* rules;
    int subline, form, status;
  } cases[] = {
      {&kCe18la, 0, 2, kRateNotFound}, {&kCe18wv, 0, 2, kRateFound},   {&kCe18cw2, 0, 2, kRateFound},
      {&kCe18la, 1, 1, kRateFound},    {&kCe18wv, 1, 1, kRateNotFound}, {&kCe18cw2, 1, 1, kRateNotFound},
  };
  for (const auto& c : cases) {
    Entry(kSourceLossCost, c.subline, 3000);
    block_.SetInt("policyWords", {21}, c.form);
    block_.SetInt("workingWords", {4}, 1);
    Read(*c.rules);
    EXPECT_EQ(Word(6), c.status) << c.rules->ProgramName << ' ' << c.subline;
  }
  // The rule is one of the build table: on in both programs of exactly these builds.
  for (const BuildRules& rules : AllBuildRules()) {
    const std::string_view n = rules.ProgramName;
    const bool byFile = n == "ce18wv" || n == "ws18wv" || n == "ce18cw2" || n == "ws18cw2";
    EXPECT_EQ(RateTableRuleOf(rules), byFile ? RateTableRule::kByFile : RateTableRule::kBySubline) << n;
  }
}

TEST_F(ClassRatesTest, AMissingFileIsError53) {
  Entry(kSourceLossCost, 0, 1000);
  block_.SetReal("workingReals", {10}, 9);
  EXPECT_EQ(ErrorOf([&] { Read(); }), platform::err::kFileNotFound);
  EXPECT_FALSE(fs::exists(dir_ + "OCC"));
  EXPECT_FLOAT_EQ(Real(10), 9);
  EXPECT_EQ(channels_.FreeChannel(), platform::kFirstChannel);
}

TEST_F(ClassRatesTest, ADamagedFileEndsAsNotFoundOrError5) {
  // A count past the end of the file: the search runs into NUL records,
  // whose code 0 is below every class, and ends without finding one.
  WriteLossCosts();
  SetSizes(0, 30000, 4);
  Entry(kSourceLossCost, 0, 2000);
  block_.SetInt("workingWords", {4}, 1);
  Read();
  EXPECT_EQ(Word(6), kRateNotFound);
  // Records out of order.
  WriteTable("OCC", 0, 4,
             {Record(5000, {1, 1, 1, 1}), Record(1000, {1, 1, 1, 1}), Record(4000, {1, 1, 1, 1}),
              Record(2000, {1, 1, 1, 1})});
  Entry(kSourceLossCost, 0, 3000);
  Read();
  EXPECT_EQ(Word(6), kRateNotFound);
  // Sizes that give a record shorter than the territory's column.
  WriteTable("OCC", 0, 1, {Record(1000, {1})});
  Entry(kSourceLossCost, 0, 1000);
  block_.SetInt("workingWords", {4}, 2);
  EXPECT_EQ(ErrorOf([&] { Read(); }), platform::err::kIllegalFunctionCall);
  EXPECT_EQ(channels_.FreeChannel(), platform::kFirstChannel);
}

TEST_F(ClassRatesTest, AnUnknownSourceOpensNoFileOfItsOwn) {
  // Its file name is empty: the open names the rate directory itself.
  Entry(5, 0, 1000);
  EXPECT_EQ(ErrorOf([&] { Read(); }), platform::err::kPathFileAccessError);
}

// Minimum premiums: a class factor table of three special codes (row 4 is
// past its count), and factor tables 16 and 17 whose column 1 holds the
// minimum of limit tables 1-3, column 0 something else.
class ClassMinimumTest : public ::testing::Test {
 protected:
  static constexpr int kSlot = 1;

  ClassMinimumTest() : block_(handover::Layout::Get(handover::LayoutId::kEdition18)) {
    block_.SetInt("entryIndex", {}, kSlot);
    const float specials[][2] = {{2, 0}, {49451, 100000}, {61212, 150000}, {68606, 125500}, {10010, 90000}};
    for (int i = 0; i < 5; ++i) {
      block_.SetReal("classFactorTable", {i, 0}, specials[i][0]);
      block_.SetReal("classFactorTable", {i, 1}, specials[i][1]);
    }
    // Table 16 at factorTables (40 + i, 0 + j), table 17 at (50 + i, 3 + j).
    block_.SetInt("factorTableMap", {16}, 1);
    block_.SetInt("factorTableMap", {17}, 2);
    block_.SetInt("factorTables", {1, 6}, 40);
    block_.SetInt("factorTables", {1, 7}, 0);
    block_.SetInt("factorTables", {2, 6}, 50);
    block_.SetInt("factorTables", {2, 7}, 3);
    for (int i = 0; i < 3; ++i) {
      block_.SetInt("factorTables", {40 + i, 0}, 1 + i);
      block_.SetInt("factorTables", {40 + i, 1}, 250 + 50 * i);
      block_.SetInt("factorTables", {50 + i, 3}, 1 + i);
      block_.SetInt("factorTables", {50 + i, 4}, 260 + 50 * i);
    }
  }
  handover::Image block_;
};

TEST_F(ClassMinimumTest, SpecialCodesAndLimitTables) {
  const struct {
    float code;
    int subline, premisesTable, productsTable;
    float minimum;
    int kind, notAsked;
  } cases[] = {
      // A special code on products: kind 1, no minimum, not asked.
      {49451, 1, 2, 3, 0, 1, -1},
      // On premises and protective: the table's value / 1000.
      {61212, 0, 2, 3, 150, 1, 0},
      {68606, 2, 2, 3, 125.5f, 1, 0},
      // Limit table 3 on products: table 17, row offset 2, column 1.
      {12345, 1, 1, 3, 360, 0, 0},
      {12345, 1, 3, 1, 260, 0, 0},
      {12345, 0, 2, 3, 300, 0, 0},
      {12345, 2, 1, 3, 250, 0, 0},
      // Row 4 lies past the table's count: not a special code.
      {10010, 0, 3, 1, 350, 0, 0},
  };
  for (const auto& c : cases) {
    block_.SetReal("workingReals", {0}, c.code);
    block_.SetInt("sublineIndex", {}, c.subline);
    block_.SetInt("workingWords", {16}, c.premisesTable);
    block_.SetInt("workingWords", {17}, c.productsTable);
    block_.SetReal("stepFactor", {}, 9);
    block_.SetInt("minimumNotAsked", {}, 5);
    block_.SetInt("entryWords", {kSlot, 22}, 7);
    LookUpClassMinimum(block_);
    EXPECT_FLOAT_EQ(block_.Real("stepFactor"), c.minimum) << c.code << ' ' << c.subline;
    EXPECT_EQ(block_.Int("entryWords", {kSlot, 22}), c.kind) << c.code << ' ' << c.subline;
    EXPECT_EQ(block_.Int("minimumNotAsked"), c.notAsked) << c.code << ' ' << c.subline;
  }
}

TEST_F(ClassMinimumTest, ALimitTableOutside1To3IsError5) {
  // Table 0 would read the row before limit table 1, another table's.
  block_.SetReal("workingReals", {0}, 12345);
  for (auto [subline, premises, products] : {std::tuple{0, 0, 1}, {1, 2, 4}, {2, -1, 1}}) {
    block_.SetInt("sublineIndex", {}, static_cast<std::int16_t>(subline));
    block_.SetInt("workingWords", {16}, static_cast<std::int16_t>(premises));
    block_.SetInt("workingWords", {17}, static_cast<std::int16_t>(products));
    EXPECT_EQ(ErrorOf([&] { LookUpClassMinimum(block_); }), platform::err::kIllegalFunctionCall) << subline;
  }
}

}  // namespace
}  // namespace glrate::rating
