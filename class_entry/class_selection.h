// The choice of a class entry's classification: by code or by a search key
// through the classification file, or by a code typed directly.
//
// Prompt 120 takes a class code (10000 to 999999) or a search key. A code is
// looked up by binary search; a key lists, ten to a page, the classes whose
// description holds it and that are written on the current subline, and
// the user picks one. A class from the file that is offered on the subline
// is taken at once; any other code is shown with prompt 34, where only F3
// keeps it, without class data. Builds that support direct class-code mode
// take the code as a number (prompt 33) and never open the file.
#pragma once

#include "class_entry/class_entry_program.h"
#include "handover/image.h"
#include "platform/channels.h"
#include "rating/build_rules.h"

namespace glrate::class_entry {

inline constexpr int kClassCodePrompt = 120;
inline constexpr int kDirectClassCodePrompt = 33;
inline constexpr int kKeepCodePrompt = 34;
inline constexpr int kPageSize = 10;
inline constexpr int kHitLength = 255;

// The whole choice: attempts until one is taken or the user leaves. The
// result is in the working set (classCode, the rate-lookup status, and the
// unpacked class when it came from the file) and in replyText, which holds
// the F1 or F2 code when the user left.
void SelectClassCode(ClassEntryProgram& program);

// One attempt through the classification file, which must be open: prompt
// 120, then the lookup or the search pages, then the unpacking of what was
// found. F1 steps back within it.
void ClassSelectionFields(ClassEntryProgram& program);

// Prompt 120 until the answer is a code of 10000 to 999999, a key (a value of
// 0 or below), or a reply code.
void AskClassCodeOrKey(ClassEntryProgram& program);

// The search pages for searchKey from record 1 (searchRestart set) or from
// the page in front of searchPageStack. Returns with classFound the hit
// picked, or 0 and replyText the F2 code (left) or the F1 code (back from
// the first page).
void ShowSearchList(ClassEntryProgram& program);

// One page of hits from the record at the front of searchPageStack on
// channel searchChannel: classHits (1..searchHitCount) take the hits, and
// the record after the last one read goes on the front of the stack. Reads
// at most the records up to lastClassRecord (and one continuation past a
// class record), so no file, however damaged, keeps it going.
void SearchRecordsPage(handover::Image& block, platform::Channels& channels);

// After an attempt: the F1 code steps back to the previous slot (not under
// class action 1, except in the edition-17 NE and older New Jersey builds);
// a class from the file offered on the subline, or in direct mode any code
// found in the class-rate file, is taken; anything else goes to prompt 34.
void ConfirmClassCode(ClassEntryProgram& program);

// Prompt 34 for the code in classCode: F3 keeps it without class data (rate-
// lookup status 2); any other reply asks for the classification again.
void AskKeepCode(ClassEntryProgram& program);

// Direct class-code mode: the code at prompt 33, then its class-rate record.
void EnterClassCodeDirect(ClassEntryProgram& program);

// Whether the attempt of this build and block is the direct one.
bool DirectClassCodeMode(const handover::Image& block, const rating::BuildRules& rules);

// A new class clears what the rate chain computed for the second column
// set of the entry in slot entryIndex.
void ResetSecondColumn(handover::Image& block);

}  // namespace glrate::class_entry
