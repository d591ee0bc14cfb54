// Typed views onto members of a hand-over image, so that program code reads
// like the original: policyWords[21] = 2, fieldAttr(125, 0), promptText[80].
// Every index is checked against the member's bounds (error 9); a view of a
// member that the build's layout lacks raises error 9 when used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "handover/image.h"
#include "platform/runtime_error.h"

namespace glrate::handover {

template <class Value>
struct KindOf;
template <>
struct KindOf<std::int16_t> {
  static constexpr Kind kKind = Kind::kInteger;
};
template <>
struct KindOf<float> {
  static constexpr Kind kKind = Kind::kReal;
};
template <>
struct KindOf<std::string> {
  static constexpr Kind kKind = Kind::kText;
};

// One element: reads and writes through the image.
template <class Value>
class ElementRef {
 public:
  ElementRef(Image& image, int position) : image_(image), position_(position) {}
  operator Value() const { return Get(); }
  Value Get() const {
    if constexpr (std::is_same_v<Value, std::int16_t>) return image_.IntAt(position_);
    if constexpr (std::is_same_v<Value, float>) return image_.RealAt(position_);
    if constexpr (std::is_same_v<Value, std::string>) return image_.TextAt(position_);
  }
  template <class T>
  ElementRef& operator=(const T& value) {
    if constexpr (std::is_same_v<Value, std::int16_t>) image_.SetIntAt(position_, static_cast<std::int16_t>(value));
    if constexpr (std::is_same_v<Value, float>) image_.SetRealAt(position_, static_cast<float>(value));
    if constexpr (std::is_same_v<Value, std::string>) image_.SetTextAt(position_, std::string_view(value));
    return *this;
  }
  ElementRef& operator=(const ElementRef& other) { return *this = other.Get(); }
  // A text element's characters without a copy, for immediate use only: the
  // next text stored may move them.
  std::string_view View() const
    requires std::is_same_v<Value, std::string>
  {
    return image_.TextAt(position_);
  }
  int Position() const { return position_; }
  int Address() const { return position_ + kBlockBase; }

 private:
  Image& image_;
  int position_;
};

// The elements of a table along its last index, the other indices fixed.
// The line is checked as a whole against the block when it is taken, so an
// element costs only the check of its own index (error 9 outside the line);
// code that runs per entry reads and writes a slot's words and reals this way.
template <class Value>
class TableLine {
  static_assert(!std::is_same_v<Value, std::string>, "texts go through their table");

 public:
  TableLine(Image& image, int first, int stride, int count)
      : image_(image), first_(first), stride_(stride), count_(count) {
    image_.Check(first_, stride_ * (count_ - 1) + ElementSize(KindOf<Value>::kKind));
  }
  int size() const { return count_; }
  Value Get(int index) const {
    const int position = PositionOf(index);
    if constexpr (std::is_same_v<Value, std::int16_t>) {
      return image_.ProvenIntAt(position);
    } else {
      return image_.ProvenRealAt(position);
    }
  }
  void Set(int index, Value value) {
    const int position = PositionOf(index);
    if constexpr (std::is_same_v<Value, std::int16_t>) {
      image_.SetProvenIntAt(position, value);
    } else {
      image_.SetProvenRealAt(position, value);
    }
  }

 private:
  int PositionOf(int index) const {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(count_)) {
      platform::Raise(platform::err::kSubscriptOutOfRange);
    }
    return first_ + index * stride_;
  }

  Image& image_;
  int first_;
  int stride_;
  int count_;
};

template <class Value>
class Table {
 public:
  Table(Image& image, std::string_view name) : image_(image), member_(image.layout().Find(name)) {}

  bool Present() const { return member_ != nullptr && member_->kind == KindOf<Value>::kKind; }

  template <class... Index>
  ElementRef<Value> operator()(Index... indices) {
    return ElementRef<Value>(image_, PositionOf(std::array<int, sizeof...(Index)>{static_cast<int>(indices)...}));
  }
  ElementRef<Value> operator[](int index) { return (*this)(index); }
  // The scalar itself.
  ElementRef<Value> operator*() { return ElementRef<Value>(image_, PositionOf(std::array<int, 0>{})); }

  // The line along the last index at the given leading indices, checked as
  // every access is.
  template <class... Index>
  TableLine<Value> Line(Index... leading)
    requires(!std::is_same_v<Value, std::string>)
  {
    constexpr std::size_t kLast = sizeof...(Index);
    const int first = PositionOf(std::array<int, kLast + 1>{static_cast<int>(leading)..., 0});
    int stride = ElementSize(member_->kind);
    for (std::size_t d = 0; d < kLast; ++d) stride *= member_->upper[d] + 1;
    return TableLine<Value>(image_, first, stride, member_->upper[kLast] + 1);
  }

  template <class... Index>
  int Address(Index... indices) const {
    return PositionOf(std::array<int, sizeof...(Index)>{static_cast<int>(indices)...}) + kBlockBase;
  }

 private:
  // The count of indices is known where the view is used, so the checks and
  // the sum below unroll; every program's table access comes through here.
  template <std::size_t N>
  int PositionOf(const std::array<int, N>& indices) const {
    if (!Present() || member_->dimensions != static_cast<int>(N)) platform::Raise(platform::err::kSubscriptOutOfRange);
    return [&]<std::size_t... D>(std::index_sequence<D...>) {
      const bool inside = ((indices[D] >= 0 && indices[D] <= member_->upper[D]) && ...);
      if (!inside) platform::Raise(platform::err::kSubscriptOutOfRange);
      int element = 0;
      int stride = 1;
      ((element += indices[D] * stride, stride *= member_->upper[D] + 1), ...);
      return member_->position + element * ElementSize(member_->kind);
    }(std::make_index_sequence<N>{});
  }

  Image& image_;
  const Member* member_;
};

using IntTable = Table<std::int16_t>;
using RealTable = Table<float>;
using TextTable = Table<std::string>;
using IntLine = TableLine<std::int16_t>;
using RealLine = TableLine<float>;

}  // namespace glrate::handover
