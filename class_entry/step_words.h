// The elements of stepWords that the class-entry program reads and writes by
// name: the step and flag words it shares with the worksheet program across
// every program start.
#pragma once

namespace glrate::class_entry::step_word {

inline constexpr int runningEntry = 6;  // the entry counter of the code list and of the worksheet's groups
inline constexpr int changeFlag = 7;
inline constexpr int progressDisplay = 13;
inline constexpr int progressTitle = 21;  // the substText row that titles the progress line
inline constexpr int policyChangeWord = 40;
inline constexpr int recomputeFlag = 42;
inline constexpr int outputMenuFlag = 43;
inline constexpr int pendingSubline = 73;
inline constexpr int actionLevel = 117;
inline constexpr int levelDone = 118;
inline constexpr int pendingAction = 128;
inline constexpr int chosenEntry = 130;
inline constexpr int policyLevelChangeWord = 170;
inline constexpr int sublineLevelChangeWord = 171;

}  // namespace glrate::class_entry::step_word
