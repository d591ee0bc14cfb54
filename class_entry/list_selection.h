// Two small screen patterns of the class-entry program: the marked pick
// list, in which the rater picks items again and again (each pick handled
// by the list's own routine) until leaving, and the code list, which shows
// the policy's class entries block by block with their count.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

// The pick list of listPrompt over selectionMask, running the pick handler
// of listMode (1 the exclusions, 2 the sublines) for selectedItem while
// selectionState is 1 (select) or 2 (remove, entered with F3); the caller
// takes selectionMask back. selectedItem is lowered by one after every
// answer, whatever it was: a handler sees its item 0-based, and after the
// list it is one less than the last answer (-1 after a "0").
void RunListSelection(ClassEntryProgram& program);
// Prompt 73, the key help line of the list's state and mask; with items
// marked in state 1 it offers F3 (its F3 line is the empty prompt 72).
void BuildKeyHelpLine(ClassEntryProgram& program);

// The entries with a work file record that pass codeListFilter, under the
// heading of prompt 68, then their count. Each is read into slot 0 of the
// group, which the caller reads again afterwards.
void ListClassCodes(ClassEntryProgram& program);
// Entry e's lines: shown at the policy level, and at the subline and class
// levels when it belongs to the subline selectedItem. Every entry passed
// here lets a pressed key hold the list.
void ListClassCode(ClassEntryProgram& program, int e);
// "Total Codes n" or "No Codes Found" on prompt 72, held by extra line 67.
void ShowCodeTotals(ClassEntryProgram& program);

}  // namespace glrate::class_entry
