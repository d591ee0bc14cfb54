#include "class_entry/class_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "handover/views.h"
#include "platform/basic_text.h"
#include "platform/mbf.h"
#include "platform/print_using.h"
#include "platform/runtime_error.h"
#include "rating/bits.h"
#include "rating/class_file.h"
#include "rating/class_rates.h"
#include "rating/class_search.h"
#include "rating/formatting.h"
#include "rating/record_fields.h"
#include "rating/steps.h"
#include "rating/text_search.h"
#include "rating/working_set.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
using handover::TextTable;

constexpr int kHeadingRow = 16;               // substText (16), headingText
constexpr int kKeepCodeText = 26;             // substText (26), \Z of prompt 34
constexpr int kDirectClassCodeModeWord = 0;   // optionWords (0)
constexpr int kSublineEntryCountColumn = 3;   // sublineResultWords (s, 3)
constexpr int kRateLookupStatus = rating::working_word::rateLookupStatus;
constexpr int kClassBitsWord = rating::working_word::classBits;
constexpr int kSecondRateItem = rating::working_real::secondRate;
constexpr int kClassCodeItem = rating::working_real::classCode;
constexpr int kClassAction1 = 1;
constexpr int kDoneLine = 71;                 // "F2 = Done" under a prompt
constexpr int kListF2Line = 72;
constexpr int kHoldLine = 67;
constexpr int kKeepCodeLine = 35;
constexpr int kFieldMaximum = 2;              // fieldAttr (p, 2)
constexpr int kSelectionSteps = 3;
constexpr int kDirectSteps = 3;
constexpr float kLowestCode = 10000.0f;
constexpr float kCodeLimit = 1000000.0f;
constexpr float kDirectLowest = 10000.0f;
constexpr float kDirectHighest = 99999.0f;
constexpr int kRuleLength = 79;
constexpr char kRuleCharacter = static_cast<char>(196);
constexpr const char* kListTitle = "GL Classifications";
constexpr int kPageNumberRow = 4;
constexpr int kPageNumberColumn = 37;
constexpr int kListedDescription = 69;        // characters 51 to 119 of a hit

// The second column set's rows of FactorMatrix and the entry flag it sets.
constexpr int kSecondColumn = 2;
constexpr int kSecondColumnFirstRow = 1;
constexpr int kSecondColumnLastRow = 16;
constexpr int kSecondColumnEntryFlag = 1;

// What the search reads of a first continuation.
constexpr int kSearchedContinuation = 121;    // characters 7 to 127
constexpr std::int16_t kProtectiveBits = 16;

constexpr int kLargestRecordNumber = 32767;

bool IsReplyCode(const Image& block, const std::string& reply) {
  return reply == block.Text("replyCodeF1") || reply == block.Text("replyCodeF2");
}

std::int16_t SublineEntryCount(const Image& block) {
  return block.Int("sublineResultWords", {block.Int("sublineIndex"), kSublineEntryCountColumn});
}

// The search buffer over a record just read: its first searchRecordLength
// bytes. A buffer longer than the channel's records is a field overflow.
std::string_view SearchBuffer(const std::string& record, int length) {
  if (length < 1) platform::Raise(platform::err::kIllegalFunctionCall);
  if (length > static_cast<int>(record.size())) platform::Raise(platform::err::kFieldOverflow);
  return std::string_view(record).substr(0, static_cast<std::size_t>(length));
}

// Whether a class (record t) is listed for the key on the subline. On the
// protective subline the list is every protective class, whatever the key.
bool IsHit(std::string_view t, int subline, int position) {
  switch (subline) {
    case 0:
      return position > 0 && rating::WordAt(t, rating::kPremisesLimitTableByte) > 0;
    case 1:
      return position > 0 && rating::WordAt(t, rating::kProductsLimitTableByte) > 0;
    case 2:
      return rating::WordAt(t, rating::kClassBitsByte) == kProtectiveBits;
    default:
      return false;
  }
}

// The record number at the front of the page stack.
int StackFront(std::string_view stack) {
  if (stack.size() < 2) platform::Raise(platform::err::kIllegalFunctionCall);
  return platform::ReadLe16(stack.substr(0, 2));
}

}  // namespace

bool DirectClassCodeMode(const Image& block, const rating::BuildRules& rules) {
  return rules.DirectClassCodeModeSupported && block.Int("optionWords", {kDirectClassCodeModeWord}) == 1;
}

