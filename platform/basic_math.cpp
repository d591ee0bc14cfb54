#include "platform/basic_math.h"

#include <cmath>

#include "platform/runtime_error.h"

namespace glrate::platform {

namespace {

template <typename T>
T CheckedDivide(T a, T b, std::source_location where) {
  if (b == 0) Raise(err::kDivisionByZero, where);
  const T quotient = a / b;
  if (std::isinf(quotient)) Raise(err::kOverflow, where);
  return quotient;
}

}  // namespace

std::int16_t RoundToInteger(double x, std::source_location where) {
  // -32768.5 rounds to the even -32768, 32767.5 to the even 32768; NaN fails
  // both tests.
  if (!(x >= -32768.5 && x < 32767.5)) Raise(err::kOverflow, where);
  // Worked out by hand rather than with nearbyint so that no rounding mode
  // someone else set can change the answer. x - floor(x) is exact here.
  double whole = std::floor(x);
  const double fraction = x - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<std::int16_t>(whole);
}

std::int16_t IntegerDivide(double a, double b, std::source_location where) {
  const int dividend = RoundToInteger(a, where);
  const int divisor = RoundToInteger(b, where);
  if (divisor == 0) Raise(err::kDivisionByZero, where);
  return CheckedInt16(dividend / divisor, where);
}

std::int16_t Mod(double a, double b, std::source_location where) {
  const int dividend = RoundToInteger(a, where);
  const int divisor = RoundToInteger(b, where);
  if (divisor == 0) Raise(err::kDivisionByZero, where);
  return static_cast<std::int16_t>(dividend % divisor);
}

double Divide(double a, double b, std::source_location where) { return CheckedDivide(a, b, where); }

float Divide(float a, float b, std::source_location where) { return CheckedDivide(a, b, where); }

double Int(double x) { return std::floor(x); }

int Sgn(double x) { return (x > 0) - (x < 0); }

std::int16_t CheckedInt16(long long value, std::source_location where) {
  if (value < -32768 || value > 32767) Raise(err::kOverflow, where);
  return static_cast<std::int16_t>(value);
}

}  // namespace glrate::platform
