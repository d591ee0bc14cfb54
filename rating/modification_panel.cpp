#include "rating/modification_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "handover/views.h"
#include "platform/print_using.h"
#include "rating/number_helpers.h"

namespace glrate::rating {

namespace {

constexpr int kCombinedItem = 10;
constexpr int kSingleLayout = 1;
constexpr int kSingleBlock = 8;  // items in the single layout's first block
constexpr int kRowItems = 5;     // items in each row of the two-row layout
constexpr int kLastNumbered = 9;  // the second row's numbers stop at item 9

// Positions p..q (1-based) of the item list as one block: the names side by
// side, their values unsigned under them, then an empty line. Positions past
// the list's end are not items: the two-row layout's first row asks for five
// whatever the list holds, and shows what there is.
void ShowBlock(handover::Image& block, const std::string& items, int p, int q, platform::Channels& channels,
               int channel) {
  q = std::min(q, static_cast<int>(items.size()));
  const std::string& valueFormat = block.Text("AmountFormats", {0});
  std::string names;
  std::string values;
  for (int position = p; position <= q; ++position) {
    const int item = static_cast<unsigned char>(items[position - 1]);
    names += block.Text("modificationFactorNames", {item});
    values += platform::FormatUsing(valueFormat, std::fabs(block.Real("modificationFactors", {item})));
  }
  channels.PrintLine(channel, names);
  channels.PrintLine(channel, values);
  channels.PrintLine(channel);
}

void ShowNumbers(handover::Image& block, int first, int last, platform::Channels& channels, int channel) {
  const std::string& numberFormat = block.Text("AmountFormats", {1});
  std::string numbers;
  for (int n = first; n <= last; ++n) numbers += platform::FormatUsing(numberFormat, n);
  channels.PrintLine(channel, numbers);
}

}  // namespace

std::string ModificationPanelItems(handover::Image& block, bool show_all) {
  std::string items;
  if (block.Int("modificationFactorSwitch") > kSingleLayout) items += static_cast<char>(0);
  for (int i = 1; i <= kLastNumbered; ++i) {
    if (show_all || block.Real("modificationFactors", {i}) != 1.0f) items += static_cast<char>(i);
  }
  items += static_cast<char>(kCombinedItem);
  return items;
}

void ShowModificationFactors(handover::Image& block, platform::Console& console, platform::Channels& channels,
                             int channel, bool show_all, const BuildRules& rules) {
  const int titleIndex = block.Int("sectionTitleIndex");
  console.Color(block.Int("screenColors", {1}));
  channels.PrintLine(channel, block.Text("sectionTitles", {titleIndex + 2}));
  channels.PrintLine(channel, "RMF");
  channels.Print(channel, block.Text("sectionTitles", {titleIndex + 3}));
  console.Color(block.Int("screenColors", {0}));
  const std::string items = ModificationPanelItems(block, show_all);
  const int length = static_cast<int>(items.size());
  if (block.Int("modificationFactorSwitch") == kSingleLayout) {
    const int end = rules.ModificationPanelUsesMinAbs
                        ? static_cast<int>(MinAbs(kSingleBlock, static_cast<float>(length)))
                        : MinInt(kSingleBlock, static_cast<std::int16_t>(length));
    ShowBlock(block, items, 1, end, channels, channel);
    if (length > kSingleBlock) ShowBlock(block, items, kSingleBlock + 1, length, channels, channel);
    return;
  }
  // The numbers run from the first item's, whichever items follow it.
  const int first = static_cast<unsigned char>(items[0]);
  console.Color(block.Int("screenColors", {3}));
  ShowNumbers(block, first, first + kRowItems - 1, channels, channel);
  console.Color(block.Int("screenColors", {0}));
  ShowBlock(block, items, 1, kRowItems, channels, channel);
  console.Color(block.Int("screenColors", {3}));
  ShowNumbers(block, first + kRowItems, kLastNumbered, channels, channel);
  console.Color(block.Int("screenColors", {0}));
  ShowBlock(block, items, kRowItems + 1, length, channels, channel);
}

}  // namespace glrate::rating
