#include "platform/print_using.h"

#include <algorithm>
#include <cstdlib>

#include "platform/basic_text.h"
#include "platform/runtime_error.h"

namespace glrate::platform {

namespace {

enum class FieldType { kNone, kFirstByte, kWholeText, kFixedText, kNumber };

struct Field {
  FieldType type = FieldType::kNone;
  std::size_t length = 0;  // format bytes the field takes
  int text_width = 0;
  int before = 0;  // places before the point: digits, commas, "$$", "**", leading "+"
  bool point = false;
  int decimals = 0;
  bool commas = false;
  bool asterisks = false;
  bool dollar = false;
  bool plus_lead = false;
  bool sign_trailing = false;
  bool plus_trailing = false;
  int exponent_digits = 0;  // 0 for unscaled notation
};

Field ParseField(std::string_view format, std::size_t i) {
  auto at = [&](std::size_t k) -> int {
    return k < format.size() ? static_cast<unsigned char>(format[k]) : -1;
  };
  Field f;
  switch (at(i)) {
    case '!':
      return {.type = FieldType::kFirstByte, .length = 1};
    case '&':
      return {.type = FieldType::kWholeText, .length = 1};
    case '\\': {
      std::size_t j = i + 1;
      while (at(j) == ' ') ++j;
      if (at(j) != '\\') return f;
      const int width = static_cast<int>(j - i + 1);
      return {.type = FieldType::kFixedText, .length = j - i + 1, .text_width = width};
    }
  }
  std::size_t j = i;
  if (at(j) == '+') {
    f.plus_lead = true;
    ++j;
  }
  const bool starts = at(j) == '#' || (at(j) == '.' && at(j + 1) == '#') ||
                      (at(j) == '$' && at(j + 1) == '$') || (at(j) == '*' && at(j + 1) == '*');
  if (!starts) return f;
  f.type = FieldType::kNumber;
  f.before = f.plus_lead ? 1 : 0;
  if (at(j) == '*') {
    f.asterisks = true;
    f.before += 2;
    j += 2;
    if (at(j) == '$') {
      f.dollar = true;
      ++f.before;
      ++j;
    }
  } else if (at(j) == '$') {
    f.dollar = true;
    f.before += 2;
    j += 2;
  }
  for (; at(j) == '#' || at(j) == ','; ++j) {
    ++f.before;
    f.commas = f.commas || at(j) == ',';
  }
  if (at(j) == '.') {
    f.point = true;
    for (++j; at(j) == '#'; ++j) ++f.decimals;
  }
  if (at(j) == '^' && at(j + 1) == '^' && at(j + 2) == '^' && at(j + 3) == '^') {
    j += 4;
    f.exponent_digits = 2;
    if (at(j) == '^') {
      f.exponent_digits = 3;
      ++j;
    }
  }
  if (!f.plus_lead && (at(j) == '-' || at(j) == '+')) {
    f.sign_trailing = true;
    f.plus_trailing = at(j) == '+';
    ++j;
  }
  f.length = j - i;
  return f;
}

// Adds one unit in the last digit; a carry out of the first digit makes
// the text one digit longer.
void Increment(std::string& digits) {
  auto it = digits.rbegin();
  for (; it != digits.rend() && *it == '9'; ++it) *it = '0';
  if (it == digits.rend()) {
    digits.insert(digits.begin(), '1');
  } else {
    ++*it;
  }
}

std::string Grouped(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

int DigitsHeld(UsingItem::Kind kind) { return kind == UsingItem::Kind::kSingle ? 7 : 16; }

// Puts sign, dollar sign and the digits before the point into the field's
// places, then the point, decimals, exponent and trailing sign.
std::string Assemble(const Field& f, bool negative, const std::string& whole,
                     bool zero_can_go, const std::string& decimals,
                     const std::string& exponent) {
  std::string lead;
  if (!f.sign_trailing && (negative || f.plus_lead)) lead += negative ? '-' : '+';
  if (f.dollar) lead += '$';
  std::string head = lead + whole;
  const auto places = static_cast<std::size_t>(f.before);
  if (head.size() > places && zero_can_go) head = lead;
  std::string out;
  if (head.size() <= places) {
    out.assign(places - head.size(), f.asterisks ? '*' : ' ');
    out += head;
  } else {
    out = '%' + head;
  }
  if (f.point) out += '.' + decimals;
  out += exponent;
  if (f.sign_trailing) out += negative ? '-' : (f.plus_trailing ? '+' : ' ');
  return out;
}

std::string Unscaled(const Field& f, const UsingItem& item, std::source_location where) {
  const double x = item.number();
  const int held = DigitsHeld(item.kind());
  const DecimalDigits d = SignificantDigits(x, held);
  // Past 10^16 there are no digits left to place; BASIC gave up the field.
  if (x != 0 && d.exponent > 16) {
    return '%' + (item.kind() == UsingItem::Kind::kSingle ? NumberText(static_cast<float>(x), where)
                                                          : DoubleNumberText(x, where));
  }
  const int keep = d.exponent + f.decimals;
  std::string kept;
  if (keep >= held) {
    kept = d.digits + std::string(keep - held, '0');
  } else if (keep >= 0) {
    kept = d.digits.substr(0, keep);
    if (d.digits[keep] >= '5') Increment(kept);
  }
  const auto decimals = static_cast<std::size_t>(f.decimals);
  if (kept.size() < decimals) kept.insert(0, decimals - kept.size(), '0');
  std::string whole = kept.substr(0, kept.size() - decimals);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  const bool fraction_only = whole.empty();
  if (fraction_only) {
    whole = "0";
  } else if (f.commas) {
    whole = Grouped(whole);
  }
  return Assemble(f, x < 0, whole, fraction_only && f.decimals > 0,
                  kept.substr(kept.size() - decimals), "");
}

std::string Scaled(const Field& f, const UsingItem& item) {
  // Integers go through a single, as BASIC converted them for this notation.
  const bool dbl = item.kind() == UsingItem::Kind::kDouble;
  const double x = dbl ? item.number() : static_cast<float>(item.number());
  const int held = dbl ? 16 : 7;
  // Without a sign of its own the field keeps its first place for one.
  const int places = f.before - (f.plus_lead ? 1 : 0);
  int before = std::max(places - (f.plus_lead || f.sign_trailing ? 0 : 1), 0);
  if (before + f.decimals == 0) before = 1;
  const auto count = static_cast<std::size_t>(before + f.decimals);
  std::string digits(count, '0');
  int power = 0;
  if (x != 0) {
    const DecimalDigits d = SignificantDigits(x, held);
    int exponent = d.exponent;
    if (count >= static_cast<std::size_t>(held)) {
      digits.replace(0, held, d.digits);
    } else {
      digits = d.digits.substr(0, count);
      if (d.digits[count] >= '5') Increment(digits);
      if (digits.size() > count) {
        digits.pop_back();
        ++exponent;
      }
    }
    power = exponent - before;
  }
  std::string whole = digits.substr(0, before);
  if (x == 0 && before > 0) whole = "0";
  std::string exponent(1, dbl ? 'D' : 'E');
  exponent += power < 0 ? '-' : '+';
  const std::string magnitude = std::to_string(std::abs(power));
  exponent.append(std::max<std::size_t>(f.exponent_digits, magnitude.size()) - magnitude.size(),
                  '0');
  exponent += magnitude;
  return Assemble(f, x < 0, whole, false, digits.substr(before), exponent);
}

std::string Formatted(const Field& f, const UsingItem& item, std::source_location where) {
  const bool text = item.kind() == UsingItem::Kind::kText;
  if ((f.type == FieldType::kNumber) == text) Raise(err::kTypeMismatch, where);
  switch (f.type) {
    case FieldType::kFirstByte:
      return PadRight(item.text(), 1);
    case FieldType::kFixedText:
      return PadRight(item.text(), f.text_width);
    case FieldType::kWholeText:
      return item.text();
    default:
      break;
  }
  if (f.before + (f.point ? f.decimals + 1 : 0) > 24) Raise(err::kIllegalFunctionCall, where);
  return f.exponent_digits > 0 ? Scaled(f, item) : Unscaled(f, item, where);
}

}  // namespace

std::string PrintUsing(std::string_view format, std::span<const UsingItem> items, std::source_location where) {
  if (format.empty()) Raise(err::kIllegalFunctionCall, where);
  std::string out;
  std::size_t next = 0;
  bool used_this_pass = false;
  for (std::size_t i = 0;;) {
    if (i == format.size()) {
      if (next == items.size()) return out;
      // A format without a field would start over for ever.
      if (!used_this_pass) Raise(err::kIllegalFunctionCall, where);
      i = 0;
      used_this_pass = false;
      continue;
    }
    const Field field = ParseField(format, i);
    if (field.type == FieldType::kNone) {
      if (format[i] == '_' && i + 1 < format.size()) ++i;
      out += format[i++];
      continue;
    }
    if (next == items.size()) return out;
    out += Formatted(field, items[next++], where);
    used_this_pass = true;
    i += field.length;
  }
}

std::string PrintUsing(std::string_view format, std::initializer_list<UsingItem> items,
                       std::source_location where) {
  return PrintUsing(format, std::span<const UsingItem>(items.begin(), items.size()), where);
}

std::string FormatUsing(std::string_view format, const UsingItem& item, std::source_location where) {
  return PrintUsing(format, std::span<const UsingItem>(&item, 1), where);
}

}  // namespace glrate::platform
