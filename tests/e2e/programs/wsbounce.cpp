// Stands in for the worksheet program between two visits of the class-entry
// program: it takes the block and starts the class-entry program again in
// place, with the block and the open files, as the worksheet does when it
// hands back.
#include <cstdlib>
#include <string>

#include "handover/program_block.h"
#include "platform/machine.h"
#include "platform/trap.h"

using namespace glrate;

int main() {
  const char* build = std::getenv("GLRATE_PROBE_BUILD");
  const handover::Layout* layout = handover::Layout::ForBuild(build ? build : "ce18la");
  if (layout == nullptr) return 4;
  try {
    platform::Machine machine("wsbounce", platform::HandOverNeed::kRequired);
    handover::Image block = handover::TakeBlock(machine, *layout, "wsbounce");
    handover::StartInPlace(machine, block.Text("fileNames", {2}), block);
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return 5;
}
