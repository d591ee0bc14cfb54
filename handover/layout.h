// The hand-over block's layouts: for every build, every member with its
// position, kind and bounds. This table is the one place where positions
// live; everything else asks it.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <cstdint>
#include <vector>

namespace glrate::handover {

enum class Kind : unsigned char { kInteger, kReal, kText };

// Bytes of one element: a 2-byte integer, a 4-byte IEEE single, or a 4-byte
// text slot (length word, then the text's handle in the pool).
constexpr int ElementSize(Kind kind) { return kind == Kind::kInteger ? 2 : 4; }

// Places of block members inside the block's own tables (bound variables,
// choice lists, position tables) count from this fixed base in every build.
inline constexpr int kBlockBase = 3280;

inline constexpr int kMaxDimensions = 4;

struct Member {
  std::string_view name;
  Kind kind;
  int position;
  // Upper bounds of the dimensions (lower bounds are all 0); a scalar has none.
  std::array<int, kMaxDimensions> upper{};
  int dimensions = 0;

  int Elements() const;
  int Size() const { return Elements() * ElementSize(kind); }
  // Element number of an index list, first index varying fastest; -1 when an
  // index is out of bounds or the count of indices is wrong.
  int ElementNumber(std::span<const int> indices) const {
    if (static_cast<int>(indices.size()) != dimensions) return -1;
    int element = 0;
    int stride = 1;
    for (int d = 0; d < dimensions; ++d) {
      if (indices[d] < 0 || indices[d] > upper[d]) return -1;
      element += indices[d] * stride;
      stride *= upper[d] + 1;
    }
    return element;
  }
};

enum class LayoutId {
  kEdition18,            // 156 prompt rows
  kEdition18Rows158,            // 158 prompt rows (CW release 2)
  kEdition18EndMembers,         // two 4-byte members at the end (HI and NJ class entry)
  kEdition18Rows158EndMembers,  // both (WV class entry and WV worksheet)
  kEdition17Ne,
  kEdition17Cw,
  kEdition17Qz,
  kEdition16,
};

class Layout {
 public:
  static const Layout& Get(LayoutId id);
  // The layout of a build by its program name (ce18la, ws18wv, ...); null
  // for a name that is not a build of this system.
  static const Layout* ForBuild(std::string_view program);
  // A layout by the name the suite file gives it (edition18, edition18-158,
  // edition18-end, edition18-158-end, edition17ne, edition17cw, edition17qz,
  // edition16).
  static const Layout* Named(std::string_view name);
  static std::span<const Layout* const> All();

  LayoutId Id() const { return id_; }
  std::string_view Name() const { return name_; }
  int Size() const { return size_; }
  int PromptRows() const { return promptRows_; }
  int ClassEntryCapacity() const { return classEntryCapacity_; }
  std::span<const Member> Members() const { return members_; }

  // Null when the layout has no such member.
  const Member* Find(std::string_view name) const;
  // The member; a name this layout lacks, or indices out of its bounds, is
  // error 9 (subscript out of range).
  const Member& At(std::string_view name) const;
  int Position(std::string_view name, std::initializer_list<int> indices = {}) const;
  // The position plus the block's base, as the block's own tables hold it.
  int Address(std::string_view name, std::initializer_list<int> indices = {}) const {
    return Position(name, indices) + kBlockBase;
  }
  // The member that holds a byte position, with the element number there;
  // null when the position lies in no member (a working region).
  const Member* MemberAt(int position, int* element = nullptr) const;

  Layout(LayoutId id, std::string_view name, int size, int prompt_rows, int class_entry_capacity,
         std::vector<Member> members);

 private:
  LayoutId id_;
  std::string_view name_;
  int size_;
  int promptRows_;
  int classEntryCapacity_;
  std::vector<Member> members_;  // sorted by position
  // Every access by name goes through here; the programs look members up by
  // name on every element they touch, so the index is a flat open-addressed
  // table of (hash, member + 1) probed in one run of memory.
  struct NameSlot {
    std::uint32_t hash = 0;
    std::uint32_t member = 0;  // 0 = empty
  };
  std::vector<NameSlot> byName_;
  std::uint32_t nameMask_ = 0;
};

// Builds the member lists; defined with the tables.
std::vector<Member> MembersOf(LayoutId id);

}  // namespace glrate::handover
