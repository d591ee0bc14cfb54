#include "rating/policy_file.h"

#include "handover/views.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "rating/policy_words.h"

namespace glrate::rating {

namespace {

using handover::IntTable;
using handover::RealTable;
using handover::TextTable;

constexpr int kMbfSize = 4;
constexpr int kWordSize = 2;
constexpr int kLargestCharacter = 255;
constexpr int kReturnPremiumsNotHeld = -1;
constexpr int kDataDirectory = 1;
constexpr int kPolicyProgramName = 0;
// The commercial auto build names its policy file after the policy program.
constexpr int kCommercialAutoEdition = 16;
constexpr std::string_view kAutoPolicyFilePrefix = "RGN";

// The totals elements each record takes.
struct TotalsElements {
  int subline0, subline1, subline2, grand, outsideFirst, outsideSecond;
};
constexpr TotalsElements kPremiumTotals{2, 6, 10, 35, 33, 34};
constexpr TotalsElements kPremiumChangeTotals{3, 7, 11, 31, 29, 30};

// A field must lie inside the record: the rest of the record is the suite's.
void RequireField(const std::string& record, int byte, int size) {
  if (byte < 1 || static_cast<std::size_t>(byte - 1 + size) > record.size()) {
    platform::Raise(platform::err::kIllegalFunctionCall);
  }
}

void PutField(std::string& record, int byte, std::string_view bytes) {
  RequireField(record, byte, static_cast<int>(bytes.size()));
  record.replace(byte - 1, bytes.size(), bytes);
}

void PutSingle(std::string& record, int byte, float value) {
  PutField(record, byte, platform::FloatToMbf(value));
}

void RequireLine(int line) {
  if (line < kFirstLine || line > kLastLine) platform::Raise(platform::err::kIllegalFunctionCall);
}

void PutTotals(std::string& record, float subline0, float subline1, float subline2, float grand,
               float outside) {
  // The furthest field first, so that a short buffer is refused before any
  // field of it changes.
  RequireField(record, kOutsideAmountByte, kMbfSize);
  PutSingle(record, kSubline0TotalByte, subline0);
  PutSingle(record, kSubline1TotalByte, subline1);
  PutSingle(record, kSubline2TotalByte, subline2);
  PutSingle(record, kGrandTotalByte, grand);
  PutSingle(record, kOutsideAmountByte, outside);
}

void PutTotalsFrom(std::string& record, RealTable& totals, const TotalsElements& at) {
  // The two amounts outside the sublines are summed as singles, as the
  // record keeps them.
  const float outside =
      static_cast<float>(totals[at.outsideFirst]) + static_cast<float>(totals[at.outsideSecond]);
  PutTotals(record, totals[at.subline0], totals[at.subline1], totals[at.subline2], totals[at.grand],
            outside);
}

}  // namespace

std::int16_t RecordCode(std::string_view record) {
  return platform::ReadLe16(record.substr(kRecordCodeByte - 1, kWordSize));
}

void PutPremiumTotals(std::string& record, float subline0, float subline1, float subline2,
                      float grand, float outside) {
  PutTotals(record, subline0, subline1, subline2, grand, outside);
}

void PutPremiumChangeTotals(std::string& record, float subline0, float subline1, float subline2,
                            float grand, float outside) {
  PutTotals(record, subline0, subline1, subline2, grand, outside);
}

void PutEntryCount(std::string& record, int line, std::int16_t count) {
  RequireLine(line);
  PutField(record, EntryCountByte(line), platform::Le16(count));
}

void PutPendingStatus(std::string& record, int line, int status) {
  RequireLine(line);
  // CHR$ of the status: a status that is no character is refused as CHR$
  // refuses it.
  if (status < 0 || status > kLargestCharacter)
    platform::Raise(platform::err::kIllegalFunctionCall);
  PutField(record, PendingStatusByte(line), std::string(1, static_cast<char>(status)));
}

void PutLineEnded(std::string& record, int line) {
  RequireLine(line);
  PutField(record, LineEndedByte(line), std::string(1, '\0'));
}

std::string PolicyFileName(handover::Image& block, const BuildRules& rules) {
  if (rules.Edition == kCommercialAutoEdition) {
    TextTable directories(block, "directories");
    TextTable program_names(block, "programNames");
    return directories[kDataDirectory].Get() + std::string(kAutoPolicyFilePrefix) +
           program_names[kPolicyProgramName].Get();
  }
  return *TextTable(block, "policyFileName");
}

void OpenPolicyFile(platform::Channels& channels, std::string_view name) {
  channels.OpenRandom(kPolicyChannel, name, kPolicyRecordLength, platform::Access::kReadWrite,
                      platform::Missing::kError);
}

bool PatchPolicyRecord(platform::Channels& channels, long long number, std::int16_t code,
                       const std::function<void(std::string&)>& patch) {
  std::string record = channels.Get(kPolicyChannel, number);
  if (RecordCode(record) != code) return false;
  patch(record);
  channels.Put(kPolicyChannel, number, record);
  return true;
}

long long FindLineStatusRecord(platform::Channels& channels, std::string& record) {
  // A partial last record is not a record of the file.
  const long long count = channels.Length(kPolicyChannel) / kPolicyRecordLength;
  for (long long number = 1; number <= count; ++number) {
    std::string candidate = channels.Get(kPolicyChannel, number);
    if (RecordCode(candidate) == kLineStatusCode) {
      record = std::move(candidate);
      return number;
    }
  }
  return 0;
}

void WritePolicyTotals(platform::Channels& channels, handover::Image& block,
                       const BuildRules& rules) {
  RealTable totals(block, "totals");
  OpenPolicyFile(channels, PolicyFileName(block, rules));
  PatchPolicyRecord(channels, kPremiumTotalsRecord, kPremiumTotalsCode,
                    [&](std::string& record) { PutTotalsFrom(record, totals, kPremiumTotals); });
  if (*IntTable(block, "returnPremiumMode") != kReturnPremiumsNotHeld) {
    PatchPolicyRecord(
        channels, kPremiumChangeTotalsRecord, kPremiumChangeTotalsCode,
        [&](std::string& record) { PutTotalsFrom(record, totals, kPremiumChangeTotals); });
  }
  const int line = IntTable(block, "controlWords")[kLineOfBusinessWord];
  const std::int16_t entry_count = IntTable(block, "policyWords")[kEntryCountWord];
  PatchPolicyRecord(channels, *IntTable(block, "entryCountRecordNumber"), kEntryCountCode,
                    [&](std::string& record) { PutEntryCount(record, line, entry_count); });
  channels.Close(kPolicyChannel);
}

}  // namespace glrate::rating
