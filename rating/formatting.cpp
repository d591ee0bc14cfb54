#include "rating/formatting.h"

#include "platform/basic_math.h"
#include "platform/basic_text.h"

namespace glrate::rating {

namespace {

constexpr int kNumberWidth = 9;
constexpr int kGroup = 3;
// The most digits FormatThousands has room for.
constexpr int kThousandsDigits = 9;

// Digits with a comma in front of every group of three from the right.
std::string Grouped(const std::string& digits) {
  std::string grouped;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % kGroup == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string FormatNumber9(double x) {
  // A fraction can only have come from a single, and the double expansion
  // of one shows its binary tail (0.1 would read .1000000014901161); a whole
  // amount keeps every digit, which a single's text would put in E form
  // past seven of them.
  const std::string text = x == platform::Int(x) ? platform::DoubleNumberText(x)
                                                 : platform::NumberText(static_cast<float>(x));
  return platform::Right(platform::Space(kNumberWidth) + text, kNumberWidth);
}

std::string FormatThousands(double x) {
  const std::string nine = FormatNumber9(x);
  return nine.substr(0, kGroup) + "," + nine.substr(kGroup, kGroup) + "," + nine.substr(2 * kGroup);
}

std::string FormatDollars(double x) {
  if (x < 0) return "-" + FormatDollars(-x);
  const std::string digits = platform::DoubleNumberText(x).substr(1);
  const int n = static_cast<int>(digits.size());
  // Past nine digits the groups of FormatThousands would drop the leading
  // ones; such an amount is grouped in full rather than shown wrong.
  if (n > kThousandsDigits && digits.find_first_not_of("0123456789") == std::string::npos)
    return "$" + Grouped(digits);
  return "$" + platform::Right(FormatThousands(x), n + (n - 1) / kGroup);
}

std::string FormatDollarsRight(double x, double w) {
  const int width = platform::RoundToInteger(w);
  return platform::Right(platform::Space(width) + FormatDollars(x), width);
}

std::string NumberText(float x) { return platform::NumberTextTrimmed(x); }

}  // namespace glrate::rating
