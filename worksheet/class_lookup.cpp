/*
 * Re-reads the class of the current slot and then takes its rates, two stages that share one
 * RatingContext. LookUpClass finds the class record, and RefreshClass spreads it over the slot and
 * the working set, sparing what entryRuleBits marks as entered. SelectClassRate fetches a
 * class-rate record and hands it to the routine for rateSource. A bit of policyChangeWord ties the
 * stages: RefreshClass sets it when it takes a basic-limits rate from the file, and
 * SelectClassRate does its companion, stored-rate and step 13 work only while it is set.
 * LookUpClass therefore has to run first for a class that is re-read.
 */
#include "worksheet/class_lookup.h"

#include <string>

#include "rating/bits.h"
#include "rating/class_file.h"
#include "rating/class_rate_file.h"
#include "rating/class_rates.h"
#include "rating/class_search.h"
#include "rating/record_fields.h"
#include "rating/step_words.h"
#include "worksheet/rating_steps.h"
#include "worksheet/step_factor.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace {

constexpr int kEnteredAfterChangeBit = 7;   // policyChangeWord
constexpr int kEnteredAtSublineBit = 13;
constexpr int kClassDataRereadBit = 3;
constexpr int kPremiumBaseRuleBit = 0;      // entryRuleBits: the premium base was entered
constexpr int kDescriptionRuleBit = 7;      // the description was entered
// With k from 0 to 3 these are bits 3 to 6, just below the description's bit 7.
constexpr int kRateRuleBit = 3;             // + k: the basic-limits rate k was entered
constexpr int kFixedLimitTables = 4;        // limit table numbers 1..3 are fixed
constexpr int kPremiumBaseByte = 8;
constexpr int kRatesByte = 16;              // four singles, k at 16 + 4k
constexpr int kWord19Byte = 32;
constexpr int kPremiumBaseNames = 16;       // premiumBaseNames (16 + index)
constexpr int kCompanionYes = 1;
constexpr int kCarriedRates = 5;            // entryExtraReals (slot, 0..4)
constexpr int kZeroRate = 2;
constexpr int kFoundFlagWord = 9;  // workingWords (9): 1 when the class-rate record was found

// The premium-base index that a class code always takes.
int PremiumBaseOfCode(float code, int index) {
  // Whole numbers of five digits are exact in a float, so comparing with == finds these codes
  // reliably.
  if (code == 27111.0f || code == 27112.0f) return 8;
  if (code == 16291.0f || code == 16292.0f || code == 17982.0f || code == 91181.0f) return 2;
  return index;
}

// The rate-table index k of the entry's subline and coverage form.
int RateIndex(RatingContext& ctx) { return 2 * (ctx.Subline() == 1) + ctx.CoverageForm() - 1; }

// The text pieces lie in the records directly after the class record. A count of 0 gives an empty
// string, 1 gives the first piece, and 2 or more gives both.
std::string ContinuationText(platform::Channels& channels, long long record, int count) {
  std::string text;
  if (count >= 1) {
    text += channels.Get(rating::kClassFileChannel, record + 1).substr(rating::kContinuationTextByte - 1,
                                                                       rating::kFirstContinuationLength);
  }
  if (count >= 2) {
    text += channels.Get(rating::kClassFileChannel, record + 2).substr(rating::kContinuationTextByte - 1,
                                                                       rating::kSecondContinuationLength);
  }
  return text;
}

