/*
 * Brings the policy totals up to date, writes the policy's records to the work file and the policy
 * totals last. The three optional records share SaveOrBlank, which is given a keep decision, a
 * packing function and the name of the block member holding the record number, where 0 means that
 * none is allocated yet. Records are packed from the shared block, so the header's words and
 * change dates are set before the header is packed.
 */
#include "worksheet/saved_results.h"

#include <string>

#include "handover/views.h"
#include "platform/channels.h"
#include "platform/trap.h"
#include "rating/number_helpers.h"
#include "rating/policy_file.h"
#include "rating/policy_records.h"
#include "rating/policy_words.h"
#include "rating/work_file_records.h"
#include "worksheet/subline_totals.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace {

constexpr int kPolicyExtraFlag = 86;  // stepWords
using rating::kPolicyStatusWord;
using rating::kSublinesChosenWord;
constexpr int kPolicyStatusSaved = 1;
constexpr int kPolicyStatusRated = 5;
constexpr int kFirstLimitWord = 4;  // words 4..7 take the first four limit amounts
constexpr int kLimitsKindTwo = 2;
constexpr int kCoverageLines = 10;

// Writes the packed record at the number kept in numberMember, allocating it
// the first time; without anything to keep, blanks a record written before.
void SaveOrBlank(RatingContext& ctx, WorksheetStorage& storage, const char* numberMember, bool keep,
                 void (*pack)(std::string&, rating::PolicyRecordTables&, std::int16_t)) {
  handover::IntTable number(ctx.block, numberMember);
  const std::int16_t flag = rating::RecordFlagWord(ctx.block);
  // With keep false and number 0 nothing is written, so a policy that never had the record takes
  // up no record number.
  if (keep) {
    std::string record = rating::BlankWorkRecord();
    rating::PolicyRecordTables tables(ctx.block);
    pack(record, tables, flag);
    if (*number == 0) *number = storage.AllocateRecord();
    ctx.channels.Put(platform::kWorkFileChannel, *number, record);
  } else if (*number != 0) {
    ctx.channels.Put(platform::kWorkFileChannel, *number, rating::DeletedRecord(flag));
  }
}

// Status 4 is left out, as are 0 and 6. A subline that MarkEntryRated has moved from 4 to 5 does
// get the change date.
bool TakesChangeDate(int status) { return status == 1 || status == 2 || status == 3 || status == 5; }

}  // namespace

void SaveResults(RatingContext& ctx, WorksheetStorage& storage) {
  ComputePolicyTotals(ctx);
  SavePolicyExtra(ctx, storage);
  SaveCoverageNames(ctx, storage);
  SaveMemo(ctx, storage);
  SavePolicyHeader(ctx);
  rating::WritePolicyTotals(ctx.channels, ctx.block, ctx.rules);
}

void SavePolicyExtra(RatingContext& ctx, WorksheetStorage& storage) {
  SaveOrBlank(ctx, storage, "policyExtraRecordNumber", ctx.stepWords[kPolicyExtraFlag] == 1,
              rating::PackPolicyExtra);
}

void SaveCoverageNames(RatingContext& ctx, WorksheetStorage& storage) {
  handover::RealTable amounts(ctx.block, "coverageAmounts");
  // This copy serves only the test for a nonzero amount: one cell in either row, premium or
  // change, keeps the record. PackCoverageNames works from the block's tables instead.
  rating::CoverageTable table{};
  for (int row = 0; row <= 1; ++row) {
    for (int i = 0; i < kCoverageLines; ++i) table[row][i] = amounts(row, i);
  }
  SaveOrBlank(ctx, storage, "coverageNamesRecordNumber", rating::AnyNonZero(table) != 0,
              rating::PackCoverageNames);
}

void SaveMemo(RatingContext& ctx, WorksheetStorage& storage) {
  // Limits kind 2 keeps the record even when the memo text is empty.
  const bool keep = ctx.policyWords[policy_word::limitsKind] == kLimitsKindTwo || !ctx.block.Text("memoText").empty();
  SaveOrBlank(ctx, storage, "memoRecordNumber", keep, rating::PackMemo);
}

void SavePolicyHeader(RatingContext& ctx) {
  handover::IntTable& words = ctx.policyWords;
  // Status 5 survives a save; another value, 0 included, becomes 1.
  if (words[kPolicyStatusWord] != kPolicyStatusRated) words[kPolicyStatusWord] = kPolicyStatusSaved;
  const int chosen = words[kSublinesChosenWord];
  // For other values, words 4..7 go into the header as they already stand.
  if (chosen == 4 || chosen == 16) {
    for (int j = 0; j < 4; ++j) words[kFirstLimitWord + j] = words[policy_word::limitAmounts + j].Get();
  }
  handover::TextTable policyTexts(ctx.block, "policyTexts");
  if (ctx.rules.WorksheetChangeDates) {
    for (int b = 0; b <= 2; ++b) {
      if (TakesChangeDate(words[b])) policyTexts[b] = ChangeDateText(ctx.block);
    }
  }
  std::string record = rating::BlankWorkRecord();
  rating::PolicyRecordTables tables(ctx.block);
  rating::PackPolicyHeader(record, ctx.block.Text("policyId"), ctx.block.Text("programNames", {0}),
                           ctx.block.Text("fileNames", {0}), tables, rating::RecordFlagWord(ctx.block));
  ctx.channels.Put(platform::kWorkFileChannel, rating::kPolicyHeaderRecord, record);
}

}  // namespace glrate::worksheet
