#include "rating/work_file_records.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/basic_text.h"
#include "platform/mbf.h"
#include "rating/bits.h"
#include "rating/justify.h"

namespace glrate::rating {
namespace {

// Writes go through these, by the 1-based byte numbers of the record's
// description; the record is always 640 bytes by the time they run.
void PutWord(std::string& record, int byte, std::int16_t value) {
  platform::WriteLe16(value, reinterpret_cast<unsigned char*>(&record[byte - 1]));
}
void PutReal(std::string& record, int byte, float value) {
  platform::FloatToMbf(value, reinterpret_cast<unsigned char*>(&record[byte - 1]));
}
void PutText(std::string& record, int byte, std::string_view text) {
  record.replace(byte - 1, text.size(), text);
}
// The text cut or blank-padded to exactly width characters.
void PutPadded(std::string& record, int byte, int width, std::string_view text) {
  const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(width));
  record.replace(byte - 1, kept, text.substr(0, kept));
  record.replace(byte - 1 + kept, width - kept, width - kept, ' ');
}
// At most the text's first width characters; the rest stays as it was.
void PutLeft(std::string& record, int byte, int width, std::string_view text) {
  PutText(record, byte, text.substr(0, std::min(text.size(), static_cast<std::size_t>(width))));
}

// A record as the readers see it: always 640 bytes, the missing tail of a
// short record as NUL bytes, the way a GET of a short last record reads.
class RecordView {
 public:
  explicit RecordView(std::string_view record) {
    const std::size_t kept = record.size() < bytes_.size() ? record.size() : bytes_.size();
    std::memcpy(bytes_.data(), record.data(), kept);
    std::memset(bytes_.data() + kept, 0, bytes_.size() - kept);
  }
  std::int16_t Word(int byte) const { return platform::ReadLe16(&bytes_[byte - 1]); }
  float Real(int byte) const { return platform::MbfToFloat(&bytes_[byte - 1]); }
  std::string_view Text(int byte, int width) const {
    return {reinterpret_cast<const char*>(&bytes_[byte - 1]), static_cast<std::size_t>(width)};
  }

 private:
  std::array<unsigned char, kWorkRecordLength> bytes_;
};

void EnsureLength(std::string& record) {
  if (record.size() < static_cast<std::size_t>(kWorkRecordLength)) {
    record.resize(kWorkRecordLength, ' ');
  }
}

// The code of a subline's record, or 0 when the subline has none.
std::int16_t CodeFor(std::int16_t base, int subline) {
  if (subline < 0 || subline > 2) return 0;
  return static_cast<std::int16_t>(base + 100 * subline);
}

bool SecondColumnStored(std::int16_t code, std::int16_t second_column_switch,
                        const RecordVariant& variant) {
  if (code != kClassEntryCode + 200) return false;
  return variant.SecondColumnRule == SecondColumn::kAlways || second_column_switch != 0;
}

constexpr int kWordsByte = 3;
constexpr int kTextBytes[] = {63, 133, 213, 214, 220};
constexpr int kRealsByte = 230;
constexpr int kFactorByte = 270;
constexpr int kFactorColumnBytes = 92;
constexpr int kExtraRealsByte = 454;
constexpr int kSecondColumnByte = 474;
constexpr int kLossCostByte0 = 562;
constexpr int kLossCostByte1 = 586;
constexpr int kRuleBitsByte = 614;
constexpr int kEntryFlagsByte = 618;
constexpr int kCarried1Byte = 624;
constexpr int kCarried2Byte = 628;
constexpr int kTexts2Byte = 632;
constexpr int kTextTailByte = 9;
constexpr int kTextMarkByte = 194;

}  // namespace

std::string BlankWorkRecord() { return std::string(kWorkRecordLength, ' '); }

std::int16_t RecordCodeOf(std::string_view record) {
  // Only the two code bytes, NUL-padded: the reopening of a policy asks this
  // of every record of its file.
  unsigned char code[2] = {0, 0};
  std::memcpy(code, record.data(), record.size() < sizeof code ? record.size() : sizeof code);
  return platform::ReadLe16(code);
}

void PutRecordFlag(std::string& record, std::int16_t record_flag_word) {
  EnsureLength(record);
  record[kRecordFlagByte - 1] = static_cast<char>(record_flag_word & 0xFF);
}

std::string DeletedRecord(std::int16_t record_flag_word) {
  std::string record = BlankWorkRecord();
  PutWord(record, 1, kDeletedRecordCode);
  PutRecordFlag(record, record_flag_word);
  return record;
}

std::int16_t RecordFlagWord(handover::Image& block) {
  return handover::IntTable(block, "stepWords")[kRecordFlagWord];
}

std::int16_t SecondColumnSwitch(handover::Image& block) {
  handover::IntTable flag(block, "secondColumnFlag");
  return flag.Present() ? *flag : std::int16_t{0};
}

