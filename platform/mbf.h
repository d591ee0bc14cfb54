// Numbers as the DOS programs stored them in their random-access files:
// singles in the 4-byte Microsoft Binary Format that MKS$/CVS used, and
// integers in the 2-byte little-endian form of MKI$/CVI. Errors are raised at
// `where`, the caller's statement.
#pragma once

#include <bit>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace glrate::platform {

// MBF bytes in file order: b0 b1 low mantissa, b2 sign (bit 7) and high
// mantissa, b3 exponent biased by 129, 0 meaning zero. Every MBF value has
// an IEEE single of the same value except those below 2^-126, which IEEE only
// holds as denormals: they come back as the nearest one (ties to even).
// The records carry dozens of reals each, nearly all of them normal numbers:
// those convert inline, the rest out of line.
float MbfToFloatBelowNormal(const unsigned char* four);
inline float MbfToFloat(const unsigned char* four) {
  const std::uint32_t exponent = four[3];
  if (exponent == 0) return 0.0f;
  if (exponent < 3) return MbfToFloatBelowNormal(four);
  // The two biases differ by 2, and both formats hide the same leading 1.
  const std::uint32_t sign = four[2] >> 7;
  const std::uint32_t fraction = (std::uint32_t{four[2]} & 0x7F) << 16 | std::uint32_t{four[1]} << 8 | four[0];
  return std::bit_cast<float>(sign << 31 | (exponent - 2) << 23 | fraction);
}
// A field of any length but 4 is error 5.
float MbfToFloat(std::string_view four, std::source_location where = std::source_location::current());

// Magnitudes of 2^127 and up, infinities and NaNs have no MBF form: error 6.
// Zero of either sign is written as 00 00 00 00. IEEE denormals of 2^-128 and
// up are written exactly; smaller ones go to the nearer of 0 and 2^-128,
// a tie (2^-129) to 0.
void FloatToMbfBeyondNormal(float value, unsigned char* out, std::source_location where);
inline void FloatToMbf(float value, unsigned char* out,
                       std::source_location where = std::source_location::current()) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t exponent = bits >> 23 & 0xFF;
  // IEEE exponent 0 (zero, denormals) and 254 and up need the out-of-line rules.
  if (exponent == 0 || exponent >= 254) {
    FloatToMbfBeyondNormal(value, out, where);
    return;
  }
  out[0] = static_cast<unsigned char>(bits & 0xFF);
  out[1] = static_cast<unsigned char>(bits >> 8 & 0xFF);
  out[2] = static_cast<unsigned char>((bits >> 31) << 7 | (bits >> 16 & 0x7F));
  out[3] = static_cast<unsigned char>(exponent + 2);
}
std::string FloatToMbf(float value, std::source_location where = std::source_location::current());

inline std::int16_t ReadLe16(const unsigned char* two) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(two[0] | two[1] << 8));
}
// A field of any length but 2 is error 5.
std::int16_t ReadLe16(std::string_view two, std::source_location where = std::source_location::current());
inline void WriteLe16(std::int16_t value, unsigned char* out) {
  const auto bits = static_cast<std::uint16_t>(value);
  out[0] = static_cast<unsigned char>(bits & 0xFF);
  out[1] = static_cast<unsigned char>(bits >> 8);
}
std::string Le16(std::int16_t value);

}  // namespace glrate::platform