void ResetSecondColumn(Image& block) {
  const int slot = block.Int("entryIndex");
  RealTable FactorMatrix(block, "FactorMatrix");
  for (int row = kSecondColumnFirstRow; row <= kSecondColumnLastRow; ++row) FactorMatrix(slot, kSecondColumn, row) = 0;
  // The edition-17 blocks keep no flag words for the slots.
  if (IntTable entryFlags(block, "entryFlags"); entryFlags.Present()) {
    entryFlags[slot] = rating::ClearBit(entryFlags[slot], kSecondColumnEntryFlag);
  }
  block.SetReal("workingReals", {kSecondRateItem}, 0);
  // The commercial auto block holds the mode as a text, "3" for true.
  bool returnPremium = false;
  if (IntTable returnPremiumMode(block, "returnPremiumMode"); returnPremiumMode.Present()) {
    returnPremium = *returnPremiumMode != 0;
  } else if (TextTable returnPremiumText(block, "returnPremiumText"); returnPremiumText.Present()) {
    returnPremium = platform::Val((*returnPremiumText).Get()) == 3;
  }
  if (returnPremium) FactorMatrix(slot, kSecondColumn, 0) = 0;
}

void SearchRecordsPage(Image& block, platform::Channels& channels) {
  const int channel = block.Int("searchChannel");
  const int length = block.Int("searchRecordLength");
  const int last = block.Int("lastClassRecord");
  const int pageSize = block.Int("searchPageSize");
  const int subline = block.Int("sublineIndex");
  // Copies: the texts written below may move the pool that holds these.
  const std::string key = block.Text("searchKey");
  std::string stack = block.Text("searchPageStack");
  TextTable classHits(block, "classHits");
  const int descriptionAt = (*TextTable(block, "searchDescription")).Position();

  int hits = 0;
  int r = StackFront(stack);
  // t is the class record with its first continuation's text; its room is
  // taken once, and the record read as a continuation is kept for the next
  // round, which reads that record as its own.
  std::string t;
  t.reserve(static_cast<std::size_t>(length) + kSearchedContinuation);
  std::string record, ahead;
  int aheadRecord = 0;
  std::string hit;
  hit.reserve(kHitLength);
  while (r <= last && hits < pageSize) {
    if (aheadRecord == r) {
      record.swap(ahead);
    } else {
      record = channels.Get(channel, r);
    }
    aheadRecord = 0;
    const std::string_view buffer = SearchBuffer(record, length);
    if (rating::WordAt(buffer, 1) == r) {
      t.assign(buffer);
      if (rating::ByteAt(buffer, rating::kContinuationCountByte) > 0) {
        if (r == kLargestRecordNumber) platform::Raise(platform::err::kOverflow);
        ahead = channels.Get(channel, r + 1);
        aheadRecord = r + 1;
        const std::string_view continuation = SearchBuffer(ahead, length);
        if (continuation.size() >= rating::kContinuationTextByte) {
          t.append(continuation.substr(rating::kContinuationTextByte - 1, kSearchedContinuation));
        }
      }
      const std::string_view description =
          t.size() >= rating::kClassDescriptionStart
              ? std::string_view(t).substr(rating::kClassDescriptionStart - 1)
              : std::string_view();
      block.SetTextAt(descriptionAt, description);
      if (IsHit(t, subline, rating::FindTextNoCase(description, key))) {
        ++hits;
        hit.assign(t, 0, kHitLength);
        hit.resize(kHitLength, ' ');
        classHits[hits] = hit;
      }
    }
    // r is a 2-byte record number: a file that counts up to the largest one
    // overflows it, as the integer did.
    if (r == kLargestRecordNumber) platform::Raise(platform::err::kOverflow);
    ++r;
  }
  block.SetInt("searchHitCount", {}, static_cast<std::int16_t>(hits));
  block.SetInt("searchRecord", {}, static_cast<std::int16_t>(r));
  block.SetText("searchPageStack", {}, platform::Le16(static_cast<std::int16_t>(r)) + stack);
}

