// The elements of stepWords that the programs read and write by name: the
// step and flag words the class-entry program and the worksheet share across
// every program start.
#pragma once

namespace glrate::rating::step_word {

inline constexpr int sublineSetupDone = 0;  // 1 once an entry walk of the subline ended

inline constexpr int runningEntry = 6;  // the entry counter of the code list and of the worksheet's groups
inline constexpr int changeFlag = 7;
inline constexpr int progressDisplay = 13;
inline constexpr int progressTitle = 21;  // the substText row that titles the progress line
inline constexpr int policyChangeWord = 40;
inline constexpr int recomputeFlag = 42;
inline constexpr int outputMenuFlag = 43;
inline constexpr int policyStep = 56;  // the step of the policy step machine
inline constexpr int pendingSubline = 73;
inline constexpr int actionLevel = 117;
inline constexpr int levelDone = 118;
inline constexpr int globalStepMask = 119;
inline constexpr int pendingAction = 128;
inline constexpr int chosenEntry = 130;
inline constexpr int listedCount = 131;    // entries the code list showed
inline constexpr int codeListFilter = 132;  // 0 every entry, 1 statuses 1..6, 2 statuses 6 and above
inline constexpr int selectionMask = 146;  // the marked items of a list; the sublines set up
inline constexpr int listPrompt = 147;
inline constexpr int listMode = 148;        // whose pick handler runs: 1 exclusions, 2 sublines
inline constexpr int selectedItem = 150;    // 1-based as answered, 0-based once the list has read it
inline constexpr int selectionState = 151;  // 1 select, 2 remove, 0 leave
inline constexpr int rateReviewRequest = 160;  // 2 asks the worksheet to review the entry's rates
inline constexpr int policyLevelChangeWord = 170;
inline constexpr int sublineLevelChangeWord = 171;

// The step counters of a class entry: its fields and their mask (bit f - 1
// set: field f is asked), the entry's two steps, the companion's eight and
// the two or three of the transition exposure question.
inline constexpr int entryFieldStep = 180;
inline constexpr int entryFieldMask = 181;
inline constexpr int entryStep = 182;
inline constexpr int companionStep = 183;
inline constexpr int transitionStep = 184;

}  // namespace glrate::rating::step_word
