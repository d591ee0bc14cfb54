// Stands in for the class-entry build (ce18la) on both visits of a policy
// that is rated, kept and reopened.
//
// First visit (the line not finished, lineStatus (0, L) 0): it gives every
// member that the work file's records keep a value of its own and stores
// GLRATE_PROBE_ENTRIES class entries (default 9: odd ones on subline 0 with
// the next even one as companion on subline 1, every third on subline 2)
// through the class-entry program's storage. With GLRATE_PROBE_WORKSHEET set
// it then goes to the worksheet program, which saves the policy records and
// starts the probe again; otherwise it saves them itself as the worksheet's
// save does (extra, coverage names and memo records at new record numbers,
// then the header at record 1). Either way it then stores one more entry
// after that header (as a switch that failed after a save leaves it), writes
// those members to GLRATE_PROBE_DIR/first and ends the line's rating.
//
// Reopened (lineStatus (0, L) not 0): it writes the same members, the words
// the reopening sets and the screen it was started on to
// GLRATE_PROBE_DIR/second and ends.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "class_entry/class_entry_program.h"
#include "handover/program_block.h"
#include "handover/views.h"
#include "platform/basic_text.h"
#include "platform/machine.h"
#include "rating/build_rules.h"
#include "rating/policy_records.h"
#include "rating/work_file_records.h"

using namespace glrate;

