// The worksheet's class entry storage: the shared storage (rating/
// entry_storage.h) with the worksheet's own rules. An entry it rates gets the
// caller's date as its change date (not in the older New Jersey program), and
// the group's reads and writes go under the action header while the pass
// recomputes.
#pragma once

#include <functional>

#include "handover/image.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "rating/build_rules.h"
#include "rating/entry_storage.h"

namespace glrate::worksheet {

// The last six characters of the caller's date text fileNames (0): the
// change date of what the worksheet rates.
std::string ChangeDateText(handover::Image& block);

class WorksheetStorage {
 public:
  WorksheetStorage(handover::Image& block, platform::Channels& channels, const rating::BuildRules& rules,
                   platform::Console& console, std::function<void()> showScreenTitle);

  // The group's slots with a record, read under the action header; the
  // group cut applies here only, and only to a group of two slots or more.
  void LoadEntryGroup();
  // The entry of slot entryIndex: read, its table status copied in.
  void ReadClassEntry() { shared_.ReadClassEntry(); }
  // The group's entries written back, or deleted where the table status is 0.
  void StoreEntryGroup();
  void WriteClassEntry() { shared_.WriteClassEntry(); }
  void DeleteClassEntry() { shared_.DeleteClassEntry(); }
  int AllocateRecord() { return shared_.AllocateRecord(); }

 private:
  void StampChangeDate(int slot);

  handover::Image& block_;
  platform::Console& console_;
  const rating::BuildRules& rules_;
  std::function<void()> showScreenTitle_;
  rating::EntryStorage shared_;
};

}  // namespace glrate::worksheet
