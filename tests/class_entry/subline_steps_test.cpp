// Whole subline set-ups across real program starts: glrate-suite rates the
// sample policy and starts in place a probe (programs/sublineprobe.cpp)
// that runs the subline step machine for the suite's sublineIndex, with
// selectedItem set to that subline as the subline list holds it while its
// handler runs, and reports the block words the steps leave. Every case
// leaves the class entry walk with F1 at its first prompt 120.
//
// The sample's tables the cases work with (suite/sample/suite.toml):
//   limit list 13: row 1 (each occurrence) 100, 300, 500, 1,000; row 0
//   (aggregate) 200, 300, 500, 600, 1,000, 2,000; so prompt 3 offers 5 and
//   7 choices, one key each, the last the other amount;
//   deductible table 7 (kind 2, premises and protective): rows [25 1 970
//   973 976] [50 2 940 946 952] [100 3 900 910 920] [250 ...] [500 ...],
//   directory count 4, so 5 amounts ($250 .. $5,000) and prompt 20 max 6;
//   form pages: 0 = [6 7 10 11 12], 7 = [9 10 11 12], 19 = [21 22 23 24 25
//   26], 35 = [21 22 23 24]; prompts 10, 11, 12 edit workingReals 0, 2, 1,
//   prompts 24..26 reals 0..2, 22 the amount, 23 the code (one key).
// Prompts 1, 3, 18, 19, 20 and 23 read one key, without Enter; 5, the form's
// factors and amount and 120 read a line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/test_support.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

constexpr const char* kProbe = GLRATE_TEST_PROGRAM_DIR "/sublineprobe";

// Blanks collapsed and trimmed, so that "  1.1  1.2" reads "1.1 1.2".
std::string Norm(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

struct Outcome {
  Session session;
  std::map<std::string, std::string> report;
};

struct Case {
  const char* name;
  std::string build;
  std::string block;  // members set in the suite, one a line
  std::string keys;   // after the stand-in's "1" (Rate)
  std::map<std::string, std::string> expected;
  std::vector<std::string> shown;     // on some screen
  std::vector<std::string> notShown;  // on none
  int status = 0;                     // 3: the key script ended inside the steps
};

class SublineStepsTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-subline-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0) << "glrate-sample " << dir_;
    fs::create_symlink(kProbe, dir_ / "prog" / "sublineprobe");
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Run(const Case& c) {
    std::string suite = Slurp(dir_ / "suite.toml");
    UseSampleBuild(suite, c.build);
    ReplaceOnce(suite, "\n\"fileNames(2)\" = \"" + c.build + "\"\n", "\n\"fileNames(2)\" = \"sublineprobe\"\n");
    // Each line sets a member: over the sample's own line where it has one,
    // else at the block's top.
    std::istringstream settings(c.block);
    for (std::string line; std::getline(settings, line);) {
      if (line.empty()) continue;
      const std::string key = "\n" + line.substr(0, line.find(" = ") + 3);
      const std::size_t at = suite.find(key);
      if (at == std::string::npos) {
        ReplaceOnce(suite, "\n[block]\n", "\n[block]\n" + line + "\n");
      } else {
        suite.replace(at + 1, suite.find('\n', at + 1) - at - 1, line);
      }
    }
    Spit(dir_ / "suite.toml", suite);
    Outcome outcome;
    outcome.session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, "1" + c.keys,
                                 {{"GLRATE_PROBE_REPORT", (dir_ / "report").string()}, {"GLRATE_PROBE_BUILD", c.build}});
    std::istringstream lines(Slurp(dir_ / "report"));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t blank = line.find(' ');
      if (blank != std::string::npos) outcome.report[line.substr(0, blank)] = Norm(line.substr(blank + 1));
    }
    return outcome;
  }

  fs::path dir_;
};

TEST_P(SublineStepsTest, TheStepsLeaveTheirWords) {
  const Case& c = GetParam();
  const Outcome o = Run(c);
  EXPECT_EQ(o.session.status, c.status) << o.session.errors << o.session.LastScreen();
  EXPECT_EQ(o.report.count("completed") ? o.report.at("completed") : "", c.status == 0 ? "1" : "0")
      << o.session.LastScreen();
  for (const auto& [key, value] : c.expected) {
    EXPECT_EQ(o.report.count(key) ? o.report.at(key) : "(none)", value) << key;
  }
  const std::string screens = Words(o.session.screens);
  for (const std::string& text : c.shown) EXPECT_THAT(screens, ::testing::HasSubstr(text));
  for (const std::string& text : c.notShown) EXPECT_THAT(screens, ::testing::Not(::testing::HasSubstr(text)));
}

