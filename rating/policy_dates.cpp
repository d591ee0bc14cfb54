#include "rating/policy_dates.h"

#include <algorithm>

#include "platform/basic_math.h"
#include "platform/basic_text.h"

namespace glrate::rating {

namespace {

constexpr int kCenturyPivot = 80;
constexpr int kMaturityYears = 5;

}  // namespace

int WindowYear(std::string_view date) {
  const std::string_view last = date.size() >= 2 ? date.substr(date.size() - 2) : date;
  const int yy = platform::RoundToInteger(platform::Val(last));
  return yy < kCenturyPivot ? 2000 + yy : 1900 + yy;
}

int MaturityYear(std::string_view policyDateText, std::string_view maturityStartDate) {
  const int a = WindowYear(policyDateText);
  const int b = WindowYear(maturityStartDate);
  return b < a ? std::min(a - b + 1, kMaturityYears) : 1;
}

}  // namespace glrate::rating
