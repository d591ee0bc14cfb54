// The action loop of the class-entry program: after a line's first visit the
// user picks numbered actions at the policy level (1), the subline level (2)
// and the class level (3), goes down by choosing a subline or a class entry,
// up with F1, F2 or an empty answer, and to the worksheet with F3 or when a
// level with changes is left.
#pragma once

#include "class_entry/class_entry_program.h"
#include "class_entry/step_words.h"
#include "handover/image.h"

namespace glrate::class_entry {

// Runs while actionLevel mod 4 is above 0, one pass per level visit;
// returns at level 0 unless a level change or an action went to the
// worksheet program.
void ActionLoop(ClassEntryProgram& program);

// The action prompt of the current level; the answer in actionNumber and
// replyText.
void AskAction(ClassEntryProgram& program);

// Leaves the current level: at level 3 the working entry is stored, marked
// and saved; the level goes down by one after F1, F2 or an empty answer,
// stays after F3, and goes up by one otherwise (a subline or an entry was
// chosen: policy action 6, subline action 6). The worksheet program starts
// after F3 or when the level had changes; otherwise the level visit ends.
void ChangeLevel(ClassEntryProgram& program);

// The worksheet flags from the reply and the change word, then the switch
// to the worksheet program. Does not return.
[[noreturn]] void GoToWorksheet(ClassEntryProgram& program);

// The handler of actionNumber at the current level.
void DispatchAction(ClassEntryProgram& program);

// Subline statuses 4 and 5 from the entries' statuses, and the policy status
// from the sublines and the extra record's codes.
void RollUpStatus(handover::Image& block);

// A change at the class level marks the entry of slot entryIndex as changed
// (a carried status 3 or 4 becomes 5); the description and location number
// actions alone need no recompute, so their bits are dropped.
void MarkEntryChanged(handover::Image& block);

}  // namespace glrate::class_entry
