// The worksheet's number functions. Most follow rules the shared modules
// already fix, and the worksheet takes them from there: the roundings and
// MagnitudeClass (rating/rounding.h), PickOverride and MinAbs (one rule for
// every build, the older New Jersey program included), the dollar and
// number texts (rating/formatting.h), PadLeft (rating/justify.h),
// FactorTableValue (rating/factor_tables.h) and the step rules
// (rating/steps.h). The ones that exist only here follow.
#pragma once

#include <string>
#include <string_view>

namespace glrate::worksheet {

// SGN(x) x INT(ABS(x) x 100000 + h) / 100000 in double precision, h the
// double nearest 0.5001001 (3FE000D1ECC73E18): the transition ratio keeps
// five decimals. The single x is widened first; the caller stores the
// result as a single.
double Round5(float x);

// The text up to, not including, its first two blanks in a row; the whole
// text when it has none.
std::string CutAtDoubleBlank(std::string_view text);

// "(" + the last two characters of "00" + NumberText (x) + ")": the coding
// of a limit or deductible, 7 as (07) and 123 as (23).
std::string CodingText(float x);

}  // namespace glrate::worksheet
