// A class entry's block of the worksheet: its identification lines, and per
// rate column the rate development and the factor table or factor lines.
#include <cmath>
#include <string>

#include "platform/basic_text.h"
#include "platform/print_using.h"
#include "rating/bits.h"
#include "rating/factor_tables.h"
#include "rating/formatting.h"
#include "rating/justify.h"
#include "rating/rounding.h"
#include "rating/table_helpers.h"
#include "worksheet/rating_pass.h"
#include "worksheet/worksheet_output.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {
namespace {

namespace ew {
// Word numbers within a slot's row of entryWords, used as the second subscript after the slot.
constexpr int entryNumber = 0;
constexpr int subline = 1;
constexpr int locationNumber = 3;
constexpr int territory = 5;
constexpr int entryKind = 6;
constexpr int codeText = 7;
constexpr int rateKind = 8;         // columns 0 and 2
constexpr int rateKindColumn1 = 9;  // column 1
constexpr int exposureFlag = 11;    // 1 = no amount
constexpr int transitionAnswer = 12;
constexpr int premiumBase = 15;
constexpr int limitsTable = 16;     // 17 on subline 1
constexpr int optionBits = 18;
constexpr int adjustedPayrollFlag = 25;
}  // namespace ew

namespace er {
// Places in a slot's row of entryReals, again the second subscript after the slot.
constexpr int classCode = 0;
constexpr int oldExposure = 1;
constexpr int exposure = 2;
constexpr int minimumRatio = 3;
constexpr int maximumRatio = 4;
constexpr int ratio = 5;
constexpr int adjustment = 6;
constexpr int adjustedPayroll = 7;
}  // namespace er

// This and kFormulaKind are values of the entryKind word. kRatedKind has the same value 2 but is
// compared with the two rate kind words, so the constants are not interchangeable.
constexpr int kDummyCode = 2;
constexpr int kFormulaKind = 3;
constexpr int kRatedKind = 2;
constexpr int kProductsIncludedBit = 1;
constexpr int kPieceLength = 70;
constexpr int kMostPieces = 5;
constexpr int kSuppressedDevelopment = 2;
constexpr int kAdjustedPayrollTable = 25;
constexpr int kColumnHeadingRow = 50;  // substText (50 + column)
constexpr int kHeadingTailRow = 34;
constexpr std::string_view kWholeAmount = "#########";
constexpr std::string_view kTransitionIndent = "             ";
constexpr std::string_view kDevelopmentPrefix = "   Rate Development: ";

std::string Printed(float x) { return platform::PrintedNumber(x); }

std::string Amount9(float x) { return platform::FormatUsing(kWholeAmount, platform::UsingItem(x)); }

// Takes row, column, slot, while FactorMatrix is subscripted slot, column, row; swapping two
// arguments still compiles and reads another factor.
float F(handover::Image& b, int row, int column, int slot) { return b.Real("FactorMatrix", {slot, column, row}); }

// The number text with at least `decimals` decimals, nine wide; a text too
// long for nine shows as a lone 0.
std::string DevelopmentNumber(float value, int decimals) {
  const float v = std::fabs(value);
  std::string t = platform::NumberText(v);
  const std::size_t point = t.find('.');
  // Digits after the point, or -1 without one, which then gets a point and all its zeros. The text
  // 12.5 with three decimals asked for has 1 and becomes 12.500.
  const int have = point == std::string::npos ? -1 : static_cast<int>(t.size() - point - 1);
  if (have < 0) {
    t += "." + std::string(decimals, '0');
  } else if (have < decimals) {
    t += std::string(decimals - have, '0');
  }
  if (v < 1) t[0] = '0';
  // Tested after the zeros are added: an eight-character text with one decimal grows to ten when
  // three are asked for, and so gives way to the 0.
  if (t.size() > 9) return "        0";
  return rating::PadLeft(9, t);
}

}  // namespace

