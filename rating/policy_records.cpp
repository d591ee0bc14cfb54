#include "rating/policy_records.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/basic_text.h"
#include "platform/mbf.h"
#include "rating/bits.h"
#include "rating/policy_words.h"
#include "rating/work_file_records.h"

namespace glrate::rating {
namespace {

// Positions are the 1-based byte numbers of the record descriptions.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& record) : record_(record) {
    if (record_.size() < static_cast<std::size_t>(kWorkRecordLength)) {
      record_.resize(kWorkRecordLength, ' ');
    }
  }
  void Word(int byte, std::int16_t value) {
    platform::WriteLe16(value, reinterpret_cast<unsigned char*>(&record_[byte - 1]));
  }
  void Real(int byte, float value) {
    platform::FloatToMbf(value, reinterpret_cast<unsigned char*>(&record_[byte - 1]));
  }
  // At most width characters; the rest of the field stays as the caller left it.
  void Text(int byte, int width, std::string_view text) {
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(width));
    record_.replace(byte - 1, kept, text.substr(0, kept));
  }

 private:
  std::string& record_;
};

// A record as the readers see it: 640 bytes, a short record's tail as NUL.
class RecordReader {
 public:
  explicit RecordReader(std::string_view record) {
    bytes_.fill(0);
    std::memcpy(bytes_.data(), record.data(), std::min(record.size(), bytes_.size()));
  }
  std::int16_t Word(int byte) const { return platform::ReadLe16(&bytes_[byte - 1]); }
  float Real(int byte) const { return platform::MbfToFloat(&bytes_[byte - 1]); }
  std::string Text(int byte, int width) const {
    return {reinterpret_cast<const char*>(&bytes_[byte - 1]), static_cast<std::size_t>(width)};
  }

 private:
  std::array<unsigned char, kWorkRecordLength> bytes_;
};

// PolicyHeaderRecord.
constexpr int kIdTextByte = 3;
constexpr int kIdTextWidth = 8;
constexpr int kWord8Byte = 14;
constexpr int kWord9Byte = 16;
constexpr int kWord10TextByte = 18;
constexpr int kDateTextByte = 20;
constexpr int kDateTextWidth = 6;
constexpr int kPolicyWordsByte = 26;
constexpr int kStoredPolicyWords = 44;  // words 0..43
constexpr int kPolicyTextBytes[] = {114, 120, 126, 132, 138, 146, 151};
constexpr int kPolicyTextWidths[] = {6, 6, 6, 6, 8, 5, 10};
constexpr int kTotalsByte = 161;
constexpr int kStoredTotals = 36;
constexpr int kModificationFactorsByte = 305;
constexpr int kStoredModificationFactors = 11;
constexpr int kExclusionFactorsByte = 349;
constexpr int kStoredExclusionFactors = 16;
constexpr int kSublines = 4;  // rows 0..3 of the per-subline tables
constexpr int kSublineResultWordsByte = 381;
constexpr int kStoredSublineResultWords = 9;  // j 0..8
constexpr int kLimitChoiceWordsByte = 453;
constexpr int kStoredLimitChoice = 8;  // the third index stored
constexpr int kLimitFactorsKind1Byte = 469;
constexpr int kDeductibleKindByte = 517;
constexpr int kDeductibleWordsByte = 525;
constexpr int kDeductibleStatusWord = 7;  // stored as a power of two
constexpr int kDeductibleFactorsByte = 557;
constexpr int kThree = 3;  // j 0..2 of the factor tables

// PolicyExtraRecord.
constexpr int kExtraWordsByte = 3;
constexpr int kStoredExtraWords = 41;
constexpr int kExtraCodesByte = 85;
constexpr int kStoredExtraCodes = 6;
constexpr int kExtraTextsByte = 97;
constexpr int kExtraTextWidth = 6;
constexpr int kStoredExtraTexts = 6;
constexpr int kExtraPairsByte = 133;
constexpr int kExtraPairRows = 6;
constexpr int kExtraTableByte = 181;
constexpr int kExtraTableRows = 18;
constexpr int kExtraTableColumns = 6;