void ShowSearchList(ClassEntryProgram& program) {
  Image& block = program.block();
  platform::Console& console = program.machine().console();
  IntTable searchTitleRedraw(block, "searchTitleRedraw");
  IntTable searchRestart(block, "searchRestart");
  IntTable classFound(block, "classFound");
  IntTable firstRow(block, "firstRow");
  IntTable screenColors(block, "screenColors");
  TextTable classHits(block, "classHits");

  block.SetInt("searchPageSize", {}, kPageSize);
  block.SetText("searchRule", {}, std::string(kRuleLength, kRuleCharacter));
  if (*searchTitleRedraw != 0) {
    program.ShowScreenTitle();
    *searchTitleRedraw = 0;
  }
  *classFound = 0;
  if (block.Text("searchPageStack").size() < 4 || *searchRestart != 0) {
    block.SetText("searchPageStack", {}, platform::Le16(1));
    *searchRestart = 0;
    const std::string blank(kHitLength, ' ');
    for (int i = 1; i <= kPageSize; ++i) classHits[i] = blank;
    *firstRow = 5;
    program.ShowScreenTitle();
    *firstRow = 6;
    console.Color(screenColors[5]);
    console.Print(block.Text("substText", {kHeadingRow}));
    console.NewLine();
    console.Color(screenColors[1]);
  }

  for (;;) {
    SearchRecordsPage(block, program.machine().channels());
    const int pageNumber = static_cast<int>(block.Text("searchPageStack").size() / 2) - 1;
    console.Locate(kPageNumberRow, kPageNumberColumn);
    console.Color(screenColors[5]);
    console.Print("Page" + platform::PrintedNumber(static_cast<float>(pageNumber)));
    console.Color(screenColors[0]);
    // Every page is drawn over the last one, below the heading.
    console.Locate(*firstRow, 1);

    const int hitCount = block.Int("searchHitCount");
    if (hitCount == 0) {
      block.SetInt("promptNumber", {}, block.Int("searchNoHitsPrompt"));
      block.SetInt("extraLine", {}, kHoldLine);
      program.CallScreenDriver();
      block.SetText("replyText", {}, block.Text("replyCodeF1"));
      program.ShowScreenTitle();
    } else {
      const std::string rule = block.Text("searchRule");
      console.NewLine();
      console.Print(block.Text("searchListTitle"));
      console.NewLine();
      console.Print(rule);
      console.NewLine();
      const bool numbered = block.Int("searchNumberHits") != 0;
      for (int i = 1; i <= hitCount; ++i) {
        const std::string shown = classHits[i];
        if (numbered) {
          console.Color(screenColors[1]);
          console.Print(platform::FormatUsing("###", platform::UsingItem(i)));
          console.Color(screenColors[0]);
        }
        console.Print(platform::PrintedNumber(rating::SingleAt(shown, rating::kCodeByte)));
        console.Print(platform::Mid(shown, rating::kClassDescriptionStart, kListedDescription));
        console.NewLine();
      }
      console.Print(rule);
      console.NewLine();
      const std::string blank(kRuleLength, ' ');
      for (int i = 0; i < kPageSize - hitCount + 1; ++i) {
        console.Print(blank);
        console.NewLine();
      }
      const int listPrompt = block.Int("searchListPrompt");
      block.SetInt("promptNumber", {}, static_cast<std::int16_t>(listPrompt));
      block.SetInt("F2Line", {}, kListF2Line);
      block.SetInt("fieldAttr", {listPrompt, kFieldMaximum}, static_cast<std::int16_t>(-hitCount));
      program.CallScreenDriver();
    }

    const std::string reply = block.Text("replyText");
    if (reply == block.Text("replyCodeF2")) return;
    if (reply == block.Text("replyCodeF1")) {
      // Back one page: the next page's start and this page's go; the front
      // is then the start of the page before.
      std::string stack = block.Text("searchPageStack");
      stack.erase(0, std::min<std::size_t>(4, stack.size()));
      block.SetText("searchPageStack", {}, stack);
      if (stack.empty()) return;
      continue;
    }
    if (*classFound > 0) return;
  }
}

void AskClassCodeOrKey(ClassEntryProgram& program) {
  Image& block = program.block();
  RealTable workingReals(block, "workingReals");
  auto classCode = workingReals[kClassCodeItem];
  if (classCode > 0) {
    block.SetText("searchKey", {}, rating::NumberText(classCode));
    classCode = 0;
  }
  IntTable secondColumnFlag(block, "secondColumnFlag");
  const bool alwaysReset = program.rules().SecondColumnResetAlways;
  for (;;) {
    if (SublineEntryCount(block) != 0 && block.Int("actionNumber") != kClassAction1) {
      block.SetInt("F2Line", {}, kDoneLine);
    }
    block.SetInt("promptNumber", {}, kClassCodePrompt);
    program.ShowTitleLinePrompt();
    const std::string reply = block.Text("replyText");
    if (!IsReplyCode(block, reply)) {
      block.SetText("searchKey", {}, reply);
      // A number past every single is no class code: asked again, as any
      // number outside the codes is, never an error screen.
      const std::optional<double> value = platform::ValInRange(reply);
      classCode = value && std::abs(*value) < kCodeLimit ? static_cast<float>(*value) : kCodeLimit;
      block.SetText("replyText", {}, "");
    }
    if (alwaysReset || (secondColumnFlag.Present() && *secondColumnFlag != 0)) ResetSecondColumn(block);
    const float code = classCode;
    if (code <= 0) return;                              // a search key
    if (code >= kLowestCode && code < kCodeLimit) return;  // a class code
  }
}

