// The members of the class entry walk and its fields have their places in
// every layout that holds the territory tables they go with.
#include <gtest/gtest.h>

#include <string_view>

#include "handover/layout.h"

namespace glrate::handover {
namespace {

TEST(EntryWalkMembersTest, EveryLayoutWithTheTerritoryTablesHoldsTheWalksMembers) {
  const struct {
    std::string_view name;
    Kind kind;
    int elements;
  } members[] = {{"amountList", Kind::kInteger, 32},     {"pageStart", Kind::kInteger, 1},
                 {"pageLastSlot", Kind::kInteger, 1},    {"partnerSlot", Kind::kInteger, 1},
                 {"codeSuffixBefore", Kind::kText, 1},   {"lastCodeSuffix", Kind::kText, 1}};
  for (const Layout* layout : Layout::All()) {
    SCOPED_TRACE(layout->Name());
    const bool territories = layout->Find("territoryTable") != nullptr;
    for (const auto& m : members) {
      const Member* member = layout->Find(m.name);
      ASSERT_EQ(member != nullptr, territories) << m.name;
      if (member == nullptr) continue;
      EXPECT_EQ(member->kind, m.kind) << m.name;
      EXPECT_EQ(member->Elements(), m.elements) << m.name;
    }
  }
  // The list's places: one for each of the 31 territories the list can hold
  // and one for the answer; edition 18 keeps them at the end of the region
  // of the class entry tables, edition 17 in front of formBounds.
  EXPECT_EQ(Layout::Get(LayoutId::kEdition18).At("amountList").position, 0x2666);
  EXPECT_EQ(Layout::Get(LayoutId::kEdition18Rows158).At("amountList").position, 0x2666 + 8);
  EXPECT_EQ(Layout::Get(LayoutId::kEdition17Ne).At("amountList").position, 0x2F1A);
  EXPECT_EQ(Layout::Get(LayoutId::kEdition17Qz).At("lastCodeSuffix").position, 0x2F64);
}

}  // namespace
}  // namespace glrate::handover