void RefreshClass(RatingContext& ctx, const rating::ClassLookup& found) {
  const int slot = ctx.Slot();
  const int pcw = ctx.stepWords[rating::step_word::policyChangeWord];
  // Every entered value gives way to the file after a change that asks so.
  if (ctx.Lock() == 1 && (rating::TestBit(pcw, kEnteredAfterChangeBit) != 0 ||
                          (ctx.stepWords[rating::step_word::actionLevel] >= 2 &&
                           rating::TestBit(pcw, kEnteredAtSublineBit) != 0))) {
    // Bit 7 alone is enough, while bit 13 counts only from actionLevel 2: with bit 13 set and bit
    // 7 clear, level 1 keeps the entered values and level 2 drops them. This must come before
    // rules is read below, so that the tests there see the cleared bits.
    ctx.entryRuleBits[slot] = 0;
  }
  if (found.classFound == 0) {
    ctx.workingWords[entry_word::rateLookupStatus] = rating::kRateNotFound;
    return;
  }
  ctx.workingWords[entry_word::rateLookupStatus] = rating::kRateFound;
  ctx.entryWords(slot, entry_word::rateLookupStatus) = rating::kRateFound;
  const std::string& d = found.data;
  const std::int16_t rules = ctx.entryRuleBits[slot];
  const float code = rating::SingleAt(d, rating::kCodeByte);
  ctx.workingReals[entry_real::classCode] = code;
  ctx.entryReals(slot, entry_real::classCode) = code;
  if (rating::TestBit(rules, kPremiumBaseRuleBit) == 0) {
    ctx.entryWords(slot, entry_word::premiumBaseKind) = rating::WordAt(d, kPremiumBaseByte);
  }
  const std::int16_t premises = rating::WordAt(d, rating::kPremisesLimitTableByte);
  const std::int16_t products = rating::WordAt(d, rating::kProductsLimitTableByte);
  // A table number of 4 or more in the file leaves the slot and the working set with the numbers
  // they had.
  if (premises < kFixedLimitTables) {
    ctx.entryWords(slot, entry_word::premisesLimitTable) = premises;
    ctx.workingWords[entry_word::premisesLimitTable] = premises;
  }
  if (products < kFixedLimitTables) {
    ctx.entryWords(slot, entry_word::productsLimitTable) = products;
    ctx.workingWords[entry_word::productsLimitTable] = products;
  }
  ctx.entryWords(slot, entry_word::classBits) = rating::WordAt(d, rating::kClassBitsByte);
  // This runs on an entered premium base too, so a listed code overrides the user: code 91181 ends
  // with index 2 whatever was entered. The name is then read at 16 + 2 = 18. Index 0 leaves the
  // letter text unchanged.
  const int index = PremiumBaseOfCode(code, ctx.entryWords(slot, entry_word::premiumBaseKind));
  ctx.entryWords(slot, entry_word::premiumBaseKind) = index;
  if (index != 0) {
    ctx.block.SetText("entryTexts", {slot, rating::working_text::premiumBaseLetter},
                      ctx.block.Text("premiumBaseNames", {kPremiumBaseNames + index}));
  }
  // Example: subline 1 with coverage form 2 gives k = 2 + 2 - 1 = 3, so the rate comes from byte
  // 28 and is guarded by rule bit 6.
  const int k = RateIndex(ctx);
  if (rating::TestBit(rules, k + kRateRuleBit) == 0) {
    ctx.entryExtraReals(slot, k) = rating::SingleAt(d, kRatesByte + 4 * k);
    // Marks the class as re-read for SelectClassRate. When the user entered rate k, the bit is not
    // set here.
    ctx.stepWords[rating::step_word::policyChangeWord] = rating::SetBit(pcw, kClassDataRereadBit);
  }
  const std::int16_t word19 = rating::WordAt(d, kWord19Byte);
  ctx.entryWords(slot, entry_word::classWord19) = word19;
  ctx.workingWords[entry_word::classWord19] = word19;
  // The slot's word 26 was filled by LookUpClass just before this call, not from the record here.
  ctx.workingWords[entry_word::classWord26] = ctx.entryWords(slot, entry_word::classWord26);
  // The description can run past the end of the class record, so the pieces are joined before it
  // is cut out. The reads need the class file still open.
  const std::string whole =
      d + ContinuationText(ctx.channels, found.record, rating::ByteAt(d, rating::kContinuationCountByte));
  if (rating::TestBit(rules, kDescriptionRuleBit) == 0) {
    const std::string description = whole.size() >= rating::kClassDescriptionStart
                                        ? whole.substr(rating::kClassDescriptionStart - 1)
                                        : std::string();
    ctx.block.SetText("entryTexts", {slot, rating::working_text::description}, description);
    ctx.workingTexts[rating::working_text::description] = description;
  }
}

