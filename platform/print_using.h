// PRINT USING: BASIC's picture formats for report and screen lines.
//
// A format holds fields and literal bytes. Numeric fields: "#" digit
// places, one "." for the point, "," before the point for thousands
// separators (a digit place itself), a leading "$$" (floating dollar sign,
// two places), "**" (asterisk fill, two places) or "**$" (both, three
// places), a leading "+" (sign always shown) or a trailing "+" or "-"
// (sign after the number), and "^^^^" (or "^^^^^" for three exponent
// digits) for scaled notation. Text fields: "!" (first byte), "&" (whole
// text), "\" n blanks "\" (n + 2 bytes, cut or blank-padded). "_" prints
// the byte after it as it stands; every other byte prints as it stands.
//
// Numbers are first written to the digits their BASIC type holds (7 for a
// single, 16 for a double, exact for an integer), then rounded half away
// from zero to the field's decimals: that is what BASIC did, so 2.675 as
// a single prints "2.68" with "#.##" even though the binary value lies
// below 2.675. The sign is taken before rounding, so -0.001 in "#.##"
// prints "-.00". A number too wide for its field prints with a "%" before
// it, unlimited by the field; a zero before the point is given up first
// when that makes it fit ("#.##" of -.5 is "-.50").
#pragma once

#include <initializer_list>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace glrate::platform {

// One value for a format: a number as its BASIC type held it, or a text.
class UsingItem {
 public:
  enum class Kind { kSingle, kDouble, kInteger, kText };

  UsingItem(float x) : kind_(Kind::kSingle), number_(x) {}
  UsingItem(double x) : kind_(Kind::kDouble), number_(x) {}
  // INTEGER and LONG values.
  UsingItem(int x) : kind_(Kind::kInteger), number_(x) {}
  UsingItem(std::string text) : kind_(Kind::kText), text_(std::move(text)) {}
  UsingItem(std::string_view text) : kind_(Kind::kText), text_(text) {}
  // Texts are byte strings that may hold NULs: pass std::string or
  // std::string_view.
  UsingItem(const char*) = delete;

  Kind kind() const { return kind_; }
  double number() const { return number_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_;
  double number_ = 0;
  std::string text_;
};

// The items written through the format in turn. The format starts over
// while items remain; after the last item its literal bytes run on up to
// the next field or the format's end. With no items only the literal bytes
// before the first field come out. An empty format, or one without fields
// while items remain, raises error 5; a text for a numeric field or a
// number for a text field raises error 13; a numeric field of more than 24
// digit places raises error 5. Each is raised at `where`, the caller's
// statement.
std::string PrintUsing(std::string_view format, std::span<const UsingItem> items,
                       std::source_location where = std::source_location::current());
std::string PrintUsing(std::string_view format, std::initializer_list<UsingItem> items,
                       std::source_location where = std::source_location::current());
std::string FormatUsing(std::string_view format, const UsingItem& item,
                        std::source_location where = std::source_location::current());

}  // namespace glrate::platform
