// The rate chain in process: the sample suite's block (its prompts, screen
// tables and factor tables) with small rate and multiplier files of the
// test's own, the program on a key script, and the chain's routines run on
// one slot as the entry fields run them.
#include "class_entry/rate_chain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "handover/views.h"
#include "platform/headless.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "rating/class_rates.h"
#include "rating/working_set.h"
#include "suite/suite_file.h"
#include "support/session.h"

namespace glrate::class_entry {
namespace {

namespace fs = std::filesystem;
namespace ww = rating::working_word;
namespace wr = rating::working_real;
using ::testing::HasSubstr;
using ::testing::Not;
using test_support::Slurp;
using test_support::Spit;

constexpr int kLine = 2;

// A class-rate record: the code, then rates in thousandths as the files
// hold them (the rate x 1000).
std::string RateRecord(float code, std::initializer_list<float> thousandths) {
  std::string r = platform::FloatToMbf(code);
  for (float v : thousandths) r += platform::FloatToMbf(v);
  return r;
}

std::string MultiplierRecord(int line, std::string_view territory, std::vector<std::pair<int, float>> values) {
  std::string r(384, '\0');
  r.replace(0, 2, platform::Le16(static_cast<std::int16_t>(line)));
  r.replace(2, territory.size(), territory);
  for (auto [at, value] : values) r.replace(at - 1, 4, platform::FloatToMbf(value));
  return r;
}

// The multipliers of line 2. Columns of the fixture's classes: 51926 and
// 55555 are group 2 (above 39999 and 49999): 64 premises, 72 premises
// claims-made, 68 products; 91340 group 4: 112, 120, 116; on subline 2,
// 16291 group 0: 32, 36 claims-made; 27111 group 1 (above 19999): 56.
const std::vector<std::pair<int, float>> kTerritory1 = {{64, 1.1f},  {72, 1.2f},  {68, 1.3f}, {112, 1.25f}, {116, 1.5f},
                                                        {120, 0.9f}, {32, 1.35f}, {36, 1.4f}, {56, 1.05f}};

class RateChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("glrate-chain-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    ASSERT_EQ(test_support::LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
    suite_ = Slurp(dir_ / "suite.toml");
    fs::create_directories(dir_ / "fx");
  }
  void TearDown() override {
    program_.reset();
    machine_.reset();
    ::unsetenv(platform::kKeysEnvironment);
    ::unsetenv(platform::kScreenLogEnvironment);
    fs::remove_all(dir_);
  }

