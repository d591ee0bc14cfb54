// Stands in for a class-entry build at the point where an entry's
// classification is chosen: it takes the block in the layout of
// GLRATE_PROBE_BUILD (ce18cw when unset), binds F1 to F3 to the reply codes
// as the program does at its start, runs the classification choice inside
// the program's error trap, and writes to GLRATE_PROBE_REPORT what the choice
// left in the working set.
#include <cstdlib>
#include <fstream>
#include <string>

#include "class_entry/class_entry_program.h"
#include "class_entry/class_selection.h"
#include "handover/program_block.h"
#include "platform/basic_text.h"
#include "platform/machine.h"
#include "platform/trap.h"
#include "rating/build_rules.h"

using namespace glrate;

namespace {

std::string Getenv(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value ? value : otherwise;
}

}  // namespace

int Probe() {
  const std::string build = Getenv("GLRATE_PROBE_BUILD", "ce18cw");
  const rating::BuildRules* rules = rating::RulesForBuild(build);
  const handover::Layout* layout = handover::Layout::ForBuild(build);
  if (rules == nullptr || layout == nullptr) return 4;
  platform::Machine machine("selectprobe", platform::HandOverNeed::kRequired);
  handover::Image block = handover::TakeBlock(machine, *layout, "selectprobe");
  class_entry::ClassEntryProgram program(machine, block, *rules);
  for (int key = 1; key <= 3; ++key) {
    machine.keyboard().SetSoftKey(key, block.Text(key == 1 ? "replyCodeF1" : key == 2 ? "replyCodeF2" : "replyCodeF3") + "\r");
  }
  bool completed = false;
  const int status = program.trap().Run([&] {
    program.trap().Call([&] {
      class_entry::SelectClassCode(program);
      completed = true;
    });
  });
  std::ofstream report(Getenv("GLRATE_PROBE_REPORT", "probe-report"));
  report << "completed " << completed << "\n";
  report << "classCode" << platform::NumberText(block.Real("workingReals", {0})) << "\n";
  report << "status " << block.Int("workingWords", {6}) << "\n";
  report << "replyText " << block.Text("replyText") << "\n";
  report << "selectionDone " << block.Int("selectionDone") << "\n";
  report << "entryIndex " << block.Int("entryIndex") << "\n";
  report << "rateSource " << block.Int("rateSource") << "\n";
  // What the answers to prompt 120 left of the second column set of slot 0:
  // rows 1, 16, 17 and 0 of FactorMatrix column 2, the entry flags and the
  // second set's rate (workingReals 25).
  report << "secondColumn";
  for (int row : {1, 16, 17, 0}) report << platform::NumberText(block.Real("FactorMatrix", {0, 2, row}));
  report << " " << (block.layout().Find("entryFlags") ? block.Int("entryFlags", {0}) : -1)
         << platform::NumberText(block.Real("workingReals", {25})) << "\n";
  report << "description " << platform::RTrim(block.Text("workingTexts", {0})) << "\n";
  return status;
}

int main() {
  try {
    return Probe();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}
