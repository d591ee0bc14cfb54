// The rules in which the builds of the two programs differ. Each build fixes
// one BuildRules value when it is made; shared code takes the value as an
// argument instead of being copied per build, so every difference between
// the builds can be read off this one file.
#pragma once

#include <span>
#include <string_view>

namespace glrate::rating {

enum class BuildProgram { kClassEntry, kWorksheet };

// The state surcharge that a worksheet build adds as coverage-name line 0.
enum class StateSurcharge {
  kNone,
  kWestVirginia,  // 1 %, in cents
  kNewJersey,     // the guaranty association's 1/3 of 1 %, in whole dollars
};

// The value whose size picks the decimals of a magnitude rounding: edition 18
// looks at the absolute value; the edition-17 programs compare the signed
// value, so a negative product always keeps 3 decimals there.
enum class MagnitudeBasis { kAbsoluteValue, kSignedValue };

// How a build picks the rate table (the row of rateFileSizes) of a loss-cost
// lookup on sublines 0 and 1: most builds take the subline, whichever of the
// two loss-cost files is read; the WV and CW release-2 builds take the table
// of the file that is read (0 occurrence, 1 claims-made).
enum class RateTableRule { kBySubline, kByFile };

// How the worksheet keeps the second rate set's base rate in step with the
// first after each rating step: from column 0 unless an entered rate of -1
// or below is held; from column 0 always (CW release 1, whose column-2 rate
// is only rounded where step 1 rates column 2 itself); or not at all (the
// older New Jersey program).
enum class SecondColumnFollow { kUnlessEntered, kAlways, kNone };

struct BuildRules {
  std::string_view ProgramName;
  BuildProgram Program = BuildProgram::kClassEntry;
  int Edition = 18;

  bool ClaimsMadeFormAllowed = false;
  bool SurchargeQuestionEnabled = false;
  bool AdjustedPayrollQuestionEnabled = false;
  bool DirectClassCodeModeSupported = false;
  bool ReinstateRuleEnabled = false;
  float ModificationFactorMinimum = 0.001f;
  bool AdjustedPayrollTransition = false;
  StateSurcharge StateSurchargeLine = StateSurcharge::kNone;
  bool AmountsInCents = false;
  bool StandbyBeforePrint = false;
  std::string_view LocationCodeLabel;
  int PromptTableRows = 156;
  int ClassEntryCapacity = 206;
  // Both programs of a build read the class-rate files alike.
  RateTableRule ClassRateTable = RateTableRule::kBySubline;

  // Where the edition-17 programs (and the commercial auto build, which is
  // the edition-17 NE program for another line) depart from the shared rules.
  bool CombinedFactorMaskedRounded = true;
  bool Log2RoundedGuarded = true;
  bool ModificationPanelUsesMinAbs = false;
  MagnitudeBasis MagnitudeRoundingBasis = MagnitudeBasis::kAbsoluteValue;
  // The classification choice of the edition-17 NE and older New Jersey
  // programs: F1 steps back to the previous entry slot also under class
  // action 1; and NE, which computes column set 2 for every entry, clears it
  // after every answer to the code prompt.
  bool ClassChoiceStepsBackUnderAction1 = false;
  bool SecondColumnResetAlways = false;

  // The class entry's fields and its walk. Edition 18 binds the prompts of
  // its own fields (description, location, code suffix, premium base kind,
  // companion question) and splits a special class's premium base when it
  // is entered; edition 17 leaves both bindings and the split to others.
  bool EntryFieldsBindPrompts = true;
  bool PremiumBaseSplitsSpecialClasses = true;
  // The limit table is asked for a code typed in direct class-code mode
  // (edition 17), and on any subline whose table the rater chooses
  // (commercial auto, which asks when either of the two words is 4).
  bool ClassOptionAskedInDirectMode = false;
  bool ClassOptionEitherSubline = false;
  // The edition-17 NE and older New Jersey programs end an entry walk only
  // for a subline that has entries (an empty one keeps the F1 code), and
  // mark a subline by the return premium mode, not by the policy kind.
  bool WalkEndNeedsEntries = false;
  bool SublineStatusByReturnPremium = false;
  // A subline's limits. Edition 18 answers F1 on the second part of the
  // first limit with the first part's list again; edition 17 steps back as
  // anywhere else, shows a part's list for one set from the list only while
  // no action runs, and fills its option list from the limit list. The NE
  // and older New Jersey programs offer the current amount as the other
  // amount's default.
  bool LimitPartTwoBackForcesList = true;
  bool LimitListOnlyWithoutAction = false;
  bool OptionIndexTableFillsLimitList = false;
  bool OtherLimitDefaultsToCurrent = false;
  // The loss cost multipliers and the rate chain. The line the multiplier
  // file's start-up message names; the commercial auto build's claims-made
  // column, taken whenever the form is claims-made (its claims-made rates
  // have no file name of their own to test); the edition-17 programs' second
  // rate of a special class, taken from the entry's stored values rather than
  // the class-rate record; the CW release-1 worksheet's not-found message,
  // which ends without its blank.
  std::string_view MultiplierLineName = "GENERAL LIABILITY";
  bool ClaimsMadeColumnAlways = false;
  bool SecondRateFromStoredValues = false;
  bool MultiplierNotFoundTrailingBlank = true;

