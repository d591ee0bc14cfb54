/*
 * Finds a class in the sorted classification file by binary search and copies a found class into
 * the current entry. The overload on a channel does the search and hands back a ClassLookup. The
 * overload on the block feeds it from the working set and, on a hit, stores words 19 and 26 in the
 * slot of entryIndex. UnpackClassRecord later spreads the hit text over the working set and the
 * same slot, but takes word 26 from the slot, so that word must be there before it runs.
 */
#include "rating/class_search.h"

#include "handover/views.h"
#include "platform/basic_text.h"
#include "rating/class_file.h"
#include "rating/record_fields.h"
#include "rating/working_set.h"

namespace glrate::rating {

namespace {

constexpr long long kFirstClassRecord = 2;
constexpr int kPremiumBaseByte = 8;
constexpr int kBasicLimitsByte = 16;
constexpr int kWord19Byte = 32;
constexpr int kWord26Byte = 34;
constexpr int kPremiumBaseNameBase = 16;
// Each continuation record belongs to the class before it, and a class has
// at most two.
constexpr int kMaxStepsBack = 2;

bool IsContinuation(std::string_view record) { return WordAt(record, 1) < 0; }

}  // namespace

ClassLookup FindClassByCode(platform::Channels& channels, int lastClassRecord, float classCode,
                            ContinuationRead read) {
  ClassLookup result;
  long long lo = kFirstClassRecord;
  long long hi = lastClassRecord;
  // Each probe either ends the search or narrows the range, and an empty
  // range ends it unread: no file, however damaged, keeps the search going,
  // and nothing outside records 2..lastClassRecord is probed.
  while (hi >= lo) {
    long long mid = (lo + hi) / 2;
    std::string record = channels.Get(kClassFileChannel, mid);
    // Continuation records hold their class's code in the same bytes, so a probe on one still
    // steers the search the right way.
    const float key = SingleAt(record, kCodeByte);
    if (key == classCode) {
      // With a class at record 5 and continuations at 6 and 7, a probe that hits 7 reads 6, then
      // 5, and stops there because the first word of 5 is not negative.
      for (int steps = 0; steps < kMaxStepsBack && IsContinuation(record) && mid > kFirstClassRecord; ++steps) {
        --mid;
        record = channels.Get(kClassFileChannel, mid);
      }
      // A continuation with no class record of its own code in front of it:
      // the class is not there to be had.
      if (IsContinuation(record) || SingleAt(record, kCodeByte) != classCode) return result;
      result.classFound = 1;
      result.record = mid;
      result.word19 = WordAt(record, kWord19Byte);
      result.word26 = WordAt(record, kWord26Byte);
      result.data = record;
      if (read == ContinuationRead::kJoined) {
        // Counts 1 and 2 both take the first continuation, giving 128 + 122 = 250 characters;
        // count 2 adds 50 more for 300. Any other count leaves the record alone.
        const int count = static_cast<unsigned char>(record[kContinuationCountByte - 1]);
        if (count == 1 || count == 2) {
          result.data += channels.Get(kClassFileChannel, mid + 1)
                             .substr(kContinuationTextByte - 1, kFirstContinuationLength);
        }
        if (count == 2) {
          result.data += channels.Get(kClassFileChannel, mid + 2)
                             .substr(kContinuationTextByte - 1, kSecondContinuationLength);
        }
      }
      return result;
    }
    if (hi <= lo) break;
    if (key < classCode) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return result;
}

void ShowClassSearchHeading(platform::Console& console, const handover::Image& block, std::string_view headingText) {
  console.NewLine();
  console.Color(block.Int("screenColors", {5}));
  console.Print(headingText);
  console.NewLine();
  console.Color(block.Int("screenColors", {1}));
}

ClassLookup FindClassByCode(handover::Image& block, platform::Channels& channels, ContinuationRead read) {
  const float classCode = block.Real("workingReals", {working_real::classCode});
  ClassLookup result = FindClassByCode(channels, block.Int("lastClassRecord"), classCode, read);
  // On a miss the slot keeps the words it had.
  if (result.classFound == 1) {
    const int slot = block.Int("entryIndex");
    block.SetInt("entryWords", {slot, 19}, result.word19);
    block.SetInt("entryWords", {slot, 26}, result.word26);
  }
  return result;
}

void UnpackClassRecord(handover::Image& block, std::string_view d) {
  const int slot = block.Int("entryIndex");
  handover::IntTable workingWords(block, "workingWords");
  handover::RealTable workingReals(block, "workingReals");
  handover::TextTable workingTexts(block, "workingTexts");
  handover::IntTable entryWords(block, "entryWords");
  handover::RealTable entryExtraReals(block, "entryExtraReals");

  const std::int16_t premiumBase = WordAt(d, kPremiumBaseByte);
  workingWords[working_word::premiumBaseKind] = premiumBase;
  // Bytes 10, 12 and 14 go to three working words in a row, so the order of those words must match
  // the record.
  for (int i = 0; i < 3; ++i) workingWords[working_word::premisesLimitTable + i] = WordAt(d, kPremisesLimitTableByte + 2 * i);
  const std::int16_t word19 = WordAt(d, kWord19Byte);
  workingWords[working_word::classWord19] = word19;
  entryWords(slot, working_word::classWord19) = word19;
  workingWords[working_word::classWord26] = entryWords(slot, working_word::classWord26).Get();
  // Four singles from bytes 16, 20, 24 and 28; the last ends at byte 31, just before word 19.
  for (int i = 0; i < 4; ++i) {
    const float rate = SingleAt(d, kBasicLimitsByte + 4 * i);
    workingReals[working_real::basicLimitsRates + i] = rate;
    entryExtraReals(slot, i) = rate;
  }
  workingWords[working_word::rateLookupStatus] = 1;  // the class came from the file
  workingReals[working_real::classCode] = SingleAt(d, kCodeByte);
  workingTexts[working_text::description] = platform::Mid(d, kClassDescriptionStart);
  // Index 3 reads premiumBaseNames (19); index 0 leaves the text as it was.
  if (premiumBase != 0) {
    workingTexts[working_text::premiumBaseLetter] = block.Text("premiumBaseNames", {kPremiumBaseNameBase + premiumBase});
  }
}

}  // namespace glrate::rating
