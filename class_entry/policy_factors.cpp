// The modification factors: the editor of the panel's items and the
// recomputes of the table-driven items 0 and 9 and of the combinations.
#include <cmath>
#include <string>

#include "class_entry/policy_steps.h"
#include "handover/views.h"
#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/channels.h"
#include "rating/combined_factor.h"
#include "rating/modification_panel.h"
#include "rating/overrides.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
namespace fa = screen::field_attr;

constexpr int kItemCount = 10;       // items 0..9; item 10 is their combination
constexpr int kCombinedItem = 10;
constexpr int kPackageItem = 0;
constexpr int kTableItem = 9;
constexpr int kRateCombination = 24;     // totals (24), (25)
constexpr int kMinimumCombination = 25;
constexpr int kPanelTitleIndex = 9;
constexpr float kHighestFactor = 5.0f;
constexpr int kItemPrompt = 77;
constexpr int kValuePrompt = 78;
constexpr int kDoneKeyLine = 71;
constexpr int kItemNameSubstitution = 26;  // \Z
constexpr int kPanelChannel = 1;
constexpr int kPackageGroupWord = 42;  // policyWords
constexpr int kPackageOptionWord = 41;

int ModificationSwitch(Image& block) {
  if (IntTable s(block, "modificationFactorSwitch"); s.Present()) return *s;
  return platform::RoundToInteger(platform::Val(block.Text("modificationSwitchText")));
}

// Takes items 0 to 9 only, so the combination stored in item 10 never feeds into its own next
// value.
rating::ModificationItems Items(RealTable& modificationFactors) {
  rating::ModificationItems items{};
  for (int i = 0; i < kItemCount; ++i) items[i] = modificationFactors[i];
  return items;
}

// A negative item 0 or 9 marks a factor typed in EditModificationFactors, which stores those two
// with the sign turned. One override alone does not count here.
bool BothOverridden(RealTable& modificationFactors) {
  return modificationFactors[kPackageItem] < 0 && modificationFactors[kTableItem] < 0;
}

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

// The panel on channel 1, every item shown.
void DrawModificationPanel(ClassEntryProgram& program) {
  rating::ShowModificationFactors(program.block(), program.machine().console(), program.machine().channels(),
                                  kPanelChannel, true, program.rules());
}

}  // namespace

// Refreshes items 0 and 9. PickOverride gets the present value and the lock besides the table
// value, so a typed factor must still be in its item when this runs. Item 10 and the totals stay
// as they were until RecomputeCombinedFactors follows.
void RecomputePackageFactors(Image& block, const rating::BuildRules& rules) {
  (void)rules;
  RealTable modificationFactors(block, "modificationFactors");
  const int lock = block.Int("OverrideLock");
  const float package = block.Real("packageFactorTable", {block.Int("policyWords", {kPackageGroupWord}),
                                                          block.Int("policyWords", {kPackageOptionWord})});
  modificationFactors[kPackageItem] = rating::PickOverride(modificationFactors[kPackageItem], package, lock);
  float table = 1.0f;
  // itemNineRuleText is read as the 2-byte word it holds.
  const std::string rule = block.Text("itemNineRuleText");
  // Low byte first: the bytes 1 and 0 give 1, while the characters "1 " (49 and 32) give 49 + 32 x
  // 256 = 8241. The high byte is taken as signed so that the word can be negative, like any 16-bit
  // integer.
  const int ruleWord = rule.size() >= 2 ? static_cast<unsigned char>(rule[0]) | (static_cast<signed char>(rule[1]) << 8)
                                        : (rule.empty() ? 0 : static_cast<unsigned char>(rule[0]));
  // With any other rule word the value offered for item 9 stays 1.0. Switch 1 reads column 0 of
  // the table, switch 2 column 1.
  if (ruleWord == 1) {
    // A switch whose column is outside the table is error 9 at the lookup.
    table = block.Real("itemNineFactorTable", {0, ModificationSwitch(block) - 1});
  }
  modificationFactors[kTableItem] = rating::PickOverride(modificationFactors[kTableItem], table, lock);
}