  // The sample block in the build's layout, the fixture's files, and the
  // program on the keys. catchAll adds a "000" record behind line 2's own.
  void Start(const std::string& keys, const rating::BuildRules& rules = rating::kCe18cw, bool catchAll = true) {
    program_.reset();
    machine_.reset();
    std::string text = suite_;
    test_support::ReplaceOnce(text, "\nbuild = \"ce18la\"\n", "\nbuild = \"" + std::string(rules.ProgramName) + "\"\n");
    if (rules.ProgramName == "ce17ne") {
      // The NE edition-17 block has no secondColumnFlag.
      const std::size_t at = text.find("\nsecondColumnFlag = ");
      text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    block_ = std::make_unique<handover::Image>(suite::SuiteFile::Parse(text, "suite.toml").Block());
    handover::Image& b = *block_;
    b.SetText("directories", {0}, (dir_ / "fx").string() + "/");
    const std::pair<int, const char*> names[] = {{5, "OCC"}, {6, "CLM"}, {7, "OCP"}, {9, "EXCL"}, {14, "TRYR"}};
    for (const auto& [element, name] : names) b.SetText("fileNames", {element}, name);
    // Premises and products loss costs: columns 1-3 by territory group, 4 products.
    WriteRates("OCC", {0, 1}, 4,
               {RateRecord(51926, {220, 212, 190, 350}), RateRecord(91340, {3125, 2870, 2410, 1100})});
    WriteRates("CLM", {}, 4, {RateRecord(51926, {215, 207, 203, 400}), RateRecord(91340, {3400, 3120, 2650, 1200})});
    // Protective: occurrence, claims-made.
    WriteRates("OCP", {2}, 2, {RateRecord(16291, {78400, 90100}), RateRecord(27111, {5000, 6000})});
    WriteRates("EXCL", {4}, 1, {RateRecord(51926, {1234})});
    // By year: premises minimum, maximum, products minimum, maximum (year 1).
    std::initializer_list<float> ratios = {850, 1150, 900, 1100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    WriteRates("TRYR", {5}, 16, {RateRecord(51926, ratios), RateRecord(91340, ratios)});
    std::string header(384, '\0');
    header.replace(12 + 2 * kLine, 2, platform::Le16(2));
    std::string lcm = header + MultiplierRecord(kLine, "001", kTerritory1) +
                      MultiplierRecord(kLine, "002", {{64, 2.0f}, {112, 1.42f}});
    if (catchAll) lcm += MultiplierRecord(kLine, "000", {{64, 3.0f}, {112, 3.0f}});
    lcm += MultiplierRecord(3, "000", {{64, 9.99f}, {112, 9.99f}, {32, 9.99f}});
    Spit(dir_ / "fx" / "LCM", lcm);
    b.SetInt("controlWords", {3}, kLine);
    b.SetInt("multiplierInUse", {}, 1);
    b.SetInt("policyWords", {21}, 1);
    b.SetInt("policyWords", {30}, 1);
    b.SetInt("policyWords", {23}, 0);

    Spit(dir_ / "keys", keys);
    fs::remove(dir_ / "screens");
    ::setenv(platform::kKeysEnvironment, (dir_ / "keys").c_str(), 1);
    ::unsetenv(platform::kKeysDescriptorEnvironment);
    ::setenv(platform::kScreenLogEnvironment, (dir_ / "screens").c_str(), 1);
    ::unsetenv(platform::kScreenLogDescriptorEnvironment);
    machine_ = std::make_unique<platform::Machine>("glrate_class_entry_tests", platform::HandOverNeed::kNone);
    machine_->channels().OpenRandom(platform::kMultiplierChannel, (dir_ / "fx" / "LCM").string(), 384,
                                    platform::Access::kReadOnly);
    for (int k = 1; k <= 3; ++k) {
      machine_->keyboard().SetSoftKey(k, b.Text(k == 1 ? "replyCodeF1" : k == 2 ? "replyCodeF2" : "replyCodeF3") + "\r");
    }
    program_ = std::make_unique<ClassEntryProgram>(*machine_, b, rules);
    program_->CheckMultiplierFile();
  }
  // A class-rate file: record 1 ignored, the classes, a last record past
  // them; the class count and values per class into rows of rateFileSizes.
  void WriteRates(const std::string& name, std::initializer_list<int> tables, int values,
                  const std::vector<std::string>& classes) {
    std::string file(4 + 4 * values, '\0');
    for (const std::string& c : classes) file += c;
    file += platform::FloatToMbf(999999.0f) + std::string(4 * values, '\0');
    Spit(dir_ / "fx" / name, file);
    for (int t : tables) {
      block_->SetInt("rateFileSizes", {t, 0}, static_cast<std::int16_t>(classes.size()));
      block_->SetInt("rateFileSizes", {t, 1}, static_cast<std::int16_t>(values));
    }
  }

  // The entry in slot `slot`: as the class record and the fields before the
  // rate chain leave it. Class data: the basic-limits rates of the four
  // kinds, limit table 2 on premises and 3 on products, territory choice 1.
  void Entry(int slot, int subline, float code, float exposure = 1000.0f, int territory = 1) {
    handover::Image& b = *block_;
    b.SetInt("entryIndex", {}, static_cast<std::int16_t>(slot));
    b.SetInt("sublineIndex", {}, static_cast<std::int16_t>(subline));
    Real(wr::classCode) = code;
    Real(wr::exposure) = exposure;
    const float basic[] = {1.10f, 1.30f, 0.15f, 0.18f};
    for (int k = 0; k < 4; ++k) {
      Real(wr::basicLimitsRates + k) = basic[k];
      b.SetReal("entryExtraReals", {slot, k}, basic[k]);
    }
    Word(ww::rateLookupStatus) = 1;
    Word(ww::premisesLimitTable) = 2;
    Word(ww::productsLimitTable) = 3;
    Word(ww::territoryChoice) = 1;
    Word(ww::territoryNumber) = static_cast<std::int16_t>(territory);
    Word(ww::answeredBits) = 0;
  }
  handover::ElementRef<float> Real(int item) { return handover::RealTable(*block_, "workingReals")[item]; }
  handover::ElementRef<std::int16_t> Word(int item) { return handover::IntTable(*block_, "workingWords")[item]; }
  float F(int row, int column) {
    return block_->Real("FactorMatrix", {block_->Int("entryIndex"), column, row});
  }
  void SetF(int row, int column, float v) { block_->SetReal("FactorMatrix", {block_->Int("entryIndex"), column, row}, v); }
  float L(int set, int part) { return block_->Real("LossCostMatrix", {block_->Int("entryIndex"), set, 1, part}); }
  void SetL(int set, int part, float v) {
    block_->SetReal("LossCostMatrix", {block_->Int("entryIndex"), set, 1, part}, v);
  }
  // Runs a routine; false when the key script ran out under it.
  bool Run(void (*routine)(ClassEntryProgram&)) {
    try {
      routine(*program_);
    } catch (const platform::ProgramEnd&) {
      return false;
    }
    return true;
  }
  std::string Screens() { return Slurp(dir_ / "screens"); }
  long long Reads() { return program_->multipliers().recordsRead(); }

  fs::path dir_;
  std::string suite_;
  std::unique_ptr<handover::Image> block_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<ClassEntryProgram> program_;
};

TEST_F(RateChainTest, EachColumnBandSublineAndFormTakesItsMultiplier) {
  const struct {
    int subline;
    int form;
    float code;
    int territory;  // the choice (row of the subline's territories) and its number
    bool claimsMadeFile;
    int column;
    float lossCost;
    float rate;
  } cases[] = {
      // 0.220 x 1.1 = 0.242, not above 0.249: three decimals.
      {0, 1, 51926, 1, true, 64, 0.22f, 0.242f},
      // Claims-made from CLM: 0.215 x 1.2 = 0.258: two decimals, 0.26.
      {0, 2, 51926, 1, true, 72, 0.215f, 0.26f},
      // Products (column 4): 0.350 x 1.3 = 0.455: INT(45.5 + h) = 46, 0.46.
      {1, 1, 51926, 1, true, 68, 0.35f, 0.46f},
      // Territory 2 (group column 2): 2.870 x 1.42 = 4.0754: 4.08.
      {0, 1, 91340, 2, true, 112, 2.87f, 4.08f},
      // Products of 91340: 1.100 x 1.5 = 1.65.
      {1, 1, 91340, 1, true, 116, 1.1f, 1.65f},
      // Claims-made: 3.400 x 0.9 = 3.06.
      {0, 2, 91340, 1, true, 120, 3.4f, 3.06f},
      // Claims-made without its file: the occurrence rate 3.125 and its
      // column, 112: 3.125 x 1.25 = 3.90625: INT(390.625 + h) = 391, 3.91.
      {0, 2, 91340, 1, false, 112, 3.125f, 3.91f},
      // Protective, occurrence: 78.4 x 1.35 = 105.84, above 99.99: 106.
      {2, 1, 16291, 1, true, 32, 78.4f, 106.0f},
      // Claims-made: 90.1 x 1.4 = 126.14: 126.
      {2, 2, 16291, 1, true, 36, 90.1f, 126.0f},
      // 27111 in group 1: 5.0 x 1.05 = 5.25.
      {2, 1, 27111, 1, true, 56, 5.0f, 5.25f},
  };
  for (const auto& c : cases) {
    Start("");
    if (!c.claimsMadeFile) block_->SetText("fileNames", {6}, "");
    block_->SetInt("policyWords", {21}, static_cast<std::int16_t>(c.form));
    Entry(0, c.subline, c.code, 50.0f, c.territory);
    Word(ww::territoryChoice) = static_cast<std::int16_t>(c.territory);
    ASSERT_TRUE(Run(RateClassEntry)) << c.code;
    EXPECT_EQ(program_->rateChainWords().multiplierColumn, c.column) << c.code << " " << c.subline << " " << c.form;
    EXPECT_FLOAT_EQ(Real(wr::baseRate), c.rate) << c.code << " " << c.subline << " " << c.form;
    EXPECT_FLOAT_EQ(L(0, 0), c.lossCost) << c.code;
    EXPECT_THAT(Screens(), Not(HasSubstr("NOT FOUND")));
  }
}

TEST_F(RateChainTest, ACatchAllRecordServesATerritoryWithoutItsOwnAndTerritory0TakesTheFirst) {
  Start("");
  // Territory 3 (choice 3, group column 2): no record of its own; the "000"
  // record behind line 2's others gives 3.0. 0.212 x 3.0 = 0.636: 0.64.
  Entry(0, 0, 51926, 50.0f, 3);
  Word(ww::territoryChoice) = 3;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 0.64f);
  EXPECT_FLOAT_EQ(L(0, 1), 3.0f);
  // Territory number 0: the first record of the line, "001": 0.22 x 1.1.
  Entry(0, 0, 51926, 50.0f, 0);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 0.242f);
  EXPECT_FLOAT_EQ(L(0, 1), 1.1f);
}

TEST_F(RateChainTest, TheRecordReadLastServesTheNextEntryOfTheSameTerritoryWithoutARead) {
  Start("");
  const long long header = Reads();
  Entry(0, 0, 51926);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_EQ(Reads() - header, 1);  // record 2, "001"
  Entry(1, 0, 91340);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_EQ(Reads() - header, 1);
  // 3.125 x 1.25 = 3.90625: 3.91, from the record held.
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 3.91f);
  // Territory 2: records 2 and 3 read again.
  Entry(2, 0, 91340, 50.0f, 2);
  Word(ww::territoryChoice) = 2;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_EQ(Reads() - header, 3);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 4.08f);
}