// Two decimals are a floor and not a rounding: a value whose text has more keeps them, and the
// sign is dropped.
std::string RateDevelopmentValue(float value) { return DevelopmentNumber(value, 2); }
std::string RateDevelopmentMultiplier(float value) { return DevelopmentNumber(value, 3); }

// Prints straight from the block's slots. The groupSize word is the last slot number and not a
// count, hence the inclusive loop; a slot with entry number 0 is passed over.
void PrintClassEntries(WorksheetOutput& out) {
  handover::Image& b = out.block();
  const int last = b.Int("policyWords", {policy_word::groupSize});
  for (int slot = 0; slot <= last; ++slot) {
    if (b.Int("entryWords", {slot, ew::entryNumber}) == 0) continue;
    // The block's current entry and subline are set before the slot is printed, and stay at the
    // last printed slot when the loop ends.
    b.SetInt("entryIndex", {}, static_cast<std::int16_t>(slot));
    b.SetInt("sublineIndex", {}, b.Int("entryWords", {slot, ew::subline}));
    PrintClassEntryLines(out, slot);
    PrintEntryRating(out, slot);
  }
}

// Only reads the block. The heading line comes first under its own colour and device; the other
// lines follow, each group reserving its room before it prints.
void PrintClassEntryLines(WorksheetOutput& out, int slot) {
  handover::Image& b = out.block();
  const int subline = b.Int("entryWords", {slot, ew::subline});
  out.Reserve(1, 7);
  out.Colour(3);
  out.Device(2);
  // The code text is found in two steps: the slot's codeText word is itself the subscript into
  // entryCodeTexts.
  std::string line = "Code Number" + Printed(b.Int("entryWords", {slot, ew::entryNumber})) +
                     Printed(b.Real("entryReals", {slot, er::classCode})) + " " +
                     b.Text("entryCodeTexts", {b.Int("entryWords", {slot, ew::codeText})});
  const int location = b.Int("entryWords", {slot, ew::locationNumber});
  if (location != 0) line += " Location" + Printed(location);
  // Any subline other than 0 and 1 takes the last label. The products-included bit is looked at on
  // subline 0 alone.
  line += subline == 0 ? " Prem/Ops (334) " : subline == 1 ? " Products (336) " : " O.C.P. (335)   ";
  if (subline == 0 && rating::TestBit(b.Int("entryWords", {slot, ew::optionBits}), kProductsIncludedBit)) {
    line += "(Inc. Prod) ";
  }
  if (b.Int("entryWords", {slot, ew::entryKind}) == kDummyCode) line += " Dummy Code";
  out.Line(line);
  // Switched before the next line goes out, so that colour 3 and device 2 apply to the heading
  // line alone.
  out.Colour(0);
  out.Device(3);

  out.Reserve(1);
  // The status is looked up by entry number, not by slot: entryRecordTable (entry, 2) gives the
  // subscript into statusTexts.
  if (!out.ReturnPremiumMode()) {
    const int entry = b.Int("entryWords", {slot, ew::entryNumber});
    out.Line("Rev. " + b.Text("entryTexts", {slot, 3}) + " " +
             b.Text("statusTexts", {b.Int("entryRecordTable", {entry, 2})}));
  }

  PrintDescriptionLines(out, slot, kPrintDescriptionLimit);

  out.Reserve(1);
  // Zeros go in front and the last three characters are kept: a text of 12 becomes 00012 and
  // prints as (012). A longer number would lose its leading digits.
  const std::string territory = "000" + rating::NumberText(b.Int("entryWords", {slot, ew::territory}));
  out.Line("(" + territory.substr(territory.size() - 3) + ") " + b.Text("entryTexts", {slot, 1}).substr(0, 70));

  const std::string locationCode = b.Text("entryTexts2", {slot, 1});
  if (rating::IsBlank(locationCode) == 0) {
    out.Reserve(1);
    out.Line(std::string(out.rules().LocationCodeLabel) + locationCode);
  }

  out.Reserve(2);
  // Table numbers count from 1 and the labels from 0, so table 3 on subline 0 reads factorLabels
  // (0, 2). Subline 1 has its own word and its own label row.
  const int table = b.Int("entryWords", {slot, subline == 1 ? ew::limitsTable + 1 : ew::limitsTable});
  line = "Limits Table: " + b.Text("factorLabels", {subline == 1 ? 1 : 0, table - 1});
  line += " Premium Base: " + b.Text("premiumBaseNames", {b.Int("entryWords", {slot, ew::premiumBase}) - 1}) + " (" +
          b.Text("entryTexts", {slot, 2}) + ")" + " Amount:";
  // CheckEntryExposure puts 1 in this word when the exposure of column 0 is not above 0; no amount
  // is printed then.
  if (b.Int("entryWords", {slot, ew::exposureFlag}) == 1) {
    line += " If Any ";
  } else {
    float amount = b.Real("entryReals", {slot, er::exposure});
    // Only a subline-2 entry has a second column of its own; another
    // entry's slot may still hold an earlier entry's.
    if (b.Int("secondColumnFlag") != 0 && subline == 2) amount += F(b, row::exposure, column::second, slot);
    line += Amount9(amount);
  }
  out.Line(line);

  if (b.Int("entryWords", {slot, ew::transitionAnswer}) == 1) PrintTransitionEligibility(out, slot);
  out.Line();
}

