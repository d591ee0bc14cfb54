// The rates of the current class entry from the class-rate files, and its
// minimum premium from the caller's tables.
//
// A lookup reads the class-rate record of the entry's class for one of four
// rate sources and takes from it what that source provides. The worksheet
// re-rates an entry with its own copy of the lookup, which reads the record
// the same way and differs only in what sources 1 and 4 take; so the steps
// that both copies run are offered on their own below.
#pragma once

#include <cstdint>
#include <string_view>

#include "handover/image.h"
#include "platform/channels.h"
#include "rating/build_rules.h"

namespace glrate::rating {

// rateSource: what a lookup takes, and from which file (ChooseClassRateFile).
inline constexpr int kSourceLossCost = 1;        // the loss cost of the entry's column
inline constexpr int kSourceRatiosByColumn = 2;  // transition ratios by column and year
inline constexpr int kSourceSingleRate = 3;      // one value, the premises exclusion rate
inline constexpr int kSourceRatiosByYear = 4;    // transition ratios by year

// The class-rate record of classCode for rateSource (1..4), and what that
// source takes from it into the working set and the slot of entryIndex:
//  1: rateColumn by the territory; workingReals (10) the loss cost (an
//     entered rate on subline 2 stays), workingReals (25) the second rate
//     of a special class, workingWords (8) 2 when the rate is 0, else 1;
//  2: rateColumn by the territory; entryReals (slot, 3) and (4) the minimum
//     and maximum ratio of that column and transitionYear;
//  3: stepFactor the record's first value;
//  4: rateColumn 1; the pair of transitionYear when class word 19 gives
//     ratios on the subline (1 on subline 0, 2 on subline 1, 3 on both).
// Nothing is taken when the class is not in the file (status 2) or when
// rateProbeOnly is 1. A missing file is error 53; a value outside the record
// is error 5.
void ReadClassRates(handover::Image& block, platform::Channels& channels, const BuildRules& rules);

// ReadClassRates for a lookup that is not the entry's own (the exclusion
// rate, the transition ratios, the direct-mode probe): the entry's rate-lookup
// status and found flag, workingWords (6) and (9), keep their values, so an
// entered minimum stays marked as entered. Returns the lookup's own status.
std::int16_t ReadClassRatesKeepingStatus(handover::Image& block, platform::Channels& channels,
                                         const BuildRules& rules);

// The minimum premium of the entry into stepFactor. A special combined
// minimum code of classFactorTable makes entryWords (slot, 22) 1 and gives
// the table's value / 1000, except on subline 1, where the minimum is 0 and
// minimumNotAsked -1. Any other code takes column 1 of the caller's factor
// table 16 (sublines 0 and 2) or 17 (subline 1) at the row of the entry's
// limit table, workingWords (16) or (17); a limit table outside 1..3 is
// error 5.
void LookUpClassMinimum(handover::Image& block);

// --- The steps of a lookup ---

// Reads the record of classCode (workingReals (0)) from the file of
// rateSource, with the build's rule for the rate table. classFound := 1 when
// found, else 0; workingWords (6) the status (1 found, 2 not) and (9) 1 when
// found; the record found goes into classHits (1), which is left as it was
// otherwise. Returns the status.
std::int16_t FindClassRates(handover::Image& block, platform::Channels& channels, const BuildRules& rules);

// rateColumn := the column of the entry's territory: on subline 0 the
// number in column 3 of its row of territoryTable, on subline 1
// productsRateColumn; on subline 2 it stays. False, and rateColumn left as
// it was, on subline 0 while the entry has no territory yet (a code typed
// in direct class-code mode is looked up before its territory is asked):
// there is no column to read then. A column below 1 (a territory row
// without its column digit) is error 5: there is no such rate to read.
bool SetTerritoryRateColumn(handover::Image& block);

// Source 2: the minimum and maximum ratio of rateColumn in transitionYear
// into entryReals (slot, 3) and (4). A year's ratios follow those of the
// year before, (territoryCount (subline) - 1) pairs further on.
void TakeRatiosByColumn(handover::Image& block, std::string_view record);

// Source 3: stepFactor := the record's first value.
void TakeSingleRate(handover::Image& block, std::string_view record);

// Source 4: the pair of transitionYear into entryReals (slot, 3) and (4),
// the products pair when pairSubline is 1, else the premises pair.
void TakeRatiosByYear(handover::Image& block, std::string_view record, int pairSubline);

}  // namespace glrate::rating
