// A new policy's first visit in every edition-18 class-entry build, across
// real program starts: from the suite's stand-in through the policy steps to
// the worksheet (a stand-in that reports what the steps left in the block and
// hands back at the policy level), then F1 at the policy action prompt to
// the end of the line and the stand-in's status screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "suite/policy_file.h"
#include "support/session.h"
#include "support/test_support.h"
#include "support/worksheet_pages.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using ::testing::HasSubstr;
using ::testing::Not;

// The record layouts read back by hand: 2-byte little-endian words and
// 4-byte Microsoft Binary Format singles at 1-based byte positions.
int WordAt(const std::string& record, std::size_t byte) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(record[byte - 1]) |
                                   static_cast<unsigned char>(record[byte]) << 8);
}

// MBF: byte 4 the exponent biased by 128 (0 = zero), the high bit of byte 3
// the sign, the rest a mantissa with its leading 1 hidden, below the point.
float SingleAt(const std::string& record, std::size_t byte) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(record[byte - 1 + k]); };
  if (b(3) == 0) return 0.0f;
  const std::uint32_t mantissa = 0x800000u | (b(2) & 0x7Fu) << 16 | b(1) << 8 | b(0);
  const float value = std::ldexp(static_cast<float>(mantissa), b(3) - 128 - 24);
  return (b(2) & 0x80) != 0 ? -value : value;
}

std::string RecordAt(const std::string& file, std::size_t length, int number) {
  return file.substr(static_cast<std::size_t>(number - 1) * length, length);
}

constexpr const char* kWorksheetStandIn = GLRATE_TEST_PROGRAM_DIR "/wspolicy";
constexpr int kLine = 1;

struct FirstVisit {
  const char* build;
  const char* worksheet;  // the name the suite gives the worksheet of the build's block
  const char* keys;       // after "1" at the stand-in
  std::vector<const char*> prompts;
  const char* report;
};