// The slot of the entry's companion in the group; -1 when it is not there.
int CompanionSlot(RatingContext& ctx) {
  const int companion = ctx.entryWords(ctx.Slot(), entry_word::linkedEntry);
  const int last = ctx.policyWords[policy_word::groupSize];
  // The bound of 5 keeps the search within the six slots even if groupSize is larger. A linked
  // number of 0 means no companion and never matches, even a slot whose entry number is 0.
  for (int s = 0; s <= last && s <= 5; ++s) {
    if (companion != 0 && ctx.entryWords(s, entry_word::entryNumber) == companion) return s;
  }
  return -1;
}

// Positions count bytes from 1 in steps of four: column 3 is read at 4 * 3 + 1 = 13. Subline 2
// goes by coverage form instead, so form 1 is read at 5. If no rate column can be set, the base
// rate and the zero mark keep their earlier values.
void TakeLossCost(RatingContext& ctx, std::string_view record) {
  if (!rating::SetTerritoryRateColumn(ctx.block)) return;
  const long long position = ctx.Subline() == 2 ? 4LL * ctx.CoverageForm() + 1 : 4LL * ctx.block.Int("rateColumn") + 1;
  const float rate = rating::ClassRateAt(record, position);
  ctx.workingReals[entry_real::baseRate] = rate;
  const std::int16_t zero = rate == 0.0f ? kZeroRate : 1;
  ctx.workingWords[entry_word::zeroRate] = zero;
  ctx.entryWords(ctx.Slot(), entry_word::zeroRate) = zero;
}

