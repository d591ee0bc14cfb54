// Stands in for a class-entry build at the point where the subline list
// hands a subline to the subline step machine: it takes the block in the
// layout of GLRATE_PROBE_BUILD (ce18la when unset), binds F1 to F3 as the
// program does at its start, runs the step machine for the sublineIndex of
// the block inside the program's error trap, and writes to
// GLRATE_PROBE_REPORT the block words the steps set.
#include <cstdlib>
#include <fstream>
#include <string>

#include "class_entry/class_entry_program.h"
#include "class_entry/subline_steps.h"
#include "handover/program_block.h"
#include "platform/basic_text.h"
#include "platform/machine.h"
#include "rating/build_rules.h"

using namespace glrate;

namespace {

std::string Getenv(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value ? value : otherwise;
}

void Ints(std::ofstream& report, const handover::Image& block, const std::string& name, const char* member,
          std::initializer_list<int> head, int first, int last) {
  report << name;
  for (int i = first; i <= last; ++i) {
    std::vector<int> index(head);
    index.push_back(i);
    int value = 0;
    switch (index.size()) {
      case 1: value = block.Int(member, {index[0]}); break;
      case 2: value = block.Int(member, {index[0], index[1]}); break;
      default: value = block.Int(member, {index[0], index[1], index[2]}); break;
    }
    report << " " << value;
  }
  report << "\n";
}

void Reals(std::ofstream& report, const handover::Image& block, const std::string& name, const char* member,
           std::initializer_list<int> head, int first, int last) {
  report << name;
  for (int i = first; i <= last; ++i) {
    std::vector<int> index(head);
    index.push_back(i);
    const float value = index.size() == 2 ? block.Real(member, {index[0], index[1]})
                                          : block.Real(member, {index[0], index[1], index[2]});
    report << " " << platform::NumberText(value + 0.0f);  // a cleared -0 reads as 0
  }
  report << "\n";
}

}  // namespace

int Probe() {
  const std::string build = Getenv("GLRATE_PROBE_BUILD", "ce18la");
  const rating::BuildRules* rules = rating::RulesForBuild(build);
  const handover::Layout* layout = handover::Layout::ForBuild(build);
  if (rules == nullptr || layout == nullptr) return 4;
  platform::Machine machine("sublineprobe", platform::HandOverNeed::kRequired);
  handover::Image block = handover::TakeBlock(machine, *layout, "sublineprobe");
  class_entry::ClassEntryProgram program(machine, block, *rules);
  for (int key = 1; key <= 3; ++key) {
    machine.keyboard().SetSoftKey(key, block.Text(key == 1 ? "replyCodeF1" : key == 2 ? "replyCodeF2" : "replyCodeF3") + "\r");
  }
  const int s = block.Int("sublineIndex");
  block.SetText("titleText", {}, block.Text("sublineNames", {s}));
  bool completed = false;
  int status = 0;
  // A key script that ends inside the steps ends the program; the words
  // are reported all the same.
  try {
    status = program.trap().Run([&] {
      program.CheckMultiplierFile();
      program.trap().Call([&] {
        class_entry::SublineStepMachine(program);
        completed = true;
      });
    });
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  std::ofstream report(Getenv("GLRATE_PROBE_REPORT", "probe-report"));
  report << "completed " << completed << "\n";
  report << "replyText " << block.Text("replyText") << "\n";
  report << "sublineIndex " << s << " " << block.Int("sublineIndex") << "\n";
  Ints(report, block, "status", "policyWords", {}, 0, 3);
  Ints(report, block, "limits", "policyWords", {}, 12, 20);
  Ints(report, block, "counts", "policyWords", {}, 33, 34);
  report << "entryCounts";
  for (int t = 0; t <= 2; ++t) report << " " << block.Int("sublineResultWords", {t, 3});
  report << "\n";
  Ints(report, block, "steps", "stepWords", {}, 0, 0);
  report << "list " << block.Int("stepWords", {73}) << " " << block.Int("stepWords", {146}) << " "
         << block.Int("stepWords", {151}) << " " << block.Int("stepWords", {40}) << "\n";
  for (int t = 0; t <= 2; ++t) {
    for (int L = 0; L <= 1; ++L) {
      Ints(report, block, "choice" + std::to_string(t) + std::to_string(L), "limitChoiceWords", {t, L}, 1, 6);
    }
    Reals(report, block, "kind1Factors" + std::to_string(t), "limitFactorsKind1", {t}, 0, 2);
    for (int f = 0; f <= 2; ++f) {
      Reals(report, block, "kind2Factors" + std::to_string(t) + std::to_string(f), "limitFactorsKind2", {t, f}, 0, 4);
    }
    report << "deductibleKind" << t << " " << block.Int("deductibleKind", {t}) << "\n";
    Ints(report, block, "deductibleWords" + std::to_string(t), "deductibleWords", {t}, 0, 7);
    Reals(report, block, "deductibleFactors" + std::to_string(t), "deductibleFactors", {t}, 0, 2);
  }
  const int entries = block.Int("policyWords", {33});
  for (int e = 1; e <= entries; ++e) Ints(report, block, "entry" + std::to_string(e), "entryRecordTable", {e}, 0, 2);
  report << "formBounds" << platform::NumberText(block.Real("formBounds", {2})) << "\n";
  report << "formPlaces " << block.Int("formPromptList", {3}) << " " << block.Int("formPromptList", {4}) << " "
         << block.Int("formPromptList", {9}) << " " << block.Int("formPromptList", {10}) << "\n";
  return status;
}

int main() {
  try {
    return Probe();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}
