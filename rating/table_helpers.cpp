#include "rating/table_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/mbf.h"
#include "platform/print_using.h"
#include "platform/runtime_error.h"

namespace glrate::rating {
namespace {

template <class Value>
void Exchange(handover::ElementRef<Value> a, handover::ElementRef<Value> b) {
  const Value held = a.Get();
  a = b.Get();
  b = held;
}

void CheckIndex(std::span<const std::int16_t> list, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
    platform::Raise(platform::err::kSubscriptOutOfRange);
  }
}

}  // namespace

bool ClearsAllFactorColumns(const BuildRules& rules) {
  return rules.ProgramName == "ce18wv" || rules.ProgramName == "ce18cw2" ||
         rules.ProgramName == "ce18tx";
}

void ClearClassEntries(int n, handover::IntTable& entryWords, handover::TextTable& entryTexts,
                       handover::RealTable& entryReals, handover::RealTable& FactorMatrix,
                       handover::RealTable& LossCostMatrix, const BuildRules& rules) {
  const int columns = ClearsAllFactorColumns(rules) ? 3 : 2;
  for (int k = 0; k <= n; ++k) {
    handover::IntLine words = entryWords.Line(k);
    for (int j = 0; j < 30; ++j) words.Set(j, 0);
    for (int j = 0; j < 5; ++j) entryTexts(k, j) = std::string_view();
    handover::RealLine reals = entryReals.Line(k);
    for (int j = 0; j < 10; ++j) reals.Set(j, 0.0f);
    for (int c = 0; c < columns; ++c) {
      handover::RealLine column = FactorMatrix.Line(k, c);
      for (int r = 0; r < 23; ++r) column.Set(r, 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        handover::RealLine pair = LossCostMatrix.Line(k, i, j);
        for (int l = 0; l < 2; ++l) pair.Set(l, 0.0f);
      }
    }
  }
}

void ClearEntryWork(handover::IntTable& workingWords, handover::TextTable& workingTexts,
                    handover::RealTable& workingReals) {
  for (int i = 0; i < 5; ++i) workingTexts[i] = std::string();
  for (int i = 0; i <= 30; ++i) workingWords[i] = 0;
  for (int i = 0; i <= 30; ++i) workingReals[i] = 0.0f;
}

void LoadEntryToWork(int s, handover::IntTable& deductibleKind, handover::IntTable& deductibleWords,
                     handover::RealTable& deductibleFactors, handover::IntTable& workingWords,
                     handover::RealTable& workingReals) {
  workingWords[0] = deductibleKind[s].Get();
  for (int i = 4; i <= 6; ++i) workingWords[i] = deductibleWords(s, i).Get();
  for (int i = 0; i <= 2; ++i) workingReals[i] = deductibleFactors(s, i).Get();
}

void SwapEntryWork(int s, handover::IntTable& deductibleKind, handover::IntTable& deductibleWords,
                   handover::RealTable& deductibleFactors, handover::IntTable& workingWords,
                   handover::RealTable& workingReals) {
  Exchange(workingWords[0], deductibleKind[s]);
  for (int i = 4; i <= 6; ++i) Exchange(workingWords[i], deductibleWords(s, i));
  for (int i = 0; i <= 2; ++i) Exchange(workingReals[i], deductibleFactors(s, i));
}

void SwapEntryDetail(handover::IntTable& policyWords, handover::IntTable& limitChoiceWords,
                     handover::RealTable& limitFactorsKind1, handover::RealTable& limitFactorsKind2,
                     handover::IntTable& workingWords, handover::RealTable& workingReals, int s) {
  for (int i = 12; i <= 20; ++i) Exchange(workingWords[i], policyWords[i]);
  for (int i = 0; i <= 1; ++i) Exchange(workingWords[i], limitChoiceWords(s, i, 8));
  for (int i = 0; i <= 2; ++i) Exchange(workingReals[3 + i], limitFactorsKind1(s, i));
  for (int i = 0; i <= 2; ++i) Exchange(workingReals[6 + i], limitFactorsKind2(s, i, 0));
}

std::int16_t ClassCodeBand(float class_code, handover::RealTable& classCodeBands) {
  for (int i = 0; i <= 4; ++i) {
    if (classCodeBands(i, 0) <= class_code && class_code <= classCodeBands(i, 1)) {
      return static_cast<std::int16_t>(i);
    }
  }
  return 1;
}

std::int16_t LookupKeyValue(handover::RealTable& classFactorTable, float class_code, float& value) {
  value = 0.0f;
  const int rows = platform::RoundToInteger(static_cast<double>(classFactorTable(0, 0) + 1.0f));
  for (int i = 1; i <= rows; ++i) {
    if (classFactorTable(i, 0) == class_code) {
      value = classFactorTable(i, 1) / 1000.0f;
      return -1;
    }
  }
  return 0;
}

