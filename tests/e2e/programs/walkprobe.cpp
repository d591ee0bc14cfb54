// Stands in for a class-entry build at the subline step that adds class
// entries: it takes the block in the layout of GLRATE_PROBE_BUILD (ce18la
// when unset), reads the multiplier file's header and binds F1 to F3 as the
// program does at its start, and runs the
// entry walk of one subline inside the program's error trap. The sublines of
// the visits are GLRATE_PROBE_SUBLINES ("0" when unset; "0 1" walks subline
// 0, goes to the worksheet, and walks subline 1 when the worksheet comes
// back); the last visit ends the program.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "class_entry/class_entry_program.h"
#include "class_entry/entry_walk.h"
#include "handover/program_block.h"
#include "platform/machine.h"
#include "rating/build_rules.h"

using namespace glrate;

namespace {

std::string Getenv(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value ? value : otherwise;
}

int Probe() {
  const std::string build = Getenv("GLRATE_PROBE_BUILD", "ce18la");
  const rating::BuildRules* rules = rating::RulesForBuild(build);
  const handover::Layout* layout = handover::Layout::ForBuild(build);
  if (rules == nullptr || layout == nullptr) return 4;
  platform::Machine machine("walkprobe", platform::HandOverNeed::kRequired);
  handover::Image block = handover::TakeBlock(machine, *layout, "walkprobe");
  class_entry::ClassEntryProgram program(machine, block, *rules);
  for (int key = 1; key <= 3; ++key) {
    machine.keyboard().SetSoftKey(key, block.Text(key == 1 ? "replyCodeF1" : key == 2 ? "replyCodeF2" : "replyCodeF3") + "\r");
  }
  std::istringstream visits(Getenv("GLRATE_PROBE_SUBLINES", "0"));
  int subline = 0;
  visits >> subline;
  std::string rest;
  std::getline(visits, rest);
  block.SetInt("sublineIndex", {}, static_cast<std::int16_t>(subline));
  block.SetText("titleText", {}, block.Text("sublineNames", {subline}));
  const int status = program.trap().Run([&] {
    // What the program's start takes from the multiplier file's header.
    program.CheckMultiplierFile();
    program.trap().Call([&] { class_entry::SublineClassEntries(program); });
    if (rest.find_first_not_of(' ') != std::string::npos) {
      ::setenv("GLRATE_PROBE_SUBLINES", rest.c_str(), 1);
      program.LeaveBy(&class_entry::ClassEntryProgram::ChainToWorksheet);
    }
  });
  machine.channels().CloseAll();
  return status;
}

}  // namespace

int main() {
  try {
    return Probe();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}
