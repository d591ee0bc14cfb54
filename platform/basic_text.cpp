#include "platform/basic_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/runtime_error.h"

namespace glrate::platform {

namespace {

// Scientific digits of x (x > 0): every digit up to the exponent letter,
// so the radix character never matters.
std::string MantissaDigits(double x, int precision, int* exponent) {
  // A double's exact expansion has at most 767 significant digits.
  char buf[840];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
                                 precision);
  std::string digits;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  std::from_chars(p + 1 + (p[1] == '+'), end, *exponent);
  return digits;
}

void RequireCount(int n, std::source_location where) {
  if (n < 0) Raise(err::kIllegalFunctionCall, where);
}

bool IsPassedOver(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// VAL reads through blanks, so every look at the text first passes them.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  int Peek() {
    while (pos_ < text_.size() && IsPassedOver(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
  }
  void Next() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

int DigitIn(int c, int base) {
  int d = c >= '0' && c <= '9' ? c - '0'
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                 : 99;
  return d < base ? d : -1;
}

std::optional<double> RadixVal(Reader& in) {
  int base = 8;
  int letter = ToUpperAscii(static_cast<char>(in.Peek()));
  if (letter == 'H' || letter == 'O') {
    base = letter == 'H' ? 16 : 8;
    in.Next();
  }
  std::uint64_t value = 0;
  for (int d; (d = DigitIn(in.Peek(), base)) >= 0; in.Next()) {
    value = value * base + d;
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (value <= 0xFFFF && in.Peek() != '&') {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                   1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

std::string FreeFormat(double x, int precision, char letter, std::source_location where) {
  if (!std::isfinite(x)) Raise(err::kOverflow, where);
  std::string out(1, x < 0 ? '-' : ' ');
  if (x == 0) return out + '0';
  // A whole number of at most `precision` digits is written as it stands;
  // listings write thousands of entry and class numbers.
  if (const double magnitude = std::fabs(x); magnitude < kPowersOfTen[precision] && magnitude == std::trunc(magnitude)) {
    return out + std::to_string(static_cast<long long>(magnitude));
  }
  DecimalDigits d = SignificantDigits(x, precision);
  const int k = static_cast<int>(d.digits.find_last_not_of('0')) + 1;
  const std::string_view digits(d.digits.data(), k);
  const int e = d.exponent;
  if (e <= precision && k - e <= precision) {
    if (e <= 0) {
      out += '.';
      out.append(-e, '0');
      out += digits;
    } else if (e >= k) {
      out += digits;
      out.append(e - k, '0');
    } else {
      out += digits.substr(0, e);
      out += '.';
      out += digits.substr(e);
    }
    return out;
  }
  out += digits[0];
  if (k > 1) {
    out += '.';
    out += digits.substr(1);
  }
  const int power = e - 1;
  out += letter;
  out += power < 0 ? '-' : '+';
  if (std::abs(power) < 10) out += '0';
  out += std::to_string(std::abs(power));
  return out;
}

}  // namespace

DecimalDigits SignificantDigits(double x, int count) {
  x = std::fabs(x);
  if (x == 0) return {std::string(count, '0'), 0};
  // Twenty-four guard digits decide the rounding unless they read as an
  // exact half, which only the full expansion can confirm or deny.
  int exponent = 0;
  std::string digits = MantissaDigits(x, count + 24, &exponent);
  if (digits[count] == '5' && digits.find_first_not_of('0', count + 1) == std::string::npos) {
    digits = MantissaDigits(x, 800, &exponent);
  }
  const bool up = digits[count] >= '5';
  digits.resize(count);
  if (up) {
    int i = count - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  return {digits, exponent + 1};
}

std::string NumberText(float x, std::source_location where) { return FreeFormat(x, 7, 'E', where); }
std::string DoubleNumberText(double x, std::source_location where) { return FreeFormat(x, 16, 'D', where); }
std::string PrintedNumber(float x, std::source_location where) { return NumberText(x, where) + ' '; }

std::string NumberTextTrimmed(float x, std::source_location where) {
  std::string text = NumberText(x, where);
  if (text[0] == ' ') text.erase(0, 1);
  return text;
}

double Val(std::string_view text, std::source_location where) {
  const std::optional<double> value = ValInRange(text);
  if (!value) Raise(err::kOverflow, where);
  return *value;
}

std::optional<double> ValInRange(std::string_view text) {
  Reader in(text);
  if (in.Peek() == '&') {
    in.Next();
    return RadixVal(in);
  }
  // The digits go to from_chars without their point; the exponent makes up
  // for the fraction digits.
  std::string number;
  if (in.Peek() == '-' || in.Peek() == '+') {
    if (in.Peek() == '-') number += '-';
    in.Next();
  }
  bool any_digit = false;
  bool point = false;
  int fraction_digits = 0;
  int magnitude = 0;  // decimal exponent of the leading nonzero digit
  bool nonzero = false;
  for (int c = in.Peek();; in.Next(), c = in.Peek()) {
    if (c >= '0' && c <= '9') {
      any_digit = true;
      number += static_cast<char>(c);
      if (point) ++fraction_digits;
      if (nonzero) {
        if (!point) ++magnitude;
      } else if (c != '0') {
        nonzero = true;
        if (!point) magnitude = 1;
      } else if (point) {
        --magnitude;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return 0;
  long exponent = 0;
  int letter = ToUpperAscii(static_cast<char>(in.Peek()));
  if (letter == 'E' || letter == 'D') {
    in.Next();
    bool negative = false;
    if (in.Peek() == '-' || in.Peek() == '+') {
      negative = in.Peek() == '-';
      in.Next();
    }
    for (int c; (c = in.Peek()) >= '0' && c <= '9'; in.Next()) {
      // Any exponent this large is already past every double.
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
  }
  number += 'e';
  number += std::to_string(exponent - fraction_digits);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (magnitude + exponent > 0) return std::nullopt;
    return 0;
  }
  return value;
}

std::string Left(std::string_view s, int n, std::source_location where) {
  RequireCount(n, where);
  return std::string(s.substr(0, n));
}

std::string Right(std::string_view s, int n, std::source_location where) {
  RequireCount(n, where);
  const std::size_t keep = std::min<std::size_t>(n, s.size());
  return std::string(s.substr(s.size() - keep));
}

std::string Mid(std::string_view s, int start, int length, std::source_location where) {
  if (start < 1) Raise(err::kIllegalFunctionCall, where);
  RequireCount(length, where);
  if (static_cast<std::size_t>(start) > s.size()) return {};
  return std::string(s.substr(start - 1, length));
}

std::string Mid(std::string_view s, int start, std::source_location where) {
  if (start < 1) Raise(err::kIllegalFunctionCall, where);
  if (static_cast<std::size_t>(start) > s.size()) return {};
  return std::string(s.substr(start - 1));
}

int Instr(std::string_view s, std::string_view key, std::source_location where) {
  return Instr(1, s, key, where);
}

int Instr(int start, std::string_view s, std::string_view key, std::source_location where) {
  if (start < 1) Raise(err::kIllegalFunctionCall, where);
  if (static_cast<std::size_t>(start) > s.size()) return 0;
  if (key.empty()) return start;
  const std::size_t at = s.find(key, start - 1);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string LTrim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string PadRight(std::string_view s, int width, std::source_location where) {
  std::string field = Space(width, where);
  field.replace(0, std::min<std::size_t>(s.size(), width), s.substr(0, width));
  return field;
}

std::string PadLeft(std::string_view s, int width, std::source_location where) {
  std::string field = Space(width, where);
  const std::size_t n = std::min<std::size_t>(s.size(), width);
  field.replace(width - n, n, s.substr(0, n));
  return field;
}

std::string Space(int n, std::source_location where) { return String(n, ' ', where); }

std::string String(int n, char c, std::source_location where) {
  RequireCount(n, where);
  return std::string(n, c);
}

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace glrate::platform
