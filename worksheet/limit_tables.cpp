/*
 * Looks up the policy's limit and deductible amounts in the factor tables and writes the matching
 * factors and codes into the block. For limits, each subline's two amounts are found in their
 * lists, the two positions select a table cell, and the results are stored singly or combined by
 * bands, depending on the limits kind. For deductibles, one list position selects a row of
 * factors. The Load routines clear the search results before calling the Build routines, and
 * values pass through Pick or PickOverride so that entered ones can stand.
 */
#include "worksheet/limit_tables.h"

#include <array>
#include <vector>

#include "handover/views.h"
#include "platform/basic_math.h"
#include "rating/factor_tables.h"
#include "rating/overrides.h"
#include "rating/rounding.h"
#include "rating/step_words.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace {

// limitChoiceWords (b, L, w).
constexpr int kListTable = 0;
// Parts 1 and 2 use neighbouring words: how set in 1 and 2, position in 3 and 4, found in 5 and 6.
constexpr int kHowSet = 1;    // + part - 1
constexpr int kPosition = 3;  // + part - 1
constexpr int kFoundFlag = 5; // + part - 1
// Lies outside words 1 to 6, which LoadLimitFactorTables clears, so a code already held is still
// there when Pick weighs it.
constexpr int kCodeValue = 8;
constexpr int kHowSetByWorksheet = 2;
// deductibleWords (b, w).
constexpr int kDeductibleTable = 0;
constexpr int kDeductiblePosition = 2;
constexpr int kDeductibleFound = 3;
constexpr int kDeductibleBasis = 4;  // 1 = the factors are not refreshed
constexpr int kDeductibleAmount = 5;
constexpr int kDeductibleCode = 6;
constexpr int kDeductibleChange = 7;  // 1..5 = the deductible is in force
constexpr int kNoDeductible = 1;

// Factor tables by number.
constexpr int kPremisesLimitTables = 1;  // 1..3, sublines 0 and 2
constexpr int kProductsLimitTables = 4;  // 4..6, subline 1
constexpr int kPremisesCombination = 14;
constexpr int kProductsCombination = 15;
constexpr int kPremisesDeductibles = 5;  // + kind
constexpr int kProductsDeductibles = 8;  // + kind
// Row 0 of limit factor tables 1..6 at the chosen row lands in
// sublineResultWords (3, t - 1).
constexpr int kLimitCodeRowWords = 3;
// A limit not in the list takes its code row by the first of these
// thresholds (in thousands) above the limit-0 aggregate.
constexpr std::array<int, 3> kCodeRowThresholds = {100, 200, 300};
constexpr int kLastCodeRow = 8;
constexpr int kFactorScale = 100;
constexpr float kDeductibleScale = 1000.0f;
constexpr int kBands = 5;
constexpr int kPart1 = 1;
constexpr int kPart2 = 2;

int FirstLimitTable(int b) { return b == 1 ? kProductsLimitTables : kPremisesLimitTables; }

// The amount list of a limit list table: row 1 for part 1, row 0 for part 2.
std::vector<std::int16_t> LimitList(handover::Image& block, int table, int part) {
  const int row = part == kPart1 ? 1 : 0;
  const int n = rating::FactorTableValue(block, table, row, 0);
  std::vector<std::int16_t> list{static_cast<std::int16_t>(n)};
  for (int i = 1; i <= n; ++i) list.push_back(rating::FactorTableValue(block, table, row, i));
  return list;
}

// The whole number of a value, as the table words hold them.
std::int16_t Whole(float x) { return static_cast<std::int16_t>(platform::RoundToInteger(x)); }

struct LimitPlaces {
  ListPlace part1;
  ListPlace part2;
  bool BothFound() const { return part1.found == 1 && part2.found == 1; }
};

LimitPlaces FindLimitPositions(RatingContext& ctx, handover::IntTable& limitChoiceWords, int b, int L) {
  LimitPlaces places;
  for (int part : {kPart2, kPart1}) {
    // Each limit has two words, part 1 then part 2, and subline 1 starts four words later: subline
    // 1, limit 1, part 2 is at offset 4 + 2 + 1 = 7. Sublines 0 and 2 read the same amounts.
    const int amount = ctx.policyWords[policy_word::limitAmounts + 2 * L + 4 * (b == 1) + (part == kPart2)];
    const ListPlace place = FindInAmountList(LimitList(ctx.block, limitChoiceWords(b, L, kListTable), part), amount);
    limitChoiceWords(b, L, kHowSet + part - 1) = kHowSetByWorksheet;
    limitChoiceWords(b, L, kPosition + part - 1) = place.position;
    limitChoiceWords(b, L, kFoundFlag + part - 1) = place.found;
    (part == kPart1 ? places.part1 : places.part2) = place;
  }
  return places;
}

