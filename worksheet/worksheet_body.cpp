// The worksheet body: the policy block, the exclusions and the sublines'
// limit and deductible lines, then the class entries and the totals.
#include <cmath>
#include <string>

#include "platform/basic_text.h"
#include "rating/bits.h"
#include "rating/formatting.h"
#include "rating/overrides.h"
#include "rating/table_helpers.h"
#include "worksheet/number_functions.h"
#include "worksheet/worksheet_output.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {
namespace {

namespace pw {
constexpr int policyStatusWord = 11;
constexpr int coverageCode = 24;
constexpr int limitsId = 25;
constexpr int packageOption = 41;
constexpr int packageGroup = 42;
}  // namespace pw

constexpr int kRevisionText = 6;      // policyTexts (6)
constexpr int kRetroactiveDate = 4;   // policyTexts (4)
constexpr int kQualifierRow = 33;     // substText (33)
constexpr int kLimitsLabelRow = 29;   // substText (29), (45) for limits kind 2
constexpr int kLimitsLabelKind2Row = 45;
constexpr int kLimitsKind2 = 2;
constexpr int kNoDeductible = 1;
constexpr int kExclusionItems = 8;
constexpr int kHeaderLines = 5;
constexpr int kCancellation = 4;

// Status 6 is included, so a removed subline still appears on the worksheet.
bool SublineListed(int status) { return status >= 1 && status <= 6; }

}  // namespace

// The calls follow the order of the page. The class entries are listed from within
// PrintSublineBlock, which puts them after the last subline and before the totals.
void PrintWorksheetBody(WorksheetOutput& out) {
  PrintWorksheetHeader(out);
  PrintModificationFactors(out);
  PrintExclusions(out);
  PrintSublineBlock(out);
  PrintTotalsBlock(out);
}

void PrintWorksheetHeader(WorksheetOutput& out) {
  handover::Image& b = out.block();
  // Page 1 and the other pages pass the same count of lines; only the sign given to Reserve
  // differs.
  out.Reserve(b.Int("controlWords", {kPageNumberWord}) == 1 ? kHeaderLines : -kHeaderLines);
  out.Colour(1);
  out.DeviceLine(6);
  const std::string qualifier = b.Text("headerQualifierText");
  const std::string substitute = b.Text("substText", {kQualifierRow});
  // With a switch of 0 or 1 the whole qualifier is printed; above 1 it starts at character 6,
  // leaving out the first five. Only the last 18 characters of the substitute text are used, so a
  // text of 20 loses its first two.
  out.Line(CutAtDoubleBlank(b.Text("headerNameText")) +
           platform::Mid(qualifier, b.Int("modificationFactorSwitch") <= 1 ? 1 : 6) +
           (substitute.size() > 18 ? substitute.substr(substitute.size() - 18) : substitute));
  out.Device(6);
  out.Line(CutAtDoubleBlank(b.Text("headerEditionText")) + "  Rev. " + b.Text("policyTexts", {kRevisionText}));
  if (b.Int("multiplierInUse") != 0) {
    out.Device(6);
    out.Line("LCM Effective date " + b.Text("lcmEffectiveDateText"));
  }
  out.Colour(0);
  out.DeviceLine(7);

  out.Reserve(2);
  out.Colour(1);
  out.Device(0);
  out.Line(b.Text("coverageFormNames", {b.Int("policyWords", {policy_word::coverageForm})}) + " Policy");
  out.Colour(0);
  out.Device(1);
  const int kind = b.Int("policyKind");
  // Only the default branch prints without ending the line, so "Endorsement" and its effective
  // date share one, while for kinds 3, 4 and 5 the date gets a line of its own. The variable
  // remembers the open line for return premium mode, where no date follows to end it.
  bool open = false;
  switch (kind) {
    case 3:
      out.Line("Full Term Policy");
      break;
    case 4:
      out.Line("Cancellation");
      break;
    case 5:
      out.Line("Reinstatement");
      break;
    default:
      out.Print("Endorsement");
      open = true;
  }
  if (!out.ReturnPremiumMode()) {
    out.Line(" Effective " + b.Text("effectiveDateText"));
  } else if (open) {
    // Nothing follows on the line, so it is ended here, once.
    out.Line();
  }

  // The maturity year serves as an index into maturityYearTexts, so the word must hold a valid row
  // before a claims-made policy is printed.
  if (b.Int("policyWords", {policy_word::coverageForm}) == kClaimsMadeForm) {
    out.Reserve(2);
    const std::string retro = b.Text("policyTexts", {kRetroactiveDate});
    out.Line("Retro Date: " + (retro.empty() ? std::string("None") : retro));
    out.Line("Maturity Year: " + b.Text("maturityYearTexts", {b.Int("policyWords", {policy_word::maturityYear})}) +
             " (" + b.Text("policyTexts", {kMaturityStartDate}) + ")");
  }

  out.Reserve(1);
  // Print leaves the line open, so a cancellation's status text stands in front of the limits ID.
  if (kind == kCancellation) out.Print(b.Text("statusTexts", {b.Int("policyWords", {pw::policyStatusWord})}) + " ");
  out.Line("Limits ID:" + platform::PrintedNumber(b.Int("policyWords", {pw::limitsId})) + "Coverage Code:" +
           platform::PrintedNumber(b.Int("policyWords", {pw::coverageCode})));

  // The year the rating took when none was given is the one the save keeps.
  if (b.Int("policyWords", {policy_word::transitionYear}) == 0) b.SetInt("policyWords", {policy_word::transitionYear}, 1);
  out.Line("Transition Year:" + platform::PrintedNumber(b.Int("policyWords", {policy_word::transitionYear})));

  if (b.Int("modificationFactorSwitch") != 1) {
    out.Reserve(1);
    const int group = b.Int("policyWords", {pw::packageGroup});
    std::string line = "Package Group: " + b.Text("packageGroupNames", {group}) + " " +
                       b.Text("packageGroupCodes", {group});
    // Text 1 decides for the whole table: when it is empty no option text is added, whatever the
    // option word holds.
    if (!b.Text("packageSubTexts", {1}).empty()) {
      line += " " + b.Text("packageSubTexts", {b.Int("policyWords", {pw::packageOption})});
    }
    out.Line(line);
  }
  out.Line();
}