const std::string kSubline0 = "sublineIndex = 0\n\"stepWords(150)\" = 0\n";
const std::string kSubline2 = "sublineIndex = 2\n\"stepWords(150)\" = 2\n";
// Factors of 1.0 where a form shows them, so that Enter keeps them.
const std::string kKind1FactorsOne =
    "\"limitFactorsKind1(0,0)\" = [1.0, 1.0, 1.0]\n\"limitFactorsKind1(1,0)\" = [1.0, 1.0, 1.0]\n";
const std::string kNoChoices = "0 0 0 0 0 0";

const Case kCases[] = {
    // Single limit $1,000,000 / $2,000,000 from the lists: prompt 1 "1";
    // occurrence position 4 (1000), aggregate 6 (2000); (4, 6) needs no
    // factors; the copy puts 1000 (and the kind-1 aggregate 0) and the
    // positions 4, 6 into products; its pass looks up 1000 (position 4,
    // how set 2) and asks the aggregate again ("6"). Deductible kind 1 for
    // both ("1" "1"); F2 at prompt 120 ends the walk.
    {"SingleLimitFromTheLists", "ce18la", kSubline0, "1466" "11" "<F1>",
     {{"limits", "1 1000 2000 0 0 1000 2000 0 0"},
      {"choice00", "1 1 4 6 1 1"},
      {"choice01", kNoChoices},
      {"choice10", "2 1 4 6 1 1"},
      {"choice11", kNoChoices},
      {"kind1Factors0", "0 0 0"},
      {"deductibleKind0", "1"},
      {"deductibleKind1", "1"},
      {"deductibleWords0", "0 0 0 0 0 0 0 0"},
      {"steps", "1"},
      {"replyText", ""},
      {"status", "0 0 0 0"}},
     {"Select Combined Single Each Occurrence Limit", "Select Combined Single Aggregate Limit",
      "$1,000,000", "$2,000,000", "Other Amount", "Products/Completed Operations"},
     {"Limit Factors", "exceeds"}},
    // Split limits $100,000 / $1,000,000 (positions 1 and 5) on both limits:
    // (1, 5) needs factors; form from place 0 with the stored 1.1, -1.2, 1.3
    // shown 1.1, 1.2, 1.3: "1.250" over factor 0 (prompt 10) is stored
    // -1.25, Enter keeps 1.3 (prompt 11) and the override -1.2 (prompt 12);
    // columns 1..4 get copies. Products' pass looks every part up (1, 5) and
    // shows its form too, its 1.0s kept with Enter.
    {"SplitLimitsWithTheirFactorForm", "ce18la",
     kSubline0 + "\"limitFactorsKind2(0,0,0)\" = 1.1\n\"limitFactorsKind2(0,1,0)\" = -1.2\n"
                 "\"limitFactorsKind2(0,2,0)\" = 1.3\n\"limitFactorsKind2(1,0,0)\" = 1.0\n"
                 "\"limitFactorsKind2(1,1,0)\" = 1.0\n\"limitFactorsKind2(1,2,0)\" = 1.0\n",
     "21515" "1.250<Enter><Enter><Enter>" "<Enter><Enter><Enter>" "11" "<F1>",
     {{"limits", "2 100 1000 100 1000 100 1000 100 1000"},
      {"choice00", "1 1 1 5 1 1"},
      {"choice01", "1 1 1 5 1 1"},
      {"choice10", "2 2 1 5 1 1"},
      {"choice11", "2 2 1 5 1 1"},
      {"kind2Factors00", "-1.25 -1.25 -1.25 -1.25 -1.25"},
      {"kind2Factors01", "-1.2 -1.2 -1.2 -1.2 -1.2"},
      {"kind2Factors02", "1.3 1.3 1.3 1.3 1.3"},
      {"kind2Factors10", "1 1 1 1 1"},
      {"kind2Factors12", "1 1 1 1 1"}},
     {"Select Bodily Injury Each Occurrence Limit", "Select Property Damage Aggregate Limit",
      "Increased Limit Factors - Premises/Operations", "Increased Limit Factors - Products/Completed Operations",
      "Table 3 Factor"},
     {}},
    // The other amount: position 5 of the occurrence list asks prompt 5;
    // 750000 is 750, not listed: position 5, source 2, and the form (page 7,
    // factors 1.0 kept). Products looks 750 up (source 2 again: its form).
    {"AnOtherAmountAsksTheFactors", "ce18la", kSubline0 + kKind1FactorsOne,
     "15" "750000<Enter>" "6" "<Enter><Enter><Enter>" "6" "<Enter><Enter><Enter>" "11" "<F1>",
     {{"limits", "1 750 2000 0 0 750 2000 0 0"},
      {"choice00", "2 1 5 6 2 1"},
      {"choice10", "2 1 5 6 2 1"},
      {"kind1Factors0", "1 1 1"}},
     {"Enter Combined Single Each Occurrence Limit Amount", "Combined Single Limit Factors - Premises/Operations"},
     {}},
    // $1,000,000 over $500,000: prompt 15 names both, its key, then the
    // aggregate list again ("6", $2,000,000).
    {"AFirstPartOverTheSecondIsAskedAgain", "ce18la", kSubline0, "143" "<Enter>" "6" "6" "11" "<F1>",
     {{"limits", "1 1000 2000 0 0 1000 2000 0 0"}, {"choice00", "1 1 4 6 1 1"}},
     {"Limit $1,000,000 exceeds $500,000"},
     {}},
    // F1 at the aggregate after an other amount of 750000: edition 18 asks
    // the occurrence from its list again ("4", 1000 listed), so no form.
    {"F1AtTheAggregateShowsTheOccurrenceListAgain", "ce18la", kSubline0,
     "15" "750000<Enter>" "<F1>" "4" "6" "6" "11" "<F1>",
     {{"limits", "1 1000 2000 0 0 1000 2000 0 0"}, {"choice00", "1 1 4 6 1 1"}, {"choice10", "2 1 4 6 1 1"}},
     {},
     {"Limit Factors"}},
    // The same keys up to F1 in edition 17 (CW): the ordinary back rule
    // looks the typed 750 up and steps back to prompt 1 ("1"), then the
    // aggregate ("6") and the form for the typed amount; products alike.
    {"F1AtTheAggregateStepsBackInEdition17", "ce17cw", kSubline0 + kKind1FactorsOne,
     "15" "750000<Enter>" "<F1>" "1" "6" "<Enter><Enter><Enter>" "6" "<Enter><Enter><Enter>" "11" "<F1>",
     {{"limits", "1 750 2000 0 0 750 2000 0 0"}, {"choice00", "2 1 5 6 2 1"}, {"choice10", "2 1 5 6 2 1"}},
     {"Combined Single Limit Factors - Premises/Operations"},
     {}},
    // Protective: no partner pass; its page drops prompt 11 and ends with
    // prompt 12, factors 0 and 2 forced to 1.0 (Enter at prompt 10), "1.4"
    // typed at prompt 12; all three are stored as entered (negative), the
    // page's places come back. Its copy goes to products' words 17..20.
    {"ProtectivesFormLeavesOutPromptEleven", "ce18la", kSubline2, "21515" "<Enter>1.4<Enter>" "1" "<F1>",
     {{"limits", "2 100 1000 100 1000 100 1000 100 1000"},
      {"choice20", "1 1 1 5 1 1"},
      {"choice10", "0 0 1 5 0 0"},
      {"kind2Factors20", "-1 -1 -1 -1 -1"},
      {"kind2Factors21", "-1.4 -1.4 -1.4 -1.4 -1.4"},
      {"kind2Factors22", "-1 -1 -1 -1 -1"},
      {"formPlaces", "11 12 11 12"},
      {"deductibleKind2", "1"},
      {"deductibleKind1", "0"}},
     {"Increased Limit Factors - Owners and Contractors Protective", "2 Factor"},
     {"Table 3 Factor"}},
    // Deductible kind 2 (BI), basis 2, position 2 of table 7 ($500): the
    // factors .94 .946 .952 and code 2 of the row; the form shows them,
    // "2" keeps the code, "0.850" over factor 0 is an override.
    {"ADeductibleFromTheTableWithAnOverride", "ce18la", kSubline0,
     "1466" "222" "<Enter>2" "0.850<Enter><Enter><Enter>" "1" "<F1>",
     {{"deductibleKind0", "2"},
      {"deductibleWords0", "7 0 2 1 2 50 2 1"},
      {"deductibleFactors0", "-.85 .946 .952"},
      {"deductibleKind1", "1"}},
     {"Select Bodily Injury Deductible", "$500", "$5,000", "Deductible - Bodily Injury"},
     {}},
    // A stored override of factor 0 survives the table unless OverrideLock
    // is 1: then the table's .94 replaces it.
    {"AnOverrideOutlivesTheTable", "ce18la", kSubline0 + "\"deductibleFactors(0,0)\" = -0.85\n",
     "1466" "222" "<Enter>2" "<Enter><Enter><Enter>" "1" "<F1>",
     {{"deductibleFactors0", "-.85 .946 .952"}},
     {},
     {}},
    {"AnOverrideGivesWayUnderOverrideLock", "ce18la",
     kSubline0 + "\"deductibleFactors(0,0)\" = -0.85\nOverrideLock = 1\n",
     "1466" "222" "<Enter>2" "<Enter><Enter><Enter>" "1" "<F1>",
     {{"deductibleFactors0", ".94 .946 .952"}},
     {},
     {}},
    // Basis 1 makes the factors 0, and the form takes Enter on them.
    {"BasisOnePassesWithEnter", "ce18la", kSubline0, "1466" "212" "<Enter>2" "<Enter><Enter><Enter>" "1" "<F1>",
     {{"deductibleFactors0", "0 0 0"}, {"deductibleWords0", "7 0 2 1 1 50 2 1"}, {"formBounds", "0"}},
     {},
     {}},
    // Protective's deductible: table 7 (kind + 5) both for the list and the
    // factors; position 3 ($1,000) gives .9 .91 .92 and code 3; its page 35
    // edits one factor, "0.800", copied into the other two unsigned.
    {"ProtectivesDeductibleComesFromOneTable", "ce18la", kSubline2, "146" "223" "<Enter>3" "0.800<Enter>" "<F1>",
     {{"deductibleKind2", "2"}, {"deductibleWords2", "7 0 3 1 2 100 3 1"}, {"deductibleFactors2", ".8 .8 .8"}},
     {"$1,000", "Deductible - Bodily Injury"},
     {}},
    // Products in use (status 3): its deductible is left alone in the
    // partner pass, while its limits are walked all the same.
    {"ThePartnersDeductibleOnlyWhileItIsNew", "ce18la", kSubline0 + "\"policyWords(1)\" = 3\n",
     "1466" "1" "<F1>",
     {{"deductibleKind0", "1"}, {"deductibleKind1", "0"}, {"limits", "1 1000 2000 0 0 1000 2000 0 0"}},
     {},
     {}},
    // F1 at the first prompt 120: the walk ends, set up, the reply cleared;
    // the machine does not step back into the deductible.
    {"F1AtTheFirstClassCodeEndsTheWalk", "ce18la", kSubline0, "1466" "11" "<F1>",
     {{"steps", "1"}, {"replyText", ""}, {"deductibleKind0", "1"}},
     {},
     {}},
    // Entered with the F1 code: straight to the class entries, whose first
    // prompt ends the key script; limits and deductible are not asked.
    {"EnteredBackwardsStartsAtTheClassEntries", "ce18la", kSubline0 + "replyText = \"|1\"\n", "",
     {{"limits", "0 0 0 0 0 0 0 0 0"}, {"deductibleKind0", "0"}, {"choice00", kNoChoices}},
     {"Enter Class Code or Search Key"},
     {"Limits of Insurance", "Deductible"},
     3},
    // NE edition 17: products' pass stores products' own row, so premises'
    // stored factors stay 1.1 1.2 1.3 (and products keeps its 1s). This
    // build's walk keeps F1 on a subline without entries, so the keys end
    // at prompt 120 and the words are those the first two steps left.
    {"TheNeEdition17PartnerPassKeepsPremisesWords", "ce17ne",
     kSubline0 + "\"limitFactorsKind1(0,0)\" = [1.1, 1.2, 1.3]\n\"limitFactorsKind1(1,0)\" = [1.0, 1.0, 1.0]\n",
     "1466" "11",
     {{"kind1Factors0", "1.1 1.2 1.3"}, {"kind1Factors1", "1 1 1"}, {"choice00", "1 1 4 6 1 1"},
      {"choice10", "2 1 4 6 1 1"}, {"limits", "1 1000 2000 0 0 1000 2000 0 0"}},
     {"Enter Class Code or Search Key"},
     {},
     3},
    // NE edition 17 offers the current amount at prompt 5: premises' 750,
    // set from the list as an other amount, is listed again (edition 17
    // shows the list of a part set from it while no action runs), "5"
    // asks prompt 5 with 750000, which Enter keeps.
    {"TheNeEdition17OtherAmountOffersTheCurrentAmount", "ce17ne",
     kSubline0 + kKind1FactorsOne +
         "\"policyWords(12)\" = 1\n\"policyWords(13)\" = 750\n\"limitChoiceWords(0,0,1)\" = 1\n"
         "\"limitChoiceWords(0,0,3)\" = 5\n\"limitChoiceWords(0,0,5)\" = 2\n",
     "15" "<Enter>" "6" "<Enter><Enter><Enter>" "6" "<Enter><Enter><Enter>" "11",
     {{"limits", "1 750 2000 0 0 750 2000 0 0"}, {"choice00", "2 1 5 6 2 1"}},
     {"750000", "Enter Class Code or Search Key"},
     {},
     3},
    // Under policy action 7 prompt 5 offers the amount the action saved
    // (500, shown 500000), taken with Enter: listed at position 3. No
    // deductible partner pass while an action runs; the walk's end marks
    // action 7's change (bit 6).
    {"TheOtherAmountOffersTheSavedAmountUnderAction7", "ce18la",
     kSubline0 + "actionNumber = 7\n\"savedLimitAmounts(0)\" = 500\n", "15" "<Enter>" "66" "1" "<F1>",
     {{"limits", "1 500 2000 0 0 500 2000 0 0"}, {"choice00", "2 1 3 6 1 1"}, {"deductibleKind1", "0"},
      {"list", "0 0 0 64"}},
     {"500000"},
     {}},
    // Under action 6 (a new subline) the save area is stale: prompt 5 shows
    // 0, never its 500000.
    {"TheOtherAmountOffersNothingUnderAction6", "ce18la",
     kSubline0 + kKind1FactorsOne + "actionNumber = 6\n\"savedLimitAmounts(0)\" = 500\n",
     "15" "750000<Enter>" "6" "<Enter><Enter><Enter>" "6" "<Enter><Enter><Enter>" "1" "<F1>",
     {{"limits", "1 750 2000 0 0 750 2000 0 0"}},
     {},
     {"500000"}},
    // A subline in use picked while an action runs: chosen for the subline
    // level, the list ends, nothing is asked.
    {"ASublineInUseDuringAnActionBecomesPending", "ce18la",
     kSubline0 + "\"policyWords(0)\" = 2\nactionNumber = 6\n\"stepWords(151)\" = 1\n", "",
     {{"list", "-1 0 0 0"}, {"limits", "0 0 0 0 0 0 0 0 0"}},
     {},
     {"Limits of Insurance"}},
};

