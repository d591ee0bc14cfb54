#include "worksheet/worksheet_steps.h"

#include "worksheet/rating_pass.h"
#include "worksheet/saved_results.h"

namespace glrate::worksheet {

void RecomputePremiums(WorksheetProgram& program) { RecomputePremiums(program.rating(), program.storage()); }
void StartRateReview(WorksheetProgram&) {}
void CoverageNamesScreen(WorksheetProgram&) {}
void SaveResults(WorksheetProgram& program) { SaveResults(program.rating(), program.storage()); }

}  // namespace glrate::worksheet
