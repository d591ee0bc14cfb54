// The closing step of every run: the policy totals brought up to date, the
// extra, coverage names and memo records and the policy header written to
// the work file, then the line's totals and entry count patched into the
// suite's policy file.
#pragma once

#include "worksheet/rating_context.h"
#include "worksheet/worksheet_storage.h"

namespace glrate::worksheet {

void SaveResults(RatingContext& ctx, WorksheetStorage& storage);
// Each writes its record when the policy has something for it, taking a
// record number once; otherwise a record written earlier becomes a blank one
// of code 0 and keeps its number for a later write.
void SavePolicyExtra(RatingContext& ctx, WorksheetStorage& storage);
void SaveCoverageNames(RatingContext& ctx, WorksheetStorage& storage);
void SaveMemo(RatingContext& ctx, WorksheetStorage& storage);
// Record 1, after the others, so that it carries their lastRecordNumber.
void SavePolicyHeader(RatingContext& ctx);

}  // namespace glrate::worksheet