// Prints the description in pieces of at most 70 characters. Both limit and kMostPieces cap the
// number of pieces, and text beyond the cap is dropped. A text of exactly 70 is not split.
void PrintDescriptionLines(WorksheetOutput& out, int slot, int limit) {
  std::string rest = out.block().Text("entryTexts", {slot, 0});
  int printed = 0;
  while (printed < kMostPieces && printed < limit) {
    if (static_cast<int>(rest.size()) > kPieceLength) {
      const std::string first = rest.substr(0, kPieceLength);
      const std::size_t blank = first.rfind(' ');
      // The break falls just after the last blank: with that blank at index 64 the piece is 65
      // characters and the rest starts with the next word. Without a blank the cut is at 70, so
      // the loop always moves on.
      const std::size_t cut = blank == std::string::npos ? kPieceLength : blank + 1;
      // Two leading blanks on a long rest end the description before the piece is printed; a rest
      // of 70 characters or fewer has its leading blanks stripped instead.
      if (first.compare(0, 2, "  ") == 0) return;
      out.Reserve(1);
      out.Line(first.substr(0, cut));
      ++printed;
      rest = rest.substr(cut);
    } else {
      // This test must come first: with nothing but blanks left, find_first_not_of gives npos, and
      // substr throws on that.
      if (rating::IsBlank(rest) != 0) return;
      out.Reserve(1);
      out.Line(rest.substr(rest.find_first_not_of(' ')));
      return;
    }
  }
}

