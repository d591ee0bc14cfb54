// The panel of the policy's modification factors: a title with "RMF", then
// blocks of item names with their values under them. The class-entry
// program shows every item while they are edited; the worksheet only those
// that are not 1.0.
#pragma once

#include "handover/image.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "rating/build_rules.h"

namespace glrate::rating {

// The items shown, in order, one per element: items 1..9 that are not 1.0
// (every one with show_all), then item 10, the combined factor; item 0
// leads when modificationFactorSwitch is above 1.
std::string ModificationPanelItems(handover::Image& block, bool show_all);

// The panel, written on the channel (the class-entry program's "SCRN:",
// the worksheet's device) in the screen's colours. The titles are
// sectionTitles (sectionTitleIndex + 2) and (+ 3); values print through
// AmountFormats (0), item numbers through AmountFormats (1). A
// modificationFactorSwitch of 1 lays the items out in blocks of up to 8,
// any other value in two rows of five items under their numbers.
void ShowModificationFactors(handover::Image& block, platform::Console& console, platform::Channels& channels,
                             int channel, bool show_all, const BuildRules& rules);

}  // namespace glrate::rating
