#include "worksheet/worksheet_storage.h"

#include <string>
#include <utility>

#include "handover/views.h"
#include "rating/step_words.h"

namespace glrate::worksheet {

namespace {

constexpr int kDateText = 0;  // fileNames (0)
constexpr int kChangeDateWidth = 6;
constexpr int kChangeDateText = 3;  // entryTexts (slot, 3)

// Statuses of entries in use that the worksheet rates and dates; 4 and the
// removed entries (6 and above) keep their dates.
bool TakesChangeDate(int status) { return status == 1 || status == 2 || status == 3 || status == 5; }

}  // namespace

std::string ChangeDateText(handover::Image& block) {
  const std::string date = block.Text("fileNames", {kDateText});
  return date.size() <= static_cast<std::size_t>(kChangeDateWidth) ? date : date.substr(date.size() - kChangeDateWidth);
}

WorksheetStorage::WorksheetStorage(handover::Image& block, platform::Channels& channels,
                                   const rating::BuildRules& rules, platform::Console& console,
                                   std::function<void()> showScreenTitle)
    : block_(block),
      console_(console),
      rules_(rules),
      showScreenTitle_(std::move(showScreenTitle)),
      shared_(block, channels, rules, console) {
  shared_.BeforePack = [this](int slot) { StampChangeDate(slot); };
}

void WorksheetStorage::StampChangeDate(int slot) {
  if (!rules_.WorksheetChangeDates) return;
  handover::IntTable entryWords(block_, "entryWords");
  if (!TakesChangeDate(entryWords(slot, 2))) return;
  handover::TextTable entryTexts(block_, "entryTexts");
  entryTexts(slot, kChangeDateText) = ChangeDateText(block_);
}

void WorksheetStorage::LoadEntryGroup() {
  handover::IntTable stepWords(block_, "stepWords");
  stepWords[rating::step_word::progressTitle] = rating::kReadTitle;
  rating::ShowActionHeader(block_, console_, showScreenTitle_);
  shared_.LoadEntryGroup();
  block_.SetInt("entryIndex", {}, 0);
}

void WorksheetStorage::StoreEntryGroup() {
  rating::ShowActionHeader(block_, console_, showScreenTitle_);
  shared_.SaveClassEntries();
}

}  // namespace glrate::worksheet
