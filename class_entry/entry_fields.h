// The fields of the class entry being edited, fourteen in a fixed order,
// walked forwards and backwards. The two that the classification record
// answers (the description and the premium base kind) are passed over when
// it did. The companion entry and the class actions ask single fields
// through the same routines.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

inline constexpr int kEntryFields = 14;
inline constexpr int kDescriptionPrompt = 36;
inline constexpr int kLocationPrompt = 37;
inline constexpr int kPremiumBaseKindPrompt = 46;
inline constexpr int kPremiumBasePrompt = 48;
inline constexpr int kNoPremiumBaseLine = 81;
inline constexpr int kExposureUnitPrompt = 102;
inline constexpr int kCompanionPrompt = 132;
inline constexpr int kCodeSuffixPrompt = 143;
inline constexpr int kNoCodeSuffixLine = 144;

// The field walk of the entry in the working set; it ends with the reply of
// the last prompt, the F1 code when the rater stepped back past the first
// field.
void EditClassEntryFields(ClassEntryProgram& program);

// The field whose number is in the field step word.
void ClassEntryFieldStep(ClassEntryProgram& program);

// The fields specified with the entry (the others are the options, the
// territory and the rate chain): 1 the description, 3 the location number,
// 4 the code suffix, 6 the premium base kind, 7 the exposure unit, 8 the
// premium base amount, 14 the companion question.
void AskDescription(ClassEntryProgram& program);
void AskLocationNumber(ClassEntryProgram& program);
void AskCodeSuffix(ClassEntryProgram& program);
void AskPremiumBaseKind(ClassEntryProgram& program);
void ChooseExposureUnit(ClassEntryProgram& program);
void EnterPremiumBase(ClassEntryProgram& program);
void AskCompanion(ClassEntryProgram& program);

}  // namespace glrate::class_entry