RecordVariant RecordVariantFor(const BuildRules& rules) {
  RecordVariant variant;
  if (rules.Edition == 18) {
    if (rules.ProgramName == "ce18nj") variant.TextRule = TextTrim::kBothEnds;
    return variant;
  }
  variant.EntryFlagsWord = false;
  variant.TextRule = TextTrim::kUntrimmed;
  // The NE edition-17 program and the commercial auto build made from it have
  // no switch; CW 17 and the older New Jersey builds read secondColumnFlag.
  if (rules.ProgramName == "ce17ne" || rules.Edition == 16) {
    variant.SecondColumnRule = SecondColumn::kAlways;
  }
  if (rules.Edition == 16) variant.TextRecords = false;
  return variant;
}

EntryGroupTables::EntryGroupTables(handover::Image& block)
    : entryWords(block, "entryWords"),
      entryTexts(block, "entryTexts"),
      entryReals(block, "entryReals"),
      FactorMatrix(block, "FactorMatrix"),
      entryExtraReals(block, "entryExtraReals"),
      LossCostMatrix(block, "LossCostMatrix"),
      entryTexts2(block, "entryTexts2"),
      entryCodes(block, "entryCodes"),
      entryFlags(block, "entryFlags") {}

void PackClassEntry(std::string& record, int slot, EntryGroupTables& g,
                    const EntrySlotExtras& extras, std::int16_t record_flag_word,
                    std::int16_t second_column_switch, const RecordVariant& variant) {
  // Every table access below is bound-checked; read the slot's subline first
  // so that a slot outside the group raises error 9 with the record untouched.
  const handover::IntLine words = g.entryWords.Line(slot);
  const int subline = words.Get(1);
  EnsureLength(record);
  if (const std::int16_t code = CodeFor(kClassEntryCode, subline); code != 0) PutWord(record, 1, code);
  PutWord(record, 3, words.Get(0));
  PutWord(record, 5, words.Get(1));
  PutWord(record, 7, Pow2(words.Get(2)));
  for (int j = 3; j < kStoredEntryWords; ++j) PutWord(record, kWordsByte + 2 * j, words.Get(j));

  PutPadded(record, kTextBytes[0], kDescriptionHead, g.entryTexts(slot, 0).View());
  PutPadded(record, kTextBytes[1], 80, g.entryTexts(slot, 1).View());
  PutLeft(record, kTextBytes[2], 1, g.entryTexts(slot, 2).View());
  PutLeft(record, kTextBytes[3], 6, g.entryTexts(slot, 3).View());
  PutPadded(record, kTextBytes[4], 10, g.entryTexts(slot, 4).View());

  const handover::RealLine reals = g.entryReals.Line(slot);
  for (int i = 0; i < 10; ++i) PutReal(record, kRealsByte + 4 * i, reals.Get(i));
  for (int c = 0; c < 2; ++c) {
    const handover::RealLine column = g.FactorMatrix.Line(slot, c);
    for (int r = 0; r < kFactorRows; ++r) PutReal(record, kFactorByte + kFactorColumnBytes * c + 4 * r, column.Get(r));
  }
  // The code decides, as it stands in the record now: a subline outside
  // 0..2 leaves a code that was there before.
  if (SecondColumnStored(RecordCodeOf(record), second_column_switch, variant)) {
    const handover::RealLine column = g.FactorMatrix.Line(slot, 2);
    for (int r = 0; r < kFactorRows; ++r) PutReal(record, kSecondColumnByte + 4 * r, column.Get(r));
  }
  const handover::RealLine extra_reals = g.entryExtraReals.Line(slot);
  for (int i = 0; i < 5; ++i) PutReal(record, kExtraRealsByte + 4 * i, extra_reals.Get(i));
  for (int i = 0; i < 3; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const handover::RealLine pair = g.LossCostMatrix.Line(slot, i, j);
      PutReal(record, kLossCostByte0 + 8 * i + 4 * j, pair.Get(0));
      PutReal(record, kLossCostByte1 + 8 * i + 4 * j, pair.Get(1));
    }
  }

  PutWord(record, kRuleBitsByte, extras.ruleBits);
  if (variant.EntryFlagsWord) {
    // Subline 1 has no column-0 reduction to remember.
    if (subline == 1) g.entryFlags(slot) = ClearBit(g.entryFlags(slot), 0);
    PutWord(record, kEntryFlagsByte, g.entryFlags(slot));
  }
  PutReal(record, kCarried1Byte, extras.carried1);
  PutReal(record, kCarried2Byte, extras.carried2);
  PutLeft(record, kTexts2Byte, 6, g.entryTexts2(slot, 1).View());
  PutWord(record, kStatusBitWordByte, Pow2(g.entryCodes(slot)));
  PutRecordFlag(record, record_flag_word);
}

