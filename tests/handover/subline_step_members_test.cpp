// The subline steps' members have their places in the edition-18 and
// edition-17 layouts, in the same order in both.
#include <gtest/gtest.h>

#include <string_view>

#include "handover/layout.h"

namespace glrate::handover {
namespace {

struct Place {
  std::string_view name;
  Kind kind;
  int elements;
  int offset;  // from the first member
};

// Words of the counters and flags, then the two scratch reals, then the
// eight saved limit amounts.
constexpr Place kPlaces[] = {
    {"sublineStep", Kind::kInteger, 1, 0x00},          {"sublineLimitStep", Kind::kInteger, 1, 0x02},
    {"limitFieldStep", Kind::kInteger, 1, 0x04},       {"limitPartStep", Kind::kInteger, 1, 0x06},
    {"limitSubField", Kind::kInteger, 1, 0x08},        {"limitNumber", Kind::kInteger, 1, 0x0A},
    {"limitPart", Kind::kInteger, 1, 0x0C},            {"limitListForced", Kind::kInteger, 1, 0x0E},
    {"sublineOptionStep", Kind::kInteger, 1, 0x10},    {"deductibleFieldStep", Kind::kInteger, 1, 0x12},
    {"deductibleAmountStep", Kind::kInteger, 1, 0x14}, {"formPlace", Kind::kInteger, 1, 0x16},
    {"formFirstPlace", Kind::kInteger, 1, 0x18},       {"partnerBack", Kind::kInteger, 1, 0x1A},
    {"deductibleKindAnswer", Kind::kInteger, 1, 0x1C}, {"amountUnit", Kind::kInteger, 1, 0x1E},
    {"otherLimitAmount", Kind::kReal, 1, 0x20},        {"deductibleAmountEntry", Kind::kReal, 1, 0x24},
    {"savedLimitAmounts", Kind::kInteger, 8, 0x28},
};

TEST(SublineStepMembersTest, EditionsEighteenAndSeventeenHoldTheStepsMembers) {
  const struct {
    LayoutId id;
    int first;
  } layouts[] = {{LayoutId::kEdition18, 0x1304}, {LayoutId::kEdition18Rows158, 0x1304},
                 {LayoutId::kEdition17Ne, 0x0EEC}, {LayoutId::kEdition17Cw, 0x0EEC},
                 {LayoutId::kEdition17Qz, 0x0EEC}};
  for (const auto& l : layouts) {
    const Layout& layout = Layout::Get(l.id);
    SCOPED_TRACE(layout.Name());
    for (const Place& p : kPlaces) {
      const Member* member = layout.Find(p.name);
      ASSERT_NE(member, nullptr) << p.name;
      EXPECT_EQ(member->kind, p.kind) << p.name;
      EXPECT_EQ(member->Elements(), p.elements) << p.name;
      EXPECT_EQ(member->position, l.first + p.offset) << p.name;
    }
  }
}

}  // namespace
}  // namespace glrate::handover
