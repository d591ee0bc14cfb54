#include "rating/exit_and_chain.h"

#include <cstdint>
#include <string>

#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "platform/trap.h"
#include "rating/policy_file.h"
#include "rating/policy_words.h"

namespace glrate::rating {

namespace {

constexpr int kDirectClassCodeModeWord = 0;
constexpr int kCallerProgram = 5;
constexpr int kProgramDirectory = 0;
constexpr int kRevisionDirectory = 2;
constexpr int kGrandChangeTotal = 31;
constexpr int kGrandTotal = 35;
// The policy work file's header record; anything longer holds an entry.
constexpr long long kWorkFileHeaderBytes = 640;
constexpr char kCtrlC = '\x03';

// Both files that name a program share channel 1 with the policy file; none
// of the three is open while another is.
constexpr int kProgramFileChannel = 1;

// Record fields, counting bytes from 1 as the records are described.
constexpr int kRevisionNameByte = 47;
constexpr int kTagByte = 1;
constexpr int kProgramIdByte = 3;
constexpr int kKindByte = 5;
constexpr int kTextByte = 11;
constexpr int kFileNameByte = 47;
constexpr int kTagLength = 2;
constexpr int kKindLength = 6;
constexpr int kTextLength = 36;
constexpr int kFileNameLength = 12;
constexpr std::string_view kSuiteKind = "VQ    ";

std::string Field(const std::string& record, int byte, int length) { return record.substr(byte - 1, length); }

bool AllBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

void ShowHeading(ExitAndChainArguments& args, platform::Console& console, const ExitAndChainHooks& hooks) {
  *args.firstRow = 5;
  hooks.ShowScreenTitle();
  console.Color(args.screenColors[5]);
  console.Print(args.substText[kHeadingRow].Get());
  console.NewLine();
  console.Color(args.screenColors[0]);
  *args.firstRow = 6;
  console.NewLine();
}

void StartRevisionFileProgram(ExitAndChainArguments& args, platform::Channels& channels, int next,
                              const ExitAndChainHooks& hooks) {
  const std::string directory = args.directories[kProgramDirectory];
  channels.OpenRandom(kProgramFileChannel, args.directories[kRevisionDirectory].Get() + kRevisionFileName,
                      kProgramFileRecordLength, platform::Access::kReadOnly);
  const long long records = channels.Length(kProgramFileChannel) / kProgramFileRecordLength;
  const int r = args.lineStatus(1, next);
  // A record number the file cannot hold is BASIC's bad record number, the
  // same whether it lies past the end or below the first record.
  if (r < 1 || r > records) {
    channels.Close(kProgramFileChannel);
    platform::Raise(platform::err::kBadRecordNumber);
  }
  const std::string record = channels.Get(kProgramFileChannel, r);
  channels.Close(kProgramFileChannel);
  hooks.FreshStart(directory + Field(record, kRevisionNameByte, kFileNameLength));
}

// The program list file's first acceptable record for the line; false when
// it has none.
bool FindListedProgram(ExitAndChainArguments& args, platform::Channels& channels, int next,
                       std::string& program) {
  channels.OpenRandom(kProgramFileChannel, args.directories[kProgramDirectory].Get() + kProgramIdFileName,
                      kProgramFileRecordLength, platform::Access::kReadOnly);
  const long long records = channels.Length(kProgramFileChannel) / kProgramFileRecordLength;
  for (long long n = 1; n <= records; ++n) {
    const std::string record = channels.Get(kProgramFileChannel, n);
    const std::string tag = Field(record, kTagByte, kTagLength);
    const std::string kind = Field(record, kKindByte, kKindLength);
    const std::string name = Field(record, kFileNameByte, kFileNameLength);
    args.fieldStrings[0] = tag;
    args.fieldStrings[1] = Field(record, kProgramIdByte, 2);
    args.fieldStrings[3] = kind;
    args.fieldStrings[4] = Field(record, kTextByte, kTextLength);
    args.fieldStrings[5] = name;
    const int id = platform::ReadLe16(std::string_view(record).substr(kProgramIdByte - 1, 2));
    if (id == next && (tag != "  " || kind == kSuiteKind) && !AllBlanks(name)) {
      channels.Close(kProgramFileChannel);
      program = name;
      return true;
    }
  }
  channels.Close(kProgramFileChannel);
  return false;
}

void StartListedProgram(ExitAndChainArguments& args, platform::Channels& channels, int next,
                        const ExitAndChainHooks& hooks) {
  for (;;) {
    std::string program;
    if (FindListedProgram(args, channels, next, program)) {
      hooks.FreshStart(args.directories[kProgramDirectory].Get() + program);
      return;
    }
    *args.promptNumber = kNoProgramPrompt;
    args.substText[26] = args.lineProgramNames[next].Get();
    args.substText[25] = args.directories[kProgramDirectory].Get();
    *args.extraLine = kNoProgramExtraLine;
    hooks.ShowTitledPrompt();
    const std::string reply = (*args.replyText).Get();
    if (reply.size() == 1 && reply[0] == kCtrlC) throw platform::ProgramEnd{platform::kExitNormal};
  }
}

}  // namespace

ExitAndChainArguments::ExitAndChainArguments(handover::Image& block)
    : screenColors(block, "screenColors"),
      substText(block, "substText"),
      firstRow(block, "firstRow"),
      policyFileName(block, "policyFileName"),
      recordBuffer(block, "scratchText"),
      recordNumber(block, "recordIndex"),
      nextLine(block, "nextLineWord"),
      replyText(block, "replyText"),
      replyCodeF1(block, "replyCodeF1"),
      controlWords(block, "controlWords"),
      lineStatus(block, "lineStatus"),
      totals(block, "totals"),
      workFileName(block, "workFileName"),
      optionWords(block, "optionWords"),
      programNames(block, "programNames"),
      directories(block, "directories"),
      fieldStrings(block, "fieldStrings"),
      promptNumber(block, "promptNumber"),
      lineProgramNames(block, "lineProgramNames"),
      extraLine(block, "extraLine") {}

bool UpdateLineStatusRecord(ExitAndChainArguments& args, platform::Channels& channels) {
  const int line = args.controlWords[kLineOfBusinessWord];
  OpenPolicyFile(channels, (*args.policyFileName).Get());
  std::string record;
  const long long number = FindLineStatusRecord(channels, record);
  *args.recordNumber = static_cast<std::int16_t>(number);
  if (number == 0) {
    // Without its status record the line leaves no trace in the file, and
    // the work file stays open for the start to close.
    channels.Close(kPolicyChannel);
    return false;
  }
  // The F1 reply leaves the line as pending as it was.
  if ((*args.replyText).Get() != (*args.replyCodeF1).Get()) {
    PutPendingStatus(record, line, args.lineStatus(2, line));
  }
  // DiscardEmptyWorkFile: a work file of its header alone with no premium
  // rated nothing; the line is then not pending either.
  if (args.totals[kGrandChangeTotal] == 0.0f && args.totals[kGrandTotal] == 0.0f &&
      channels.Length(platform::kWorkFileChannel) <= kWorkFileHeaderBytes) {
    channels.Close(platform::kWorkFileChannel);
    PutPendingStatus(record, line, 0);
    channels.Delete((*args.workFileName).Get());
  } else {
    channels.Close(platform::kWorkFileChannel);
  }
  PutLineEnded(record, line);
  *args.recordBuffer = record;
  channels.Put(kPolicyChannel, number, record);
  channels.Close(kPolicyChannel);
  return true;
}

int PickNextPendingLine(ExitAndChainArguments& args) {
  const int line = args.controlWords[kLineOfBusinessWord];
  args.lineStatus(0, line) = args.lineStatus(2, line).Get();
  args.lineStatus(2, line) = 0;
  int next = 0;
  for (int i = kFirstLine; i <= kLastLine && next == 0; ++i) {
    const int status = args.lineStatus(2, i);
    if (status == 1 || status == 2) next = i;
  }
  *args.nextLine = static_cast<std::int16_t>(next);
  return next;
}

void ExitAndChain(ExitAndChainArguments& args, platform::Console& console, platform::Channels& channels,
                  const ExitAndChainHooks& hooks) {
  ShowHeading(args, console, hooks);
  UpdateLineStatusRecord(args, channels);
  const int next = PickNextPendingLine(args);
  if (args.optionWords[kDirectClassCodeModeWord] == 1) {
    StartListedProgram(args, channels, next, hooks);
  } else if (next == 0) {
    hooks.FreshStart(args.programNames[kCallerProgram].Get());
  } else {
    StartRevisionFileProgram(args, channels, next, hooks);
  }
}

}  // namespace glrate::rating