// CoverageNamesRecord.
constexpr int kCoverageLines = 10;
constexpr int kCoverageNameByte = 3;
constexpr int kCoverageNameWidth = 40;
constexpr int kCoverageAmountByte = 43;
constexpr int kCoverageLineBytes = 52;
constexpr int kCoverageAmounts = 3;

// MemoRecord.
constexpr int kMemoTextByte = 3;
constexpr int kMemoTextWidth = 240;
constexpr int kLimitFactorsKind2Byte = 243;
constexpr int kLimitKind2Columns = 5;


}  // namespace

PolicyRecordTables::PolicyRecordTables(handover::Image& block)
    : policyWords(block, "policyWords"),
      policyTexts(block, "policyTexts"),
      totals(block, "totals"),
      modificationFactors(block, "modificationFactors"),
      exclusionFactors(block, "exclusionFactors"),
      sublineResultWords(block, "sublineResultWords"),
      limitChoiceWords(block, "limitChoiceWords"),
      limitFactorsKind1(block, "limitFactorsKind1"),
      deductibleKind(block, "deductibleKind"),
      deductibleWords(block, "deductibleWords"),
      deductibleFactors(block, "deductibleFactors"),
      policyExtraWords(block, "policyExtraWords"),
      extraCodes(block, "extraCodes"),
      policyExtraTexts(block, "policyExtraTexts"),
      policyExtraPairs(block, "policyExtraPairs"),
      policyExtraTable(block, "policyExtraTable"),
      coverageNames(block, "coverageNames"),
      coverageAmounts(block, "coverageAmounts"),
      coverageNamesStatus(block, "coverageNamesStatus"),
      memoText(block, "memoText"),
      limitFactorsKind2(block, "limitFactorsKind2") {}

bool IsStatusPolicyWord(int word) { return (word >= 0 && word <= 2) || word == kPolicyStatusWord; }

void PackPolicyHeader(std::string& record, std::string_view idTextA, std::string_view idTextB,
                      std::string_view dateText, PolicyRecordTables& t,
                      std::int16_t record_flag_word) {
  RecordWriter w(record);
  w.Word(1, kPolicyHeaderCode);
  std::string id = "G";
  id.append(idTextA).append(idTextB);
  w.Text(kIdTextByte, kIdTextWidth, id);
  w.Word(kWord8Byte, t.policyWords[8]);
  w.Word(kWord9Byte, t.policyWords[9]);
  // The last two characters of the word's decimal text: 7 is " 7".
  const std::string number = platform::NumberText(static_cast<float>(t.policyWords[10]));
  w.Text(kWord10TextByte, 2, std::string_view(number).substr(number.size() - 2));
  w.Text(kDateTextByte, kDateTextWidth, dateText);
  for (int j = 0; j < kStoredPolicyWords; ++j) {
    const std::int16_t word = t.policyWords[j];
    w.Word(kPolicyWordsByte + 2 * j, IsStatusPolicyWord(j) ? Pow2(word) : word);
  }
  for (int i = 0; i < static_cast<int>(std::size(kPolicyTextBytes)); ++i) {
    w.Text(kPolicyTextBytes[i], kPolicyTextWidths[i], t.policyTexts[i].View());
  }
  for (int i = 0; i < kStoredTotals; ++i) w.Real(kTotalsByte + 4 * i, t.totals[i]);
  for (int i = 0; i < kStoredModificationFactors; ++i) {
    w.Real(kModificationFactorsByte + 4 * i, t.modificationFactors[i]);
  }
  for (int i = 0; i < kStoredExclusionFactors; ++i) {
    w.Word(kExclusionFactorsByte + 2 * i, t.exclusionFactors[i]);
  }
  for (int i = 0; i < kSublines; ++i) {
    for (int j = 0; j < kStoredSublineResultWords; ++j) {
      w.Word(kSublineResultWordsByte + 18 * i + 2 * j, t.sublineResultWords(i, j));
    }
    for (int j = 0; j < 2; ++j) {
      w.Word(kLimitChoiceWordsByte + 4 * i + 2 * j, t.limitChoiceWords(i, j, kStoredLimitChoice));
    }
    for (int j = 0; j < kThree; ++j) {
      w.Real(kLimitFactorsKind1Byte + 12 * i + 4 * j, t.limitFactorsKind1(i, j));
      w.Real(kDeductibleFactorsByte + 12 * i + 4 * j, t.deductibleFactors(i, j));
    }
    w.Word(kDeductibleKindByte + 2 * i, t.deductibleKind[i]);
    for (int k = 0; k < 3; ++k) {
      w.Word(kDeductibleWordsByte + 8 * i + 2 * k, t.deductibleWords(i, 4 + k));
    }
    w.Word(kDeductibleWordsByte + 8 * i + 6, Pow2(t.deductibleWords(i, kDeductibleStatusWord)));
  }
  PutRecordFlag(record, record_flag_word);
}