TEST_F(RateChainTest, AMissingMultiplierRecordKeepsTheLossCostAndStoresNoLossCostOrMultiplier) {
  Start("<Enter>", rating::kCe18cw, /*catchAll=*/false);
  // Territory 5 has no record in line 2 and no catch-all serves it; the
  // scan stops at line 3's record.
  Entry(0, 0, 51926, 50.0f, 5);
  SetL(0, 0, 0.3f);
  SetL(0, 1, 1.7f);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 0.22f);
  EXPECT_FLOAT_EQ(L(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(L(0, 1), 0.0f);
  EXPECT_THAT(Screens(), HasSubstr("LOSS COST MULTIPLIER RECORD NOT FOUND FOR TERRITORY  5"));
  EXPECT_THAT(Screens(), HasSubstr("PRESS RETURN TO CONTINUE"));
  EXPECT_EQ(block_->Text("titleText"), "Rating");
}

TEST_F(RateChainTest, AClassMissingFromItsRateFileGetsTheRateTypedAtPrompt39) {
  // 55555 is not in OCC: status 2, prompt 39 with the class's basic-limits
  // rate of kind 0 (premises, occurrence), 1.10. Typed 1.5: entered, so
  // negative with rule bit 3; -1.5 x 1.1 = -1.65, two decimals by its size.
  Start("1.5<Enter>");
  block_->SetInt("entryFlags", {0}, 3);
  block_->SetInt("secondColumnFlag", {}, 0);  // so that only the entered rate clears a bit
  Entry(0, 0, 55555);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_EQ(Word(ww::rateLookupStatus), 2);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), -1.65f);
  EXPECT_FLOAT_EQ(L(0, 0), -1.5f);
  EXPECT_FLOAT_EQ(L(0, 1), 1.1f);
  EXPECT_EQ(block_->Int("entryRuleBits", {0}) & (1 << 3), 1 << 3);
  EXPECT_EQ(block_->Int("entryFlags", {0}), 2);  // bit 0 cleared
  EXPECT_EQ(block_->Text("promptText", {39}), "\\C \\N (ELP) \\ \\ \\E \\1Basic Limits \\R\\0");
  EXPECT_EQ(Word(ww::answeredBits) & 1, 1);

  // Enter takes 1.10, the class's own: no override. 1.1 x 1.1 = 1.21.
  Start("<Enter>");
  Entry(0, 0, 55555);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 1.21f);
  EXPECT_EQ(block_->Int("entryRuleBits", {0}), 0);

  // Products, claims-made: kind 3 (0.18); typed 0.2: rule bit 6, and the
  // products entry keeps entryFlags bit 0. Without CLM's 55555 the rate
  // file is CLM, column 68 + 8 = 76, which holds nothing: -0.2 x 0 = 0.
  Start("0.2<Enter>");
  block_->SetInt("policyWords", {21}, 2);
  block_->SetInt("entryFlags", {0}, 1);
  Entry(0, 1, 55555);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_EQ(block_->Int("entryRuleBits", {0}), 1 << 6);
  EXPECT_EQ(block_->Int("entryFlags", {0}), 1);
  EXPECT_FLOAT_EQ(L(0, 0), -0.2f);
}

