// Numbers as the DOS programs stored them in their random-access files:
// singles in the 4-byte Microsoft Binary Format that MKS$/CVS used, and
// integers in the 2-byte little-endian form of MKI$/CVI. Errors are raised at
// `where`, the caller's statement.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace glrate::platform {

// MBF bytes in file order: b0 b1 low mantissa, b2 sign (bit 7) and high
// mantissa, b3 exponent biased by 129, 0 meaning zero. Every MBF value has
// an IEEE single of the same value except those below 2^-126, which IEEE only
// holds as denormals: they come back as the nearest one (ties to even).
float MbfToFloat(const unsigned char* four);
// A field of any length but 4 is error 5.
float MbfToFloat(std::string_view four, std::source_location where = std::source_location::current());

// Magnitudes of 2^127 and up, infinities and NaNs have no MBF form: error 6.
// Zero of either sign is written as 00 00 00 00. IEEE denormals of 2^-128 and
// up are written exactly; smaller ones go to the nearer of 0 and 2^-128,
// a tie (2^-129) to 0.
void FloatToMbf(float value, unsigned char* out, std::source_location where = std::source_location::current());
std::string FloatToMbf(float value, std::source_location where = std::source_location::current());

std::int16_t ReadLe16(const unsigned char* two);
// A field of any length but 2 is error 5.
std::int16_t ReadLe16(std::string_view two, std::source_location where = std::source_location::current());
void WriteLe16(std::int16_t value, unsigned char* out);
std::string Le16(std::int16_t value);

}  // namespace glrate::platform