// Has three layouts. With adjusted payroll, subline 0 shows the payroll as the old exposure base
// together with its product, and subline 1 puts a payroll line ahead of the usual ones; every
// other case prints the usual lines alone.
void PrintTransitionEligibility(WorksheetOutput& out, int slot) {
  handover::Image& b = out.block();
  const int subline = b.Int("entryWords", {slot, ew::subline});
  const bool adjusted =
      out.rules().AdjustedPayrollTransition && b.Int("entryWords", {slot, ew::adjustedPayrollFlag}) == 1;
  const float adjustment = b.Real("entryReals", {slot, er::adjustment});
  // The test is on the unrounded adjustment, while the ratio line prints it through Round3: 1.0004
  // reads as Eligible although its printed adjustment is 1.
  const std::string eligibility =
      std::string("Trans ") + (adjustment == 1.0f ? "Ineligible" : "Eligible") + " Old Exp. Base:";
  const std::string minMax = " Min: " + Printed(b.Real("entryReals", {slot, er::minimumRatio})) + "  Max: " +
                             Printed(b.Real("entryReals", {slot, er::maximumRatio}));
  const std::string ratio = " Ratio: " + Printed(b.Real("entryReals", {slot, er::ratio})) + "    Adj: " +
                            Printed(rating::Round3(adjustment));
  const int year = b.Int("policyWords", {policy_word::transitionYear});
  auto factor = [&](int row, int column) {
    // The table holds thousandths: a word of 850 is a factor of 0.85.
    return static_cast<float>(rating::FactorTableValue(b, kAdjustedPayrollTable, row, column)) / 1000.0f;
  };
  const float payroll = b.Real("entryReals", {slot, er::adjustedPayroll});
  if (adjusted && subline == 0) {
    out.Reserve(2);
    out.Line(eligibility + Amount9(payroll) + "  (" + Printed(b.Real("entryReals", {slot, er::oldExposure})) + " * " +
             Printed(factor(0, 0)) + ")");
    out.Line(minMax);
    out.Line(ratio);
    return;
  }
  if (adjusted && subline == 1) {
    out.Reserve(3);
    // The transition year counts from 1 and the table columns from 0, so the year must be at least
    // 1 on this path, the only one that uses it.
    out.Line("Adjusted payroll for trans. eligibility:  " + Printed(payroll) + "  (" +
             Printed(b.Real("entryReals", {slot, er::exposure})) + " * " + Printed(factor(1, year - 1)) + ")");
  } else {
    out.Reserve(2);
  }
  out.Line(eligibility + Amount9(b.Real("entryReals", {slot, er::oldExposure})) + minMax);
  if (out.rules().AdjustedPayrollTransition) out.Line();
  out.Line(std::string(kTransitionIndent) + ratio);
}

// Prints column 0, then the second column where it applies, then the minimum column. Section 1
// gives each of them a rate development and a factor table; section 2 gives one set of factor
// lines, printed with column 0.
void PrintEntryRating(WorksheetOutput& out, int slot) {
  handover::Image& b = out.block();
  const int section = out.Section();
  auto column = [&](int c, bool special) {
    if (section == 1 || c == column::premium) PrintRateDevelopment(out, slot, c, special);
    // Runs in every section and ahead of the table or lines, because it writes row names into the
    // block that the printing reads back.
    BuildRateFormulaText(out, slot, c);
    if (section == 1) {
      const int status = b.Int("entryRecordTable", {b.Int("entryWords", {slot, ew::entryNumber}), 2});
      const bool changed = status == 2 || status == 3 || status == 5 || status == 6;
      PrintFactorTable(out, slot, c, changed && c != column::minimum ? 22 : 16);
    } else if (section == 2 && c == column::premium) {
      PrintFactorLines(out, slot);
    }
  };
  column(column::premium, false);
  // The flag alone is not enough, since a slot can still hold another entry's second column: the
  // subline, the class and a figure in the column itself must agree too.
  if (b.Int("entryWords", {slot, ew::subline}) == 2 && b.Int("secondColumnFlag") != 0 &&
      rating::IsSpecialClass(b.Real("entryReals", {slot, er::classCode})) != 0 &&
      (F(b, row::exposure, column::second, slot) > 0 || F(b, 22, column::second, slot) != 0)) {
    column(column::second, true);
  }
  column(column::minimum, false);
}

void PrintRateDevelopment(WorksheetOutput& out, int slot, int c, bool specialSecond) {
  handover::Image& b = out.block();
  out.Reserve(1, 6);
  // The special second column borrows the heading of column 0, row 50, instead of row 52.
  std::string line = b.Text("substText", {kColumnHeadingRow + (specialSecond ? 0 : c)}) + " " +
                     b.Text("substText", {kHeadingTailRow});
  const bool multipliers = b.Int("multiplierInUse") != 0;
  const std::string marker = multipliers ? " (ELP)" : " (a) Rated";
  if (b.Int("entryWords", {slot, c == column::minimum ? ew::rateKindColumn1 : ew::rateKind}) == kRatedKind) {
    line += marker;
  }
  if (specialSecond) line += marker;
  out.Line(line);
  // The heading is already out at this point, so a column without multipliers, or with the
  // development suppressed, still has its title line.
  if (!multipliers || b.Int("rateDevelopmentOption") == kSuppressedDevelopment) return;
  bool first = true;
  for (int k = kBaseRateFactor; k <= kIncreasedLimitsFactor; ++k) {
    const float value = b.Real("LossCostMatrix", {slot, c, k, kLossCostPart});
    // A zero part is skipped without clearing first, so the prefix goes to whichever factor is the
    // first to print.
    if (value == 0) continue;
    out.Reserve(1);
    out.Line(std::string(first ? kDevelopmentPrefix : std::string_view("                     ")) +
             (k == kBaseRateFactor ? "Rate  =" : "ILF   =") + RateDevelopmentValue(value) + " * " +
             RateDevelopmentMultiplier(b.Real("LossCostMatrix", {slot, c, k, kMultiplierPart})));
    first = false;
  }
}