PolicyHeaderTexts UnpackPolicyHeader(std::string_view record, PolicyRecordTables& t,
                                     const BuildRules& rules) {
  const RecordReader r(record);
  PolicyHeaderTexts texts{r.Text(kIdTextByte, kIdTextWidth), r.Text(kDateTextByte, kDateTextWidth)};
  for (int j = 0; j < kStoredPolicyWords; ++j) {
    const std::int16_t word = r.Word(kPolicyWordsByte + 2 * j);
    t.policyWords[j] = IsStatusPolicyWord(j) ? Log2Rounded(word, rules) : word;
  }
  for (int i = 0; i < static_cast<int>(std::size(kPolicyTextBytes)); ++i) {
    t.policyTexts[i] = r.Text(kPolicyTextBytes[i], kPolicyTextWidths[i]);
  }
  for (int i = 0; i < kStoredTotals; ++i) t.totals[i] = r.Real(kTotalsByte + 4 * i);
  for (int i = 0; i < kStoredModificationFactors; ++i) {
    t.modificationFactors[i] = r.Real(kModificationFactorsByte + 4 * i);
  }
  for (int i = 0; i < kStoredExclusionFactors; ++i) {
    t.exclusionFactors[i] = r.Word(kExclusionFactorsByte + 2 * i);
  }
  for (int i = 0; i < kSublines; ++i) {
    for (int j = 0; j < kStoredSublineResultWords; ++j) {
      t.sublineResultWords(i, j) = r.Word(kSublineResultWordsByte + 18 * i + 2 * j);
    }
    for (int j = 0; j < 2; ++j) {
      t.limitChoiceWords(i, j, kStoredLimitChoice) = r.Word(kLimitChoiceWordsByte + 4 * i + 2 * j);
    }
    for (int j = 0; j < kThree; ++j) {
      t.limitFactorsKind1(i, j) = r.Real(kLimitFactorsKind1Byte + 12 * i + 4 * j);
      t.deductibleFactors(i, j) = r.Real(kDeductibleFactorsByte + 12 * i + 4 * j);
    }
    t.deductibleKind[i] = r.Word(kDeductibleKindByte + 2 * i);
    for (int k = 0; k < 3; ++k) {
      t.deductibleWords(i, 4 + k) = r.Word(kDeductibleWordsByte + 8 * i + 2 * k);
    }
    t.deductibleWords(i, kDeductibleStatusWord) =
        Log2Rounded(r.Word(kDeductibleWordsByte + 8 * i + 6), rules);
  }
  return texts;
}

void PackPolicyExtra(std::string& record, PolicyRecordTables& t, std::int16_t record_flag_word) {
  RecordWriter w(record);
  w.Word(1, kPolicyExtraCode);
  for (int i = 0; i < kStoredExtraWords; ++i) w.Word(kExtraWordsByte + 2 * i, t.policyExtraWords[i]);
  for (int i = 0; i < kStoredExtraCodes; ++i) w.Word(kExtraCodesByte + 2 * i, Pow2(t.extraCodes[i]));
  for (int i = 0; i < kStoredExtraTexts; ++i) {
    w.Text(kExtraTextsByte + kExtraTextWidth * i, kExtraTextWidth, t.policyExtraTexts[i].View());
  }
  for (int i = 0; i < kExtraPairRows; ++i) {
    for (int j = 0; j < 2; ++j) w.Real(kExtraPairsByte + 8 * i + 4 * j, t.policyExtraPairs(i, j));
  }
  for (int i = 0; i < kExtraTableRows; ++i) {
    for (int j = 0; j < kExtraTableColumns; ++j) {
      w.Real(kExtraTableByte + 24 * i + 4 * j, t.policyExtraTable(i, j));
    }
  }
  PutRecordFlag(record, record_flag_word);
}

