#include "rating/class_rates.h"

#include <string>

#include "handover/views.h"
#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/runtime_error.h"
#include "rating/class_rate_file.h"
#include "rating/factor_tables.h"
#include "rating/justify.h"
#include "rating/policy_words.h"
#include "rating/table_helpers.h"
#include "rating/working_set.h"

namespace glrate::rating {

namespace {

constexpr int kClaimsMadeName = 6;       // fileNames (6)
constexpr int kTransitionYearWord = 30;  // policyWords (30), transitionYear
constexpr int kTerritoryColumn = 3;      // territoryTable: the class-rate column on subline 0

// The working set's words and values that the lookups read and set.
constexpr int kTerritoryChoice = working_word::territoryChoice;
constexpr int kLookupStatus = working_word::rateLookupStatus;
constexpr int kZeroRate = working_word::zeroRate;
constexpr int kFoundFlag = working_word::minimumStatus;
constexpr int kClassCode = working_real::classCode;
constexpr int kRate = working_real::baseRate;
constexpr int kSecondRate = working_real::secondRate;
// Minimum premiums: the limit table words of the entry are also the items of
// the caller's factor tables that hold the minimums.
constexpr int kPremisesLimitTable = working_word::premisesLimitTable;
constexpr int kProductsLimitTable = working_word::productsLimitTable;
constexpr int kMinimumColumn = 1;
constexpr int kMinimumKind = 22;  // entryWords (slot, 22): 1 for a special combined minimum code

// entryReals (slot, 3) and (4): the entry's minimum and maximum transition ratio.
constexpr int kMinimumRatio = 3;
constexpr int kMaximumRatio = 4;
// FactorMatrix (slot, 2, 12): the exposure in the second column set.
constexpr int kSecondColumnSet = 2;
constexpr int kExposureRow = 12;

int Subline(handover::Image& block) { return block.Int("sublineIndex"); }
int Slot(handover::Image& block) { return block.Int("entryIndex"); }

// Source 1 in the class-entry program: ClassRateValue, which keeps an
// entered rate on subline 2 and gives special classes their second rate.
void TakeLossCost(handover::Image& block, std::string_view record) {
  // Without a territory the rate waits for the rate chain, which reads it
  // again once the territory is chosen.
  if (!SetTerritoryRateColumn(block)) return;
  handover::RealTable workingReals(block, "workingReals");
  const int slot = Slot(block);
  float rate = workingReals[kRate];
  float secondRate = workingReals[kSecondRate];
  const float exposure = handover::RealTable(block, "FactorMatrix")(slot, kSecondColumnSet, kExposureRow);
  rate = ClassRateValue(record, Subline(block), block.Int("rateColumn"), rate,
                        block.Int("policyWords", {kCoverageFormWord}), workingReals[kClassCode], exposure,
                        secondRate);
  workingReals[kRate] = rate;
  workingReals[kSecondRate] = secondRate;
  block.SetInt("workingWords", {kZeroRate}, rate == 0.0f ? 2 : 1);
}

// Source 4 in the class-entry program: class word 19 names the sublines
// whose ratios the class has (1 premises, 2 products, 3 both); an entry on
// another subline reads nothing.
void TakeRatiosOfClassSublines(handover::Image& block, std::string_view record) {
  block.SetInt("rateColumn", {}, 1);
  const int word19 = block.Int("entryWords", {Slot(block), working_word::classWord19});
  const int subline = Subline(block);
  const bool premises = subline == 0 && (word19 == 1 || word19 == 3);
  const bool products = subline == 1 && (word19 == 2 || word19 == 3);
  if (premises || products) TakeRatiosByYear(block, record, subline);
}

}  // namespace

namespace {

// FindClassRates with the record found handed back, so that the lookup reads
// it without copying it out of the block again.
std::int16_t FindClassRatesInto(handover::Image& block, platform::Channels& channels, const BuildRules& rules,
                                std::string& record) {
  int table = 0;
  const std::string name =
      ChooseClassRateFile(table, block.Int("rateSource"), Subline(block), block,
                          block.Int("policyWords", {kCoverageFormWord}),
                          IsBlank(block.Text("fileNames", {kClaimsMadeName})) != 0, RateTableRuleOf(rules));
  handover::IntTable workingWords(block, "workingWords");
  std::int16_t status = workingWords[kLookupStatus];
  std::int16_t found = workingWords[kFoundFlag];
  const int result = FindClassRateRecord(channels, block.Text("directories", {0}), name,
                                         RateTableSizeOf(block, table), record, block.Real("workingReals", {kClassCode}),
                                         status, found);
  block.SetInt("classFound", {}, static_cast<std::int16_t>(result));
  workingWords[kLookupStatus] = status;
  workingWords[kFoundFlag] = found;
  if (result == 1) block.SetText("classHits", {1}, record);
  return status;
}

}  // namespace

std::int16_t FindClassRates(handover::Image& block, platform::Channels& channels, const BuildRules& rules) {
  std::string record;
  return FindClassRatesInto(block, channels, rules, record);
}

bool SetTerritoryRateColumn(handover::Image& block) {
  switch (Subline(block)) {
    case 0: {
      if (block.Int("workingWords", {kTerritoryChoice}) < 1) return false;
      const int row = block.Int("territoryFirst", {0}) + block.Int("workingWords", {kTerritoryChoice}) - 1;
      const std::string& column = block.Text("territoryTable", {row, kTerritoryColumn});
      block.SetInt("rateColumn", {}, platform::RoundToInteger(platform::Val(column)));
      break;
    }
    case 1:
      block.SetInt("rateColumn", {}, block.Int("productsRateColumn"));
      break;
    default:
      return true;
  }
  // Column 0 would read the class code as a rate.
  if (block.Int("rateColumn") < 1) platform::Raise(platform::err::kIllegalFunctionCall);
  return true;
}

void TakeRatiosByColumn(handover::Image& block, std::string_view record) {
  if (!SetTerritoryRateColumn(block)) return;
  const long long column = block.Int("rateColumn");
  const long long year = block.Int("policyWords", {kTransitionYearWord});
  const long long territories = block.Int("territoryCount", {Subline(block)});
  const long long base = 1 + 8 * (column - 1) + 8 * (year - 1) * (territories - 1);
  const int slot = Slot(block);
  const float minimum = ClassRateAt(record, base + 4);
  const float maximum = ClassRateAt(record, base + 8);
  block.SetReal("entryReals", {slot, kMinimumRatio}, minimum);
  block.SetReal("entryReals", {slot, kMaximumRatio}, maximum);
}

void TakeSingleRate(handover::Image& block, std::string_view record) {
  block.SetReal("stepFactor", {}, ClassRateAt(record, 5));
}

void TakeRatiosByYear(handover::Image& block, std::string_view record, int pairSubline) {
  float minimum = 0.0f;
  float maximum = 0.0f;
  ClassRatePair(minimum, maximum, record, block.Int("policyWords", {kTransitionYearWord}), pairSubline);
  const int slot = Slot(block);
  block.SetReal("entryReals", {slot, kMinimumRatio}, minimum);
  block.SetReal("entryReals", {slot, kMaximumRatio}, maximum);
}

void ReadClassRates(handover::Image& block, platform::Channels& channels, const BuildRules& rules) {
  std::string record;
  if (FindClassRatesInto(block, channels, rules, record) != kRateFound || block.Int("rateProbeOnly") == 1) return;
  switch (block.Int("rateSource")) {
    case kSourceLossCost:
      TakeLossCost(block, record);
      break;
    case kSourceRatiosByColumn:
      TakeRatiosByColumn(block, record);
      break;
    case kSourceSingleRate:
      TakeSingleRate(block, record);
      break;
    case kSourceRatiosByYear:
      TakeRatiosOfClassSublines(block, record);
      break;
    default:
      break;
  }
}

std::int16_t ReadClassRatesKeepingStatus(handover::Image& block, platform::Channels& channels,
                                         const BuildRules& rules) {
  handover::IntTable workingWords(block, "workingWords");
  const std::int16_t status = workingWords[kLookupStatus];
  const std::int16_t found = workingWords[kFoundFlag];
  ReadClassRates(block, channels, rules);
  const std::int16_t own = workingWords[kLookupStatus];
  workingWords[kLookupStatus] = status;
  workingWords[kFoundFlag] = found;
  return own;
}

void LookUpClassMinimum(handover::Image& block) {
  const int slot = Slot(block);
  const int subline = Subline(block);
  block.SetReal("stepFactor", {}, 0.0f);
  block.SetInt("minimumNotAsked", {}, 0);
  block.SetInt("entryWords", {slot, kMinimumKind}, 0);
  handover::RealTable classFactorTable(block, "classFactorTable");
  float minimum = 0.0f;
  if (LookupKeyValue(classFactorTable, block.Real("workingReals", {kClassCode}), minimum) != 0) {
    block.SetInt("entryWords", {slot, kMinimumKind}, 1);
    if (subline == 1) {
      // On products the entry then has no minimum of its own, and none is asked.
      block.SetInt("minimumNotAsked", {}, -1);
      minimum = 0.0f;
    }
  } else {
    const int item = subline == 1 ? kProductsLimitTable : kPremisesLimitTable;
    // Limit tables 1 to 3 have minimums; any other row is another table's.
    const int limitTable = block.Int("workingWords", {item});
    if (limitTable < 1 || limitTable > 3) platform::Raise(platform::err::kIllegalFunctionCall);
    minimum = FactorTableValue(block, item, limitTable - 1, kMinimumColumn);
  }
  block.SetReal("stepFactor", {}, minimum);
}

}  // namespace glrate::rating
