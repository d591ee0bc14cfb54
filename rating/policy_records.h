// The four policy-level records of the policy work file that the worksheet
// writes when it saves its results: the PolicyHeaderRecord (always record 1),
// the PolicyExtraRecord, the CoverageNamesRecord and the MemoRecord. They
// hand the policy's state to the calling suite; no program of the system reads
// them back, so the unpack routines serve the suite's stand-in and the tests.
//
// The record frame is that of the class entry records (work_file_records.h):
// 640 bytes, blanked by the caller before a pack, code in bytes 1-2, the
// record flag character in byte 640. Texts are copied over at most their
// width without padding, so a shorter text leaves the caller's blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "handover/views.h"
#include "rating/build_rules.h"

namespace glrate::rating {

// The hand-over block's tables that the four records hold. A table the
// build's layout lacks raises error 9 when a record that holds it is packed.
struct PolicyRecordTables {
  explicit PolicyRecordTables(handover::Image& block);

  // The header record.
  handover::IntTable policyWords;
  handover::TextTable policyTexts;
  handover::RealTable totals;
  handover::RealTable modificationFactors;
  handover::IntTable exclusionFactors;
  handover::IntTable sublineResultWords;
  handover::IntTable limitChoiceWords;
  handover::RealTable limitFactorsKind1;
  handover::IntTable deductibleKind;
  handover::IntTable deductibleWords;
  handover::RealTable deductibleFactors;
  // The extra record.
  handover::IntTable policyExtraWords;
  handover::IntTable extraCodes;
  handover::TextTable policyExtraTexts;
  handover::RealTable policyExtraPairs;
  handover::RealTable policyExtraTable;
  // The coverage names and the memo.
  handover::TextTable coverageNames;
  handover::RealTable coverageAmounts;
  handover::IntTable coverageNamesStatus;
  handover::TextTable memoText;
  handover::RealTable limitFactorsKind2;
};

// Policy words that the header stores as 2 to their power: the three subline
// statuses and the policy status.
bool IsStatusPolicyWord(int word);

// Record 1, code 7000. idText A and B are policyId and programNames (0); the
// date text is fileNames (0), of which the first six characters are kept.
void PackPolicyHeader(std::string& record, std::string_view idTextA, std::string_view idTextB,
                      std::string_view dateText, PolicyRecordTables& tables,
                      std::int16_t record_flag_word);
// Code 7700: the 41 words, the six codes as powers of two, six texts of six
// characters, the 6 x 2 and the 18 x 6 tables.
void PackPolicyExtra(std::string& record, PolicyRecordTables& tables, std::int16_t record_flag_word);
// Code 7800: ten names of 40 characters with their three amounts each, and
// the coverage names' status as a power of two.
void PackCoverageNames(std::string& record, PolicyRecordTables& tables,
                       std::int16_t record_flag_word);
// Code 7900: the first 240 characters of the memo, the second increased
// limits table, and the coverage names' status as a power of two.
void PackMemo(std::string& record, PolicyRecordTables& tables, std::int16_t record_flag_word);

// What the header holds beside the tables: the policy's name text of bytes
// 3-10 and the date text of bytes 20-25, as stored.
struct PolicyHeaderTexts {
  std::string idText;
  std::string dateText;
};

// The reverse routines read the same positions back into the same tables,
// texts at their full stored width (blanks and all), status words through
// Log2Rounded, so a damaged status word is error 5 where the build does not
// guard it. They check nothing else: a record of another code is read all the
// same, and a short record reads NUL-padded.
PolicyHeaderTexts UnpackPolicyHeader(std::string_view record, PolicyRecordTables& tables,
                                     const BuildRules& rules);
void UnpackPolicyExtra(std::string_view record, PolicyRecordTables& tables, const BuildRules& rules);
void UnpackCoverageNames(std::string_view record, PolicyRecordTables& tables,
                         const BuildRules& rules);
void UnpackMemo(std::string_view record, PolicyRecordTables& tables, const BuildRules& rules);

}  // namespace glrate::rating
