// The two-digit years of the policy's date texts. Both programs read them in
// one century window, so that the class-entry program and the worksheet
// compute the same claims-made maturity year from the same texts.
#pragma once

#include <string_view>

namespace glrate::rating {

// The year of the last two characters of a date text: 80..99 are
// 1980..1999, 00..79 are 2000..2079. A text shorter than 2 characters reads
// as it stands.
int WindowYear(std::string_view date);

// The claims-made maturity year, 1..5: 1 when the maturity start year is
// the policy year or later, else the years between them plus 1, at most 5.
int MaturityYear(std::string_view policyDateText, std::string_view maturityStartDate);

}  // namespace glrate::rating
