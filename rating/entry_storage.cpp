#include "rating/entry_storage.h"

#include <string>

#include "handover/views.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "rating/status_block.h"
#include "rating/table_helpers.h"

namespace glrate::rating {

namespace {

// Where the companion answer and the link sit in a stored ClassEntryRecord
// (bytes 59-60 and 61-62, counted from 1).
constexpr int kCompanionAnswerOffset = 58;
constexpr int kLinkedEntryOffset = 60;

// The action header: substText rows of the heading and of the two column
// titles, on row 8.
constexpr int kHeadingText = 16;
constexpr int kActionHeaderText1 = 3;
constexpr int kActionHeaderText2 = 14;
constexpr int kActionRow = 8;

}  // namespace

EntryStorage::EntryStorage(handover::Image& block, platform::Channels& channels, const BuildRules& rules,
                           platform::Console& console)
    : block_(block),
      channels_(channels),
      rules_(rules),
      console_(console),
      variant_(RecordVariantFor(rules)),
      group_(block),
      entryRecordTable_(block, "entryRecordTable"),
      policyWords_(block, "policyWords"),
      stepWords_(block, "stepWords"),
      entryIndex_(block, "entryIndex"),
      entryRuleBits_(block, "entryRuleBits"),
      entryCarriedValues_(block, "entryCarriedValues"),
      secondColumnFlag_(block, "secondColumnFlag"),
      substText_(block, "substText"),
      screenColors_(block, "screenColors") {}

int EntryStorage::AllocateRecord() {
  // The number is taken before the record is written, so a write that fails
  // leaves it spent rather than handing it to a second entry later.
  handover::IntTable& policyWords = policyWords_;
  const int record = policyWords[kLastRecordNumberWord] + 1;
  policyWords[kLastRecordNumberWord] = record;
  return record;
}

EntrySlotExtras EntryStorage::ExtrasOf(int slot) {
  if (!entryRuleBits_.Present()) return {};
  return {entryRuleBits_(slot), entryCarriedValues_(slot, 0), entryCarriedValues_(slot, 1)};
}

void EntryStorage::KeepExtras(int slot, const EntrySlotExtras& extras) {
  if (!entryRuleBits_.Present()) return;
  entryRuleBits_(slot) = extras.ruleBits;
  entryCarriedValues_(slot, 0) = extras.carried1;
  entryCarriedValues_(slot, 1) = extras.carried2;
}

void ShowEntryStatus(handover::Image& block, platform::Console& console) {
  handover::IntTable stepWords(block, "stepWords");
  if (stepWords[step_word::progressDisplay] != 1) return;
  const int slot = block.Int("entryIndex");
  StatusBlock(console, block.Text("substText", {stepWords[step_word::progressTitle]}),
                      block.Int("entryWords", {slot, 0}), block.Real("entryReals", {slot, 0}),
                      block.Text("entryTexts", {slot, 0}), block.Int("screenColors", {3}),
                      block.Int("screenColors", {1}));
}

void ShowActionHeader(handover::Image& block, platform::Console& console,
                      const std::function<void()>& showScreenTitle) {
  handover::IntTable stepWords(block, "stepWords");
  if (stepWords[step_word::progressDisplay] != 1) return;
  block.SetInt("firstRow", {}, 5);
  showScreenTitle();
  block.SetInt("firstRow", {}, 6);
  console.Color(block.Int("screenColors", {5}));
  console.Print(block.Text("substText", {kHeadingText}));
  console.NewLine();
  console.Locate(kActionRow, 1);
  console.Color(block.Int("screenColors", {1}));
  console.Print("Action");
  console.Locate(kActionRow, 9);
  console.Print(block.Text("substText", {kActionHeaderText1}));
  console.Locate(kActionRow, 15);
  console.Print(block.Text("substText", {kActionHeaderText2}));
  console.NewLine();
  console.NewLine();
}

void EntryStorage::ShowStatus() {
  // Looked at here first: the storage runs for every entry of a policy, the
  // progress line only while the worksheet recomputes.
  if (stepWords_[step_word::progressDisplay] != 1) return;
  // ShowEntryStatus's line through the views found once: the worksheet shows
  // it for every entry it reads and writes.
  const int slot = *entryIndex_;
  StatusBlock(console_, substText_[stepWords_[step_word::progressTitle]].View(), group_.entryWords(slot, 0),
              group_.entryReals(slot, 0), group_.entryTexts(slot, 0).View(), screenColors_[3], screenColors_[1]);
}

std::int16_t EntryStorage::SecondColumn() {
  return secondColumnFlag_.Present() ? *secondColumnFlag_ : std::int16_t{0};
}

void EntryStorage::ReadClassEntry() {
  EntryGroupTables& group = group_;
  handover::IntTable& entryRecordTable = entryRecordTable_;
  handover::IntTable& policyWords = policyWords_;
  const int k = *entryIndex_;
  const int e = group.entryWords(k, 0);
  const int record = entryRecordTable(e, kRecordColumn);
  // Record 0 is no record of the file; an entry never written has nothing
  // to read.
  if (record <= 0) return;

  const std::string bytes = channels_.Get(platform::kWorkFileChannel, record);
  EntrySlotExtras extras;
  UnpackClassEntry(bytes, k, group, extras, SecondColumn(), variant_, rules_);
  KeepExtras(k, extras);
  group.entryWords(k, 2) = entryRecordTable(e, kStatusColumn).Get();

  // The group cut keeps a subline-0 entry beside its companion. A group of
  // one slot has nothing to give up: cutting it would leave no slot at all.
  const int groupSize = policyWords[kEntryGroupSizeWord];
  if (k == groupSize && groupSize > 0 && group.entryWords(k, kCompanionAnswerWord) == kHasCompanion &&
      group.entryWords(k, 1) == 0) {
    policyWords[kEntryGroupSizeWord] = static_cast<std::int16_t>(groupSize - 1);
    handover::IntTable& stepWords = stepWords_;
    stepWords[step_word::runningEntry] = stepWords[step_word::runningEntry] - 1;
  }

  if (variant_.TextRecords) {
    const int text_record = entryRecordTable(e, kTextRecordColumn);
    if (text_record > 0) {
      const std::string text = channels_.Get(platform::kWorkFileChannel, text_record);
      std::string description = ReadClassEntryText(text, variant_);
      description.insert(0, group.entryTexts(k, 0).View());
      group.entryTexts(k, 0) = description;
    }
  }
  ShowStatus();
}

void EntryStorage::WriteClassEntry() {
  EntryGroupTables& group = group_;
  handover::IntTable& entryRecordTable = entryRecordTable_;
  handover::IntTable& stepWords = stepWords_;
  const int k = *entryIndex_;
  const int e = group.entryWords(k, 0);
  stepWords[step_word::progressTitle] = kWriteTitle;
  if (entryRecordTable(e, kRecordColumn) == 0) entryRecordTable(e, kRecordColumn) = AllocateRecord();
  group.entryWords(k, 2) = entryRecordTable(e, kStatusColumn).Get();
  entryRecordTable(e, kSublineColumn) = group.entryWords(k, 1).Get();
  entryRecordTable(e, kLinkColumn) = group.entryWords(k, kLinkedEntryWord).Get();

  if (BeforePack) BeforePack(k);

  const std::int16_t flag = stepWords[kRecordFlagWord];
  std::string record = BlankWorkRecord();
  PackClassEntry(record, k, group, ExtrasOf(k), flag, SecondColumn(), variant_);
  channels_.Put(platform::kWorkFileChannel, entryRecordTable(e, kRecordColumn), record);
  ShowStatus();

  if (!variant_.TextRecords) return;
  // The text record is written for every entry, short description or not,
  // so that a reader always finds both records of an entry.
  if (entryRecordTable(e, kTextRecordColumn) == 0) entryRecordTable(e, kTextRecordColumn) = AllocateRecord();
  record = BlankWorkRecord();
  PackClassEntryText(record, static_cast<std::int16_t>(e), group.entryWords(k, 1),
                             group.entryWords(k, 2), group.entryTexts(k, 0).Get(), flag);
  channels_.Put(platform::kWorkFileChannel, entryRecordTable(e, kTextRecordColumn), record);
}

void EntryStorage::PatchPartner(int partner) {
  handover::IntTable& entryRecordTable = entryRecordTable_;
  const int record = entryRecordTable(partner, kRecordColumn);
  // A partner that was never written has no record to patch; record 0 would
  // be no record at all.
  if (record <= 0) return;
  std::string bytes = channels_.Get(platform::kWorkFileChannel, record);
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  platform::WriteLe16(kNoCompanion, data + kCompanionAnswerOffset);
  platform::WriteLe16(0, data + kLinkedEntryOffset);
  channels_.Put(platform::kWorkFileChannel, record, bytes);
  entryRecordTable(partner, kLinkColumn) = 0;
}

void EntryStorage::DeleteClassEntry() {
  EntryGroupTables& group = group_;
  handover::IntTable& entryRecordTable = entryRecordTable_;
  handover::IntTable& stepWords = stepWords_;
  const int k = *entryIndex_;
  const int e = group.entryWords(k, 0);
  const int p = group.entryWords(k, kLinkedEntryWord);
  if (entryRecordTable(e, kRecordColumn) == 0) return;
  stepWords[step_word::progressTitle] = kDeleteTitle;

  const int subline = entryRecordTable(e, kSublineColumn);
  if (subline == 0 && p != 0) {
    const int groupSize = policyWords_[kEntryGroupSizeWord];
    for (int j = 0; j <= groupSize; ++j) {
      if (group.entryWords(j, 0) != p) continue;
      group.entryWords(j, kLinkedEntryWord) = 0;
      group.entryWords(j, kCompanionAnswerWord) = kNoCompanion;
    }
  }
  if ((subline == 0 || subline == 1) && p != 0) PatchPartner(p);

  const std::string blank = DeletedRecord(RecordFlagWord(block_));
  channels_.Put(platform::kWorkFileChannel, entryRecordTable(e, kRecordColumn), blank);
  const int columns = variant_.TextRecords ? kTextRecordColumn : kLinkColumn;
  if (variant_.TextRecords && entryRecordTable(e, kTextRecordColumn) > 0) {
    channels_.Put(platform::kWorkFileChannel, entryRecordTable(e, kTextRecordColumn), blank);
  }
  for (int c = 0; c <= columns; ++c) entryRecordTable(e, c) = 0;
  ShowStatus();
}

void EntryStorage::LoadEntryGroup() {
  handover::IntTable& entryWords = group_.entryWords;
  handover::IntTable& entryRecordTable = entryRecordTable_;
  handover::IntTable& stepWords = stepWords_;
  stepWords[step_word::progressTitle] = kReadTitle;
  // groupSize is read on every turn: the group cut may shorten the group
  // while it is read.
  for (int k = 0; k <= policyWords_[kEntryGroupSizeWord]; ++k) {
    const int e = entryWords(k, 0);
    if (e == 0 || entryRecordTable(e, kRecordColumn) == 0) continue;
    *entryIndex_ = static_cast<std::int16_t>(k);
    ReadClassEntry();
  }
}

void EntryStorage::SaveClassEntries() {
  handover::IntTable& entryWords = group_.entryWords;
  handover::IntTable& entryRecordTable = entryRecordTable_;
  const int groupSize = policyWords_[kEntryGroupSizeWord];
  for (int k = 0; k <= groupSize; ++k) {
    const int e = entryWords(k, 0);
    if (e == 0) continue;
    *entryIndex_ = static_cast<std::int16_t>(k);
    if (entryRecordTable(e, kStatusColumn) == 0) {
      DeleteClassEntry();
    } else {
      WriteClassEntry();
    }
  }
  *entryIndex_ = 0;
}

void EntryStorage::ClearEntryGroup() {
  EntryGroupTables& group = group_;
  const int groupSize = policyWords_[kEntryGroupSizeWord];
  ClearClassEntries(groupSize, group.entryWords, group.entryTexts, group.entryReals, group.FactorMatrix,
                            group.LossCostMatrix, rules_);
  for (int k = 0; k <= groupSize && k < kGroupSlots; ++k) KeepExtras(k, {});
}

}  // namespace glrate::rating