namespace {

std::string Getenv(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value ? value : otherwise;
}

// The members the records keep, with the elements of each that they keep.
struct Kept {
  const char* name;
  std::function<bool(const std::vector<int>&)> keeps;
};
const std::vector<Kept>& KeptMembers() {
  static const std::vector<Kept> members = {
      {"policyWords", [](const std::vector<int>& i) { return i[0] <= 43; }},
      {"policyTexts", nullptr},
      {"totals", nullptr},
      {"modificationFactors", nullptr},
      {"exclusionFactors", nullptr},
      {"sublineResultWords", [](const std::vector<int>& i) { return i[1] <= 8; }},
      {"limitChoiceWords", [](const std::vector<int>& i) { return i[2] == 8; }},
      {"limitFactorsKind1", nullptr},
      {"deductibleKind", nullptr},
      {"deductibleWords", [](const std::vector<int>& i) { return i[1] >= 4; }},
      {"deductibleFactors", nullptr},
      {"policyExtraWords", nullptr},
      {"extraCodes", nullptr},
      {"policyExtraTexts", nullptr},
      {"policyExtraPairs", nullptr},
      {"policyExtraTable", nullptr},
      {"coverageNames", nullptr},
      {"coverageAmounts", nullptr},
      {"coverageNamesStatus", nullptr},
      {"memoText", nullptr},
      {"limitFactorsKind2", nullptr},
      {"policyExtraRecordNumber", nullptr},
      {"coverageNamesRecordNumber", nullptr},
      {"memoRecordNumber", nullptr},
      {"entryRecordTable", nullptr},
  };
  return members;
}

// Every kept element, with its indices and block position.
void ForEachKept(const handover::Image& block,
                 const std::function<void(const handover::Member&, const std::vector<int>&, int, int)>& visit) {
  for (const Kept& kept : KeptMembers()) {
    const handover::Member* m = block.layout().Find(kept.name);
    if (m == nullptr) continue;
    for (int n = 0; n < m->Elements(); ++n) {
      std::vector<int> indices(static_cast<std::size_t>(m->dimensions));
      int rest = n;
      for (int d = 0; d < m->dimensions; ++d) {
        indices[d] = rest % (m->upper[d] + 1);
        rest /= m->upper[d] + 1;
      }
      if (kept.keeps && !kept.keeps(indices)) continue;
      visit(*m, indices, n, m->position + n * handover::ElementSize(m->kind));
    }
  }
}

std::string Name(const handover::Member& m, const std::vector<int>& indices) {
  std::string name(m.name);
  for (std::size_t d = 0; d < indices.size(); ++d) name += (d == 0 ? "(" : ",") + std::to_string(indices[d]);
  return indices.empty() ? name : name + ")";
}

void Dump(handover::Image& block, std::ofstream& out) {
  ForEachKept(block, [&](const handover::Member& m, const std::vector<int>& indices, int, int at) {
    out << Name(m, indices) << " ";
    switch (m.kind) {
      case handover::Kind::kInteger: out << block.IntAt(at); break;
      case handover::Kind::kReal: out << platform::NumberText(block.RealAt(at)); break;
      case handover::Kind::kText: out << "[" << block.TextAt(at) << "]"; break;
    }
    out << "\n";
  });
}

// Values of their own, each as its field can hold it: statuses small enough
// for their power of two, texts within their widths and without trailing
// blanks, reals that MBF keeps exactly.
void FillKept(handover::Image& block) {
  ForEachKept(block, [&](const handover::Member& m, const std::vector<int>&, int n, int at) {
    const std::string name(m.name);
    if (name == "entryRecordTable" || name.ends_with("RecordNumber")) return;  // the storage's own
    switch (m.kind) {
      case handover::Kind::kInteger:
        block.SetIntAt(at, static_cast<std::int16_t>(
                               name == "extraCodes" || name == "coverageNamesStatus" ? 1 + n % 5 : 11 + 3 * n));
        break;
      case handover::Kind::kReal: block.SetRealAt(at, 0.25f * static_cast<float>(n) + 1.5f); break;
      case handover::Kind::kText: {
        std::string text = "T" + std::to_string(n);
        if (name == "memoText") text = "A memo for the reopened policy";
        if (name == "coverageNames") text = "Coverage name " + std::to_string(n);
        block.SetTextAt(at, text);
        break;
      }
    }
  });
  handover::IntTable policyWords(block, "policyWords");
  policyWords[0] = 2;  // subline statuses: 0 and 1 in use, 2 never set up
  policyWords[1] = 2;
  policyWords[2] = 0;
  policyWords[11] = 1;  // policyStatusWord
  policyWords[9] = 1;   // lastRecordNumber: record 1 is the header's
  policyWords[33] = 0;  // entryCount
  policyWords[35] = 5;  // groupSize
  handover::IntTable deductibleWords(block, "deductibleWords");
  for (int s = 0; s <= 3; ++s) deductibleWords(s, 7) = static_cast<std::int16_t>(s);
  handover::TextTable policyTexts(block, "policyTexts");
  const char* texts[] = {"011526", "021526", "", "ABCDEF", "01011990", "0101", "TENCHARS!!"};
  for (int i = 0; i <= 6; ++i) policyTexts[i] = texts[i];
}

void StoreEntry(class_entry::ClassEntryProgram& program, handover::Image& block, int subline, int link,
                int status) {
  class_entry::ClassEntryStorage& storage = program.storage();
  storage.ClearEntryGroup();
  const int entry = storage.NewEntryNumber();
  handover::IntTable entryWords(block, "entryWords");
  entryWords(0, 0) = entry;
  entryWords(0, 1) = subline;
  entryWords(0, 28) = link != 0 && subline == 0 ? 1 : 2;
  entryWords(0, 29) = link;
  block.SetText("entryTexts", {0, 0}, "Entry " + std::to_string(entry));
  block.SetReal("entryReals", {0, 0}, static_cast<float>(10000 + entry));
  block.SetInt("entryRecordTable", {entry, 2}, static_cast<std::int16_t>(status));
  block.SetInt("entryIndex", {}, 0);
  storage.WriteClassEntry();
}

// As the worksheet saves: each record at a new number, then the header.
void SavePolicyRecords(handover::Image& block, platform::Channels& channels) {
  rating::PolicyRecordTables tables(block);
  handover::IntTable policyWords(block, "policyWords");
  const std::int16_t flag = rating::RecordFlagWord(block);
  const auto save = [&](const char* number_word, const std::function<void(std::string&)>& pack) {
    policyWords[9] = static_cast<std::int16_t>(policyWords[9] + 1);
    block.SetInt(number_word, {}, policyWords[9]);
    std::string record = rating::BlankWorkRecord();
    pack(record);
    channels.Put(platform::kWorkFileChannel, policyWords[9], record);
  };
  save("policyExtraRecordNumber", [&](std::string& r) { rating::PackPolicyExtra(r, tables, flag); });
  save("coverageNamesRecordNumber", [&](std::string& r) { rating::PackCoverageNames(r, tables, flag); });
  save("memoRecordNumber", [&](std::string& r) { rating::PackMemo(r, tables, flag); });
  std::string header = rating::BlankWorkRecord();
  rating::PackPolicyHeader(header, block.Text("policyId"), block.Text("programNames", {0}), block.Text("fileNames", {0}),
                           tables, flag);
  channels.Put(platform::kWorkFileChannel, rating::kPolicyHeaderRecord, header);
}

int Probe() {
  const rating::BuildRules* rules = rating::RulesForBuild("ce18la");
  platform::Machine machine("reopenprobe", platform::HandOverNeed::kRequired);
  handover::Image block = handover::TakeBlock(machine, *handover::Layout::ForBuild("ce18la"), "reopenprobe");
  class_entry::ClassEntryProgram program(machine, block, *rules);
  const std::string dir = Getenv("GLRATE_PROBE_DIR", ".");
  const int line = block.Int("controlWords", {3});

  if (block.Int("lineStatus", {0, line}) != 0) {
    std::ofstream out(dir + "/second");
    Dump(block, out);
    out << "lineStatus(0," << line << ") " << block.Int("lineStatus", {0, line}) << "\n";
    out << "actionLevel " << block.Int("stepWords", {117}) << "\n";
    out << "sublineSetupDone " << block.Int("stepWords", {0}) << "\n";
    out << "replyText [" << block.Text("replyText") << "]\n";
    // The screen as the stand-in left it.
    out << "screen\n" << machine.console().Text() << "\n";
    return 0;
  }

  const int status = program.trap().Run([&] {
    if (Getenv("GLRATE_PROBE_VISIT", "") != "back") {
      FillKept(block);
      const int entries = std::stoi(Getenv("GLRATE_PROBE_ENTRIES", "9"));
      for (int e = 1; e <= entries; ++e) {
        // Entries 1, 4, 7 ... lead a companion pair on sublines 0 and 1;
        // every third entry is on subline 2. Statuses run through 1 to 6.
        const int place = (e - 1) % 3;
        const int subline = place == 0 ? 0 : place == 1 ? 1 : 2;
        const int link = place == 0 && e < entries ? e + 1 : place == 1 ? e - 1 : 0;
        StoreEntry(program, block, subline, link, 1 + (e - 1) % 6);
      }
      if (!Getenv("GLRATE_PROBE_WORKSHEET", "").empty()) {
        // The worksheet saves the policy's records and hands back; it
        // rates nothing (these entries are no classes of the sample).
        handover::IntTable stepWords(block, "stepWords");
        stepWords[42] = 0;  // recomputeFlag
        stepWords[43] = 0;  // outputMenuFlag
        stepWords[86] = 1;  // policyExtraFlag
        ::setenv("GLRATE_PROBE_VISIT", "back", 1);
        program.LeaveBy(&class_entry::ClassEntryProgram::ChainToWorksheet);
      }
      SavePolicyRecords(block, machine.channels());
    }
    StoreEntry(program, block, 2, 0, 4);
    std::ofstream out(dir + "/first");
    Dump(block, out);
    out.close();
    program.LeaveBy(&class_entry::ClassEntryProgram::LeaveClassEntry);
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
