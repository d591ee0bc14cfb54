// BASIC's arithmetic rules where they differ from C++'s: integers are 16 bits
// and overflow is an error, operands of \ and MOD are rounded (not truncated)
// to integers first, and dividing by zero is an error rather than an infinity.
// Each error is raised at `where`, the caller's statement.
#pragma once

#include <cstdint>
#include <source_location>

namespace glrate::platform {

// CINT: the nearest integer, halves to the even one. Error 6 when that is
// outside -32768..32767 or x is NaN.
std::int16_t RoundToInteger(double x, std::source_location where = std::source_location::current());

// a \ b: both rounded with RoundToInteger, then the quotient truncated toward
// zero. Error 11 for a divisor of 0, error 6 for -32768 \ -1.
std::int16_t IntegerDivide(double a, double b, std::source_location where = std::source_location::current());

// a MOD b: both rounded with RoundToInteger; the remainder takes the
// dividend's sign. Error 11 for a divisor of 0.
std::int16_t Mod(double a, double b, std::source_location where = std::source_location::current());

// a / b: error 11 for a divisor of 0 (0 / 0 included), error 6 when the
// quotient is too big for the type, as BASIC has no infinities.
double Divide(double a, double b, std::source_location where = std::source_location::current());
float Divide(float a, float b, std::source_location where = std::source_location::current());

// INT: the largest integer not above x, so INT(-2.5) is -3.
double Int(double x);

// SGN: -1, 0 or 1.
int Sgn(double x);

// Error 6 unless the value fits a BASIC integer.
std::int16_t CheckedInt16(long long value, std::source_location where = std::source_location::current());

}  // namespace glrate::platform