TEST_F(RateChainTest, WithoutMultipliersPrompt39KeepsTheCallersTextAndTheRateIsTheLossCost) {
  Start("<Enter>");
  block_->SetInt("multiplierInUse", {}, 0);
  const std::string text = block_->Text("promptText", {39});
  Entry(0, 0, 55555);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_EQ(block_->Text("promptText", {39}), text);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 1.10f);
  EXPECT_FLOAT_EQ(L(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(L(0, 1), 0.0f);
}

TEST_F(RateChainTest, TheMinimumPremiumComesFromTheLimitTableOrTheSpecialCodes) {
  // Tables 16 and 17 of the sample (column 1): premises limit tables 1-3
  // 250, 300, 350; products 250, 300, 400. Classes with their own rate are
  // not asked.
  const struct {
    int subline;
    float code;
    float minimum;
    int notAsked;
  } cases[] = {
      {0, 51926, 300, 0},   // limit table 2 on premises
      {1, 51926, 400, 0},   // limit table 3 on products
      {0, 61212, 150, 0},   // special code: 150000 / 1000
      {1, 61212, 0, -1},    // on products no minimum of its own, never asked
  };
  for (const auto& c : cases) {
    Start("");
    Entry(0, c.subline, c.code);
    Word(ww::zeroRate) = 1;
    Word(ww::minimumStatus) = 1;
    ASSERT_TRUE(Run(AskClassMinimum)) << c.code;
    EXPECT_FLOAT_EQ(Real(wr::entryMinimum), c.minimum) << c.code << " " << c.subline;
    EXPECT_EQ(block_->Int("minimumNotAsked"), c.notAsked);
    EXPECT_EQ(Word(ww::minimumStatus), 1);
  }
}

TEST_F(RateChainTest, AClassWithoutItsRateIsAskedItsMinimumAndAnotherAnswerIsEntered) {
  Start("275<Enter>");
  Entry(0, 0, 55555);
  Word(ww::rateLookupStatus) = 2;
  ASSERT_TRUE(Run(AskClassMinimum));
  EXPECT_EQ(Word(ww::minimumStatus), 2);
  EXPECT_FLOAT_EQ(Real(wr::entryMinimum), -275.0f);
  EXPECT_EQ(block_->Text("promptText", {41}), "\\C \\N (ELP) \\ \\ \\E \\1\\y\\0");
  EXPECT_EQ(Word(ww::answeredBits) & 2, 2);
  // Enter keeps the table's 300.
  Start("<Enter>");
  Entry(0, 0, 55555);
  Word(ww::rateLookupStatus) = 2;
  ASSERT_TRUE(Run(AskClassMinimum));
  EXPECT_EQ(Word(ww::minimumStatus), 1);
  EXPECT_FLOAT_EQ(Real(wr::entryMinimum), 300.0f);
}

TEST_F(RateChainTest, TransitionRatiosFromTheFileAreNotAskedUnlessTheClassAlwaysAsks) {
  Start("");
  Entry(0, 0, 51926);
  block_->SetInt("entryWords", {0, ww::classWord19}, 1);  // premises ratios
  Word(ww::transitionAnswer) = 1;
  Word(ww::zeroRate) = 1;
  Word(ww::minimumStatus) = 2;  // an entered minimum
  ASSERT_TRUE(Run(AskTransitionRatios));
  EXPECT_FLOAT_EQ(Real(wr::transitionAsked), 0.0f);
  EXPECT_FLOAT_EQ(block_->Real("entryReals", {0, 3}), 0.85f);
  EXPECT_FLOAT_EQ(block_->Real("entryReals", {0, 4}), 1.15f);
  EXPECT_EQ(program_->rateChainWords().transitionRatiosAsked, 0);
  // The ratios' lookup leaves the entry's status and minimum mark.
  EXPECT_EQ(Word(ww::rateLookupStatus), 1);
  EXPECT_EQ(Word(ww::minimumStatus), 2);
}

TEST_F(RateChainTest, AskedTransitionRatiosDefaultToTheFileOrTheEnteredOnesAndAreStoredEntered) {
  // Word 26: always asked. Defaults 0.85 and 1.15 from the file; 0.9 typed.
  Start("0.9<Enter><Enter>");
  Entry(0, 0, 51926);
  block_->SetInt("entryWords", {0, ww::classWord19}, 1);
  block_->SetInt("entryWords", {0, ww::classWord26}, 1);
  Word(ww::transitionAnswer) = 1;
  ASSERT_TRUE(Run(AskTransitionRatios));
  EXPECT_FLOAT_EQ(Real(wr::minimumRatio), 0.9f);
  EXPECT_FLOAT_EQ(Real(wr::maximumRatio), 1.15f);
  EXPECT_FLOAT_EQ(block_->Real("entryReals", {0, 3}), -0.9f);
  EXPECT_FLOAT_EQ(block_->Real("entryReals", {0, 4}), -1.15f);
  EXPECT_FLOAT_EQ(Real(wr::transitionAsked), 1.0f);
  EXPECT_EQ(program_->rateChainWords().transitionRatiosAsked, -1);
  // Asked again: the entered -0.9 survives the file's 0.85 as the default
  // (PickOverride with the lock 0); Enter keeps it.
  Start("<Enter><Enter>");
  block_->SetReal("entryReals", {0, 3}, -0.9f);
  Entry(0, 0, 51926);
  block_->SetInt("entryWords", {0, ww::classWord19}, 1);
  block_->SetInt("entryWords", {0, ww::classWord26}, 1);
  Word(ww::transitionAnswer) = 1;
  ASSERT_TRUE(Run(AskTransitionRatios));
  EXPECT_FLOAT_EQ(Real(wr::minimumRatio), 0.9f);
  // A class missing from the file is asked (its own lookup's status 2)
  // while the entry's status stays 1.
  Start("1<Enter>2<Enter>");
  Entry(0, 0, 55555);
  block_->SetInt("entryWords", {0, ww::classWord19}, 1);
  Word(ww::transitionAnswer) = 1;
  Word(ww::zeroRate) = 1;
  ASSERT_TRUE(Run(AskTransitionRatios));
  EXPECT_FLOAT_EQ(Real(wr::minimumRatio), 1.0f);
  EXPECT_FLOAT_EQ(Real(wr::maximumRatio), 2.0f);
  EXPECT_EQ(Word(ww::rateLookupStatus), 1);
  // Prompt 123 answered no: nothing asked.
  Start("");
  Entry(0, 0, 55555);
  block_->SetInt("entryWords", {0, ww::classWord19}, 1);
  Word(ww::transitionAnswer) = 2;
  ASSERT_TRUE(Run(AskTransitionRatios));
  EXPECT_FLOAT_EQ(Real(wr::transitionAsked), 0.0f);
}

TEST_F(RateChainTest, ThePremisesExclusionRateIsOfferedFromItsFileWithinTheBaseRate) {
  // Bit 7 of policyWords (23): a premises exclusion. EXCL gives 51926
  // 1234 / 1000 = 1.234; the base rate 3.06 bounds it.
  // The choice takes its one key; Enter at prompt 43 keeps the default.
  Start("1<Enter>");
  block_->SetInt("policyWords", {23}, 128);
  Entry(0, 0, 51926);
  Real(wr::baseRate) = 3.06f;
  Word(ww::minimumStatus) = 2;
  ASSERT_TRUE(Run(AskExclusionRate));
  EXPECT_EQ(Word(ww::exclusionAnswer), 1);
  EXPECT_FLOAT_EQ(Real(wr::exclusionRate), 1.234f);
  EXPECT_FLOAT_EQ(block_->Real("lowerBound"), 9.99999974738e-05f);
  EXPECT_FLOAT_EQ(block_->Real("upperBound"), 3.06f);
  EXPECT_EQ(Word(ww::answeredBits) & 4, 4);
  EXPECT_EQ(Word(ww::exclusionLookupStatus), 1);
  EXPECT_EQ(Word(ww::rateLookupStatus), 1);
  EXPECT_EQ(Word(ww::minimumStatus), 2);
  // No: the rate is 0. F1 at prompt 43 goes back to prompt 42.
  Start("1<F1>2");
  block_->SetInt("policyWords", {23}, 256);
  Entry(0, 0, 51926);
  Real(wr::baseRate) = 3.06f;
  ASSERT_TRUE(Run(AskExclusionRate));
  EXPECT_EQ(Word(ww::exclusionAnswer), 2);
  EXPECT_FLOAT_EQ(Real(wr::exclusionRate), 0.0f);
  // Prompt 42, 43, then 42 again.
  const std::string screens = Screens();
  int asked = 0;
  for (std::size_t at = screens.find("Apply Premises Exclusion?"); at != std::string::npos;
       at = screens.find("Apply Premises Exclusion?", at + 1)) {
    ++asked;
  }
  EXPECT_EQ(asked, 2);
}

TEST_F(RateChainTest, NoExclusionPromptWithoutAnExclusionARateOrABaseRateToBoundIt) {
  const struct {
    int exclusionBits;
    int subline;
    float code;
    float baseRate;
  } cases[] = {
      {0, 0, 51926, 3.06f},    // the policy has no premises exclusion
      {128, 1, 51926, 3.06f},  // only premises entries
      {128, 0, 91340, 3.06f},  // not in EXCL
      {128, 0, 51926, 0.0f},   // no rate between 0.0001 and 0
  };
  for (const auto& c : cases) {
    Start("");
    block_->SetInt("policyWords", {23}, static_cast<std::int16_t>(c.exclusionBits));
    Entry(0, c.subline, c.code);
    Real(wr::baseRate) = c.baseRate;
    Real(wr::exclusionRate) = 0.5f;
    ASSERT_TRUE(Run(AskExclusionRate)) << c.code;
    EXPECT_EQ(Word(ww::exclusionAnswer), 2);
    EXPECT_FLOAT_EQ(Real(wr::exclusionRate), 0.0f);
    EXPECT_EQ(Word(ww::rateLookupStatus), 1);
  }
}

TEST_F(RateChainTest, ASpecialClassOnSubline2SplitsItsExposureIntoTheSecondRateSet) {
  // 16291 at 1,500,000: exposure 1,000,000, excess 500,000 in F(12, 2),
  // prompt 108 (multipliers on) offering 78.4, Enter. Both sets rated with
  // column 32: 78.4 x 1.35 = 105.84, whole: 106.
  Start("<Enter>");
  block_->SetInt("entryFlags", {0}, 3);
  Entry(0, 2, 16291, 1500000.0f);
  Real(wr::exclusionRate) = 0.0f;
  Real(wr::secondSetCarry) = 0.0f;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::exposure), 1000000.0f);
  EXPECT_FLOAT_EQ(F(12, 2), 500000.0f);
  EXPECT_FLOAT_EQ(block_->Real("excessExposure"), 500000.0f);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 106.0f);
  EXPECT_FLOAT_EQ(Real(wr::secondRate), 106.0f);
  EXPECT_FLOAT_EQ(F(0, 2), 106.0f);
  EXPECT_FLOAT_EQ(L(2, 0), 78.4f);
  EXPECT_FLOAT_EQ(L(2, 1), 1.35f);
  EXPECT_EQ(block_->Int("entryFlags", {0}), 1);  // bit 1 cleared
  EXPECT_THAT(Screens(), HasSubstr("Excess Loss Cost"));
  // Field 10 again (F1 back over it and forward): the same split and the
  // same rates, not 106 multiplied once more.
  Start("<Enter>");
  // (the slot as the first run left it)
  Entry(0, 2, 16291, 1000000.0f);
  SetF(12, 2, 500000.0f);
  SetF(0, 0, 106.0f);
  SetL(0, 0, 78.4f);
  block_->SetReal("excessExposure", {}, 500000.0f);
  Real(wr::baseRate) = 106.0f;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::exposure), 1000000.0f);
  EXPECT_FLOAT_EQ(F(12, 2), 500000.0f);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 106.0f);
  EXPECT_FLOAT_EQ(F(0, 2), 106.0f);
}

