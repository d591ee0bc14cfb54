#include "class_entry/class_entry_storage.h"

namespace glrate::class_entry {

int ClassEntryStorage::NewEntryNumber() {
  handover::IntTable& policyWords = policyWords_;
  const int count = policyWords[kEntryCountWord];
  // Row ClassEntryCapacity - 1 is the table's last; one entry more would
  // index past it.
  if (count >= rules_.ClassEntryCapacity - 1) {
    console_.Locate(kMessageRow, 1);
    console_.Print(kEntryTableFullMessage);
    return 0;
  }
  policyWords[kEntryCountWord] = static_cast<std::int16_t>(count + 1);
  return count + 1;
}

}  // namespace glrate::class_entry
