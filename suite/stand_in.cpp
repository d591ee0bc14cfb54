#include "suite/stand_in.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "handover/program_block.h"
#include "platform/basic_text.h"
#include "platform/cp437.h"
#include "platform/dos_name.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/trap.h"
#include "rating/policy_words.h"
#include "suite/policy_file.h"
#include "suite/reopen.h"

namespace glrate::suite {

namespace {

namespace fs = std::filesystem;
using platform::Console;

// The policy words a new policy starts with: record 1 of the work file is
// kept for the header the worksheet writes, and the group cut needs an odd
// group size.
using rating::kLastRecordNumberWord;
using rating::kEntryGroupSizeWord;
constexpr std::int16_t kNewLastRecordNumber = 1;
constexpr std::int16_t kNewGroupSize = 5;
using rating::kLineOfBusinessWord;
constexpr int kProgramDirectory = 0;
constexpr int kClassEntryProgram = 2;

constexpr int kNormal = 7;
constexpr int kBright = 15;
constexpr int kValue = 14;
constexpr int kWarning = 12;

constexpr int kTitleRow = 1;
constexpr int kFirstFieldRow = 3;
constexpr int kValueColumn = 20;
constexpr int kMenuRow = 20;
constexpr int kFirstMessageRow = 22;
constexpr int kLastMessageRow = 25;
constexpr int kLineColumnWidth = 5;
constexpr unsigned char kHorizontalLine = 196;

std::string Text(const handover::Image& block, std::string_view member, std::initializer_list<int> indices = {}) {
  const handover::Member* m = block.layout().Find(member);
  if (m == nullptr || m->kind != handover::Kind::kText ||
      m->ElementNumber(std::span<const int>(indices.begin(), indices.size())) < 0) {
    return {};
  }
  return block.Text(member, indices);
}

std::optional<int> Integer(const handover::Image& block, std::string_view member,
                           std::initializer_list<int> indices = {}) {
  const handover::Member* m = block.layout().Find(member);
  if (m == nullptr || m->kind != handover::Kind::kInteger ||
      m->ElementNumber(std::span<const int>(indices.begin(), indices.size())) < 0) {
    return std::nullopt;
  }
  return block.Int(member, indices);
}

// A name too long for its place keeps its end, where the file's own name is.
std::string Fit(const std::string& text, int width) {
  if (static_cast<int>(text.size()) <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

void Put(Console& console, int row, int column, int color, const std::string& text) {
  console.Locate(row, column);
  console.Color(color, 0);
  console.Print(Fit(text, Console::kColumns - column + 1));
}

void Field(Console& console, int row, const std::string& label, const std::string& value) {
  Put(console, row, 2, kNormal, label);
  Put(console, row, kValueColumn, kValue, value);
}

// Lines of at most one screen row, broken at blanks where a word allows.
std::vector<std::string> WordWrap(const std::string& text) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (static_cast<int>(rest.size()) > Console::kColumns) {
    std::size_t cut = rest.rfind(' ', Console::kColumns);
    if (cut == std::string::npos || cut == 0) cut = Console::kColumns;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut == static_cast<std::size_t>(Console::kColumns) && rest[cut] != ' ' ? cut : cut + 1);
  }
  lines.push_back(rest);
  return lines;
}

// What stands at a name the suite file gives, looked at without opening it.
// Nothing that is not a plain file is opened: a folder would fail with an
// error number that says little, and a pipe would wait for ever.
struct FileAt {
  enum Kind { kMissing, kFile, kNotAFile } kind = kMissing;
  std::uintmax_t size = 0;
  std::string what;  // for kNotAFile: "is a folder", ...
};

FileAt Look(const std::string& name) {
  std::error_code error;
  const fs::path path = platform::ResolveDosName(name);
  const fs::file_status status = fs::status(path, error);
  FileAt at;
  switch (status.type()) {
    case fs::file_type::not_found:
      break;
    case fs::file_type::regular:
      at.kind = FileAt::kFile;
      at.size = fs::file_size(path, error);
      if (error) at.size = 0;
      break;
    case fs::file_type::directory:
      at.kind = FileAt::kNotAFile;
      at.what = "is a folder";
      break;
    case fs::file_type::none:
      at.kind = FileAt::kNotAFile;
      at.what = "cannot be looked at (" + error.message() + ")";
      break;
    default:
      at.kind = FileAt::kNotAFile;
      at.what = "is not a plain file";
      break;
  }
  return at;
}

std::string ErrorNumber(const platform::RuntimeError& error) {
  return " (error " + std::to_string(error.Number()) + ")";
}

}  // namespace

int StandIn::Run() {
  std::string message;
  for (;;) {
    Draw();
    ShowMessage(message);
    std::string key = machine_.keyboard().WaitKey();
    if (key == "2" || key == std::string(1, platform::key::kEscape) || key == std::string(1, platform::key::kCtrlC)) {
      return platform::kExitNormal;
    }
    message.clear();
    if (key == "1") {
      message = Rate();
    } else {
      machine_.console().Beep();
    }
  }
}

void StandIn::Draw() {
  Console& console = machine_.console();
  const handover::Image& block = suite_.Block();
  console.Color(kNormal, 0);
  console.Cls();
  console.ShowCursor(false);
  Put(console, kTitleRow, 2, kBright, "glrate-suite - the calling program of the rating suite");
  Put(console, kTitleRow + 1, 1, kNormal, std::string(Console::kColumns, static_cast<char>(kHorizontalLine)));

  int row = kFirstFieldRow;
  Field(console, row++, "Policy", Text(block, "policyId"));
  std::optional<int> line = Integer(block, "controlWords", {kLineOfBusinessWord});
  Field(console, row++, "Line of business", line ? std::to_string(*line) : "-");
  Field(console, row++, "Build", suite_.Build() + " (" + std::string(suite_.Layout().Name()) + " layout)");
  Field(console, row++, "Suite file", platform::Utf8ToCp437(suite_.Path()));
  std::string work = platform::RTrim(Text(block, "workFileName"));
  Field(console, row++, "Work file", work.empty() ? "none named" : work);
  if (!work.empty()) {
    const FileAt at = Look(work);
    switch (at.kind) {
      case FileAt::kMissing:
        Put(console, row++, kValueColumn, kNormal, "not there yet: a new policy");
        break;
      case FileAt::kFile:
        Put(console, row++, kValueColumn, kNormal,
            at.size == 0 ? "empty: a new policy"
                         : "kept, " + std::to_string(at.size) + " bytes: rated before, it can be rated again");
        break;
      case FileAt::kNotAFile:
        Put(console, row++, kValueColumn, kWarning, at.what + ": this policy cannot be rated");
        break;
    }
  }
  Field(console, row++, "Policy file", platform::RTrim(Text(block, "policyFileName")));
  const PolicyFile policy_file = ReadPolicyFile();
  DrawPolicyFile(row + 1, policy_file);

  Put(console, kMenuRow, 2, kBright, "1");
  if (!KeptWorkFile()) {
    Put(console, kMenuRow, 4, kNormal, "- Rate this policy");
  } else {
    // A line rated before is offered beside what the policy file says of it.
    Put(console, kMenuRow, 4, kNormal, "- Rate again");
    Put(console, kMenuRow, kValueColumn, kValue, LineStatusText(policy_file));
  }
  Put(console, kMenuRow + 1, 2, kBright, "2");
  Put(console, kMenuRow + 1, 4, kNormal, "- Quit");
}

StandIn::PolicyFile StandIn::ReadPolicyFile() {
  PolicyFile file;
  file.name = platform::RTrim(Text(suite_.Block(), "policyFileName"));
  if (file.name.empty()) {
    file.problem = PolicyFile::kMissing;
    return file;
  }
  if (const FileAt at = Look(file.name); at.kind == FileAt::kNotAFile) {
    file.problem = PolicyFile::kNotAFile;
    file.what = at.what;
    return file;
  }
  try {
    file.outcome = policy::ReadPolicyOutcome(machine_.channels(), file.name);
    if (!file.outcome.present) file.problem = PolicyFile::kMissing;
  } catch (const platform::RuntimeError& error) {
    file.problem = PolicyFile::kUnreadable;
    file.error = error.Number();
  }
  return file;
}

bool StandIn::KeptWorkFile() {
  const std::string work = platform::RTrim(Text(suite_.Block(), "workFileName"));
  if (work.empty()) return false;
  const FileAt at = Look(work);
  return at.kind == FileAt::kFile && at.size != 0;
}

std::string StandIn::LineStatusText(const PolicyFile& file) {
  const std::optional<int> line = Integer(suite_.Block(), "controlWords", {kLineOfBusinessWord});
  if (!line || *line < policy::kFirstLine || *line > policy::kLastLine) return "(no line of business 1 to 11)";
  const std::string name = "line " + std::to_string(*line);
  if (file.problem != PolicyFile::kNone) return "(" + name + ": no policy file to tell its status)";
  if (!file.outcome.lineStatus) return "(" + name + ": no line status record)";
  const policy::Record& status = *file.outcome.lineStatus;
  return "(" + name + ": pending status " + std::to_string(status.Byte(policy::PendingStatusByte(*line))) +
         ", end byte " + std::to_string(status.Byte(policy::LineEndedByte(*line))) + ")";
}

void StandIn::DrawPolicyFile(int row, const PolicyFile& file) {
  Console& console = machine_.console();
  switch (file.problem) {
    case PolicyFile::kNone:
      break;
    case PolicyFile::kMissing:
      Put(console, row, 2, kWarning, "no policy file: this policy cannot be rated");
      return;
    case PolicyFile::kNotAFile:
      Put(console, row, 2, kWarning, "The policy file " + file.what + ": this policy cannot be rated.");
      return;
    case PolicyFile::kUnreadable:
      Put(console, row, 2, kWarning,
          "The policy file cannot be read (error " + std::to_string(file.error) + "): this policy cannot be rated.");
      return;
  }
  const policy::PolicyOutcome& outcome = file.outcome;
  if (!outcome.lineStatus) {
    Put(console, row++, 2, kNormal, "no line status record");
  } else {
    Put(console, row, 2, kNormal, "Line");
    Put(console, row + 1, 2, kNormal, "Pending status");
    Put(console, row + 2, 2, kNormal, "End byte");
    for (int l = policy::kFirstLine; l <= policy::kLastLine; ++l) {
      int column = kValueColumn + (l - policy::kFirstLine) * kLineColumnWidth;
      Put(console, row, column, kNormal, platform::PadLeft(std::to_string(l), 3));
      Put(console, row + 1, column, kValue,
          platform::PadLeft(std::to_string(outcome.lineStatus->Byte(policy::PendingStatusByte(l))), 3));
      Put(console, row + 2, column, kValue,
          platform::PadLeft(std::to_string(outcome.lineStatus->Byte(policy::LineEndedByte(l))), 3));
    }
    row += 3;
  }
  ++row;
  Put(console, row, 2, kNormal, "Premium total");
  Put(console, row++, kValueColumn, kValue,
      outcome.grandTotal ? platform::NumberTextTrimmed(*outcome.grandTotal) : "no premium totals record");
  Put(console, row, 2, kNormal, "Return/additional");
  Put(console, row, kValueColumn, kValue,
      outcome.grandChange ? platform::NumberTextTrimmed(*outcome.grandChange) : "no change totals record");
}

void StandIn::ShowMessage(const std::string& message) {
  Console& console = machine_.console();
  int row = kFirstMessageRow;
  for (const std::string& line : WordWrap(message)) {
    if (row > kLastMessageRow) break;
    Put(console, row++, 1, kWarning, line);
  }
  console.Color(kNormal, 0);
}

std::string StandIn::Rate() {
  handover::Image block = suite_.Block();
  const std::string work = platform::RTrim(Text(block, "workFileName"));
  if (work.empty()) return "The suite file names no policy work file (workFileName); there is nothing to rate.";
  // A work file that holds no record is what every end of the class-entry
  // program before its first save leaves; the policy is as new as before.
  const FileAt work_at = Look(work);
  // One that holds records is a line rated before, and is reopened.
  const bool kept = work_at.kind == FileAt::kFile && work_at.size != 0;
  switch (work_at.kind) {
    case FileAt::kMissing:
    case FileAt::kFile:
      break;
    case FileAt::kNotAFile:
      return "Not rated: the policy work file " + work + " " + work_at.what +
             ". Correct workFileName in the suite file.";
  }
  // The end of a line's rating writes the line's status into the policy
  // file; without one the user would learn it only after rating the line.
  const PolicyFile policy_file = ReadPolicyFile();
  const std::string correct_policy = " Correct policyFileName in the suite file";
  switch (policy_file.problem) {
    case PolicyFile::kNone:
      break;
    case PolicyFile::kMissing:
      if (policy_file.name.empty()) {
        return "Not rated: the suite file names no policy file (policyFileName), where the end of a line's rating "
               "writes the line's status.";
      }
      return "Not rated: the policy file " + policy_file.name +
             " is missing, and the end of a line's rating writes the line's status there." + correct_policy +
             ", or put the policy's file there.";
    case PolicyFile::kNotAFile:
      return "Not rated: the policy file " + policy_file.name + " " + policy_file.what + "." + correct_policy + ".";
    case PolicyFile::kUnreadable:
      return "Not rated: the policy file " + policy_file.name + " cannot be read (error " +
             std::to_string(policy_file.error) + ")." + correct_policy + ", or make the file readable.";
  }
  // Set is any value but 0, as the programs' start steps read it.
  const bool multipliers = Integer(block, "multiplierInUse").value_or(0) != 0;
  if (multipliers) {
    const std::string name = platform::Utf8ToCp437(suite_.MultiplierFile());
    const FileAt at = Look(suite_.MultiplierFile());
    if (at.kind == FileAt::kMissing) {
      return "Not rated: the loss cost multiplier file " + name + " is missing. Correct multiplierFile in the suite file.";
    }
    if (at.kind == FileAt::kNotAFile) {
      return "Not rated: the loss cost multiplier file " + name + " " + at.what +
             ". Correct multiplierFile in the suite file.";
    }
  }
  if (!kept && block.layout().Find("policyWords") != nullptr) {
    if (!suite_.Sets("policyWords", {kLastRecordNumberWord})) {
      block.SetInt("policyWords", {kLastRecordNumberWord}, kNewLastRecordNumber);
    }
    if (!suite_.Sets("policyWords", {kEntryGroupSizeWord})) {
      block.SetInt("policyWords", {kEntryGroupSizeWord}, kNewGroupSize);
    }
  }

  platform::Channels& channels = machine_.channels();
  std::error_code ignored;
  const fs::path here = fs::current_path(ignored);
  bool created = false;
  std::string reopened_message;
  std::string step = "cannot create the policy work file " + work;
  try {
    if (work_at.kind == FileAt::kMissing) {
      channels.OpenRandom(platform::kWorkFileChannel, work, kWorkFileRecordLength, platform::Access::kReadWrite,
                          platform::Missing::kCreateNew);
      created = true;
    } else {
      step = "cannot open the policy work file " + work;
      channels.OpenRandom(platform::kWorkFileChannel, work, kWorkFileRecordLength, platform::Access::kReadWrite,
                          platform::Missing::kError);
      if (!kept && channels.Length(platform::kWorkFileChannel) != 0) {
        // Written to since it was looked at: it is kept, and never rated over.
        channels.Close(platform::kWorkFileChannel);
        return "Not rated: the policy work file " + work + " is no longer empty.";
      }
      if (kept) {
        step = "cannot read the policy work file " + work;
        ReopenedPolicy reopened = RebuildBlock(suite_.Block(), channels, platform::kWorkFileChannel, rules_);
        if (!reopened.block) {
          channels.Close(platform::kWorkFileChannel);
          return RefusalMessage(reopened.refusal, work);
        }
        block = std::move(*reopened.block);
        reopened_message = "Reopened the policy " + platform::RTrim(Text(block, "policyId")) + " from " + work +
                           ": " + std::to_string(reopened.entries) +
                           (reopened.entries == 1 ? " class entry." : " class entries.");
      }
    }
    if (multipliers) {
      step = "cannot open the loss cost multiplier file " + platform::Utf8ToCp437(suite_.MultiplierFile());
      channels.OpenRandom(platform::kMultiplierChannel, suite_.MultiplierFile(), kMultiplierRecordLength,
                          platform::Access::kReadOnly);
    }
    // The programs find their files and each other from the program
    // directory, as they did when the suite started them from there.
    std::string directory = platform::RTrim(Text(block, "directories", {kProgramDirectory}));
    if (!directory.empty()) {
      step = "cannot change to the program directory " + directory;
      if (::chdir(directory.c_str()) != 0) platform::Raise(platform::ErrorFromErrno(errno, directory));
    }
    std::string program = platform::Trim(Text(block, "fileNames", {kClassEntryProgram}));
    step = "cannot start " + program;
    // The class-entry program starts on this screen; it tells what it was
    // given until the program draws its own.
    if (!reopened_message.empty()) ShowMessage(reopened_message);
    handover::StartInPlace(machine_, program, block);
  } catch (const platform::RuntimeError& error) {
    step += ErrorNumber(error);
  }

  // Nothing was rated: the new work file holds nothing, and a later rating
  // must find the policy as new as before.
  if (!here.empty() && ::chdir(here.c_str()) != 0) step += "; the folder " + here.string() + " is gone";
  for (int channel : {platform::kMultiplierChannel, platform::kWorkFileChannel}) {
    try {
      if (channels.IsOpen(channel)) channels.Close(channel);
    } catch (const platform::RuntimeError&) {
    }
  }
  if (created) {
    try {
      channels.Delete(work);
    } catch (const platform::RuntimeError& error) {
      step += "; the new work file could not be deleted" + ErrorNumber(error);
    }
  }
  return step;
}

}  // namespace glrate::suite