TEST_F(RateChainTest, ALoadedEntryBringsItsOwnExcessAndNoOtherEntrysExcessCarriesOver) {
  // Slot 2 holds entry 7 with 500,000 stored in F(12, 2); a leftover excess
  // of 123 from the entry before is in the block.
  const struct {
    int subline;
    int flag;
    int status;  // entryRecordTable (7, 2): 0 for a new entry
    float expected;
  } cases[] = {
      {2, 1, 3, 500000.0f},  // split on subline 2: the entry's own excess
      {0, 1, 3, 0.0f},       // no split off subline 2
      {2, 0, 3, 0.0f},       // column set 2 not computed
      {2, 1, 0, 0.0f},       // a new entry has none
  };
  for (const auto& c : cases) {
    Start("");
    handover::Image& b = *block_;
    b.SetInt("entryIndex", {}, 2);
    b.SetInt("sublineIndex", {}, static_cast<std::int16_t>(c.subline));
    b.SetInt("secondColumnFlag", {}, static_cast<std::int16_t>(c.flag));
    b.SetInt("entryWords", {2, 0}, 7);
    b.SetInt("entryRecordTable", {7, 2}, static_cast<std::int16_t>(c.status));
    b.SetReal("FactorMatrix", {2, 2, 12}, 500000.0f);
    b.SetReal("excessExposure", {}, 123.0f);
    program_->LoadWorkingEntry();
    EXPECT_FLOAT_EQ(b.Real("excessExposure"), c.expected) << c.subline << " " << c.flag << " " << c.status;
  }
}

