// The table work both programs repeat: clearing the in-memory class entries,
// moving a subline's data between its policy tables and the working set, the
// class-code bands and keyed factors, the factor by year, the special
// classes, and the small helpers of the worksheet's factor listings. They
// take their tables by reference and keep no state. Block members go through
// the views, so an index outside a member's bounds is error 9; the listing
// helpers' lists are the worksheet's own and check their indices the same way.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "handover/views.h"
#include "platform/channels.h"
#include "rating/bits.h"  // HasBit7or8, the premises exclusion test, lives there
#include "rating/build_rules.h"

namespace glrate::rating {

// --- Class entries and the working set ---

// Whether ClearClassEntries clears all three factor columns: the WV, CW
// release-2 and TX class-entry builds of edition 18 do; the others leave
// column 2 to the entry that fills it.
bool ClearsAllFactorColumns(const BuildRules& rules);

// Slots 0..n: words 0..29 := 0, texts 0..4 := "", values 0..9 := 0, factor
// columns 0..1 (or all) rows 0..22 := 0, the slot's whole loss cost matrix
// := 0. A negative n clears nothing; n past the last slot is error 9.
void ClearClassEntries(int n, handover::IntTable& entryWords, handover::TextTable& entryTexts,
                       handover::RealTable& entryReals, handover::RealTable& FactorMatrix,
                       handover::RealTable& LossCostMatrix, const BuildRules& rules);

// Texts 0..4 := "", words 0..30 := 0, values 0..30 := 0.
void ClearEntryWork(handover::IntTable& workingWords, handover::TextTable& workingTexts,
                    handover::RealTable& workingReals);

// The subline's deductible into the working set: kind into word 0, words 4..6,
// factors into values 0..2.
void LoadEntryToWork(int s, handover::IntTable& deductibleKind, handover::IntTable& deductibleWords,
                     handover::RealTable& deductibleFactors, handover::IntTable& workingWords,
                     handover::RealTable& workingReals);
// The same items exchanged both ways.
void SwapEntryWork(int s, handover::IntTable& deductibleKind, handover::IntTable& deductibleWords,
                   handover::RealTable& deductibleFactors, handover::IntTable& workingWords,
                   handover::RealTable& workingReals);

// Exchanges working words 12..20 with policyWords 12..20, working words 0..1
// with limitChoiceWords(s, 0..1, 8), working values 3..5 with
// limitFactorsKind1(s, 0..2) and 6..8 with limitFactorsKind2(s, 0..2, 0).
// Every build works on the subline's own row: one that wrote row 0 for
// another subline would put that subline's limits over premises/operations'.
void SwapEntryDetail(handover::IntTable& policyWords, handover::IntTable& limitChoiceWords,
                     handover::RealTable& limitFactorsKind1, handover::RealTable& limitFactorsKind2,
                     handover::IntTable& workingWords, handover::RealTable& workingReals, int s);

// --- Lookups ---

// The first band 0..4 whose low and high class codes hold the code; 1 when
// none does.
std::int16_t ClassCodeBand(float class_code, handover::RealTable& classCodeBands);

// Rows 1..NEAR(T(0, 0) + 1) of the class factor table searched for the class
// code: -1 and value := factor / 1000 at the first row that holds it, else 0
// and value := 0. A row count past the table's last row is error 9 once the
// search gets there.
std::int16_t LookupKeyValue(handover::RealTable& classFactorTable, float class_code, float& value);

// 1 when the flag text read as a word (its first two bytes; a shorter text is
// error 5) is 1; else T(column, NEAR(VAL(year) - 1)) of the subline's rows:
// 0..2 for sublines 0 and 1, 3..5 for subline 2.
float FactorByYear(int subline, std::string_view year_text, int column, std::string_view flag_text,
                   handover::RealTable& table);

// -1 for the classes whose excess exposure is rated separately: 27111, 27112,
// 16291 and 16292.
std::int16_t IsSpecialClass(float class_code);

// Whether the loss-cost reduction applies under the rule's mode: mode 0 or 1
// not when bit 2 of the mask is set; mode 2 not when bit 0 or 1 is; -1
// otherwise and for any other mode.
std::int16_t RuleApplies(int mode, std::int16_t mask);

// --- The worksheet's listing helpers ---

// list(0..n) := 0; n past the list's end is error 9.
void ClearIntList(std::span<std::int16_t> list, int n);

// The sublines' totals (4 singles a subline, subline s at 4s) summed over
// sublines 0..2: item 2, the subline total, and item 3, the return or
// additional premium.
float SumColumn2(handover::RealTable& totals);
float SumColumn3(handover::RealTable& totals);

// 1, 1, 10, 100, ... 1000000 for premium-base codes 1..8; 1 for any other
// code, so that a stray code leaves an exposure as it is.
float ExposureDivisor(int premium_base_code);

// For i 0..n with bit i of the mask set: names(i) and, except for 7 and 8
// (the premises exclusions, which have no factor), two blanks and
// values(i) / 1000 as "##.###"; one line each. Then one empty line.
void PrintFactorList(int n, std::int16_t mask, handover::TextTable& names,
                     handover::IntTable& values, platform::Channels& channels, int channel);

// The rows of an entry's factor listing. With show_all every row 0..last is
// listed; otherwise rows are shown or hidden by kind, walking up from last,
// and a kind-4 row only when a row of kind 1..3 was shown since the last row
// of kind 0 or 4. The shown rows end up at the front of rows in order; last
// becomes the last one's index, -1 when none. Kinds and values come from the
// policy's lists when use_policy is set, else from the entry's. last is
// clamped to the shortest list, so no row past a list is read or written.
struct FactorRowSource {
  std::span<const std::int16_t> kinds;
  std::span<const float> values;
};
void BuildFactorRowList(std::span<std::int16_t> rows, bool show_all, int& first, int& last,
                        FactorRowSource entry, FactorRowSource policy, bool use_policy);

// list(i) := i and list(i) := -1; i outside the list is error 9.
void SetRowIndex(std::span<std::int16_t> list, int i);
void SetRowFlag(std::span<std::int16_t> list, int i);

// 1 when 0 < x < 4, else 0.
std::int16_t IsKind1to3(int x);

// x with 3, 2, 1 or 0 decimals by its size (x itself, not its absolute value).
void PrintRateAuto(float x, platform::Channels& channels, int channel);
// The format PrintRateAuto picks.
std::string_view RateAutoFormat(float x);

}  // namespace glrate::rating