void TakeRatiosOfClassWord19(RatingContext& ctx, std::string_view record) {
  ctx.block.SetInt("rateColumn", {}, 1);
  // Word 19 picks the last argument: 1 gives 0, 2 gives 1, and 3 gives 0 for subline 0 and 1 for
  // the others. Any other value takes no ratios, though rateColumn has been set to 1 by then.
  switch (ctx.entryWords(ctx.Slot(), entry_word::classWord19)) {
    case 1:
      rating::TakeRatiosByYear(ctx.block, record, 0);
      break;
    case 2:
      rating::TakeRatiosByYear(ctx.block, record, 1);
      break;
    case 3:
      rating::TakeRatiosByYear(ctx.block, record, ctx.Subline() == 0 ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace

void LookUpClass(RatingContext& ctx) {
  const int slot = ctx.Slot();
  // The search below uses the working code, so it is loaded from the slot first. When the class is
  // found, RefreshClass replaces both with the code in the record.
  ctx.workingReals[entry_real::classCode] = ctx.entryReals(slot, entry_real::classCode);
  const rating::ClassFileHeader header = rating::OpenClassFile(ctx.block, ctx.channels);
  const rating::ClassLookup found =
      rating::FindClassByCode(ctx.channels, header.lastClassRecord, ctx.workingReals[entry_real::classCode],
                              rating::ContinuationRead::kRecordOnly);
  ctx.block.SetInt("classFound", {}, found.classFound);
  if (found.classFound != 0) {
    ctx.block.SetText("classHits", {1}, found.data);
    // Has to precede RefreshClass, which reads word 26 back from the slot.
    ctx.entryWords(slot, entry_word::classWord19) = found.word19;
    ctx.entryWords(slot, entry_word::classWord26) = found.word26;
  }
  RefreshClass(ctx, found);
  // Closed only now because RefreshClass still reads continuation records from this channel.
  rating::CloseClassFile(ctx.channels);
}

std::int16_t SelectClassRate(RatingContext& ctx) {
  const int source = ctx.block.Int("rateSource");
  // Only the loss cost's lookup is the entry's own: the transition ratios
  // of another file leave the entry's rate-lookup status and found flag as
  // they were, or a class without ratios would take its stored minimum rate
  // in step 13 as if it had not been found.
  const std::int16_t ownStatus = ctx.workingWords[entry_word::rateLookupStatus];
  const std::int16_t ownFound = ctx.workingWords[kFoundFlagWord];
  const std::int16_t status = rating::FindClassRates(ctx.block, ctx.channels, ctx.rules);
  if (source != rating::kSourceLossCost) {
    ctx.workingWords[entry_word::rateLookupStatus] = ownStatus;
    ctx.workingWords[kFoundFlagWord] = ownFound;
  }
  // With rateProbeOnly at 1 the caller learns whether a record exists, and no rate or ratio is
  // taken from it.
  if (status == rating::kRateFound && ctx.block.Int("rateProbeOnly") != 1) {
    const std::string record = ctx.block.Text("classHits", {1});
    switch (source) {
      case rating::kSourceLossCost:
        TakeLossCost(ctx, record);
        break;
      case rating::kSourceRatiosByColumn:
        rating::TakeRatiosByColumn(ctx.block, record);
        break;
      case rating::kSourceSingleRate:
        rating::TakeSingleRate(ctx.block, record);
        break;
      case rating::kSourceRatiosByYear:
        TakeRatiosOfClassWord19(ctx, record);
        break;
      default:
        break;
    }
  }
  // Sources 1 and 3 go on even when no record was found or only a probe was asked for.
  if (source != rating::kSourceLossCost && source != rating::kSourceSingleRate) return status;
  const int slot = ctx.Slot();
  const bool reread = rating::TestBit(ctx.stepWords[rating::step_word::policyChangeWord], kClassDataRereadBit) != 0;
  // The companion takes the re-read class's rates in its own slot; one that
  // is not in the group takes them when it is rated itself.
  if (reread && ctx.entryWords(slot, entry_word::companionAnswer) == kCompanionYes) {
    const int companion = CompanionSlot(ctx);
    if (companion >= 0) {
      // Copies indexes 0 to 4, one more than the four rates RefreshClass can take from the class
      // record.
      for (int i = 0; i < kCarriedRates; ++i) ctx.entryExtraReals(companion, i) = ctx.entryExtraReals(slot, i);
    }
  }
  const int k = RateIndex(ctx);
  // The stored rate steps in only if it is above 0 and came from the file: a loss cost of 0 with a
  // stored 12.5 makes 12.5 the base rate, but an entered rate k is not used here.
  if (ctx.workingWords[entry_word::zeroRate] == kZeroRate && reread &&
      rating::TestBit(ctx.entryRuleBits[slot], k + kRateRuleBit) == 0 && ctx.entryExtraReals(slot, k) > 0.0f) {
    const float rate = ctx.entryExtraReals(slot, k);
    ctx.workingReals[entry_real::baseRate] = rate;
    // The caller is in the middle of its own step, so its setup is kept and put back after the
    // base rate row is applied.
    const StepSetup outer = ctx.step;
    ctx.step = StepSetup{"0", row::baseRate, 0, 0, false};
    *ctx.stepFactor = rate;
    ApplyStepFactor(ctx);
    ctx.step = outer;
  }
  if (reread) {
    const StepSetup outer = ctx.step;
    // After the branch above this holds the stored rate, so that rate, not step 13's factor, is
    // what the caller finds afterwards.
    const float outerFactor = *ctx.stepFactor;
    RatingStepTable(ctx, 13);
    ApplyStepFactor(ctx);
    ctx.step = outer;
    *ctx.stepFactor = outerFactor;
  }
  return status;
}

}  // namespace glrate::worksheet
