#include "worksheet/worksheet_steps.h"

namespace glrate::worksheet {

void RecomputePremiums(WorksheetProgram&) {}
void StartRateReview(WorksheetProgram&) {}
void CoverageNamesScreen(WorksheetProgram&) {}
void SaveResults(WorksheetProgram&) {}

}  // namespace glrate::worksheet