  // The worksheet's rating where the older New Jersey program and the CW
  // release-1 program depart from the others: the loss-cost reduction rule
  // (and the entry flags that record it), the second rate set's base rate,
  // the loss cost that step 1 takes, the transition flag of step 8 (set from
  // class word 19 of 2 or more instead of 2 or 3) and the rounding of the
  // rate row.
  bool LossCostReductionRuleSupported = true;
  SecondColumnFollow SecondColumnBaseRate = SecondColumnFollow::kUnlessEntered;
  bool BaseLossCostTakesAnyEnteredLossCost = false;
  bool TransitionFlagFromWord19AtLeast2 = false;
  bool RateRowRoundedToThreeDecimals = true;
  // The worksheet stamps the caller's date into the entries and sublines it
  // rates; the older New Jersey program keeps no change dates.
  bool WorksheetChangeDates = true;
};

// The surcharge rate the worksheet passes to its state surcharge line; 0 for
// a build without one.
constexpr float StateSurchargeRate(StateSurcharge line) {
  switch (line) {
    case StateSurcharge::kWestVirginia:
      return 0.01f;
    case StateSurcharge::kNewJersey:
      return 0.0033f;
    case StateSurcharge::kNone:
      break;
  }
  return 0.0f;
}

namespace build_base {

inline constexpr std::string_view kTaxLocationLabel = "Tax Location Code:  ";
inline constexpr std::string_view kPlaceCodeLabel = "Place Code:  ";

constexpr BuildRules Edition18(std::string_view name, BuildProgram program) {
  BuildRules rules;
  rules.ProgramName = name;
  rules.Program = program;
  rules.Edition = 18;
  rules.ReinstateRuleEnabled = program == BuildProgram::kClassEntry;
  rules.ModificationFactorMinimum = 0.001f;
  rules.LocationCodeLabel = kTaxLocationLabel;
  rules.PromptTableRows = 156;
  rules.ClassEntryCapacity = 206;
  return rules;
}

constexpr BuildRules Edition17(std::string_view name, BuildProgram program, int edition = 17) {
  BuildRules rules;
  rules.ProgramName = name;
  rules.Program = program;
  rules.Edition = edition;
  rules.ModificationFactorMinimum = 0.1f;
  rules.LocationCodeLabel = kTaxLocationLabel;
  rules.PromptTableRows = 156;
  rules.ClassEntryCapacity = 201;
  rules.CombinedFactorMaskedRounded = false;
  rules.Log2RoundedGuarded = false;
  rules.ModificationPanelUsesMinAbs = true;
  rules.MagnitudeRoundingBasis = MagnitudeBasis::kSignedValue;
  rules.EntryFieldsBindPrompts = false;
  rules.PremiumBaseSplitsSpecialClasses = false;
  rules.ClassOptionAskedInDirectMode = true;
  rules.SecondRateFromStoredValues = true;
  rules.LimitPartTwoBackForcesList = false;
  rules.LimitListOnlyWithoutAction = true;
  rules.OptionIndexTableFillsLimitList = true;
  return rules;
}

}  // namespace build_base

// Class-entry builds.
inline constexpr BuildRules kCe18la = [] {
  BuildRules r = build_base::Edition18("ce18la", BuildProgram::kClassEntry);
  r.ClaimsMadeFormAllowed = true;
  r.AdjustedPayrollQuestionEnabled = true;
  return r;
}();
inline constexpr BuildRules kCe18wv = [] {
  BuildRules r = build_base::Edition18("ce18wv", BuildProgram::kClassEntry);
  r.ClaimsMadeFormAllowed = true;
  r.SurchargeQuestionEnabled = true;
  r.PromptTableRows = 158;
  r.ClassRateTable = RateTableRule::kByFile;
  return r;
}();
inline constexpr BuildRules kCe18hi = [] {
  BuildRules r = build_base::Edition18("ce18hi", BuildProgram::kClassEntry);
  r.ClaimsMadeFormAllowed = true;
  r.SurchargeQuestionEnabled = true;
  return r;
}();
inline constexpr BuildRules kCe18cw = [] {
  BuildRules r = build_base::Edition18("ce18cw", BuildProgram::kClassEntry);
  r.ClaimsMadeFormAllowed = true;
  return r;
}();
inline constexpr BuildRules kCe18cw2 = [] {
  BuildRules r = build_base::Edition18("ce18cw2", BuildProgram::kClassEntry);
  r.ClaimsMadeFormAllowed = true;
  r.PromptTableRows = 158;
  r.ClassRateTable = RateTableRule::kByFile;
  return r;
}();
inline constexpr BuildRules kCe18tx = build_base::Edition18("ce18tx", BuildProgram::kClassEntry);
inline constexpr BuildRules kCe18nj = build_base::Edition18("ce18nj", BuildProgram::kClassEntry);
inline constexpr BuildRules kCe18ma = build_base::Edition18("ce18ma", BuildProgram::kClassEntry);
inline constexpr BuildRules kCe18vt = build_base::Edition18("ce18vt", BuildProgram::kClassEntry);
inline constexpr BuildRules kCe18ne = build_base::Edition18("ce18ne", BuildProgram::kClassEntry);
inline constexpr BuildRules kCe17cw = [] {
  BuildRules r = build_base::Edition17("ce17cw", BuildProgram::kClassEntry);
  r.ClaimsMadeFormAllowed = true;
  return r;
}();
inline constexpr BuildRules kCe17ne = [] {
  BuildRules r = build_base::Edition17("ce17ne", BuildProgram::kClassEntry);
  r.DirectClassCodeModeSupported = true;
  r.ClassChoiceStepsBackUnderAction1 = true;
  r.SecondColumnResetAlways = true;
  r.WalkEndNeedsEntries = true;
  r.SublineStatusByReturnPremium = true;
  r.OtherLimitDefaultsToCurrent = true;
  return r;
}();
// The older New Jersey edition.
inline constexpr BuildRules kCe17qz = [] {
  BuildRules r = build_base::Edition17("ce17qz", BuildProgram::kClassEntry);
  r.DirectClassCodeModeSupported = true;
  r.ClassChoiceStepsBackUnderAction1 = true;
  r.WalkEndNeedsEntries = true;
  r.SublineStatusByReturnPremium = true;
  r.OtherLimitDefaultsToCurrent = true;
  return r;
}();
// Commercial auto: the edition-17 NE program rating another line.
inline constexpr BuildRules kCa16cw = [] {
  BuildRules r = build_base::Edition17("ca16cw", BuildProgram::kClassEntry, 16);
  r.ClaimsMadeFormAllowed = true;
  r.DirectClassCodeModeSupported = true;
  r.ClassOptionEitherSubline = true;
  r.MultiplierLineName = "COMMERCIAL AUTO";
  r.OtherLimitDefaultsToCurrent = true;
  r.ClaimsMadeColumnAlways = true;
  return r;
}();

// Worksheet builds.
inline constexpr BuildRules kWs18la = [] {
  BuildRules r = build_base::Edition18("ws18la", BuildProgram::kWorksheet);
  r.AdjustedPayrollTransition = true;
  return r;
}();
inline constexpr BuildRules kWs18wv = [] {
  BuildRules r = build_base::Edition18("ws18wv", BuildProgram::kWorksheet);
  r.StateSurchargeLine = StateSurcharge::kWestVirginia;
  r.AmountsInCents = true;
  r.StandbyBeforePrint = true;
  r.PromptTableRows = 158;
  r.ClassRateTable = RateTableRule::kByFile;
  return r;
}();
// CW release 1; the HI, NJ, MA, VT and NE class-entry builds hand over to it.
inline constexpr BuildRules kWs18cw = [] {
  BuildRules r = build_base::Edition18("ws18cw", BuildProgram::kWorksheet);
  r.SecondColumnBaseRate = SecondColumnFollow::kAlways;
  r.MultiplierNotFoundTrailingBlank = false;
  return r;
}();
inline constexpr BuildRules kWs18cw2 = [] {
  BuildRules r = build_base::Edition18("ws18cw2", BuildProgram::kWorksheet);
  r.PromptTableRows = 158;
  r.ClassRateTable = RateTableRule::kByFile;
  return r;
}();
inline constexpr BuildRules kWs18tx = [] {
  BuildRules r = build_base::Edition18("ws18tx", BuildProgram::kWorksheet);
  r.LocationCodeLabel = build_base::kPlaceCodeLabel;
  return r;
}();
inline constexpr BuildRules kWs17qz = [] {
  BuildRules r = build_base::Edition17("ws17qz", BuildProgram::kWorksheet);
  r.StateSurchargeLine = StateSurcharge::kNewJersey;
  r.LossCostReductionRuleSupported = false;
  r.SecondColumnBaseRate = SecondColumnFollow::kNone;
  r.BaseLossCostTakesAnyEnteredLossCost = true;
  r.TransitionFlagFromWord19AtLeast2 = true;
  r.RateRowRoundedToThreeDecimals = false;
  r.WorksheetChangeDates = false;
  return r;
}();

// Every build of both programs.
std::span<const BuildRules> AllBuildRules();

// The rules of a build by its program name; null for a name that is not a
// build of this system.
const BuildRules* RulesForBuild(std::string_view program);

}  // namespace glrate::rating