// The sample: modificationFactorSwitch 1 (no package option; item 0 not
// typed), three groups (group 2 is P02 at 0.95 under option 1), the masks
// 03FF and 0, returnPremiumMode -1, policy date 01/15/95, no exclusion
// factors set. Every line of a report is worked out from these:
// - items 1..9 start at 1.0; item 10 = Round3 of the product, and totals
//   (24) the same over mask 03FF, (25) over mask 0 = 1.0;
// - group 2 gives packageCode 2 and item 0 = 0.95;
// - with no exclusion marked, elements 13 and 14 are 1000.
const FirstVisit kFirstVisits[] = {
    // F1 at prompt 77 goes back to the group, which is asked again; 1.25
    // for item 9 is kept as -1.25: 0.95 x -1.25 = -1.1875, Round3 -1.188.
    {"ce18la", "ws18la", "2<F1>291.25<Enter><F2>11<Enter>0",
     {"Select Package Group", "Select Item", "Select Package Group", "Select Item", "Enter factor for",
      "Select Transition Year", "Select Coverage Form", "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 0 1 0 0 1 2 2\nfactors .95 1 1 1 1 1 1 1 1-1.25-1.188\n"
     "totals-1.188 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
    // Nine steps; F1 at the coverage form goes back to the surcharge, which
    // is changed twice (0 to 1 to 2): status 1 for mode -1.
    {"ce18wv", "ws18wv", "2<F2>11<F1>21<Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Apply State Surcharge",
      "Select Coverage Form", "Apply State Surcharge", "Select Coverage Form", "Select Exclusion/Endorsement",
      "Select Subline"},
     "flags 1 1 1 step 10\npolicyWords 0 1 1 0 0 1 0 2 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
    {"ce18hi", "ws18la", "2<F2>11<F1>21<Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Apply State Surcharge",
      "Select Coverage Form", "Apply State Surcharge", "Select Coverage Form", "Select Exclusion/Endorsement",
      "Select Subline"},
     "flags 1 1 1 step 10\npolicyWords 0 1 1 0 0 1 0 2 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
    // Item 1 takes 0.001 (edition 18's minimum): 0.95 x 0.001 = 0.00095,
    // Round3 0.001. The claims-made form: the retroactive date offers the
    // policy date, Enter takes it; the start offers "01/95" and "0189"
    // types 01/89; maturity year 95 - 89 + 1 = 7, at most 5.
    {"ce18cw", "ws18la", "210.001<Enter><F2>12<Enter>0189<Enter>0",
     {"Select Package Group", "Select Item", "Enter factor for", "Select Transition Year", "Select Coverage Form",
      "Enter Retroactive Date", "Enter Claims-Made Start", "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 2 5 0 1 0 0 1 2 2\nfactors .95 .001 1 1 1 1 1 1 1 1 .001\n"
     "totals .001 1\nexclusions 0 0 0 0 0 1000 1000\ndates [01/15/95] [01/89]\n"},
    // Exclusions 2 and 5 of the list (items 1 and 4, ranged 0.8-1.0 and
    // 1.0-1.2) at 0.9 and 1.05: bits 1 and 4 (18), 0.945 for premises,
    // 1000 for products.
    {"ce18cw2", "ws18cw2", "2<F2>112<Enter>0.9<Enter>5<Enter>1.05<Enter><Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
      "Select Exclusion/Endorsement", "Enter factor for", "Select Exclusion/Endorsement", "Enter factor for",
      "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 18 1 0 0 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 0 900 0 1050 0 945 1000\ndates [] []\n"},
    // No claims-made form: "2" at prompt 125 asks again, "1" is taken.
    {"ce18tx", "ws18la", "2<F2>121<Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
      "Select Coverage Form", "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 0 1 0 0 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
    // 5.01 for item 2 is refused, 5.00 taken; items 2 and 3 combine as
    // 5 + 1 - 1: 0.95 x 5 = 4.75.
    {"ce18nj", "ws18la", "225.01<Enter>5.00<Enter><F2>11<Enter>0",
     {"Select Package Group", "Select Item", "Enter factor for", "Enter factor for", "Select Item",
      "Select Transition Year", "Select Coverage Form", "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 0 1 0 0 1 2 2\nfactors .95 1 5 1 1 1 1 1 1 1 4.75\n"
     "totals 4.75 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
    // Exclusion 1 (item 0) at 0.9, then 2 (item 1) at 0.85, which unmarks
    // item 0: bit 1 alone (2); 0.85 for premises.
    {"ce18ma", "ws18la", "2<F2>111<Enter>0.9<Enter>2<Enter>0.85<Enter><Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
      "Select Exclusion/Endorsement", "Enter factor for", "Select Exclusion/Endorsement", "Enter factor for",
      "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 2 1 0 0 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 900 850 0 0 0 850 1000\ndates [] []\n"},
    // F1 at the factor of exclusion 3 (item 2, ranged) leaves it unmarked.
    {"ce18vt", "ws18la", "2<F2>113<Enter><F1><Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
      "Select Exclusion/Endorsement", "Enter factor for", "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 0 1 0 0 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
    {"ce18ne", "ws18la", "2<F2>11<Enter>0",
     {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
      "Select Exclusion/Endorsement", "Select Subline"},
     "flags 1 1 1 step 9\npolicyWords 0 0 1 0 0 1 0 0 1 2 2\nfactors .95 1 1 1 1 1 1 1 1 1 .95\n"
     "totals .95 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n"},
};

class PolicyStepsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-policy-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
    suite_ = Slurp(dir_ / "suite.toml");
    policy_ = Slurp(dir_ / "data" / "RGN00001");
    report_ = dir_ / "report";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The sample turned to the build, the worksheet stand-in under the name
  // the suite gives the worksheet, a new policy.
  void Prepare(const std::string& build, const std::string& worksheet) {
    std::string suite = suite_;
    ReplaceOnce(suite, "\n\"fileNames(3)\" = \"ws18la\"\n", "\n\"fileNames(3)\" = \"" + worksheet + "\"\n");
    // UseSampleBuild drops the worksheet name where ws18la could not take
    // the block; the name given then is the one the build's block fits.
    UseSampleBuild(suite, build);
    if (suite.find("\n\"fileNames(3)\" = ") == std::string::npos) {
      ReplaceOnce(suite, "\n\"fileNames(2)\" = \"" + build + "\"\n",
                  "\n\"fileNames(2)\" = \"" + build + "\"\n\"fileNames(3)\" = \"" + worksheet + "\"\n");
    }
    Spit(dir_ / "suite.toml", suite);
    const fs::path ws = dir_ / "prog" / worksheet;
    fs::remove(ws);
    fs::create_symlink(kWorksheetStandIn, ws);
    const fs::path ce = dir_ / "prog" / build;
    fs::remove(ce);
    fs::create_symlink(fs::path(GLRATE_CLASS_ENTRY_BUILD_DIR) / build, ce);
    fs::remove(dir_ / "data" / "G0100001");
    fs::remove(report_);
    fs::remove(report_.string() + ".entries");
    Spit(dir_ / "data" / "RGN00001", policy_);
  }

  void Check(const FirstVisit& v) {
    SCOPED_TRACE(v.build);
    Prepare(v.build, v.worksheet);
    Session session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, std::string("1") + v.keys + "<F1><Esc>",
                                 {{"GLRATE_PROBE_BUILD", v.build}, {"GLRATE_PROBE_REPORT", report_.string()}});
    EXPECT_EQ(session.status, 0) << session.errors;
    EXPECT_EQ(Slurp(report_), v.report);
    // The prompts in their order, then the policy action prompt the
    // worksheet handed back to, then the stand-in's status after the line.
    const std::string& s = session.screens;
    std::size_t at = s.find("Rate this policy");
    ASSERT_NE(at, std::string::npos);
    std::vector<const char*> order = v.prompts;
    order.push_back("Select Action");
    order.push_back("Pending status");
    for (const char* prompt : order) {
      at = s.find(prompt, at + 1);
      ASSERT_NE(at, std::string::npos) << prompt;
    }
    EXPECT_THAT(Words(s.substr(at)), HasSubstr("Pending status 0 0 0"));
    EXPECT_THAT(s, Not(HasSubstr("Error code")));
    // The line rated nothing: its empty work file went and it is no longer
    // pending; nothing else of the policy file changed.
    EXPECT_FALSE(fs::exists(dir_ / "data" / "G0100001"));
    std::string expected = policy_;
    const std::size_t status = LineStatusRecord();
    ASSERT_NE(status, std::string::npos);
    expected[status + suite::policy::PendingStatusByte(kLine) - 1] = '\0';
    EXPECT_EQ(Slurp(dir_ / "data" / "RGN00001"), expected);
  }

  std::size_t LineStatusRecord() const {
    constexpr std::size_t kLength = suite::policy::kRecordLength;
    for (std::size_t at = 0; at + kLength <= policy_.size(); at += kLength) {
      const int code = static_cast<unsigned char>(policy_[at]) | static_cast<unsigned char>(policy_[at + 1]) << 8;
      if (code == suite::policy::kLineStatusCode) return at;
    }
    return std::string::npos;
  }

  fs::path dir_, report_;
  std::string suite_, policy_;
};

TEST_F(PolicyStepsSessionTest, TheFirstVisitOfEveryBuildWalksThePolicyStepsAndComesBack) {
  for (const FirstVisit& v : kFirstVisits) Check(v);
}

// F1 at the first question ends the line at once, with the F1 reply: the
// worksheet is never reached.
TEST_F(PolicyStepsSessionTest, F1AtTheFirstQuestionNeverReachesTheWorksheet) {
  fs::remove(dir_ / "prog" / "ws18la");
  fs::create_symlink(kWorksheetStandIn, dir_ / "prog" / "ws18la");
  Session session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, "1<F1><Esc>",
                               {{"GLRATE_PROBE_BUILD", "ce18la"}, {"GLRATE_PROBE_REPORT", report_.string()}});
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_FALSE(fs::exists(report_));
  EXPECT_THAT(session.screens, Not(HasSubstr("Select Item")));
}


// Edition 17 (ce17cw, on a small suite of its own layout, which the
// sample's members do not fit): its minimum is 0.1, so 0.0999 is refused
// (below it by more than the driver's 0.00002) and 0.1 taken for item 1;
// with item 0 at 0 (no package table) the combination is 0.
TEST_F(PolicyStepsSessionTest, EditionSeventeenRefusesAFactorBelowItsMinimum) {
  const std::string d = dir_.string();
  fs::remove(dir_ / "data" / "G0100001");
  Spit(dir_ / "suite.toml",
       "build = \"ce17cw\"\n[block]\n"
       "directories = [\"" + d + "/prog/\", \"" + d + "/data/\", \"" + d + "/data/\", \"" + d + "/out/\"]\n"
       "\"fileNames(2)\" = \"ce17cw\"\n\"fileNames(3)\" = \"ws17cw\"\n\"fileNames(16)\" = \"GLCLASS.DAT\"\n"
       "\"programNames(5)\" = \"glrate-suite\"\n\"controlWords(3)\" = 1\n\"lineStatus(2,1)\" = 1\n"
       "replyCodeF1 = \"|1\"\nreplyCodeF2 = \"|2\"\nreplyCodeF3 = \"|3\"\ndescriptorPointerOffset = 2\n"
       "screenColors = [7, 15, 11, 14, 10, 12]\nframePieces = [\"-\", \"|\", \"+\", \"+\", \"+\", \"+\"]\n"
       "titleText = \"General Liability Rating\"\nfirstRow = 6\n\"substText(16)\" = \"Please Stand By\"\n"
       "policyId = \"01\"\nentryCountRecordNumber = 4\nmodificationFactorSwitch = 1\n"
       "AmountFormats = [\"#####.###\", \"#########\"]\n"
       "\"fieldAttr(77,2)\" = -9\n\"fieldAttr(78,4)\" = 2\n\"fieldAttr(78,5)\" = 1\n\"fieldAttr(125,2)\" = 2\n"
       "workFileName = \"" + (dir_ / "data" / "G0100001").string() + "\"\npolicyFileName = \"" +
           (dir_ / "data" / "RGN00001").string() + "\"\n");
  fs::remove(dir_ / "prog" / "ce17cw");
  fs::create_symlink(fs::path(GLRATE_CLASS_ENTRY_BUILD_DIR) / "ce17cw", dir_ / "prog" / "ce17cw");
  fs::remove(dir_ / "prog" / "ws17cw");
  fs::create_symlink(kWorksheetStandIn, dir_ / "prog" / "ws17cw");
  // Item 1: 0.0999 asked again, 0.1000 taken; F2 ends the panel; the form
  // 1; F2 leaves both lists (their prompts have no maximum here); back at
  // the policy level, F1 ends the line.
  Session session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"},
                               "110.0999<Enter>0.1000<Enter><F2>1<F2><F2><F1><Esc>",
                               {{"GLRATE_PROBE_BUILD", "ce17cw"}, {"GLRATE_PROBE_REPORT", report_.string()}});
  EXPECT_EQ(session.status, 0) << session.errors;
  const std::string report = Slurp(report_);
  EXPECT_THAT(report, HasSubstr("\nfactors 0 .1 1 1 1 1 1 1 1 1 0\n"));
  EXPECT_THAT(report, HasSubstr("flags 1 1 1 step 9\n"));
  EXPECT_THAT(session.screens, Not(HasSubstr("Error code")));
}

// The whole first visit of a new policy in the Louisiana build: the policy
// steps, subline 0 with single limits of $1,000,000 / $2,000,000 (choices 4
// and 6), the same aggregate for its products partner, no deductibles, then
// two class entries at location 1: 10010 (gross sales 100,000) with its
// products companion (territory 1, the amount offered again), and 12374
// (no companion: its products table is 0) at location 2, territory 2,
// "50000" typed over the 100000 offered, which leaves sales of 500,000. F2 at the next class code ends the walk; at the subline list,
// which has sublines 0 and 1 marked, the protective subline 3 cannot be
// picked (nothing is asked for it), and "0" leaves.
constexpr const char* kWholeFirstVisit =
    "1"                                     // the stand-in: rate
    "2<F2>11<Enter>"                        // group 2, the factors, year 1, occurrence, no exclusion
    "11466"                                 // subline 0: single limits, 1,000,000 / 2,000,000; partner 2,000,000
    "11"                                    // no deductible on either
    "10010<Enter>1<Enter><F2>1100000<Enter>"  // entry 1: location 1, no location code, territory 1
    "11<Enter>"                             // its products companion: territory 1, the same amount
    "12374<Enter>2<Enter><F2>250000<Enter>"   // entry 3
    "<F2>30";                               // the walk ends; 3 is refused (0 is marked), 0 leaves

TEST_F(PolicyStepsSessionTest, AWholeFirstVisitThroughSublineZeroAndItsEntries) {
  // By build: the worksheet name its block fits, and whether the surcharge
  // (prompt 148, answered 1: a change from 0, status 1 for mode -1) is asked.
  const struct {
    const char* build;
    const char* worksheet;
    bool surcharge;
  } builds[] = {{"ce18la", "ws18la", false},  {"ce18wv", "ws18wv", true},  {"ce18hi", "ws18la", true},
                {"ce18cw", "ws18la", false},  {"ce18cw2", "ws18cw2", false}, {"ce18tx", "ws18la", false},
                {"ce18nj", "ws18la", false},  {"ce18ma", "ws18la", false}, {"ce18vt", "ws18la", false},
                {"ce18ne", "ws18la", false}};
  for (const auto& b : builds) {
    SCOPED_TRACE(b.build);
    Prepare(b.build, b.worksheet);
    std::string keys = kWholeFirstVisit;
    if (b.surcharge) keys.insert(keys.find("1<Enter>"), "1");  // after the year, before the form
    Session session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, keys + "<F1><Esc>",
                                 {{"GLRATE_PROBE_BUILD", b.build}, {"GLRATE_PROBE_REPORT", report_.string()}});
    EXPECT_EQ(session.status, 0) << session.errors;
    EXPECT_THAT(session.screens, Not(HasSubstr("Error code")));
    const std::string& s = session.screens;
    std::size_t at = s.find("Rate this policy");
    for (const char* prompt :
         {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
          "Select Exclusion/Endorsement", "Select Subline", "Select Limits of Insurance",
          "Select Combined Single Each Occurrence Limit", "Select Combined Single Aggregate Limit",
          "Products/Completed Operations", "Deductible - Select Kind", "Deductible - Select Kind",
          "Enter Class Code or Search Key", "Add Products entry?", "Enter Class Code or Search Key",
          "Enter Class Code or Search Key", "Select Subline", "Select Action", "Pending status"}) {
      at = s.find(prompt, at + 1);
      ASSERT_NE(at, std::string::npos) << prompt;
    }
    // What reached the worksheet: the policy steps' words as in the plain
    // walk, but for sublinesChosen (1) and the sublines marked (3), and the
    // surcharge; three entries, the companion (2) on subline 1, each new
    // (status 1 with returnPremiumMode -1); two on subline 0 and one on
    // subline 1; subline 0 the one picked.
    EXPECT_EQ(Slurp(report_),
              std::string(b.surcharge ? "flags 1 1 1 step 10\npolicyWords 1 1 1 0 0 1 3 1 1 2 2\n"
                                      : "flags 1 1 1 step 9\npolicyWords 1 0 1 0 0 1 3 0 1 2 2\n") +
                  "factors .95 1 1 1 1 1 1 1 1 1 .95\ntotals .95 1\nexclusions 0 0 0 0 0 1000 1000\ndates [] []\n");
    const std::string entries = Slurp(fs::path(report_.string() + ".entries"));
    EXPECT_THAT(entries, HasSubstr("\ncounts 2 1 0\nentry 1 1 0 1\nentry 2 1 1 1\nentry 3 1 0 1\n"));
    std::istringstream words(entries);
    std::string label;
    int pw0, pw1, pw2, pw3, pw33, pw34, pw36;
    words >> label >> pw0 >> pw1 >> pw2 >> pw3 >> pw33 >> pw34 >> pw36;
    EXPECT_EQ(label, "sublines");
    EXPECT_EQ(pw3, 1);
    EXPECT_EQ(pw33, 3);
    EXPECT_EQ(pw34, 3);
    EXPECT_EQ(pw36, 3);
    EXPECT_EQ(pw2, 0);
    // F1 at the policy action prompt ends the line with the F1 reply: the
    // pending status is not written and the work file holds the entries, so
    // the policy file is as it was and the line still pending.
    EXPECT_TRUE(fs::exists(dir_ / "data" / "G0100001"));
    EXPECT_EQ(Slurp(dir_ / "data" / "RGN00001"), policy_);
    EXPECT_THAT(Words(s.substr(at)), HasSubstr("Pending status 1 0 0"));
  }
}

// The same first visit in the Louisiana build with the sample's own
// worksheet (ws18la) and the clock set: at its output menu "3" prints the
// worksheet to the file programNames (1) in the output directory, F2 ends
// the menu, the worksheet hands back to the policy actions, and F1 ends the
// line. The file's page header carries the set date and time; what the
// policy steps chose shows in its header lines.
TEST_F(PolicyStepsSessionTest, TheFirstVisitPrintsItsWorksheetToAFile) {
  Session session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"},
                               std::string(kWholeFirstVisit) + "3<F2><F1><Esc>",
                               {{"GLRATE_CLOCK", "1995-06-15 09:30:00"}});
  EXPECT_EQ(session.status, 0) << session.errors;
  EXPECT_THAT(session.screens, Not(HasSubstr("Error code")));
  const std::string& s = session.screens;
  std::size_t at = s.find("Select Subline");
  for (const char* prompt : {"Select Output", "Select Output", "Select Action", "Pending status"}) {
    at = s.find(prompt, at + 1);
    ASSERT_NE(at, std::string::npos) << prompt;
  }
  // The printed file, worked from the sample's tables. The sample's device
  // texts are all empty but 7 (a rule of 78 dashes) and the page-end text of
  // the file (a form feed); a page holds 60 lines; a full-term policy in
  // return premium mode -1 prints no change lines, no effective date and no
  // RP/AP column.
  //
  // The rates (all three entries new, so every rating step runs):
  // - Base rate: the loss cost of the territory's rate group times the
  //   multiplier of the class's group (classes below 39999: group 0, the
  //   premises multiplier on subline 0, the products one on subline 1),
  //   rounded by magnitude (2 decimals from 0.25 up, else 3):
  //     entry 1, 10010, territory 001 (group 1): 0.280 x 1.350 = 0.378 -> 0.38
  //     entry 2, products of 10010, territory 001: 0.158 x 1.300 = 0.2054 -> 0.205
  //     entry 3, 12374, territory 002 (group 2): 1.160 x 1.290 = 1.4964 -> 1.50
  // - Increased limits: 1,000 is place 4 of the occurrence list, 2,000 place
  //   6 of the aggregates: row 2 x 6 = 12, column 3 of limit table 1 (table
  //   1 for premises, 4 for products): 172 and 168, so 1.72 and 1.68; times
  //   the limits multipliers 1.000 of territories 001 and 002.
  // - No deductible (factor 0), subline and exclusion factors 1, year,
  //   claims-made, transition and row 8 factors 1; the policy factor row 10
  //   is the combined modification factor 0.95 for column 0 and the masked
  //   combination of no items, 1, for column 1; the policy modifier 1.
  // - Premium (sales, per 1,000):
  //     entry 1: Round3(0.38 x 1.72 = 0.6536) = 0.654; x 0.95 = 0.6213 -> 0.621;
  //              0.621 x 100,000 / 1,000 = 62.1 -> 62
  //     entry 2: Round3(0.205 x 1.68 = 0.3444) = 0.344; x 0.95 = 0.3268 -> 0.327;
  //              0.327 x 100,000 / 1,000 = 32.7 -> 33
  //     entry 3: Round3(1.50 x 1.72) = 2.58; x 0.95 = 2.451;
  //              2.451 x 500,000 / 1,000 = 1,225.5 in singles -> 1,226
  //   The amounts: the companion types "1" over its entry's 100000; a new
  //   entry starts from the working values the last one left, so entry 3's
  //   "50000" is typed over the shown 100000: 500,000.
  // - Minimum: the minimum premium of limit table 1 (table 16 for premises,
  //   17 for products, column 1): 250, times the increased limits factor:
  //     entries 1 and 3: 250 x 1.72 = 430; entry 2: 250 x 1.68 = 420.
  // - Sublines: 0 has 62 + 1,226 = 1,288 above its minimum 430 (entry 1's,
  //   the first of the two equal ones): total 1,288; 1 has 33 below 420:
  //   total 420, "MP". Total premium 1,288 + 420 = 1,708.
  //
  // The rate development lines show each loss cost and its multiplier; the
  // minimum column has only its increased-limits line (its rate takes no
  // multiplier). Page 1: the opening text and the header leave 57 lines; the header
  // block reserves 5, the form 2, the limits ID 1, each subline 2 + 1, each
  // entry 1 (with 7 along) + 1 + 1 + 1 + 2, then 1 (with 6 along) + 2 for
  // its premium column and 1 (with 6) + 1 for its minimum: 10 lines left
  // after entry 3. The totals always start a page of their own.
  const auto pageHeader = [](int page) {
    return PageHeader("DEMO MUTUAL INSURANCE", "GL WORKSHEET", "01", "POL 00001", "06-15-95", "09:30", page);
  };
  const auto padded = [](std::string text) {
    text.resize(70, ' ');
    return text;
  };
  // The description comes back from the entry record as its 70 characters
  // and one blank: cut at the last blank within 70, the piece is the 70.
  const std::string airConditioning = padded("Air Conditioning Equipment - dealers or distributors only");
  const std::string orleans = "(001) " + padded("Orleans Parish");
  const std::string minimum172 = "   Rate Development: ILF   =     1.72 *     1.000";
  const std::string expectedPrint =
      std::string(kCrLf) + pageHeader(1) +
      Lines({"", "DEMO MUTUAL INSURANCE CO Premium Worksheet General Liability", "Edition 18  Rev. R0",
             "LCM Effective date 01/15/95", std::string(78, '-'), "Occurrence Policy", "Full Term Policy",
             "Limits ID: 1 Coverage Code: 3 ", "Transition Year: 1 ", "",
             "Premises/Operations", "Limits: $1,000,000/$2,000,000/(46)", "No Deductible (01)",
             "Products/Completed Operations", "Limits: $1,000,000/$2,000,000/(46)", "No Deductible (01)",
             // Entry 1.
             "Code Number 1  10010  Mercantile Location 1  Prem/Ops (334) ", airConditioning, orleans,
             "Limits Table: Table 1 Premium Base: Gross Sales (S) Amount:   100000", "",
             "Premium Rate Development", "   Rate Development: Rate  =     0.28 *     1.350",
             "                     ILF   =     1.72 *     1.000", "Minimum Premium Rate Development", minimum172,
             // Entry 2, the products companion: a copy of entry 1 but for the subline.
             "Code Number 2  10010  Mercantile Location 1  Products (336) ", airConditioning, orleans,
             "Limits Table: Table 1 Premium Base: Gross Sales (S) Amount:   100000", "",
             "Premium Rate Development", "   Rate Development: Rate  =    0.158 *     1.300",
             "                     ILF   =     1.68 *     1.000", "Minimum Premium Rate Development",
             "   Rate Development: ILF   =     1.68 *     1.000",
             // Entry 3: its class offers no products companion (the class bit
             // that also marks products as included).
             "Code Number 3  12374  Mercantile Location 2  Prem/Ops (334) (Inc. Prod) ",
             padded("Beauty Parlors and Hair Styling Salons"), "(002) " + padded("Jefferson Parish"),
             "Limits Table: Table 1 Premium Base: Gross Sales (S) Amount:   500000", "",
             "Premium Rate Development", "   Rate Development: Rate  =     1.16 *     1.290",
             "                     ILF   =     1.72 *     1.000", "Minimum Premium Rate Development", minimum172}) +
      "\f" + kCrLf + pageHeader(2) +
      Lines({"Subline Totals", "", "Subline              Premium   MinPrem       Total               ", "",
             "Premises/Ops (334)      1288       430      $1,288            ", "",
             "Prod/Com Ops (336)        33       420        $420 MP         ", "", "", "Total Premium      $1,708 ",
             "", "", "\f"});
  EXPECT_EQ(Slurp(dir_ / "out" / "WKSHT.TXT"), expectedPrint);

  // What the worksheet saved, read back from the record layouts.
  const std::string work = Slurp(dir_ / "data" / "G0100001");
  constexpr std::size_t kWork = 640;
  ASSERT_GE(work.size(), 7 * kWork);
  const std::string header = RecordAt(work, kWork, 1);
  EXPECT_EQ(WordAt(header, 1), 7000);
  // "G" + policyId "01" + the name stem "00001", then three blanks.
  EXPECT_EQ(header.substr(2, 11), "G0100001   ");
  // lastRecordNumber: the header, then a class and a text record for each of
  // the three entries (2..7); nothing else is kept (no extra flag, no
  // coverage amounts, single limits and no memo).
  EXPECT_EQ(WordAt(header, 16), 7);
  EXPECT_EQ(header.substr(19, 6), "011595");
  // Policy words at 26 + 2j; the statuses stored as powers of two: sublines
  // 0 and 1 new (1, stored 2), subline 2 unused (0, stored 1), the policy
  // saved (1, stored 2).
  EXPECT_EQ(WordAt(header, 26 + 2 * 0), 2);
  EXPECT_EQ(WordAt(header, 26 + 2 * 1), 2);
  EXPECT_EQ(WordAt(header, 26 + 2 * 2), 1);
  EXPECT_EQ(WordAt(header, 26 + 2 * 3), 1);   // sublinesChosen: subline 0
  EXPECT_EQ(WordAt(header, 26 + 2 * 11), 2);  // policy status 1
  // limitsKind 1 (single limits); the limit amounts in thousands, limit 0
  // part 1 then part 2: 1,000 / 2,000 for subline 0 (words 13, 14) and for
  // its products partner (17, 18); no second limit (15, 16, 19, 20).
  EXPECT_EQ(WordAt(header, 26 + 2 * 12), 1);
  const int amounts[] = {1000, 2000, 0, 0, 1000, 2000, 0, 0};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(WordAt(header, 26 + 2 * (13 + j)), amounts[j]) << "limit amount " << j;
  EXPECT_EQ(WordAt(header, 26 + 2 * 21), 1);  // occurrence form
  EXPECT_EQ(WordAt(header, 26 + 2 * 30), 1);  // transition year 1
  EXPECT_EQ(WordAt(header, 26 + 2 * 33), 3);  // entryCount
  EXPECT_EQ(WordAt(header, 26 + 2 * 34), 3);
  EXPECT_EQ(WordAt(header, 26 + 2 * 36), 3);
  // The modification factors at 305 + 4i: group 2's 0.95 for item 0, 1.0
  // for items 1..9, the product 0.95 for item 10.
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(SingleAt(header, 305 + 4 * i), (i == 0 || i == 10) ? 0.95f : 1.0f) << "factor " << i;
  }
  // Exclusion factors at 349 + 2i: none marked, so 13 and 14 are 1000.
  for (int i = 0; i <= 15; ++i) {
    EXPECT_EQ(WordAt(header, 349 + 2 * i), (i == 13 || i == 14) ? 1000 : 0) << "exclusion " << i;
  }
  // limitChoiceWords (s, L, 8) at 453 + 4i + 2j: the statistical code of the
  // limit, in the odd row below the factor of the first limit table (1 for
  // subline 0, 4 for its products partner). 1,000 is place 4 of the
  // occurrence list and 2,000 place 6 of the aggregates (table 13), so row
  // 2 x 6 + 1 = 13 and column 4 - 1 = 3: sample row 43, column 3 (table 1)
  // and 12 + 3 (table 4), both 46. Single limits: no second limit (L 1).
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(WordAt(header, 453 + 4 * i), i <= 1 ? 46 : 0) << "limit words " << i;
    EXPECT_EQ(WordAt(header, 455 + 4 * i), 0) << "limit words " << i;
  }
  // No deductible on sublines 0 and 1 (kind 1); the rating's deductible step
  // then finds factor 0 and sets deductibleWords (s, 6) to 1.
  for (int i = 0; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WordAt(header, 517 + 2 * i), i <= 1 ? 1 : 0);
    EXPECT_EQ(WordAt(header, 525 + 8 * i), 0);
    EXPECT_EQ(WordAt(header, 529 + 8 * i), i <= 1 ? 1 : 0);
  }
  EXPECT_EQ(header.substr(604), std::string(36, ' '));  // 605-639 blank, 640 the blank flag
  // The entries: each a class record and a text record, found by their
  // entry numbers (a companion is stored when its group is, so the order in
  // the file is the storage's); entry 2 the products companion on subline 1.
  // With each class record its factors at 270 + 92c + 4r (column c, row r),
  // as worked above: the base rate (row 0), the entry premium (16) and its
  // minimum (16 of column 1), and the premium after the subline minimum
  // (18): the premium where it stands, the minimum for the entry carrying
  // the subline minimum where that stands.
  const struct {
    int code, entry, subline;
    float classCode, baseRate, premium, minimum, afterMinimum;
  } entries[] = {{7101, 1, 0, 10010.0f, 0.38f, 62, 430, 62},
                 {7201, 2, 1, 10010.0f, 0.205f, 33, 420, 420},
                 {7101, 3, 0, 12374.0f, 1.5f, 1226, 430, 1226}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    int found = 0, texts = 0;
    for (int n = 2; n <= 7; ++n) {
      const std::string record = RecordAt(work, kWork, n);
      if (WordAt(record, 3) != e.entry) continue;
      EXPECT_EQ(WordAt(record, 5), e.subline);
      EXPECT_EQ(WordAt(record, 7), 2);  // status 1 (new, with returnPremiumMode -1) as 2 to its power
      EXPECT_EQ(record[639], ' ');
      if (WordAt(record, 1) == e.code) {
        ++found;
        EXPECT_EQ(SingleAt(record, 230), e.classCode);
        EXPECT_FLOAT_EQ(SingleAt(record, 270), e.baseRate);
        EXPECT_FLOAT_EQ(SingleAt(record, 270 + 4 * 4), e.subline == 0 ? 1.72f : 1.68f);
        EXPECT_EQ(SingleAt(record, 270 + 4 * 16), e.premium);
        EXPECT_EQ(SingleAt(record, 270 + 92 + 4 * 16), e.minimum);
        EXPECT_EQ(SingleAt(record, 270 + 4 * 18), e.afterMinimum);
      } else {
        ++texts;
        EXPECT_EQ(WordAt(record, 1), e.code + 1);
        // The sample's descriptions are shorter than 70 characters: nothing
        // continues into the text record.
        EXPECT_EQ(record.substr(8, 185), std::string(185, ' '));
        EXPECT_EQ(WordAt(record, 194), 1);
        EXPECT_EQ(record.substr(195, 444), std::string(444, ' '));
      }
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(texts, 1);
  }
  // The policy file: record 2 patched only in its five totals, record 3 not
  // touched (returnPremiumMode -1), the entry count of line 1 (3) in bytes
  // 91-92 of record 6 (entryCountRecordNumber), the rest as it was.
  const std::string policy = Slurp(dir_ / "data" / "RGN00001");
  constexpr std::size_t kPolicy = suite::policy::kRecordLength;
  ASSERT_EQ(policy.size(), policy_.size());
  // The five totals as worked above: the total premium 1,708 (31),
  // sublines 0, 1 and 2 at 1,288, 420 and 0 (99, 107, 111), nothing outside
  // the sublines (119).
  const std::string totalsRecord = RecordAt(policy, kPolicy, 2);
  const struct {
    std::size_t byte;
    float value;
  } kTotals[] = {{31, 1708}, {99, 1288}, {107, 420}, {111, 0}, {119, 0}};
  for (const auto& t : kTotals) EXPECT_EQ(SingleAt(totalsRecord, t.byte), t.value) << "byte " << t.byte;
  std::string expected = policy_;
  for (std::size_t byte : {31, 99, 107, 111, 119}) {
    expected.replace(kPolicy + byte - 1, 4, policy.substr(kPolicy + byte - 1, 4));
  }
  expected[5 * kPolicy + 90] = 3;
  expected[5 * kPolicy + 91] = 0;
  EXPECT_EQ(policy, expected);
  EXPECT_EQ(WordAt(RecordAt(policy, kPolicy, 2), 1), 18100);
  EXPECT_EQ(WordAt(RecordAt(policy, kPolicy, 6), 1), 18250);
}

}  // namespace
}  // namespace glrate
