#include "suite/reopen.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "handover/views.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "platform/basic_text.h"
#include "rating/bits.h"
#include "rating/policy_records.h"
#include "rating/policy_words.h"
#include "rating/step_words.h"
#include "rating/work_file_records.h"

namespace glrate::suite {

namespace {

using rating::kClassEntryCode;
using rating::kClassEntryTextCode;
using rating::kWorkRecordLength;

using rating::kLineOfBusinessWord;
using rating::kLastRecordNumberWord;
using rating::kEntryCountWord;
constexpr int kFirstSublineStatusWord = 0;
constexpr int kSublines = 3;
constexpr int kLastInUseStatus = 5;

// entryRecordTable's columns.
constexpr int kRecordColumn = 0;
constexpr int kSublineColumn = 1;
constexpr int kStatusColumn = 2;
constexpr int kLinkColumn = 3;
constexpr int kTextRecordColumn = 4;
constexpr int kLinkedEntryWord = 29;  // entryWords

// Bytes 3-4 of both class entry records hold the entry number.
constexpr int kEntryNumberByte = 3;
constexpr int kScratchSlot = 0;

// The subline of a class entry record's or text record's code, -1 for
// another code.
int SublineOf(std::int16_t code, std::int16_t base) {
  for (int s = 0; s < kSublines; ++s) {
    if (code == base + 100 * s) return s;
  }
  return -1;
}

struct EntryRows {
  long long record = 0;
  int subline = 0;
  std::int16_t status = 0;
  std::int16_t link = 0;
  long long textRecord = 0;
  int textSubline = 0;
};

// A policy record found by its code: where it is.
struct PolicyRecord {
  std::int16_t code;
  const char* name;
  const char* numberMember;
  long long record = 0;
  std::string bytes;
};

std::string EntryText(int entry) { return "entry " + std::to_string(entry); }

void TrimTexts(handover::Image& block, std::string_view name) {
  const handover::Member* member = block.layout().Find(name);
  if (member == nullptr || member->kind != handover::Kind::kText) return;
  handover::TextTable table(block, name);
  for (int i = 0; i <= member->upper[0]; ++i) table[i] = platform::RTrim(table[i].Get());
}

}  // namespace

ReopenedPolicy RebuildBlock(const handover::Image& suite_block, platform::Channels& channels, int channel,
                            const rating::BuildRules& rules) {
  ReopenedPolicy result;
  const auto refuse = [&result](long long record, std::string why, bool no_header = false) {
    result.block.reset();
    result.refusal = {record, std::move(why), no_header};
    return result;
  };

  handover::Image block = suite_block;
  // The class entry records are unpacked into a slot of a copy, so that the
  // reopened block's group stays as the suite file has it.
  handover::Image scratch = suite_block;
  rating::EntryGroupTables group(scratch);
  rating::EntrySlotExtras extras;
  const std::int16_t second_column = rating::SecondColumnSwitch(scratch);
  const rating::RecordVariant variant = rating::RecordVariantFor(rules);
  handover::IntTable entryWords(scratch, "entryWords");

  const handover::Member* table = block.layout().Find("entryRecordTable");
  const int capacity = table->upper[0] + 1;
  std::vector<EntryRows> rows(static_cast<std::size_t>(capacity));
  PolicyRecord policy_records[] = {
      {rating::kPolicyExtraCode, "extra record", "policyExtraRecordNumber", 0, {}},
      {rating::kCoverageNamesCode, "coverage names record", "coverageNamesRecordNumber", 0, {}},
      {rating::kMemoCode, "memo record", "memoRecordNumber", 0, {}},
  };

  // A partial last record is a record too: a new record at its number would
  // write over what it holds.
  const long long length = channels.Length(channel);
  const long long records = (length + kWorkRecordLength - 1) / kWorkRecordLength;
  std::string header;
  long long number = 0;
  try {
    for (number = 1; number <= records; ++number) {
      std::string record = channels.Get(channel, number);
      const std::int16_t code = rating::RecordCodeOf(record);
      if (number == rating::kPolicyHeaderRecord) {
        if (code != rating::kPolicyHeaderCode) {
          return refuse(number, "is no policy header (its code is " + std::to_string(code) + ", not 7000)", true);
        }
        header = std::move(record);
        continue;
      }
      if (code == rating::kDeletedRecordCode) continue;
      if (code == rating::kPolicyHeaderCode) return refuse(number, "is a second policy header");
      if (const int subline = SublineOf(code, kClassEntryCode); subline >= 0) {
        rating::UnpackClassEntry(record, kScratchSlot, group, extras, second_column, variant, rules);
        const int entry = entryWords(kScratchSlot, 0);
        if (entry < 1 || entry >= capacity) {
          return refuse(number, "holds entry number " + std::to_string(entry) + ", outside 1 to " +
                                    std::to_string(capacity - 1));
        }
        EntryRows& row = rows[static_cast<std::size_t>(entry)];
        if (row.record != 0) {
          return refuse(number, "holds " + EntryText(entry) + ", which record " + std::to_string(row.record) +
                                    " holds already");
        }
        row.record = number;
        row.subline = subline;
        // The status as the record keeps it, a power of two in bytes 7-8.
        row.status = rating::Log2Rounded(entryWords(kScratchSlot, 2), rules);
        row.link = entryWords(kScratchSlot, kLinkedEntryWord);
        ++result.entries;
        continue;
      }
      if (const int subline = SublineOf(code, kClassEntryTextCode); subline >= 0) {
        const int entry = platform::ReadLe16(std::string_view(record).substr(kEntryNumberByte - 1, 2));
        if (entry < 1 || entry >= capacity) {
          return refuse(number, "is the text record of entry number " + std::to_string(entry) + ", outside 1 to " +
                                    std::to_string(capacity - 1));
        }
        EntryRows& row = rows[static_cast<std::size_t>(entry)];
        if (row.textRecord != 0) {
          return refuse(number, "is a text record of " + EntryText(entry) + ", which record " +
                                    std::to_string(row.textRecord) + " is already");
        }
        row.textRecord = number;
        row.textSubline = subline;
        continue;
      }
      for (PolicyRecord& policy : policy_records) {
        if (code != policy.code) continue;
        if (policy.record != 0) {
          return refuse(number, std::string("is a second ") + policy.name + " (record " +
                                    std::to_string(policy.record) + " is one)");
        }
        policy.record = number;
        policy.bytes = record;
      }
      // A record of any other code is nobody's: it is left alone, and its
      // number is never given out again (see lastRecordNumber below).
    }
  } catch (const platform::RuntimeError& error) {
    return refuse(number, "cannot be read back (error " + std::to_string(error.Number()) + ")");
  }
  if (header.empty()) return refuse(rating::kPolicyHeaderRecord, "is missing: the file holds no record", true);
  for (int entry = 1; entry < capacity; ++entry) {
    const EntryRows& row = rows[static_cast<std::size_t>(entry)];
    if (row.textRecord != 0 && (row.record == 0 || row.subline != row.textSubline)) {
      return refuse(row.textRecord, "is the text record of " + EntryText(entry) + " on subline " +
                                        std::to_string(row.textSubline) +
                                        ", and no class entry record of that subline holds it");
    }
  }

  // The policy's own records, into the tables they keep.
  rating::PolicyRecordTables tables(block);
  try {
    number = rating::kPolicyHeaderRecord;
    rating::UnpackPolicyHeader(header, tables, rules);
    for (const PolicyRecord& policy : policy_records) {
      if (policy.record == 0) continue;
      number = policy.record;
      switch (policy.code) {
        case rating::kPolicyExtraCode:
          // A layout without the extra record's tables keeps only its number.
          if (tables.policyExtraWords.Present()) rating::UnpackPolicyExtra(policy.bytes, tables, rules);
          break;
        case rating::kCoverageNamesCode:
          rating::UnpackCoverageNames(policy.bytes, tables, rules);
          break;
        case rating::kMemoCode:
          rating::UnpackMemo(policy.bytes, tables, rules);
          break;
      }
    }
  } catch (const platform::RuntimeError& error) {
    return refuse(number, "cannot be read back (error " + std::to_string(error.Number()) + ")");
  }
  // The records keep texts blank-filled to their widths; the programs held
  // them without the blanks, and an empty memo must stay empty.
  TrimTexts(block, "policyTexts");
  TrimTexts(block, "coverageNames");
  TrimTexts(block, "policyExtraTexts");
  if (tables.memoText.Present()) *tables.memoText = platform::RTrim((*tables.memoText).Get());

  handover::IntTable policyWords(block, "policyWords");
  handover::IntTable entryRecordTable(block, "entryRecordTable");
  handover::IntTable stepWords(block, "stepWords");
  int highest_entry = 0;
  for (int entry = 0; entry < capacity; ++entry) {
    const EntryRows& row = rows[static_cast<std::size_t>(entry)];
    entryRecordTable(entry, kRecordColumn) = row.record;
    entryRecordTable(entry, kSublineColumn) = row.record != 0 ? row.subline : 0;
    entryRecordTable(entry, kStatusColumn) = row.status;
    entryRecordTable(entry, kLinkColumn) = row.link;
    entryRecordTable(entry, kTextRecordColumn) = row.textRecord;
    if (row.record != 0) highest_entry = entry;
  }
  for (const PolicyRecord& policy : policy_records) {
    if (handover::IntTable number_word(block, policy.numberMember); number_word.Present()) {
      *number_word = policy.record;
    }
  }

  // Records written after the last header (a switch that failed after a
  // save) must never be written over by new records, nor their entries by
  // new entries.
  policyWords[kLastRecordNumberWord] = static_cast<std::int16_t>(
      std::max<long long>(policyWords[kLastRecordNumberWord], records));
  policyWords[kEntryCountWord] = static_cast<std::int16_t>(std::max<int>(policyWords[kEntryCountWord], highest_entry));

  // The line was finished before: the class-entry program takes its path
  // for a finished line, from the policy level.
  const int line = block.Int("controlWords", {kLineOfBusinessWord});
  block.SetInt("lineStatus", {0, line}, 1);
  stepWords[rating::step_word::actionLevel] = 0;
  block.SetText("replyText", {}, "");
  // What the block held when the line was left: the entry walk of a subline
  // in use has ended.
  bool subline_in_use = false;
  for (int s = 0; s < kSublines; ++s) {
    const int status = policyWords[kFirstSublineStatusWord + s];
    if (status >= 1 && status <= kLastInUseStatus) subline_in_use = true;
  }
  if (subline_in_use) stepWords[rating::step_word::sublineSetupDone] = 1;

  result.block = std::move(block);
  return result;
}

std::string RefusalMessage(const ReopenRefusal& refusal, const std::string& work_file) {
  return "Not reopened: record " + std::to_string(refusal.record) + " of the policy work file " + work_file + " " +
         refusal.why + ". Removing that file starts the policy again" +
         (refusal.noHeader ? ": a first visit that ended before the worksheet saved leaves entries without a header."
                           : "; nothing was rated.");
}

}  // namespace glrate::suite
