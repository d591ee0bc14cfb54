#include "rating/modification_panel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "handover/layout.h"
#include "platform/channels.h"
#include "platform/console.h"

namespace glrate::rating {
namespace {

// Names of six characters and formats of six and five, so that the columns
// can be counted: item i is "Item0i" or "Item10", a value prints as
// " 1.000", an item number as "    n".
class ModificationPanelTest : public ::testing::TestWithParam<const char*> {
 protected:
  ModificationPanelTest() : block_(*handover::Layout::ForBuild(GetParam())) {
    block_.SetText("AmountFormats", {0}, "##.###");
    block_.SetText("AmountFormats", {1}, "#####");
    block_.SetInt("sectionTitleIndex", {}, 9);
    block_.SetText("sectionTitles", {11}, "MODS");
    block_.SetText("sectionTitles", {12}, "Items:");
    for (int i = 0; i <= 10; ++i) {
      block_.SetText("modificationFactorNames", {i}, i == 10 ? "Item10" : "Item0" + std::to_string(i));
      block_.SetReal("modificationFactors", {i}, 1.0f);
    }
    for (int c = 0; c <= 5; ++c) block_.SetInt("screenColors", {c}, static_cast<std::int16_t>(c + 7));
    channels_.SetConsole(&console_);
    channels_.OpenOutput(1, "SCRN:");
  }

  const BuildRules& Rules() { return *RulesForBuild(GetParam()); }

  // The panel's rows from row 1, trailing blanks dropped.
  std::vector<std::string> Show(int modification_switch, bool show_all) {
    block_.SetInt("modificationFactorSwitch", {}, static_cast<std::int16_t>(modification_switch));
    console_.Cls();
    console_.Locate(1, 1);
    ShowModificationFactors(block_, console_, channels_, 1, show_all, Rules());
    std::vector<std::string> rows;
    std::istringstream lines(console_.Text());
    for (std::string line; std::getline(lines, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  handover::Image block_;
  platform::Console console_;
  platform::Channels channels_;
};

TEST_P(ModificationPanelTest, WithEveryItemAtOneOnlyTheCombinedFactorShows) {
  // Single layout: the list is item 10 alone, one block behind the second
  // title.
  EXPECT_EQ(Show(1, false), (std::vector<std::string>{"MODS", "RMF", "Items:Item10", " 1.000"}));
  // Two-row layout: item 0 leads, the numbers run 0..4 and 5..9 from it;
  // the second block has no item and prints two empty lines.
  EXPECT_EQ(Show(2, false), (std::vector<std::string>{"MODS", "RMF", "Items:    0    1    2    3    4",
                                                      "Item00Item10", " 1.000 1.000", "",
                                                      "    5    6    7    8    9"}));
}

TEST_P(ModificationPanelTest, ShowAllInTheSingleLayoutPutsItemsOneToEightFirstThenNineAndTen) {
  // Item 3 entered over its value: -1.25 prints without its sign.
  block_.SetReal("modificationFactors", {3}, -1.25f);
  block_.SetReal("modificationFactors", {10}, 1.25f);
  EXPECT_EQ(Show(1, true),
            (std::vector<std::string>{"MODS", "RMF", "Items:Item01Item02Item03Item04Item05Item06Item07Item08",
                                      " 1.000 1.000 1.250 1.000 1.000 1.000 1.000 1.000", "", "Item09Item10",
                                      " 1.000 1.250"}));
  // Without show all only item 3, which is not 1.0, comes before item 10.
  EXPECT_EQ(Show(1, false), (std::vector<std::string>{"MODS", "RMF", "Items:Item03Item10", " 1.250 1.250"}));
}

TEST_P(ModificationPanelTest, ShowAllInTheTwoRowLayoutNumbersItemsZeroToNine) {
  block_.SetReal("modificationFactors", {0}, 0.5f);
  EXPECT_EQ(Show(2, true), (std::vector<std::string>{"MODS", "RMF", "Items:    0    1    2    3    4",
                                                     "Item00Item01Item02Item03Item04",
                                                     " 0.500 1.000 1.000 1.000 1.000", "",
                                                     "    5    6    7    8    9",
                                                     "Item05Item06Item07Item08Item09Item10",
                                                     " 1.000 1.000 1.000 1.000 1.000 1.000"}));
}

TEST_P(ModificationPanelTest, TitlesNumbersAndBlocksTakeTheirColours) {
  Show(2, false);
  // screenColors (c) is c + 7: titles 8, numbers 10, names and values 7.
  EXPECT_EQ(console_.At(1, 1).attribute & 0x0F, 8);
  EXPECT_EQ(console_.At(3, 1).attribute & 0x0F, 8);
  EXPECT_EQ(console_.At(3, 11).attribute & 0x0F, 10);
  EXPECT_EQ(console_.At(4, 1).attribute & 0x0F, 7);
}

// Edition 17 counts the first block with MinAbs, to the same panel.
INSTANTIATE_TEST_SUITE_P(Editions, ModificationPanelTest, ::testing::Values("ce18la", "ce17cw", "ws18cw"));

}  // namespace
}  // namespace glrate::rating