// A removed subline picked again: prompt 134, then the subline and each of
// its entries with a record at the restored status, counted; another
// subline's entry and a taken-back entry (status 0) are left alone.
// Entries: 1 products (7), 2 premises (7), 3 products taken back (0), 4
// products (6); all with records.
const std::string kRemovedProducts =
    "sublineIndex = 1\n\"stepWords(150)\" = 1\n\"policyWords(33)\" = 4\n\"policyWords(34)\" = 1\n"
    "\"sublineResultWords(1,3)\" = 0\n\"entryRecordTable(1,0)\" = [2, 1, 7]\n\"entryRecordTable(2,0)\" = [4, 0, 7]\n"
    "\"entryRecordTable(3,0)\" = [6, 1, 0]\n\"entryRecordTable(4,0)\" = [8, 1, 6]\n";

const Case kIncludeCases[] = {
    {"StatusSevenComesBackAsThree", "ce18la", kRemovedProducts + "\"policyWords(1)\" = 7\n", "<Enter>",
     {{"status", "0 3 0 0"},
      {"entry1", "2 1 3"},
      {"entry2", "4 0 7"},
      {"entry3", "6 1 0"},
      {"entry4", "8 1 3"},
      {"counts", "4 3"},
      {"entryCounts", "0 2 0"},
      {"list", "0 2 0 0"}},
     {"Subline reinstated"},
     {"Limits of Insurance"}},
    {"StatusSixComesBackAsFourAndMarksTheAction", "ce18la",
     kRemovedProducts + "\"policyWords(1)\" = 6\nactionNumber = 6\n", "<Enter>",
     {{"status", "0 4 0 0"}, {"entry1", "2 1 4"}, {"entry4", "8 1 4"}, {"entry3", "6 1 0"}, {"list", "0 2 0 32"}},
     {"Subline reinstated"},
     {}},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Steps, SublineStepsTest, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Include, SublineStepsTest, ::testing::ValuesIn(kIncludeCases), CaseName);

}  // namespace
}  // namespace glrate
