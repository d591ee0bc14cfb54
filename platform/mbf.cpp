#include "platform/mbf.h"

#include <bit>

#include "platform/runtime_error.h"

namespace glrate::platform {

namespace {

constexpr std::uint32_t kFractionMask = 0x7FFFFF;
constexpr std::uint32_t kHiddenBit = 1u << 23;

const unsigned char* Bytes(std::string_view field, std::size_t size, std::source_location where) {
  if (field.size() != size) Raise(err::kIllegalFunctionCall, where);
  return reinterpret_cast<const unsigned char*>(field.data());
}

}  // namespace

float MbfToFloatBelowNormal(const unsigned char* four) {
  // Exponents 1 and 2 are below 2^-126: the IEEE denormal keeps the
  // significand shifted right by 2 or 1, so the bits shifted out are rounded
  // off. A carry out of the top lands on the smallest normal, which is the
  // right answer.
  const std::uint32_t exponent = four[3];
  const std::uint32_t sign = four[2] >> 7;
  const std::uint32_t fraction = (std::uint32_t{four[2]} & 0x7F) << 16 |
                                 std::uint32_t{four[1]} << 8 | four[0];
  const std::uint32_t significand = kHiddenBit | fraction;
  const std::uint32_t shift = 3 - exponent;
  const std::uint32_t rest = significand & ((1u << shift) - 1);
  const std::uint32_t half = 1u << (shift - 1);
  std::uint32_t magnitude = significand >> shift;
  if (rest > half || (rest == half && (magnitude & 1))) ++magnitude;
  return std::bit_cast<float>(sign << 31 | magnitude);
}

float MbfToFloat(std::string_view four, std::source_location where) {
  return MbfToFloat(Bytes(four, 4, where));
}

void FloatToMbfBeyondNormal(float value, unsigned char* out, std::source_location where) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = bits >> 31;
  const std::uint32_t exponent = bits >> 23 & 0xFF;
  std::uint32_t fraction = bits & kFractionMask;
  std::uint32_t mbf_exponent;
  if (exponent >= 254) {
    // The largest MBF value is (2 - 2^-23) * 2^126, IEEE exponent 253.
    Raise(err::kOverflow, where);
  } else if (exponent > 0) {
    mbf_exponent = exponent + 2;
  } else if (fraction >= 1u << 22) {
    // Denormals from 2^-127: normalise with the leading 1 made hidden.
    mbf_exponent = 2;
    fraction = fraction << 1 & kFractionMask;
  } else if (fraction >= 1u << 21) {
    mbf_exponent = 1;
    fraction = fraction << 2 & kFractionMask;
  } else if (fraction > 1u << 20) {
    // Below 2^-128 MBF has only 0: past half way, 2^-128 is nearer.
    mbf_exponent = 1;
    fraction = 0;
  } else {
    mbf_exponent = 0;
    fraction = 0;
  }
  out[0] = static_cast<unsigned char>(fraction & 0xFF);
  out[1] = static_cast<unsigned char>(fraction >> 8 & 0xFF);
  out[2] = static_cast<unsigned char>((mbf_exponent == 0 ? 0 : sign << 7) | fraction >> 16);
  out[3] = static_cast<unsigned char>(mbf_exponent);
}

std::string FloatToMbf(float value, std::source_location where) {
  unsigned char bytes[4];
  FloatToMbf(value, bytes, where);
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

std::int16_t ReadLe16(std::string_view two, std::source_location where) {
  return ReadLe16(Bytes(two, 2, where));
}

std::string Le16(std::int16_t value) {
  unsigned char bytes[2];
  WriteLe16(value, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), 2);
}

}  // namespace glrate::platform