TEST_F(RateChainTest, TheHoistClassSplitsAbove100AndItsSecondRateComesOnlyFromTheSecondRating) {
  // 27111 at 150: exposure 100, excess 50 (prompt 108, Enter); F(0, 2) is
  // not set by the split but by the second rating: 5.0 x 1.05 = 5.25.
  Start("<Enter>");
  Entry(0, 2, 27111, 150.0f);
  SetF(0, 2, 7.0f);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::exposure), 100.0f);
  EXPECT_FLOAT_EQ(F(12, 2), 50.0f);
  EXPECT_FLOAT_EQ(F(0, 2), 5.25f);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 5.25f);
}

TEST_F(RateChainTest, AtOrBelowTheThresholdOrOffSubline2OrWithoutTheFlagNothingIsSplit) {
  const struct {
    int subline;
    float code;
    float exposure;
    int flag;
    const char* keys;
  } cases[] = {
      {2, 16291, 1000000.0f, 1, ""},      // exactly the threshold
      {2, 27111, 100.0f, 1, ""},          // exactly the threshold
      {2, 16291, 1500000.0f, 0, ""},      // column set 2 not computed
      {0, 16291, 1500000.0f, 1, "<Enter>"},  // premises: 16291 is not in OCC, prompt 39
  };
  for (const auto& c : cases) {
    Start(c.keys);
    block_->SetInt("secondColumnFlag", {}, static_cast<std::int16_t>(c.flag));
    Entry(0, c.subline, c.code, c.exposure);
    SetF(12, 2, 0.0f);
    block_->SetReal("excessExposure", {}, 0.0f);
    ASSERT_TRUE(Run(RateClassEntry)) << c.code << " " << c.exposure;
    EXPECT_FLOAT_EQ(Real(wr::exposure), c.exposure) << c.code << " " << c.exposure;
    EXPECT_FLOAT_EQ(F(12, 2), 0.0f);
    EXPECT_FLOAT_EQ(block_->Real("excessExposure"), 0.0f);
    EXPECT_THAT(Screens(), Not(HasSubstr("Excess")));
  }
}

