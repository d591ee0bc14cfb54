// Stands in for the worksheet program after a line's first visit: it takes
// the block in the layout of GLRATE_PROBE_BUILD, writes to
// GLRATE_PROBE_REPORT what the policy steps left in it, and hands back to the
// class-entry program in place at the policy level (actionLevel 1, its two
// flags cleared), as the worksheet does after a first visit.
#include <cstdlib>
#include <fstream>
#include <string>

#include "handover/program_block.h"
#include "platform/basic_text.h"
#include "platform/machine.h"
#include "platform/trap.h"

using namespace glrate;

int main() {
  const char* build = std::getenv("GLRATE_PROBE_BUILD");
  const char* report_path = std::getenv("GLRATE_PROBE_REPORT");
  const handover::Layout* layout = handover::Layout::ForBuild(build ? build : "ce18la");
  if (layout == nullptr || report_path == nullptr) return 4;
  try {
    platform::Machine machine("wspolicy", platform::HandOverNeed::kRequired);
    handover::Image block = handover::TakeBlock(machine, *layout, "wspolicy");
    {
      std::ofstream report(report_path);
      report << "flags " << block.Int("OverrideLock") << " " << block.Int("stepWords", {42}) << " "
             << block.Int("stepWords", {43}) << " step " << block.Int("stepWords", {56}) << "\n";
      report << "policyWords";
      for (int w : {3, 11, 21, 22, 23, 30, 36, 40, 41, 42, 43}) report << " " << block.Int("policyWords", {w});
      report << "\nfactors";
      for (int i = 0; i <= 10; ++i) report << platform::NumberText(block.Real("modificationFactors", {i}));
      report << "\ntotals" << platform::NumberText(block.Real("totals", {24}))
             << platform::NumberText(block.Real("totals", {25}));
      report << "\nexclusions";
      for (int i : {0, 1, 3, 4, 6, 13, 14}) report << " " << block.Int("exclusionFactors", {i});
      report << "\ndates [" << block.Text("policyTexts", {4}) << "] [" << block.Text("policyTexts", {5}) << "]\n";
    }
    {
      // The sublines and class entries, apart from the policy steps' words.
      std::ofstream entries(std::string(report_path) + ".entries");
      entries << "sublines";
      for (int w : {0, 1, 2, 3, 33, 34, 36}) entries << " " << block.Int("policyWords", {w});
      entries << "\ncounts";
      for (int s = 0; s <= 2; ++s) entries << " " << block.Int("sublineResultWords", {s, 3});
      entries << "\n";
      for (int k = 1; k <= block.Int("policyWords", {33}); ++k) {
        entries << "entry " << k << " " << (block.Int("entryRecordTable", {k, 0}) != 0) << " "
                << block.Int("entryRecordTable", {k, 1}) << " " << block.Int("entryRecordTable", {k, 2}) << "\n";
      }
    }
    block.SetInt("stepWords", {42}, 0);
    block.SetInt("stepWords", {43}, 0);
    block.SetInt("stepWords", {117}, 1);
    handover::StartInPlace(machine, block.Text("fileNames", {2}), block);
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return 5;
}
