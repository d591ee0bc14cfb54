/*
 * Builds the table of block layouts once and answers lookups in it by id, build name, layout name,
 * member name or byte position. The first lookup constructs the layouts from the size rows here
 * and the lists of MembersOf, and they then stay in memory unchanged. Each layout sorts its
 * members by position, which the search by byte needs, and then hashes their names into an index
 * over that sorted order. Access by name runs from Position through At to Find, and a failure
 * there is raised as an error rather than returned.
 */
#include "handover/layout.h"

#include <algorithm>
#include <array>

#include "platform/runtime_error.h"

namespace glrate::handover {

namespace {

// A few characters and the length: cheap for every access, and spread
// enough over the members' names that a probe seldom meets another name.
std::uint32_t NameHash(std::string_view name) {
  const std::size_t n = name.size();
  // With no characters, at(0) and at(n - 1) would read outside the name.
  if (n == 0) return 0;
  const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])); };
  std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
  h ^= at(0) * 0x85EBCA77u;
  h ^= at(n / 2) * 0xC2B2AE3Du;
  h ^= at(n - 1) * 0x27D4EB2Fu;
  h ^= at(n / 3) * 0x165667B1u;
  h ^= at((2 * n) / 3) * 0xD3A2646Cu;
  // The slot is taken from the low bits only, so the high bits are folded into them.
  return h ^ (h >> 15);
}

}  // namespace

int Member::Elements() const {
  int n = 1;
  // Bounds are inclusive from 0: upper {5, 39} gives 6 * 40 = 240 elements, and a scalar keeps 1.
  for (int d = 0; d < dimensions; ++d) n *= upper[d] + 1;
  return n;
}

Layout::Layout(LayoutId id, std::string_view name, int size, int prompt_rows, int class_entry_capacity,
               std::vector<Member> members)
    : id_(id),
      name_(name),
      size_(size),
      promptRows_(prompt_rows),
      classEntryCapacity_(class_entry_capacity),
      members_(std::move(members)) {
  // Must come before the indexing below, because the slots store places in members_.
  std::sort(members_.begin(), members_.end(),
            [](const Member& a, const Member& b) { return a.position < b.position; });
  // A power of two lets the mask replace a division. At most a quarter of the slots fill, so every
  // probe meets an empty one and ends; 200 members would get 1024 slots.
  std::size_t slots = 16;
  while (slots < 4 * members_.size()) slots *= 2;
  byName_.assign(slots, NameSlot{});
  nameMask_ = static_cast<std::uint32_t>(slots - 1);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    // A name given twice keeps its first member, as a map's emplace did.
    if (Find(members_[i].name) != nullptr) continue;
    const std::uint32_t h = NameHash(members_[i].name);
    std::uint32_t at = h & nameMask_;
    while (byName_[at].member != 0) at = (at + 1) & nameMask_;
    byName_[at] = {h, static_cast<std::uint32_t>(i + 1)};
  }
}