TEST_F(RateChainTest, ANegativeWorkingRateOfAnotherEntryOrAlreadyMultipliedIsNeverMultipliedAgain) {
  // Slot 1, a new 27111 entry, inherits the working rate -67.5 of the entry
  // before (an entered rate, multiplied): its own cells hold nothing, so it
  // takes its file rate, 5.0 x 1.05 = 5.25.
  Start("");
  Entry(1, 2, 27111, 50.0f);
  Real(wr::baseRate) = -67.5f;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 5.25f);
  // The entry's own entered loss cost -50 (LossCostMatrix) with its rated
  // -67.5 in the working set: -50 x 1.35 = -67.5 again (one decimal by its
  // size), not -67.5 x 1.35.
  Start("");
  Entry(0, 2, 16291, 50.0f);
  SetL(0, 0, -50.0f);
  SetF(0, 0, -67.5f);
  Real(wr::baseRate) = -67.5f;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), -67.5f);
  EXPECT_FLOAT_EQ(L(0, 0), -50.0f);
  // Without multipliers the entered rate is F(0, 0) itself.
  Start("");
  block_->SetInt("multiplierInUse", {}, 0);
  Entry(0, 2, 16291, 50.0f);
  SetF(0, 0, -42.0f);
  Real(wr::baseRate) = 3.0f;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), -42.0f);
}