void ComputeLimitFactors(RatingContext& ctx, handover::IntTable& limitChoiceWords, int b, int L,
                         const LimitPlaces& places, std::array<float, 6>& reals) {
  // Zeros stand for no factor: BuildLimitFactorTables then leaves the stored factors as they are.
  if (!places.BothFound()) {
    for (int i = 0; i < 3; ++i) reals[3 * L + i] = 0.0f;
    return;
  }
  const int t0 = FirstLimitTable(b);
  // Table rows go in pairs, factors in the even row and the code in the row after it. Part 2 at
  // position 3 and part 1 at position 2 read row 6, column 1, with the code in row 7.
  const int r = 2 * places.part2.position;
  const int c = places.part1.position - 1;
  for (int i = 0; i < 3; ++i) {
    // The table holds hundredths: 125 is a factor of 1.25.
    reals[3 * L + i] = static_cast<float>(rating::FactorTableValue(ctx.block, t0 + i, r, c)) / kFactorScale;
  }
  const float code = ctx.Pick(limitChoiceWords(b, L, kCodeValue),
                              static_cast<float>(rating::FactorTableValue(ctx.block, t0, r + 1, c)));
  limitChoiceWords(b, L, kCodeValue) = Whole(code);
}

void SelectLimitRows(RatingContext& ctx, int b, const LimitPlaces& places) {
  int r = -1;
  const int doubled = 2 * places.part2.position;
  if (places.BothFound()) {
    // Positions 1 to 4 give rows 2, 4, 6 and 8; later positions stay at 8.
    r = doubled >= 10 ? kLastCodeRow : doubled;
  } else {
    const int aggregate = ctx.policyWords[policy_word::limitAmounts + 1 + 4 * (b == 1)];
    for (std::size_t i = 0; i < kCodeRowThresholds.size() && r < 0; ++i) {
      // An aggregate of 150 is first exceeded by 200, the second threshold, and so takes row 4.
      // One of 300 or more passes them all, and r stays negative for the test below.
      if (kCodeRowThresholds[i] > aggregate) r = 2 * static_cast<int>(i + 1);
    }
    if (r < 0 && doubled >= 10) r = kLastCodeRow;
  }
  // With no row chosen, the code words keep what they held.
  if (r < 0) return;
  const int t0 = FirstLimitTable(b);
  for (int t = t0; t < t0 + 3; ++t) {
    // Tables 1 to 3 fill words 0 to 2 and tables 4 to 6 fill words 3 to 5, so sublines 0 and 2
    // write to the same words.
    ctx.sublineResultWords(kLimitCodeRowWords, t - 1) = rating::FactorTableValue(ctx.block, t, r, 0);
  }
}

}  // namespace

// The first match wins if an amount is listed twice. The span's size bounds the search as well as
// the count, and an empty list gives position 1, not found.
ListPlace FindInAmountList(std::span<const std::int16_t> list, int amount) {
  const int n = list.empty() ? 0 : list[0];
  for (int i = 1; i <= n && i < static_cast<int>(list.size()); ++i) {
    if (list[i] == amount) return {i, 1};
  }
  return {n + 1, 2};
}

void LoadLimitFactorTables(RatingContext& ctx) {
  handover::IntTable limitChoiceWords(ctx.block, "limitChoiceWords");
  for (int b = 0; b <= 2; ++b) {
    for (int L = 0; L <= 1; ++L) {
      // Done for every subline, even one whose status makes the build return at once, so no old
      // search result remains.
      for (int w = 1; w <= 6; ++w) limitChoiceWords(b, L, w) = 0;
    }
    BuildLimitFactorTables(ctx, b);
  }
}