namespace {

struct LayoutInfo {
  LayoutId id;
  std::string_view name;
  int size;
  int promptRows;
  int classEntryCapacity;
};

// Sizes are written by hand and must equal the end that the member tables reach, since MembersOf
// returns the members without it. For example, two more prompt rows add 2 * 4 bytes of promptText
// and 2 * 6 * 2 of fieldAttr: 24352 + 32 = 24384.
constexpr std::array<LayoutInfo, 8> kLayouts = {{
    {LayoutId::kEdition18, "edition18", 24352, 156, 206},
    {LayoutId::kEdition18Rows158, "edition18-158", 24384, 158, 206},
    {LayoutId::kEdition18EndMembers, "edition18-end", 24360, 156, 206},
    {LayoutId::kEdition18Rows158EndMembers, "edition18-158-end", 24392, 158, 206},
    {LayoutId::kEdition17Ne, "edition17ne", 24178, 156, 201},
    {LayoutId::kEdition17Cw, "edition17cw", 24180, 156, 201},
    {LayoutId::kEdition17Qz, "edition17qz", 24188, 156, 201},
    {LayoutId::kEdition16, "edition16", 23854, 156, 201},
}};

struct BuildLayout {
  std::string_view program;
  LayoutId layout;
};

// Every build of both programs; the two programs of a build share a layout.
constexpr BuildLayout kBuilds[] = {
    {"ce18la", LayoutId::kEdition18},   {"ce18cw", LayoutId::kEdition18},
    {"ce18tx", LayoutId::kEdition18},   {"ce18ma", LayoutId::kEdition18},
    {"ce18vt", LayoutId::kEdition18},   {"ce18ne", LayoutId::kEdition18},
    {"ce18cw2", LayoutId::kEdition18Rows158},
    {"ce18hi", LayoutId::kEdition18EndMembers},
    {"ce18nj", LayoutId::kEdition18EndMembers},
    {"ce18wv", LayoutId::kEdition18Rows158EndMembers},
    {"ce17ne", LayoutId::kEdition17Ne}, {"ce17cw", LayoutId::kEdition17Cw},
    {"ce17qz", LayoutId::kEdition17Qz}, {"ca16cw", LayoutId::kEdition16},
    {"ws18la", LayoutId::kEdition18},   {"ws18cw", LayoutId::kEdition18},
    {"ws18tx", LayoutId::kEdition18},   {"ws18cw2", LayoutId::kEdition18Rows158},
    {"ws18wv", LayoutId::kEdition18Rows158EndMembers},
    {"ws17qz", LayoutId::kEdition17Qz},
};

const std::array<const Layout*, kLayouts.size()>& Table() {
  static const auto table = [] {
    std::array<const Layout*, kLayouts.size()> built{};
    for (std::size_t i = 0; i < kLayouts.size(); ++i) {
      const LayoutInfo& info = kLayouts[i];
      // Never deleted, so references and pointers to a layout stay valid until the program ends.
      built[i] = new Layout(info.id, info.name, info.size, info.promptRows, info.classEntryCapacity,
                            MembersOf(info.id));
    }
    return built;
  }();
  return table;
}

}  // namespace

const Layout& Layout::Get(LayoutId id) {
  for (const Layout* layout : Table()) {
    if (layout->Id() == id) return *layout;
  }
  platform::Raise(platform::err::kSubscriptOutOfRange);
}

const Layout* Layout::ForBuild(std::string_view program) {
  for (const BuildLayout& build : kBuilds) {
    if (build.program == program) return &Get(build.layout);
  }
  return nullptr;
}

const Layout* Layout::Named(std::string_view name) {
  for (const Layout* layout : Table()) {
    if (layout->Name() == name) return layout;
  }
  return nullptr;
}

std::span<const Layout* const> Layout::All() { return Table(); }

const Member* Layout::Find(std::string_view name) const {
  const std::uint32_t h = NameHash(name);
  for (std::uint32_t at = h & nameMask_;; at = (at + 1) & nameMask_) {
    const NameSlot& slot = byName_[at];
    if (slot.member == 0) return nullptr;
    // Names that agree in length and in the sampled characters share a hash, so the name itself
    // decides.
    if (slot.hash == h && members_[slot.member - 1].name == name) return &members_[slot.member - 1];
  }
}

const Member& Layout::At(std::string_view name) const {
  const Member* member = Find(name);
  if (member == nullptr) platform::Raise(platform::err::kSubscriptOutOfRange);
  return *member;
}

int Layout::Position(std::string_view name, std::initializer_list<int> indices) const {
  const Member& member = At(name);
  int element = member.ElementNumber(std::span<const int>(indices.begin(), indices.size()));
  if (element < 0) platform::Raise(platform::err::kSubscriptOutOfRange);
  // In edition18, entryWords (2, 3) is element 2 + 3 * 6 = 20, at 420 + 20 * 2 = 460.
  return member.position + element * ElementSize(member.kind);
}

const Member* Layout::MemberAt(int position, int* element) const {
  // Finds the first member starting after the position; only the one before it can hold the byte.
  auto after = std::upper_bound(members_.begin(), members_.end(), position,
                                [](int p, const Member& m) { return p < m.position; });
  if (after == members_.begin()) return nullptr;
  const Member& member = *(after - 1);
  if (position >= member.position + member.Size()) return nullptr;
  // Rounds down, so a byte inside an element counts as that element: position 6 in edition18's
  // totals gives 1. On a null return, element is left untouched.
  if (element != nullptr) *element = (position - member.position) / ElementSize(member.kind);
  return &member;
}

}  // namespace glrate::handover