// Item 10 combines all ten items; totals 24 and 25 combine the same items under their own masks.
// When items 0 and 9 are both overridden all three are negated together, so a reader of these
// values has to allow for a sign that is only a mark.
void RecomputeCombinedFactors(Image& block, const rating::BuildRules& rules) {
  RealTable modificationFactors(block, "modificationFactors");
  RealTable totals(block, "totals");
  const rating::ModificationItems items = Items(modificationFactors);
  float combined = rating::CombinedFactor(items);
  float rate = rating::CombinedFactorMasked2(items, static_cast<std::int16_t>(block.Int("combinedFactorMask1")), rules);
  float minimum = rating::CombinedFactorMasked(items, static_cast<std::int16_t>(block.Int("combinedFactorMask2")), rules);
  if (BothOverridden(modificationFactors)) {
    combined = -combined;
    rate = -rate;
    minimum = -minimum;
  }
  modificationFactors[kCombinedItem] = combined;
  totals[kRateCombination] = rate;
  totals[kMinimumCombination] = minimum;
}

// Each pass redraws the panel, asks for an item and then for its value. Values go straight into
// modificationFactors, and leaving undoes nothing. Of the combinations only item 10 is refreshed
// here; the totals wait for RecomputeCombinedFactors, the next step of the policy machine.
void EditModificationFactors(ClassEntryProgram& program) {
  Image& block = program.block();
  platform::Console& console = program.machine().console();
  platform::Channels& channels = program.machine().channels();
  RealTable modificationFactors(block, "modificationFactors");
  IntTable item(block, "factorItemNumber");
  RealTable work(block, "factorWorkReal");
  *item = 1;
  // A zero item 1 is taken as a panel not filled yet. Item 9 is set only if it is zero itself, so
  // a table value or override already there is kept, and item 0 is not touched.
  if (modificationFactors[1] == 0.0f) {
    for (int i = 1; i <= 8; ++i) modificationFactors[i] = 1.0f;
    if (modificationFactors[kTableItem] == 0.0f) modificationFactors[kTableItem] = 1.0f;
  }
  block.SetReal("lowerBound", {}, program.rules().ModificationFactorMinimum);
  block.SetReal("upperBound", {}, kHighestFactor);
  channels.OpenOutput(kPanelChannel, platform::kScreenDevice);
  block.SetInt("sectionTitleIndex", {}, kPanelTitleIndex);
  for (;;) {
    float combined = rating::CombinedFactor(Items(modificationFactors));
    if (BothOverridden(modificationFactors)) combined = -combined;
    modificationFactors[kCombinedItem] = combined;
    program.ShowScreenTitle();
    console.Locate(block.Int("firstRow") - 1, 1);
    DrawModificationPanel(program);
    // The item question: one digit, and item 0 only where the switch lets
    // the package factor be typed.
    bool ended = false;
    for (;;) {
      console.Locate(block.Int("firstRow") + 10, 1);
      block.SetInt("fieldAttr", {kItemPrompt, fa::boundAddress}, static_cast<std::int16_t>(item.Address()));
      block.SetInt("F2Line", {}, kDoneKeyLine);
      block.SetInt("promptNumber", {}, kItemPrompt);
      program.CallScreenDriver();
      if (IsReply(block, "replyCodeF2") || IsReply(block, "replyCodeF1")) {
        ended = true;
        break;
      }
      const std::string reply = block.Text("replyText");
      // An empty reply, a longer one such as 12 and any other key code ask again.
      if (reply.size() != 1 || reply[0] < '0' || reply[0] > '9') continue;
      *item = static_cast<std::int16_t>(reply[0] - '0');
      if (ModificationSwitch(block) == 1 && *item == kPackageItem) continue;
      break;
    }
    if (ended) break;
    const int i = *item;
    // The value prompt edits the magnitude in factorWorkReal: an item 9 of -1.25 is offered as
    // 1.25.
    console.Locate(block.Int("firstRow") + 10, 1);
    *work = std::abs(modificationFactors[i].Get());
    block.SetText("substText", {kItemNameSubstitution}, block.Text("modificationFactorNames", {i}));
    block.SetInt("fieldAttr", {kValuePrompt, fa::boundAddress}, static_cast<std::int16_t>(work.Address()));
    block.SetInt("F2Line", {}, kDoneKeyLine);
    block.SetInt("promptNumber", {}, kValuePrompt);
    program.CallScreenDriver();
    // A reply without a number, or a 0, leaves the factor as it was. A typed 1.3 becomes 1.3 in
    // item 3 but -1.3 in item 9, which sets the override mark.
    if (platform::Val(block.Text("replyText")) != 0) {
      const bool override = i == kPackageItem || i == kTableItem;
      modificationFactors[i] = override ? -*work : *work;
    }
    // F2 ends the editor; F1 here only gives up this value and returns to the item question.
    if (IsReply(block, "replyCodeF2")) break;
  }
  channels.Close(kPanelChannel);
}

}  // namespace glrate::class_entry
