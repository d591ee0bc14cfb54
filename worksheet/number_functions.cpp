/*
 * Supplies small rounding and text helpers for the worksheet, each working on its argument alone
 * and keeping no state.
 */
#include "worksheet/number_functions.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "rating/formatting.h"

namespace glrate::worksheet {

namespace {

constexpr double kRound5Half = std::bit_cast<double>(std::uint64_t{0x3FE000D1ECC73E18});
constexpr double kRound5Scale = 100000.0;

}  // namespace

double Round5(float x) {
  const double wide = x;
  const double sign = wide > 0 ? 1.0 : (wide < 0 ? -1.0 : 0.0);
  return sign * std::floor(std::fabs(wide) * kRound5Scale + kRound5Half) / kRound5Scale;
}

std::string CutAtDoubleBlank(std::string_view text) {
  // The added blanks guarantee a hit, so find never returns npos; a single trailing blank in the
  // text pairs with them and is cut too.
  const std::string padded = std::string(text) + "  ";
  return std::string(text.substr(0, padded.find("  ")));
}

std::string CodingText(float x) {
  const std::string digits = "00" + rating::NumberText(x);
  return "(" + digits.substr(digits.size() - 2) + ")";
}

}  // namespace glrate::worksheet
