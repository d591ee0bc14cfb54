// Text and number-text rules of BASIC, as the screens, reports and data
// files of the rating programs were written with them. Texts are byte
// strings in code page 437; a NUL is an ordinary byte. Bad arguments raise
// the run-time errors BASIC raised (error 5, illegal function call), at
// `where`, the caller's statement.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace glrate::platform {

// The decimal digits of |x| rounded to `count` significant digits, halves
// away from zero, judged on the exact binary value. BASIC rounded its
// number texts by adding a half at the last digit, so ties go up in
// magnitude. The value is 0.digits x 10^exponent; digits has exactly
// `count` digits (trailing zeros kept). Zero gives all zeros, exponent 0.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};
DecimalDigits SignificantDigits(double x, int count);

// STR$ of a single: a blank or "-", then at most 7 significant digits,
// written unscaled when that takes no more than 7 digit places, else as
// d.ddddddE+xx. No zero before the point (" .5"). Infinity and NaN cannot
// be singles in BASIC (arithmetic raised overflow first); they raise
// error 6 here too.
std::string NumberText(float x, std::source_location where = std::source_location::current());
// STR$ of a double: the same with 16 digits and "D" as exponent letter.
std::string DoubleNumberText(double x, std::source_location where = std::source_location::current());
// What PRINT writes for a number: its STR$ and one blank after it.
std::string PrintedNumber(float x, std::source_location where = std::source_location::current());
// STR$ without the blank kept for the sign of a positive number.
std::string NumberTextTrimmed(float x, std::source_location where = std::source_location::current());

// VAL: the number at the start of a text, 0 if there is none. Blanks,
// tabs and line feeds are passed over anywhere, even between digits. Also
// reads &H (hexadecimal) and &O or & (octal) integers, 16-bit as BASIC
// integer constants are (&HFFFF is -1) unless the value needs 32 bits or
// carries the "&" long suffix. A value past the double range raises
// error 6.
double Val(std::string_view text, std::source_location where = std::source_location::current());
// VAL for a text that need not hold a number the program can take: nothing
// where Val raises error 6.
std::optional<double> ValInRange(std::string_view text);

std::string Left(std::string_view s, int n, std::source_location where = std::source_location::current());
std::string Right(std::string_view s, int n, std::source_location where = std::source_location::current());
// MID$ with a 1-based start.
std::string Mid(std::string_view s, int start, int length,
                std::source_location where = std::source_location::current());
std::string Mid(std::string_view s, int start, std::source_location where = std::source_location::current());
// INSTR: 1-based position of key, 0 when absent.
int Instr(std::string_view s, std::string_view key, std::source_location where = std::source_location::current());
int Instr(int start, std::string_view s, std::string_view key,
          std::source_location where = std::source_location::current());

// Only the blank (32) is trimmed, as LTRIM$/RTRIM$ do; tabs and NULs stay.
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);

// LSET into a field of `width` bytes: cut or blank-padded on the right.
std::string PadRight(std::string_view s, int width, std::source_location where = std::source_location::current());
// RSET: right-justified; a text too long keeps its left part, as RSET does.
std::string PadLeft(std::string_view s, int width, std::source_location where = std::source_location::current());

std::string Space(int n, std::source_location where = std::source_location::current());
std::string String(int n, char c, std::source_location where = std::source_location::current());

// UCASE$ of one byte: only a-z change; code page 437 letters stay.
char ToUpperAscii(char c);

}  // namespace glrate::platform
