// The policy work file's record frame and its two class entry records: the
// ClassEntryRecord that carries an entry's words, texts and factors, and the
// ClassEntryTextRecord that carries the rest of its description. The
// routines only fill or read a record; reading and writing the file belong to
// the class entry storage of each program.
//
// A record is 640 bytes, positions 1-based as below. Integers are 2-byte
// little-endian words, reals MBF singles, texts fixed width without a
// terminator. Before a record is packed the writer blanks it, so every byte a
// pack routine does not write stays a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "handover/views.h"
#include "rating/build_rules.h"

namespace glrate::rating {

inline constexpr int kWorkRecordLength = 640;

inline constexpr std::int16_t kDeletedRecordCode = 0;
inline constexpr std::int16_t kPolicyHeaderCode = 7000;
inline constexpr std::int16_t kClassEntryCode = 7101;      // + 100 x subline
inline constexpr std::int16_t kClassEntryTextCode = 7102;  // + 100 x subline
inline constexpr std::int16_t kPolicyExtraCode = 7700;
inline constexpr std::int16_t kCoverageNamesCode = 7800;
inline constexpr std::int16_t kMemoCode = 7900;

inline constexpr int kPolicyHeaderRecord = 1;
inline constexpr int kRecordFlagWord = 3;  // stepWords element of recordFlag

// Bytes of a record that the pack routines and the readers agree on.
inline constexpr int kStatusBitWordByte = 638;
inline constexpr int kRecordFlagByte = 640;

// The element counts of the stored parts.
inline constexpr int kStoredEntryWords = 30;    // words 0..29
inline constexpr int kFactorRows = 23;          // rows 0..22
inline constexpr int kDescriptionHead = 70;     // characters 1..70 in the entry record
inline constexpr int kDescriptionTail = 185;    // characters 71..255 in the text record

// 640 blanks: the state every record starts from before it is packed, and a
// deleted record once its code is written.
std::string BlankWorkRecord();

// The record code in bytes 1-2 of any record; a record shorter than two bytes
// reads NUL-padded.
std::int16_t RecordCodeOf(std::string_view record);
// Blank record with code 0: what a deleted record becomes.
std::string DeletedRecord(std::int16_t record_flag_word);

// The recordFlag character into byte 640: the character whose code is the low
// byte of the hand-over block's record flag word.
void PutRecordFlag(std::string& record, std::int16_t record_flag_word);

// The hand-over block's record flag word, stepWords(3), that every record
// carries in byte 640.
std::int16_t RecordFlagWord(handover::Image& block);
// secondColumnFlag where the build's block has it; 0 where it has none (the
// NE edition-17 and commercial auto builds decide column 2 by the code alone).
std::int16_t SecondColumnSwitch(handover::Image& block);

// How the builds differ in these records.
enum class SecondColumn {
  kBySwitch,  // column 2 only in a subline-2 record and when the switch is non-zero
  kAlways,    // column 2 in every subline-2 record
};
enum class TextTrim {
  kTrailingThenBlank,  // trailing blanks removed, one blank appended
  kBothEnds,           // leading and trailing blanks removed, nothing appended
  kUntrimmed,          // the 185 characters as they stand
};
struct RecordVariant {
  bool EntryFlagsWord = true;  // bytes 618-619 written and read
  SecondColumn SecondColumnRule = SecondColumn::kBySwitch;
  TextTrim TextRule = TextTrim::kTrailingThenBlank;
  bool TextRecords = true;  // the commercial auto build keeps none
};
RecordVariant RecordVariantFor(const BuildRules& rules);

// The group tables of the hand-over block that a class entry record holds,
// indexed first by slot. A member that the build's layout lacks (entryFlags
// before edition 18) is only touched where the variant asks for it; every
// index goes through the views' bounds (error 9), so a slot outside 0..5
// raises error 9 before any byte is written.
struct EntryGroupTables {
  explicit EntryGroupTables(handover::Image& block);

  handover::IntTable entryWords;
  handover::TextTable entryTexts;
  handover::RealTable entryReals;
  handover::RealTable FactorMatrix;
  handover::RealTable entryExtraReals;
  handover::RealTable LossCostMatrix;
  handover::TextTable entryTexts2;
  handover::IntTable entryCodes;
  handover::IntTable entryFlags;
};

// A slot's rule bits (tested by the loss-cost reduction rule) and the two
// values read with the entry and written back unchanged; the caller keeps
// them in the block's entryRuleBits and entryCarriedValues.
struct EntrySlotExtras {
  std::int16_t ruleBits = 0;
  float carried1 = 0;
  float carried2 = 0;
};

// Fills the ClassEntryRecord of the slot into the record, which the caller
// has blanked (a shorter record is first blank-filled to 640 bytes). A
// subline outside 0..2 leaves bytes 1-2 as they were. For a subline-1 entry
// bit 0 of entryFlags is cleared in memory too.
void PackClassEntry(std::string& record, int slot, EntryGroupTables& group,
                    const EntrySlotExtras& extras, std::int16_t record_flag_word,
                    std::int16_t second_column_switch, const RecordVariant& variant);

// Reads the record back into the slot, checking nothing: a record of another
// code is read all the same, and bytes past the record's end read as NUL.
// entryWords(slot, 2) receives the stored power of two; the reader replaces
// it by the status of entryRecordTable. A damaged status word at 638 goes
// through Log2Rounded, which raises error 5 for a word of 0 or below where
// the build does not guard it.
void UnpackClassEntry(std::string_view record, int slot, EntryGroupTables& group,
                      EntrySlotExtras& extras, std::int16_t second_column_switch,
                      const RecordVariant& variant, const BuildRules& rules);

// Fills the ClassEntryTextRecord: code by subline (another subline leaves
// bytes 1-2 as they were), entry number, subline, 2^status, characters 71 on
// of the description in 185 characters, the word 1 at 194.
void PackClassEntryText(std::string& record, std::int16_t entry_number, std::int16_t subline,
                        std::int16_t status, std::string_view description,
                        std::int16_t record_flag_word);

// The stored continuation of the description, trimmed as the build does.
std::string ReadClassEntryText(std::string_view record, const RecordVariant& variant);

}  // namespace glrate::rating
