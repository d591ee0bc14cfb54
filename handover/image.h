// The hand-over block as bytes: 2-byte little-endian integers, 4-byte IEEE
// singles and 4-byte text slots, laid out by a Layout, and the pool that
// holds the characters of its texts. A text slot holds the text's length
// and its handle in the pool (0: no characters yet).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handover/layout.h"

namespace glrate::handover {

template <class Value>
class TableLine;

class Image {
 public:
  // A block of the layout's size, every byte 0 and every text empty.
  explicit Image(const Layout& layout);

  // Takes a block as a program start handed it over. The bytes must be the
  // layout's size, or longer only by trailing members of a layout that has
  // them (they are kept unchanged); every text slot must name a text of the
  // pool of its length. Nothing, and the reason in why, otherwise.
  static std::optional<Image> Adopt(const Layout& layout, std::string bytes, std::string_view pool,
                                    std::string* why);

  const Layout& layout() const { return *layout_; }
  const std::string& Bytes() const { return bytes_; }
  // The pool in the form Adopt takes it.
  std::string EncodePool() const;

  // By byte position; a position whose element would leave the block is
  // error 9.
  // The element accessors are inline: every table access of the programs
  // ends in one of them.
  std::int16_t IntAt(int position) const {
    Check(position, 2);
    return ProvenIntAt(position);
  }
  void SetIntAt(int position, std::int16_t value) {
    Check(position, 2);
    SetProvenIntAt(position, value);
  }
  float RealAt(int position) const {
    Check(position, 4);
    return ProvenRealAt(position);
  }
  void SetRealAt(int position, float value) {
    Check(position, 4);
    SetProvenRealAt(position, value);
  }
  const std::string& TextAt(int position) const;
  void SetTextAt(int position, std::string_view text);

  // By member name and indices, through the layout.
  std::int16_t Int(std::string_view member, std::initializer_list<int> indices = {}) const;
  void SetInt(std::string_view member, std::initializer_list<int> indices, std::int16_t value);
  float Real(std::string_view member, std::initializer_list<int> indices = {}) const;
  void SetReal(std::string_view member, std::initializer_list<int> indices, float value);
  const std::string& Text(std::string_view member, std::initializer_list<int> indices = {}) const;
  void SetText(std::string_view member, std::initializer_list<int> indices, std::string_view text);

 private:
  template <class Value>
  friend class TableLine;

  // For a line of a table that has been checked as a whole against the
  // block: its elements need no check each.
  std::int16_t ProvenIntAt(int position) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + position;
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
  }
  void SetProvenIntAt(int position, std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    bytes_[static_cast<std::size_t>(position)] = static_cast<char>(v & 0xFF);
    bytes_[static_cast<std::size_t>(position) + 1] = static_cast<char>(v >> 8);
  }
  float ProvenRealAt(int position) const {
    float value;
    std::memcpy(&value, bytes_.data() + position, sizeof value);
    return value;
  }
  void SetProvenRealAt(int position, float value) { std::memcpy(bytes_.data() + position, &value, sizeof value); }

  void Check(int position, int width) const {
    if (position < 0 || position + width > static_cast<int>(bytes_.size())) RaiseOutOfRange();
  }
  [[noreturn]] static void RaiseOutOfRange();
  int Position(std::string_view member, std::initializer_list<int> indices, Kind kind) const;

  const Layout* layout_;
  std::string bytes_;
  std::vector<std::string> pool_;  // handle h is pool_[h - 1]
};

// Whether a program built with the program layout can take a block of the
// block layout: its own, or one that only adds members at its end (Adopt
// keeps them unchanged).
bool TakesBlockOf(const Layout& program, const Layout& block);

}  // namespace glrate::handover