void UnpackClassEntry(std::string_view record, int slot, EntryGroupTables& g,
                      EntrySlotExtras& extras, std::int16_t second_column_switch,
                      const RecordVariant& variant, const BuildRules& rules) {
  const RecordView v(record);
  handover::IntLine words = g.entryWords.Line(slot);
  for (int j = 0; j < kStoredEntryWords; ++j) words.Set(j, v.Word(kWordsByte + 2 * j));

  g.entryTexts(slot, 0) = v.Text(kTextBytes[0], kDescriptionHead);
  g.entryTexts(slot, 1) = v.Text(kTextBytes[1], 80);
  g.entryTexts(slot, 2) = v.Text(kTextBytes[2], 1);
  g.entryTexts(slot, 3) = v.Text(kTextBytes[3], 6);
  g.entryTexts(slot, 4) = v.Text(kTextBytes[4], 10);

  handover::RealLine reals = g.entryReals.Line(slot);
  for (int i = 0; i < 10; ++i) reals.Set(i, v.Real(kRealsByte + 4 * i));
  for (int c = 0; c < 2; ++c) {
    handover::RealLine column = g.FactorMatrix.Line(slot, c);
    for (int r = 0; r < kFactorRows; ++r) column.Set(r, v.Real(kFactorByte + kFactorColumnBytes * c + 4 * r));
  }
  if (SecondColumnStored(v.Word(1), second_column_switch, variant)) {
    handover::RealLine column = g.FactorMatrix.Line(slot, 2);
    for (int r = 0; r < kFactorRows; ++r) column.Set(r, v.Real(kSecondColumnByte + 4 * r));
  }
  handover::RealLine extra_reals = g.entryExtraReals.Line(slot);
  for (int i = 0; i < 5; ++i) extra_reals.Set(i, v.Real(kExtraRealsByte + 4 * i));

  // Builds that never filled the loss costs left blanks or zero bytes there.
  const auto loss_cost = [&v](int byte) {
    return IsBlank(v.Text(byte, 4)) ? 0.0f : v.Real(byte);
  };
  for (int i = 0; i < 3; ++i) {
    for (int j = 1; j <= 2; ++j) {
      handover::RealLine pair = g.LossCostMatrix.Line(slot, i, j);
      pair.Set(0, loss_cost(kLossCostByte0 + 8 * i + 4 * j));
      pair.Set(1, loss_cost(kLossCostByte1 + 8 * i + 4 * j));
    }
  }

  extras.ruleBits = v.Word(kRuleBitsByte);
  if (variant.EntryFlagsWord) {
    std::int16_t flags = v.Word(kEntryFlagsByte);
    if (words.Get(1) == 1) flags = ClearBit(flags, 0);
    g.entryFlags(slot) = flags;
  }
  extras.carried1 = v.Real(kCarried1Byte);
  extras.carried2 = v.Real(kCarried2Byte);
  g.entryCodes(slot) = Log2Rounded(v.Word(kStatusBitWordByte), rules);
  g.entryTexts2(slot, 1) = v.Text(kTexts2Byte, 6);
}

void PackClassEntryText(std::string& record, std::int16_t entry_number, std::int16_t subline,
                        std::int16_t status, std::string_view description,
                        std::int16_t record_flag_word) {
  const std::int16_t status_bit = Pow2(status);
  EnsureLength(record);
  if (const std::int16_t code = CodeFor(kClassEntryTextCode, subline); code != 0) PutWord(record, 1, code);
  PutWord(record, 3, entry_number);
  PutWord(record, 5, subline);
  PutWord(record, 7, status_bit);
  const std::string_view tail =
      description.size() > static_cast<std::size_t>(kDescriptionHead) ? description.substr(kDescriptionHead) : "";
  PutPadded(record, kTextTailByte, kDescriptionTail, tail);
  PutWord(record, kTextMarkByte, 1);
  PutRecordFlag(record, record_flag_word);
}

std::string ReadClassEntryText(std::string_view record, const RecordVariant& variant) {
  // Trimmed in place, so that the one string built is the one returned: the
  // worksheet reads this for every entry of a recompute.
  const RecordView view(record);
  std::string_view tail = view.Text(kTextTailByte, kDescriptionTail);
  switch (variant.TextRule) {
    case TextTrim::kTrailingThenBlank: {
      tail = tail.substr(0, tail.find_last_not_of(' ') + 1);  // npos + 1 is 0: all blanks
      std::string text;
      text.reserve(tail.size() + 1);
      text.append(tail).push_back(' ');
      return text;
    }
    case TextTrim::kBothEnds:
      tail = tail.substr(0, tail.find_last_not_of(' ') + 1);
      return std::string(tail.substr(std::min(tail.find_first_not_of(' '), tail.size())));
    case TextTrim::kUntrimmed:
      break;
  }
  return std::string(tail);
}

}  // namespace glrate::rating
