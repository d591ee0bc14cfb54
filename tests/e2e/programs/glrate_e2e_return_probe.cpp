// Stands in for a class-entry build when the worksheet hands back to it: it
// takes the block in the layout of GLRATE_PROBE_BUILD, writes to
// GLRATE_PROBE_REPORT the flags the worksheet left and the channels that
// came along, and ends.
#include <cstdlib>
#include <fstream>
#include <string>

#include "handover/program_block.h"
#include "platform/machine.h"

using namespace glrate;

namespace {

std::string Getenv(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value ? value : otherwise;
}

}  // namespace

int main() {
  const std::string build = Getenv("GLRATE_PROBE_BUILD", "ce18la");
  const handover::Layout* layout = handover::Layout::ForBuild(build);
  if (layout == nullptr) return 4;
  platform::Machine machine(build, platform::HandOverNeed::kRequired);
  handover::Image block = handover::TakeBlock(machine, *layout, build);
  std::ofstream report(Getenv("GLRATE_PROBE_REPORT", "probe-report"));
  report << "recomputeFlag " << block.Int("stepWords", {42}) << "\n";
  report << "outputMenuFlag " << block.Int("stepWords", {43}) << "\n";
  report << "policyChangeWord " << block.Int("stepWords", {40}) << "\n";
  report << "actionLevel " << block.Int("stepWords", {117}) << "\n";
  report << "multiplierInUse " << block.Int("multiplierInUse") << "\n";
  report << "firstMultiplierRecord " << block.Int("firstMultiplierRecord") << "\n";
  for (const platform::ChannelEntry& entry : machine.channels().Table()) {
    report << "channel " << entry.number << " " << entry.recordLength << "\n";
  }
  return 0;
}
