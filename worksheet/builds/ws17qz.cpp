// Worksheet build ws17qz.
#include "rating/build_rules.h"
#include "worksheet/worksheet_program.h"

// Runs the worksheet program with the kWs17qz rules and returns its status.
int main() { return glrate::worksheet::RunWorksheetBuild(glrate::rating::kWs17qz); }
