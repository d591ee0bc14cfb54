// The class entry storage of the class-entry program: the shared storage of
// rating/entry_storage.h, and the entry numbers it hands out for new entries.
#pragma once

#include "class_entry/step_words.h"
#include "rating/entry_storage.h"

namespace glrate::class_entry {

using rating::kCompanionAnswerWord;
using rating::kDeleteTitle;
using rating::kEntryCountWord;
using rating::kEntryGroupSizeWord;
using rating::kHasCompanion;
using rating::kLastRecordNumberWord;
using rating::kLinkColumn;
using rating::kLinkedEntryWord;
using rating::kNoCompanion;
using rating::kReadTitle;
using rating::kRecordColumn;
using rating::kStatusColumn;
using rating::kSublineColumn;
using rating::kTextRecordColumn;
using rating::kWriteTitle;
using rating::ShowEntryStatus;

// What the screen says when entryRecordTable has no row left.
inline constexpr const char* kEntryTableFullMessage = "No room for another class entry on this policy.";
inline constexpr int kMessageRow = 24;

class ClassEntryStorage : public rating::EntryStorage {
 public:
  using EntryStorage::EntryStorage;

  // The next entry number after entryCount, entryCount raised to it; 0 and a
  // message on screen when entryRecordTable is full.
  int NewEntryNumber();
};

}  // namespace glrate::class_entry