TEST_F(RateChainTest, Edition17RoundsAnEnteredRateBySignAndTakesTheSecondRateFromTheStoredValues) {
  // An entered loss cost -9.876 on subline 2: x 1.35 = -13.3326. Edition
  // 18 sizes it by its absolute value: one decimal, -13.3; edition 17 by
  // its sign: below 0.249, three decimals, INT(13332.6 + h) = 13333.
  for (const auto* rules : {&rating::kCe18cw, &rating::kCe17cw}) {
    Start("", *rules);
    Entry(0, 2, 16291, 50.0f);
    SetL(0, 0, -9.876f);
    ASSERT_TRUE(Run(RateClassEntry));
    EXPECT_FLOAT_EQ(Real(wr::baseRate), rules->Edition == 18 ? -13.3f : -13.333f) << rules->ProgramName;
  }
  // NE edition 17: column set 2 always computed (its block has no flag);
  // the re-split takes the stored column-2 loss cost 70 as the rate offered
  // at prompt 108: 70 x 1.35 = 94.5.
  Start("<Enter>", rating::kCe17ne);
  Entry(0, 2, 16291, 1000000.0f);
  SetF(12, 2, 500000.0f);
  SetL(2, 0, 70.0f);
  block_->SetReal("excessExposure", {}, 500000.0f);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(F(12, 2), 500000.0f);
  EXPECT_FLOAT_EQ(Real(wr::secondRate), 94.5f);
  EXPECT_FLOAT_EQ(F(0, 2), 94.5f);
}

TEST_F(RateChainTest, DirectModeRatesTheClassOnceItsTerritoryIsKnown) {
  // NE edition 17, direct class-code mode: the code's read before the
  // territory takes no rate; the chain's read takes it: 0.22 x 1.1.
  Start("", rating::kCe17ne);
  block_->SetInt("optionWords", {0}, 1);
  Entry(0, 0, 51926);
  Word(ww::territoryChoice) = 0;
  Real(wr::baseRate) = 0.0f;
  block_->SetInt("rateSource", {}, 1);
  rating::ReadClassRates(*block_, machine_->channels(), rating::kCe17ne);
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 0.0f);
  Word(ww::territoryChoice) = 1;
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(Real(wr::baseRate), 0.242f);
}

TEST_F(RateChainTest, TheSameClassInTheNextSlotTakesThePreviousLossCostAndMinimumWhenItsOwnAre0) {
  // Slot 1 after a 55555 entry in slot 0 whose loss cost 1.5 was entered
  // (stored -1.5, rated -1.65) and minimum 275 entered; the class's own
  // basic-limits rate and minimum are 0. Prompt 39 offers 1.5 (the loss
  // cost, unsigned, before its multiplier), prompt 41 offers 275.
  Start("<Enter><Enter>");
  block_->SetReal("entryReals", {0, 0}, 55555.0f);
  block_->SetReal("LossCostMatrix", {0, 0, 1, 0}, -1.5f);
  block_->SetReal("FactorMatrix", {0, 0, 0}, -1.65f);
  block_->SetReal("FactorMatrix", {0, 1, 0}, -275.0f);
  block_->SetInt("factorTables", {47, 7}, 0);  // limit table 2's minimum
  Entry(1, 0, 55555);
  Real(wr::basicLimitsRates) = 0.0f;
  block_->SetReal("entryExtraReals", {1, 0}, 0.0f);
  ASSERT_TRUE(Run(RateClassEntry));
  EXPECT_FLOAT_EQ(L(0, 0), -1.5f);  // 1.5 differs from the class's 0: entered
  EXPECT_FLOAT_EQ(Real(wr::baseRate), -1.65f);
  ASSERT_TRUE(Run(AskClassMinimum));
  EXPECT_FLOAT_EQ(Real(wr::entryMinimum), -275.0f);
  EXPECT_EQ(Word(ww::minimumStatus), 2);
}

}  // namespace
}  // namespace glrate::class_entry
