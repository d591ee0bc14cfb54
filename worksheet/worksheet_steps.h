// Entry points of the procedures the main sequence calls: the rating pass,
// the rate review, the coverage names screen, the output menu and the
// saving of the results. They do nothing yet; each is filled where that part
// of the program is written.
#pragma once

#include "worksheet/worksheet_program.h"

namespace glrate::worksheet {

void RecomputePremiums(WorksheetProgram& program);
// Reviews the entry's rates only when rateReviewRequest is 2.
void StartRateReview(WorksheetProgram& program);
void CoverageNamesScreen(WorksheetProgram& program);
void OutputMenu(WorksheetProgram& program);
void SaveResults(WorksheetProgram& program);

}  // namespace glrate::worksheet
