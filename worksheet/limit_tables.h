// The sublines' increased-limits factors and deductible factors, refreshed
// from the calling program's factor tables before a rating pass. Factors the
// user entered (stored negative) survive through PickOverride.
#pragma once

#include <cstdint>
#include <span>

#include "worksheet/rating_context.h"

namespace glrate::worksheet {

// A place in an amount list: the 1-based position and 1, or n + 1 and 2
// when the amount is not listed.
struct ListPlace {
  int position = 0;
  std::int16_t found = 2;
};
// list (0) is the count n, list (1..n) the amounts.
ListPlace FindInAmountList(std::span<const std::int16_t> list, int amount);

// For sublines 0..2: limitChoiceWords (b, L, 1..6) cleared for both limits,
// then BuildLimitFactorTables (b).
void LoadLimitFactorTables(RatingContext& ctx);
// Only for a subline in status 1..5: the list places of both parts of limit
// 0 (and limit 1 under limits kind 2), the limit factors they select, the
// limit code rows, and the subline's factors of its limits kind.
void BuildLimitFactorTables(RatingContext& ctx, int b);

// For sublines 0 and 1 (subline 2's deductible comes only from the
// class-entry program): deductibleWords (b, 0..3) cleared, then
// BuildDeductibleFactors (b) for a deductible in force of a kind above 1.
void LoadDeductibleFactorTables(RatingContext& ctx);
void BuildDeductibleFactors(RatingContext& ctx, int b);

}  // namespace glrate::worksheet
