// Numbers as text for prompt substitutions and worksheet lines. Amounts run
// to nine digits, more than a single's number text holds, so the amount
// functions take doubles: a whole amount held in a single converts exactly.
// A value with a fraction is a single's, and is written as the single's
// number text.
#pragma once

#include <string>

namespace glrate::rating {

// The number text of x (a blank or a minus sign, then the digits),
// right-aligned in 9 positions; a longer text loses its leftmost characters.
// A whole amount is written with all its digits, any other value as the
// number text of the single nearest it (0.1 gives " .1").
std::string FormatNumber9(double x);
// FormatNumber9(x) cut into three groups of three with a comma between them:
// 11 characters, the commas always at positions 4 and 8.
std::string FormatThousands(double x);
// "$" and the whole amount with commas between groups of three digits, no
// blanks: $1,234. A negative amount carries its minus sign in front of the
// "$".
std::string FormatDollars(double x);
// FormatDollars(x) right-aligned in w characters (w rounded to an integer);
// a longer text loses its leftmost characters.
std::string FormatDollarsRight(double x, double w);
// The number text of the single x without its sign position: 2.5, 10; a
// negative number keeps its minus sign.
std::string NumberText(float x);

}  // namespace glrate::rating