void ClassSelectionFields(ClassEntryProgram& program) {
  Image& block = program.block();
  platform::Channels& channels = program.machine().channels();
  IntTable classFound(block, "classFound");
  TextTable classHits(block, "classHits");
  const std::string f1 = block.Text("replyCodeF1");
  for (int step = rating::FirstStep(kSelectionSteps, block.Text("replyText"), f1);
       rating::StepInRange(step, kSelectionSteps); step = rating::NextStep(step, block.Text("replyText"), f1)) {
    switch (step) {
      case 1:
        AskClassCodeOrKey(program);
        break;
      case 2:
        if (IsReplyCode(block, block.Text("replyText"))) break;
        // A value of 0 or below is the search key prompt 120 let through;
        // only a code of 10000 to 999999 is looked up.
        if (block.Real("workingReals", {kClassCodeItem}) > 0) {
          *classFound = -1;
          rating::ShowClassSearchHeading(program.machine().console(), block, block.Text("substText", {kHeadingRow}));
          const rating::ClassLookup found = rating::FindClassByCode(block, channels);
          *classFound = found.classFound;
          if (found.classFound > 0) classHits[1] = found.data;
        } else {
          block.SetText("searchListTitle", {}, kListTitle);
          block.SetInt("searchRestart", {}, -1);
          block.SetInt("searchTitleRedraw", {}, 0);
          ShowSearchList(program);
        }
        break;
      case 3:
        if (IsReplyCode(block, block.Text("replyText"))) break;
        if (*classFound > 0) {
          const std::string hit = classHits[*classFound];
          rating::UnpackClassRecord(block, hit);
        } else if (*classFound == 0) {
          block.SetInt("workingWords", {kRateLookupStatus}, 2);
        }
        break;
      default:
        break;
    }
  }
}

void AskKeepCode(ClassEntryProgram& program) {
  Image& block = program.block();
  block.SetText("substText", {kKeepCodeText}, rating::NumberText(block.Real("workingReals", {kClassCodeItem})));
  block.SetInt("promptNumber", {}, kKeepCodePrompt);
  block.SetInt("extraLine", {}, kKeepCodeLine);
  block.SetInt("F3Line", {}, kHoldLine);
  program.ShowTitledPrompt();
  if (block.Text("replyText") == block.Text("replyCodeF3")) {
    block.SetInt("workingWords", {kRateLookupStatus}, 2);
    block.SetInt("selectionDone", {}, 1);
  } else {
    block.SetText("replyText", {}, "");
  }
}

void ConfirmClassCode(ClassEntryProgram& program) {
  Image& block = program.block();
  const std::string reply = block.Text("replyText");
  if (reply == block.Text("replyCodeF2")) return;
  if (reply == block.Text("replyCodeF1")) {
    if (block.Int("actionNumber") != kClassAction1 || program.rules().ClassChoiceStepsBackUnderAction1) {
      block.SetInt("entryIndex", {}, static_cast<std::int16_t>(block.Int("entryIndex") - 1));
      block.SetInt("selectionDone", {}, 1);
      program.LoadWorkingEntry();
    }
    return;
  }
  const bool found = block.Int("workingWords", {kRateLookupStatus}) == 1;
  const bool offered = DirectClassCodeMode(block, program.rules()) ||
                       rating::TestBit(block.Int("workingWords", {kClassBitsWord}), block.Int("sublineIndex") + 2) != 0;
  if (found && offered) {
    block.SetInt("selectionDone", {}, 1);
    return;
  }
  AskKeepCode(program);
}

void EnterClassCodeDirect(ClassEntryProgram& program) {
  Image& block = program.block();
  const std::string f1 = block.Text("replyCodeF1");
  for (int step = rating::FirstStep(kDirectSteps, block.Text("replyText"), f1);
       rating::StepInRange(step, kDirectSteps); step = rating::NextStep(step, block.Text("replyText"), f1)) {
    switch (step) {
      case 1:
        block.SetReal("lowerBound", {}, kDirectLowest);
        block.SetReal("upperBound", {}, kDirectHighest);
        if (SublineEntryCount(block) != 0) block.SetInt("F2Line", {}, kDoneLine);
        block.SetInt("promptNumber", {}, kDirectClassCodePrompt);
        program.ShowTitleLinePrompt();
        break;
      case 2:
        block.SetInt("rateSource", {}, 1);
        break;
      case 3:
        rating::ReadClassRates(block, program.machine().channels(), program.rules());
        break;
      default:
        break;
    }
  }
}

void SelectClassCode(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable selectionDone(block, "selectionDone");
  block.SetText("replyText", {}, "");
  *selectionDone = 0;
  const bool direct = DirectClassCodeMode(block, program.rules());
  while (!IsReplyCode(block, block.Text("replyText")) && *selectionDone == 0) {
    if (direct) {
      EnterClassCodeDirect(program);
    } else {
      platform::Channels& channels = program.machine().channels();
      rating::OpenClassFile(block, channels);
      ClassSelectionFields(program);
      rating::CloseClassFile(channels);
    }
    ConfirmClassCode(program);
  }
}

}  // namespace glrate::class_entry
