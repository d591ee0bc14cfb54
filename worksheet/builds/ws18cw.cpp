// Worksheet build ws18cw.
#include "rating/build_rules.h"
#include "worksheet/worksheet_program.h"

// Runs the worksheet program with the kWs18cw rules and returns its status.
int main() { return glrate::worksheet::RunWorksheetBuild(glrate::rating::kWs18cw); }