void UnpackPolicyExtra(std::string_view record, PolicyRecordTables& t, const BuildRules& rules) {
  const RecordReader r(record);
  for (int i = 0; i < kStoredExtraWords; ++i) t.policyExtraWords[i] = r.Word(kExtraWordsByte + 2 * i);
  for (int i = 0; i < kStoredExtraCodes; ++i) {
    t.extraCodes[i] = Log2Rounded(r.Word(kExtraCodesByte + 2 * i), rules);
  }
  for (int i = 0; i < kStoredExtraTexts; ++i) {
    t.policyExtraTexts[i] = r.Text(kExtraTextsByte + kExtraTextWidth * i, kExtraTextWidth);
  }
  for (int i = 0; i < kExtraPairRows; ++i) {
    for (int j = 0; j < 2; ++j) t.policyExtraPairs(i, j) = r.Real(kExtraPairsByte + 8 * i + 4 * j);
  }
  for (int i = 0; i < kExtraTableRows; ++i) {
    for (int j = 0; j < kExtraTableColumns; ++j) {
      t.policyExtraTable(i, j) = r.Real(kExtraTableByte + 24 * i + 4 * j);
    }
  }
}

void PackCoverageNames(std::string& record, PolicyRecordTables& t, std::int16_t record_flag_word) {
  RecordWriter w(record);
  w.Word(1, kCoverageNamesCode);
  for (int i = 0; i < kCoverageLines; ++i) {
    w.Text(kCoverageNameByte + kCoverageLineBytes * i, kCoverageNameWidth, t.coverageNames[i].View());
    for (int j = 0; j < kCoverageAmounts; ++j) {
      w.Real(kCoverageAmountByte + kCoverageLineBytes * i + 4 * j, t.coverageAmounts(j, i));
    }
  }
  w.Word(kStatusBitWordByte, Pow2(*t.coverageNamesStatus));
  PutRecordFlag(record, record_flag_word);
}

void UnpackCoverageNames(std::string_view record, PolicyRecordTables& t, const BuildRules& rules) {
  const RecordReader r(record);
  for (int i = 0; i < kCoverageLines; ++i) {
    t.coverageNames[i] = r.Text(kCoverageNameByte + kCoverageLineBytes * i, kCoverageNameWidth);
    for (int j = 0; j < kCoverageAmounts; ++j) {
      t.coverageAmounts(j, i) = r.Real(kCoverageAmountByte + kCoverageLineBytes * i + 4 * j);
    }
  }
  *t.coverageNamesStatus = Log2Rounded(r.Word(kStatusBitWordByte), rules);
}

void PackMemo(std::string& record, PolicyRecordTables& t, std::int16_t record_flag_word) {
  RecordWriter w(record);
  w.Word(1, kMemoCode);
  w.Text(kMemoTextByte, kMemoTextWidth, (*t.memoText).View());
  for (int i = 0; i < kSublines; ++i) {
    for (int j = 0; j < kThree; ++j) {
      for (int k = 0; k < kLimitKind2Columns; ++k) {
        w.Real(kLimitFactorsKind2Byte + 60 * i + 20 * j + 4 * k, t.limitFactorsKind2(i, j, k));
      }
    }
  }
  w.Word(kStatusBitWordByte, Pow2(*t.coverageNamesStatus));
  PutRecordFlag(record, record_flag_word);
}

void UnpackMemo(std::string_view record, PolicyRecordTables& t, const BuildRules& rules) {
  const RecordReader r(record);
  *t.memoText = r.Text(kMemoTextByte, kMemoTextWidth);
  for (int i = 0; i < kSublines; ++i) {
    for (int j = 0; j < kThree; ++j) {
      for (int k = 0; k < kLimitKind2Columns; ++k) {
        t.limitFactorsKind2(i, j, k) = r.Real(kLimitFactorsKind2Byte + 60 * i + 20 * j + 4 * k);
      }
    }
  }
  *t.coverageNamesStatus = Log2Rounded(r.Word(kStatusBitWordByte), rules);
}

}  // namespace glrate::rating