void BuildLimitFactorTables(RatingContext& ctx, int b) {
  const int status = ctx.policyWords[b];
  if (status < 1 || status > 5) return;
  handover::IntTable limitChoiceWords(ctx.block, "limitChoiceWords");
  const int kind = ctx.policyWords[policy_word::limitsKind];
  // The factors of limit 0 and of limit 1, for the limit tables 1..3.
  std::array<float, 6> reals{};
  // Limit L fills reals 3 * L to 3 * L + 2; the upper half stays 0 except under kind 2.
  for (int L = 0; L <= (kind == 2 ? 1 : 0); ++L) {
    const LimitPlaces places = FindLimitPositions(ctx, limitChoiceWords, b, L);
    ComputeLimitFactors(ctx, limitChoiceWords, b, L, places, reals);
    SelectLimitRows(ctx, b, places);
  }
  if (kind == 1) {
    handover::RealTable limitFactorsKind1(ctx.block, "limitFactorsKind1");
    for (int i = 0; i < 3; ++i) {
      if (reals[i] != 0.0f) limitFactorsKind1(b, i) = ctx.Pick(limitFactorsKind1(b, i), reals[i]);
    }
  } else if (kind == 2) {
    handover::RealTable limitFactorsKind2(ctx.block, "limitFactorsKind2");
    const int combination = b == 1 ? kProductsCombination : kPremisesCombination;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < kBands; ++j) {
        if (!(reals[i] > 0.0f && reals[i + 3] != 0.0f)) continue;
        const float A = rating::FactorTableValue(ctx.block, combination, j, 0);
        const float B = rating::FactorTableValue(ctx.block, combination, j, 1);
        const float C = rating::FactorTableValue(ctx.block, combination, j, 2);
        // Only the weighted sum is rounded; C is added afterwards. With A 80, B 20, C 5 and
        // factors 1.5 and 2, the sum is 1.2 + 0.4 = 1.6 and the result 1.65.
        const float v = rating::Round3(A * reals[i] / kFactorScale + B * reals[i + 3] / kFactorScale) +
                        C / kFactorScale;
        limitFactorsKind2(b, i, j) = ctx.Pick(limitFactorsKind2(b, i, j), v);
      }
    }
  }
}

void LoadDeductibleFactorTables(RatingContext& ctx) {
  handover::IntTable deductibleWords(ctx.block, "deductibleWords");
  handover::IntTable deductibleKind(ctx.block, "deductibleKind");
  for (int b = 0; b <= 1; ++b) {
    // Stops at word 3, as words 4 to 7 carry the basis, amount, code and change that the steps
    // below read.
    for (int w = 0; w <= 3; ++w) deductibleWords(b, w) = 0;
    const int change = deductibleWords(b, kDeductibleChange);
    if (deductibleKind[b] > kNoDeductible && change >= 1 && change <= 5) BuildDeductibleFactors(ctx, b);
  }
}

void BuildDeductibleFactors(RatingContext& ctx, int b) {
  handover::IntTable deductibleWords(ctx.block, "deductibleWords");
  handover::RealTable deductibleFactors(ctx.block, "deductibleFactors");
  // The kind is added to a base: kind 2 uses table 7 on subline 0 and table 10 on subline 1.
  const int id = handover::IntTable(ctx.block, "deductibleKind")[b] +
                 (b == 1 ? kProductsDeductibles : kPremisesDeductibles);
  deductibleWords(b, kDeductibleTable) = id;
  // Rows 0..n-1 hold the standard amounts, n = 1 + the table's count.
  const int n = 1 + rating::FactorTableCount(ctx.block, id);
  std::vector<std::int16_t> list{static_cast<std::int16_t>(n)};
  for (int r = 0; r < n; ++r) list.push_back(rating::FactorTableValue(ctx.block, id, r, 0));
  const ListPlace place = FindInAmountList(list, deductibleWords(b, kDeductibleAmount));
  deductibleWords(b, kDeductiblePosition) = place.position;
  deductibleWords(b, kDeductibleFound) = place.found;
  // An unlisted amount leaves factors and code untouched; the position past the end and found = 2
  // are already stored.
  if (place.found != 1) return;
  // Table values give way to the user's own deductible factors unless a
  // policy change is pending.
  const int lock = ctx.stepWords[rating::step_word::policyChangeWord] != 0 ? ctx.Lock() : 0;
  const int r = place.position - 1;
  // Basis 1 holds back the factors only; the code below is refreshed either way.
  if (deductibleWords(b, kDeductibleBasis) != 1) {
    for (int f = 0; f < 3; ++f) {
      // A row holds the amount, the code and then three factors in thousandths, hence f + 2: a
      // word of 50 is 0.05.
      const float factor = static_cast<float>(rating::FactorTableValue(ctx.block, id, r, f + 2)) / kDeductibleScale;
      deductibleFactors(b, f) = rating::PickOverride(deductibleFactors(b, f), factor, lock);
    }
  }
  const float code = rating::PickOverride(deductibleWords(b, kDeductibleCode),
                                          static_cast<float>(rating::FactorTableValue(ctx.block, id, r, 1)), lock);
  deductibleWords(b, kDeductibleCode) = Whole(code);
}

}  // namespace glrate::worksheet