void PrintExclusions(WorksheetOutput& out) {
  handover::Image& b = out.block();
  const std::int16_t bits = b.Int("policyWords", {policy_word::exclusionBits});
  if (bits == 0) return;
  int count = 0;
  // Bits 0 to 8 are counted, and the heading takes one line more: three set bits reserve four
  // lines.
  for (int i = 0; i <= kExclusionItems; ++i) count += rating::TestBit(bits, i) != 0;
  out.Reserve(count + 1);
  out.Colour(1);
  out.Device(2);
  out.Line("Exclusions and Endorsements");
  out.Colour(0);
  out.Device(3);
  handover::TextTable names(b, "exclusionNames");
  handover::IntTable factors(b, "exclusionFactors");
  rating::PrintFactorList(kExclusionItems, bits, names, factors, out.channels(), kOutputChannel);
}

void PrintSublineBlock(WorksheetOutput& out) {
  handover::Image& b = out.block();
  for (int s = 0; s <= 2; ++s) {
    const int status = b.Int("policyWords", {s});
    if (!SublineListed(status)) continue;
    // This writes to the shared block, so the index stays at the last listed subline when the
    // class entries are listed.
    b.SetInt("sublineIndex", {}, static_cast<std::int16_t>(s));
    out.Reserve(2);
    out.Colour(1);
    out.Device(2);
    out.Line(b.Text("sublineNames", {s}));
    out.Colour(0);
    out.Device(3);
    if (b.Int("policyKind") != 3) out.Line("Rev. " + b.Text("policyTexts", {s}) + " " + b.Text("statusTexts", {status}));
    PrintLimitLines(out, s);
    PrintDeductibleLine(out, s);
  }
  // Called once after the loop, so the limit and deductible lines of all listed sublines come
  // before the first entry.
  ListClassEntries(out);
}

void PrintLimitLines(WorksheetOutput& out, int s) {
  handover::Image& b = out.block();
  const bool kind2 = b.Int("policyWords", {policy_word::limitsKind}) == kLimitsKind2;
  std::string line = b.Text("substText", {kind2 ? kLimitsLabelKind2Row : kLimitsLabelRow}) + ": ";
  // Subline 1 has limits of its own from word 17 on; sublines 0 and 2 share the words at
  // limitAmounts.
  const int first = s == 1 ? 17 : policy_word::limitAmounts;
  for (int i = 0; i < (kind2 ? 4 : 2); ++i) {
    // Limits are kept in thousands, so a word of 500 stands for 500,000 dollars. A slash follows
    // each amount, the last one too, and separates it from the coding.
    line += rating::FormatDollars(static_cast<double>(b.Int("policyWords", {first + i})) * 1000.0) + "/";
  }
  line += CodingText(b.Int("limitChoiceWords", {s, 0, 8}));
  if (kind2) line += CodingText(b.Int("limitChoiceWords", {s, 1, 8}));
  out.Line(line);
}

void PrintDeductibleLine(WorksheetOutput& out, int s) {
  handover::Image& b = out.block();
  out.Reserve(1);
  // Has to run before the coding is printed further down, which then shows the picked value. The
  // default offered to PickOverride is 1.
  if (s == 2 && b.Int("deductibleKind", {2}) == kNoDeductible) {
    // Written while printing, and saved with the subline.
    const float coding = rating::PickOverride(b.Int("deductibleWords", {2, 6}), 1.0f, b.Int("OverrideLock"));
    b.SetInt("deductibleWords", {2, 6}, static_cast<std::int16_t>(std::floor(coding)));
  }
  const int kind = b.Int("deductibleKind", {s});
  if (kind == kNoDeductible) {
    out.Print("No Deductible ");
  } else {
    // The amount is kept in tens of dollars, so a word of 50 prints as 500. Kinds other than 2 and
    // 3 are labelled BI/PD.
    out.Print(std::string(kind == 2 ? "BI" : kind == 3 ? "PD" : "BI/PD") + " Deduct: " +
              rating::FormatDollars(10.0 * b.Int("deductibleWords", {s, 5})));
  }
  out.Print(CodingText(b.Int("deductibleWords", {s, 6})));
  if (kind != kNoDeductible) {
    out.Print(" ");
    out.channels().NextZone(kOutputChannel);
    // The basis word counts from 1 and the names from 0: word 1 takes name 0.
    out.Line(b.Text("deductibleBasisNames", {b.Int("deductibleWords", {s, 4}) - 1}));
  }
  // Without a deductible this ends the line Print left open. Otherwise the basis name has already
  // ended it, and an empty line follows.
  out.Line();
}

}  // namespace glrate::worksheet