float FactorByYear(int subline, std::string_view year_text, int column, std::string_view flag_text,
                   handover::RealTable& table) {
  if (platform::ReadLe16(flag_text.substr(0, 2)) == 1) return 1.0f;
  const int row = 3 * (subline == 2 ? 1 : 0) + column;
  const int year = platform::RoundToInteger(platform::Val(year_text) - 1.0);
  return table(row, year);
}

std::int16_t IsSpecialClass(float class_code) {
  return (class_code == 27111.0f || class_code == 27112.0f || class_code == 16291.0f ||
          class_code == 16292.0f)
             ? -1
             : 0;
}

std::int16_t RuleApplies(int mode, std::int16_t mask) {
  if (mode == 0 || mode == 1) return TestBit(mask, 2) ? 0 : -1;
  if (mode == 2) return (TestBit(mask, 0) || TestBit(mask, 1)) ? 0 : -1;
  return -1;
}

void ClearIntList(std::span<std::int16_t> list, int n) {
  for (int i = 0; i <= n; ++i) {
    CheckIndex(list, i);
    list[i] = 0;
  }
}

float SumColumn2(handover::RealTable& totals) { return totals[2] + totals[6] + totals[10]; }
float SumColumn3(handover::RealTable& totals) { return totals[3] + totals[7] + totals[11]; }

float ExposureDivisor(int premium_base_code) {
  constexpr float kDivisors[] = {1, 1, 10, 100, 1000, 10000, 100000, 1000000};
  if (premium_base_code < 1 || premium_base_code > 8) return 1.0f;
  return kDivisors[premium_base_code - 1];
}

void PrintFactorList(int n, std::int16_t mask, handover::TextTable& names,
                     handover::IntTable& values, platform::Channels& channels, int channel) {
  for (int i = 0; i <= n; ++i) {
    if (!TestBit(mask, i)) continue;
    std::string line = names[i];
    if (i != 7 && i != 8) {
      const float factor = static_cast<float>(values[i].Get()) / 1000.0f;
      line += "  " + platform::FormatUsing("##.###", platform::UsingItem(factor));
    }
    channels.PrintLine(channel, line);
  }
  channels.PrintLine(channel);
}

void BuildFactorRowList(std::span<std::int16_t> rows, bool show_all, int& first, int& last,
                        FactorRowSource entry, FactorRowSource policy, bool use_policy) {
  first = 0;
  const FactorRowSource& source = use_policy ? policy : entry;
  // A row count past any of the lists would read or write beyond it.
  const int limit = static_cast<int>(
      std::min({rows.size(), source.kinds.size(), source.values.size()})) - 1;
  if (last > limit) last = limit;
  if (show_all) {
    for (int i = 0; i <= last; ++i) rows[i] = static_cast<std::int16_t>(i);
    return;
  }
  int carry = 0;
  for (int i = last; i >= 0; --i) {
    const int kind = source.kinds[i];
    const float value = source.values[i];
    const auto show = [&] { rows[i] = static_cast<std::int16_t>(i); };
    const auto hide = [&] { rows[i] = -1; };
    switch (kind) {
      case 0:
      case 1:
        show();
        carry = IsKind1to3(kind);
        break;
      case 2:
        if (std::fabs(value) == 1.0f) {
          hide();
        } else {
          show();
          carry = 1;
        }
        break;
      case 3:
        if (value == 0.0f) {
          hide();
        } else {
          show();
          carry = 1;
        }
        break;
      case 4:
        if (carry == 1) {
          show();
          carry = 0;
        } else {
          hide();
        }
        break;
      case 5:
        hide();
        break;
      default:
        break;  // a kind the listing does not know keeps what the row held
    }
  }
  int kept = 0;
  for (int i = 0; i <= last; ++i) {
    if (rows[i] >= 0) rows[kept++] = rows[i];
  }
  last = kept - 1;
}

void SetRowIndex(std::span<std::int16_t> list, int i) {
  CheckIndex(list, i);
  list[i] = static_cast<std::int16_t>(i);
}

void SetRowFlag(std::span<std::int16_t> list, int i) {
  CheckIndex(list, i);
  list[i] = -1;
}

std::int16_t IsKind1to3(int x) { return (0 < x && x < 4) ? 1 : 0; }

std::string_view RateAutoFormat(float x) {
  if (x < 0.25f) return "#####.###";
  if (x < 10.0f) return "######.##";
  if (x < 100.0f) return "#######.#";
  return "#########";
}

void PrintRateAuto(float x, platform::Channels& channels, int channel) {
  channels.Print(channel, platform::FormatUsing(RateAutoFormat(x), platform::UsingItem(x)));
}

}  // namespace glrate::rating
