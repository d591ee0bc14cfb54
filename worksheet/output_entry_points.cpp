#include "worksheet/output_entry_points.h"

namespace glrate::worksheet {

void PrintClassEntries(RatingContext&, WorksheetStorage&) {}
void StateSurcharge(RatingContext&) {}

}  // namespace glrate::worksheet