// Stores its result in the block's factorRowNames, a flat list with three names to a row: row r,
// column c is at 3 * r + c.
void BuildRateFormulaText(WorksheetOutput& out, int slot, int c) {
  handover::Image& b = out.block();
  std::string formula = "*RMF";
  if (b.Int("entryWords", {slot, ew::entryKind}) == kFormulaKind) {
    // Picks one of three four-character names, Mid counting from 1: mask 1 starts at 1 (*RMF), 2
    // at 5 (*PMF), 3 at 9 (*M0). The mask must be 1 to 3.
    formula = platform::Mid("*RMF*PMF*M0 ", 4 * b.Int("combinedFactorMask1") - 3, 4);
  }
  b.SetText("factorRowNames", {3 * row::policyFactor + c}, formula);
  const bool noDeductible = b.Int("deductibleKind", {b.Int("entryWords", {slot, ew::subline})}) == 1;
  for (int col = 0; col <= 2; ++col) {
    // With a deductible the parenthesis opens in this name and closes in the deductible's,
    // matching the difference RatedProduct takes. Deductible kind 1 drops it and leaves the
    // deductible names unwritten. All three columns are set, whatever c is.
    b.SetText("factorRowNames", {3 * row::increasedLimits + col}, noDeductible ? "*ILF" : "*(ILF");
    if (!noDeductible) b.SetText("factorRowNames", {3 * row::deductible + col}, "-Ded)");
  }
}

void PrintFactorLines(WorksheetOutput& out, int slot) {
  handover::Image& b = out.block();
  out.Reserve(3);
  // Row 16 is listed twice on purpose: item 6 reads it in column 0 and item 7 in the minimum
  // column.
  constexpr int kRows[] = {0, 4, 10, 11, 12, 16, 16};
  std::string labels;
  std::string values;
  for (int item = 1; item <= 7; ++item) {
    const int r = kRows[item - 1];
    const int col = item == 7 ? column::minimum : column::premium;
    const std::string label = b.Text("factorRowNames", {3 * r + col});
    // Names after the first lose their leading character, such as the * of *RMF, as they stand
    // here as column titles and not in a formula.
    labels += rating::PadLeft(9, item == 1 ? label : platform::Mid(label, 2));
    const float v = std::fabs(F(b, r, col, slot));
    // A value with a fraction takes the stored amount format whichever item it is; whole values
    // print as plain numbers in the first five items and as dollars in the last two.
    if (v != std::floor(v)) {
      values += platform::FormatUsing(b.Text("AmountFormats", {0}), platform::UsingItem(v));
    } else if (item <= 5) {
      values += rating::PadLeft(9, rating::NumberText(v));
    } else {
      values += rating::FormatDollarsRight(v, 9);
    }
  }
  out.Line(labels);
  out.Line(values);
  out.Line();
}

// Without storage the block's slots are printed as they stand; with it the work goes to the rating
// pass in print mode.
void ListClassEntries(WorksheetOutput& out) {
  if (out.storage() == nullptr) {
    PrintClassEntries(out);
    return;
  }
  RateClassEntries(out.rating(), *out.storage(), PassMode::kPrint);
}

}  // namespace glrate::worksheet
