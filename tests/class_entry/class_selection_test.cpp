// The classification choice in whole sessions: glrate-suite on a folder that
// glrate-sample lays out starts a probe that takes the block as a class-entry
// build does and runs the choice in the program's trap (programs/
// selectprobe.cpp), on the sample's classification and class-rate files.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mbf.h"
#include "support/session.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kProbe = GLRATE_TEST_PROGRAM_DIR "/selectprobe";

// The description of sample class 61212, which needs both continuations
// (classes.txt joins its lines with a blank; the 250-character field is
// blank-padded behind it).
const std::string kLongDescription =
    "Buildings or Premises - bank or office - mercantile or manufacturing - maintained by the "
    "insured (lessor's risk only) - other than not-for-profit: the owner's liability for the "
    "building and its grounds while others lease and run the premises";

struct Outcome {
  Session session;
  std::map<std::string, std::string> report;
};

class ClassSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-select-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0) << "glrate-sample " << dir_;
    suite_ = Slurp(dir_ / "suite.toml");
    ReplaceOnce(suite_, "\n\"fileNames(2)\" = \"ce18la\"\n", "\n\"fileNames(2)\" = \"selectprobe\"\n");
    fs::create_symlink(kProbe, dir_ / "prog" / "selectprobe");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // One choice: the stand-in rates the policy ("1"), the probe runs the
  // choice on the keys. block adds members to the suite's block.
  Outcome Choose(const std::string& keys, const std::string& block = "", const std::string& build = "ce18cw") {
    std::string suite = suite_;
    ReplaceOnce(suite, "\nbuild = \"ce18la\"\n", "\nbuild = \"" + build + "\"\n");
    if (build == "ce17ne") {
      // The NE edition-17 block has no secondColumnFlag, and no worksheet of
      // the suite takes its block.
      for (const char* member : {"\nsecondColumnFlag = ", "\n\"fileNames(3)\" = "}) {
        const std::size_t at = suite.find(member);
        EXPECT_NE(at, std::string::npos) << member;
        if (at != std::string::npos) suite.erase(at + 1, suite.find('\n', at + 1) - at);
      }
    }
    // Each line of block sets a member: over the sample's own line where it
    // has one (TOML refuses a key given twice), else at the block's top.
    std::istringstream settings(block);
    for (std::string line; std::getline(settings, line);) {
      const std::string key = "\n" + line.substr(0, line.find(" = ") + 3);
      const std::size_t at = suite.find(key);
      if (at == std::string::npos) {
        ReplaceOnce(suite, "\n[block]\n", "\n[block]\n" + line + "\n");
      } else {
        suite.replace(at + 1, suite.find('\n', at + 1) - at - 1, line);
      }
    }
    Spit(dir_ / "suite.toml", suite);
    fs::remove(dir_ / "data" / "G0100001");
    fs::remove(dir_ / "report");
    Outcome outcome;
    outcome.session = RunSession(dir_, GLRATE_SUITE_EXECUTABLE, {"suite.toml"}, "1" + keys,
                                 {{"GLRATE_PROBE_REPORT", (dir_ / "report").string()}, {"GLRATE_PROBE_BUILD", build}});
    std::istringstream lines(Slurp(dir_ / "report"));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t blank = line.find(' ');
      if (blank != std::string::npos) outcome.report[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return outcome;
  }

  // A classification file of the given records behind a header that counts
  // `last` records.
  void WriteClassFile(int last, const std::vector<std::string>& records) {
    std::string header(128, ' ');
    header.replace(0, 2, platform::Le16(0));
    header.replace(2, 2, platform::Le16(static_cast<std::int16_t>(last)));
    std::string file = header;
    for (const std::string& record : records) file += record;
    Spit(dir_ / "prog" / "GLCLASS.DAT", file);
  }

  fs::path dir_;
  std::string suite_;
};

// A class record r of the code, written on sublines 0 and 1 with limit table
// 1 and taken on both without prompt 34.
std::string ClassRecord(int r, float code, const std::string& description, int continuations = 0) {
  std::string record = platform::Le16(static_cast<std::int16_t>(r)) + platform::FloatToMbf(code);
  record += static_cast<char>(continuations);
  record += platform::Le16(1) + platform::Le16(1) + platform::Le16(1) + platform::Le16(4 + 8);
  for (int i = 0; i < 4; ++i) record += platform::FloatToMbf(0.5f);
  record += platform::Le16(0) + platform::Le16(0) + std::string(15, ' ');
  record += description;
  record.resize(128, ' ');
  return record;
}

std::string Continuation(int r, float code, const std::string& text) {
  std::string record = platform::Le16(static_cast<std::int16_t>(-r)) + platform::FloatToMbf(code) + text;
  record.resize(128, ' ');
  return record;
}

TEST_F(ClassSelectionTest, ACodeInTheFileOfferedOnTheSublineIsTakenWithItsWholeDescription) {
  Outcome o = Choose("61212<Enter>");
  EXPECT_EQ(o.session.status, 0) << o.session.errors;
  EXPECT_EQ(o.report["completed"], "1");
  EXPECT_EQ(o.report["classCode"], "61212");
  EXPECT_EQ(o.report["status"], "1");
  EXPECT_EQ(o.report["selectionDone"], "1");
  EXPECT_EQ(o.report["replyText"], "");
  EXPECT_EQ(o.report["description"], kLongDescription);
  EXPECT_THAT(o.session.screens, Not(HasSubstr("Not Found")));
  EXPECT_THAT(o.session.screens, Not(HasSubstr("GL Classifications")));
}

// "ST" is in 18 descriptions of classes written on premises/operations:
// page 1 holds the first ten in code order, page 2 the other eight.
TEST_F(ClassSelectionTest, AKeyListsItsHitsTenToAPageAndAPickTakesTheClass) {
  const struct {
    const char* keys;
    const char* code;
  } cases[] = {
      {"st<Enter>4<Enter>", "10150"},                    // page 1, a line read for ten hits
      {"ST<Enter><Enter>3", "66561"},                    // page 2, one key for eight hits
      // Past the last page: no hits, prompt 44, and back to page 2.
      {"St<Enter><Enter><Enter><Enter>2", "56190"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Outcome o = Choose(c.keys);
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["classCode"], c.code);
    EXPECT_EQ(o.report["status"], "1");
    EXPECT_EQ(o.report["selectionDone"], "1");
    if (c.code == std::string("56190")) {
      EXPECT_THAT(o.session.screens, HasSubstr(" 10 18206 Hardware Stores"));
      EXPECT_THAT(o.session.screens, HasSubstr("  8 99310 Tree Pruning"));
      EXPECT_THAT(o.session.screens, HasSubstr("No classifications found"));
    }
  }
}

// Each screen the session waited on, as its 25 rows, with the cursor's row.
struct WaitedScreen {
  std::vector<std::string> rows;  // rows[r - 1] is row r
  int cursorRow = 0;
};
std::vector<WaitedScreen> WaitedScreens(const std::string& screens) {
  std::vector<WaitedScreen> all;
  WaitedScreen current;
  std::istringstream lines(screens);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("----- cursor ")) {
      current.cursorRow = std::stoi(line.substr(13));
      all.push_back(current);
      current = {};
    } else {
      current.rows.push_back(line);
    }
  }
  return all;
}
std::string Trim(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

// The list is drawn from firstRow 6: an empty line (row 6), the title (7),
// the rule (8), hit i on row 8 + i, the rule after the last hit h on row
// 9 + h, then 10 - h + 1 blank lines on rows 10 + h to 20, whatever h is;
// the pick prompt follows on row 21, its empty F2 line (prompt 72) on row
// 22, and the answer is read on row 23. Page 1 of "ST" (10 hits): its rule on
// row 19, one blank line. Page 2 (8 hits) is drawn over it: its rule on row
// 17, and rows 18 (page 1's tenth hit), 19 (its rule) and 20 blanked.
TEST_F(ClassSelectionTest, AShortPageAfterAFullOneBlanksTheRestSoThePickPromptStaysOnItsRow) {
  Outcome o = Choose("ST<Enter><Enter>3");
  EXPECT_EQ(o.session.status, 0) << o.session.errors;
  EXPECT_EQ(o.report["classCode"], "66561");
  const std::string rule = [] {
    std::string r;
    for (int i = 0; i < 79; ++i) r += "\u2500";
    return r;
  }();
  const WaitedScreen* pages[2] = {nullptr, nullptr};
  const std::vector<WaitedScreen> screens = WaitedScreens(o.session.screens);
  for (const WaitedScreen& screen : screens) {
    if (screen.rows.size() < 25) continue;
    for (int page = 1; page <= 2; ++page) {
      if (screen.rows[3].find("Page " + std::to_string(page)) != std::string::npos) pages[page - 1] = &screen;
    }
  }
  ASSERT_NE(pages[0], nullptr);
  ASSERT_NE(pages[1], nullptr);
  const std::vector<std::string>& full = pages[0]->rows;
  const std::vector<std::string>& shortPage = pages[1]->rows;
  EXPECT_TRUE(full[17].starts_with(" 10 18206 Hardware Stores")) << full[17];
  EXPECT_EQ(Trim(full[18]), rule);
  EXPECT_EQ(Trim(full[19]), "");
  EXPECT_TRUE(shortPage[15].starts_with("  8 99310 Tree Pruning")) << shortPage[15];
  EXPECT_EQ(Trim(shortPage[16]), rule);
  for (int row = 18; row <= 20; ++row) EXPECT_EQ(Trim(shortPage[row - 1]), "") << "row " << row;
  for (const WaitedScreen* page : pages) {
    EXPECT_TRUE(page->rows[20].starts_with("Select Number (Enter next page, F1 page back, F2 leave)"))
        << page->rows[20];
    EXPECT_EQ(page->cursorRow, 23);
  }
}

TEST_F(ClassSelectionTest, F2OnASearchPageLeavesTheChoiceWithTheF2Code) {
  Outcome o = Choose("ST<Enter><Enter><F2>");
  EXPECT_EQ(o.session.status, 0) << o.session.errors;
  EXPECT_EQ(o.report["completed"], "1");
  EXPECT_EQ(o.report["replyText"], "|2");
  EXPECT_EQ(o.report["selectionDone"], "0");
  EXPECT_THAT(o.session.screens, HasSubstr("Page 2"));
}

// The key search reads a class record and its first continuation's
// characters 7 to 127: 78 + 121 characters of the description, which is what
// a picked hit carries. In 61212 "groun" ends at character 127 of that
// continuation, its "d" is character 128, and "lease" lies in the second
// continuation; a key found in neither lists nothing, and the same class
// looked up by its code then carries all its description.
TEST_F(ClassSelectionTest, TheKeySearchReadsTheFirstContinuationToCharacter127Only) {
  const struct {
    const char* key;
    const char* then;  // after prompt 44: the code, overtyping all the key
  } cases[] = {{"lessor's risk", nullptr}, {"groun", nullptr}, {"ground", "061212"}, {"lease", "61212"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const bool listed = c.then == nullptr;
    Outcome o = Choose(std::string(c.key) + "<Enter>" + (listed ? "1" : std::string("<Enter>") + c.then + "<Enter>"));
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["classCode"], "61212");
    EXPECT_EQ(o.report["status"], "1");
    EXPECT_EQ(o.session.screens.find("  1 61212 Buildings or Premises") != std::string::npos, listed);
    EXPECT_EQ(o.session.screens.find("No classifications found") != std::string::npos, !listed);
    EXPECT_EQ(o.report["description"], listed ? kLongDescription.substr(0, 78 + 121) : kLongDescription);
  }
}

// On products the hit rule takes the products limit table: "lessor's risk"
// is in 61212, written on premises/operations only (products table 0), and in
// 63010, written on both.
TEST_F(ClassSelectionTest, AKeyListsOnlyTheClassesWrittenOnTheSubline) {
  const struct {
    int subline;
    const char* pick;
    const char* shown;
    bool withPremisesOnly;
  } cases[] = {{0, "2", "  2 63010 Dwellings - one-family", true}, {1, "1", "  1 63010 Dwellings - one-family", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("subline " + std::to_string(c.subline));
    Outcome o =
        Choose(std::string("lessor's risk<Enter>") + c.pick, "sublineIndex = " + std::to_string(c.subline) + "\n");
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_THAT(o.session.screens, HasSubstr(c.shown));
    EXPECT_EQ(o.session.screens.find("  1 61212 Buildings or Premises") != std::string::npos, c.withPremisesOnly);
    EXPECT_THAT(o.session.screens, Not(HasSubstr("\n  3 ")));
    EXPECT_EQ(o.report["classCode"], "63010");
    EXPECT_EQ(o.report["status"], "1");
  }
}

// An empty key lists all 42 classes of premises/operations: page 2 starts
// with the eleventh, 15070.
TEST_F(ClassSelectionTest, F1GoesBackAPageAndFromTheFirstPageBackToPrompt120) {
  Outcome back = Choose("<Enter><Enter><Enter><F1>1<Enter>");
  EXPECT_EQ(back.session.status, 0) << back.session.errors;
  EXPECT_THAT(back.session.screens, HasSubstr("Page 3"));
  EXPECT_EQ(back.report["classCode"], "15070");

  Outcome first = Choose("<Enter><F1>91340<Enter>");
  EXPECT_EQ(first.session.status, 0) << first.session.errors;
  EXPECT_THAT(first.session.screens, Not(HasSubstr("Page 2")));
  EXPECT_EQ(first.report["classCode"], "91340");
  EXPECT_EQ(first.report["status"], "1");
}

TEST_F(ClassSelectionTest, ACodeNotInTheFileIsKeptOnlyWithF3) {
  Outcome kept = Choose("12345<Enter><F3>");
  EXPECT_EQ(kept.session.status, 0) << kept.session.errors;
  EXPECT_THAT(Words(kept.session.screens), HasSubstr("Code 12345 Not Found"));
  EXPECT_EQ(kept.report["classCode"], "12345");
  EXPECT_EQ(kept.report["status"], "2");
  EXPECT_EQ(kept.report["selectionDone"], "1");
  EXPECT_EQ(kept.report["replyText"], "|3");

  // Any other key asks for the classification again, the code as default.
  Outcome again = Choose("12345<Enter><Enter>91340<Enter>");
  EXPECT_EQ(again.session.status, 0) << again.session.errors;
  EXPECT_EQ(again.report["classCode"], "91340");
  EXPECT_EQ(again.report["status"], "1");
}

// 12374 is not written on products (limit table 0, bit 3 clear), 99975 has
// no class bits at all; 91340 is taken on both sublines.
TEST_F(ClassSelectionTest, AClassNotOfferedOnTheSublineGoesToPrompt34) {
  const struct {
    const char* code;
    int subline;
    bool asked;
  } cases[] = {{"12374", 1, true}, {"99975", 0, true}, {"12374", 0, false}, {"91340", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " on subline " + std::to_string(c.subline));
    Outcome o = Choose(std::string(c.code) + "<Enter>" + (c.asked ? "<F3>" : ""),
                       "sublineIndex = " + std::to_string(c.subline) + "\n");
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["classCode"], c.code);
    EXPECT_EQ(o.report["status"], c.asked ? "2" : "1");
    EXPECT_EQ(Words(o.session.screens).find("Code " + std::string(c.code) + " Not Found") != std::string::npos,
              c.asked);
  }
}

// Prompt 120 takes 10000 to 999999 as codes: the two bounds, below and above
// every class of the file, are looked up and not found (prompt 34, F3 keeps
// them). A number outside asks again without a message; overtyping keeps the
// default's tail, so 0091340 over 1000000 reads 91340. A number past every
// single (1e39) or every double (1e400) is asked again too. No number is ever
// taken as a search key.
TEST_F(ClassSelectionTest, Prompt120TakesCodesFrom10000To999999Only) {
  const struct {
    const char* first;
    const char* second;  // the answer after the first is asked again
  } cases[] = {{"12", "91340"}, {"9999", "91340"}, {"1000000", "0091340"}, {"1e39", "91340"}, {"1e400", "91340"},
               {"10000", nullptr}, {"999999", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const bool taken = c.second == nullptr;
    Outcome o =
        Choose(std::string(c.first) + "<Enter>" + (taken ? std::string("<F3>") : std::string(c.second) + "<Enter>"));
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["classCode"], taken ? c.first : "91340");
    EXPECT_EQ(o.report["status"], taken ? "2" : "1");
    EXPECT_EQ(Words(o.session.screens).find("Code " + std::string(c.first) + " Not Found") != std::string::npos, taken);
    EXPECT_THAT(o.session.screens, Not(HasSubstr("No classifications found")));
    EXPECT_THAT(o.session.screens, Not(HasSubstr("GL Classifications")));
  }
}

// The protective subline lists the six classes whose bits are 16, whatever
// the key: 16291, 16292, 26100, 27111, 27112, 36100.
TEST_F(ClassSelectionTest, TheProtectiveSublineListsItsClassesWhateverTheKey) {
  Outcome o = Choose("ROOF<Enter>4", "sublineIndex = 2\n");
  EXPECT_EQ(o.session.status, 0) << o.session.errors;
  EXPECT_THAT(o.session.screens, HasSubstr("  6 36100 Owners' and contractors' protective - electrical"));
  EXPECT_THAT(o.session.screens, Not(HasSubstr("\n  7 ")));
  EXPECT_EQ(o.report["classCode"], "27111");
  EXPECT_EQ(o.report["status"], "1");
}

// Direct mode never opens the classification file (it is gone here); the
// code's class-rate record decides. The entry has no territory yet, which
// the lookup must take in its stride.
TEST_F(ClassSelectionTest, DirectModeTakesACodeFoundInTheClassRateFile) {
  fs::remove(dir_ / "prog" / "GLCLASS.DAT");
  const std::string block = "\"optionWords(0)\" = 1\n";
  Outcome found = Choose("100000<Enter>91340<Enter>", block, "ce17ne");
  EXPECT_EQ(found.session.status, 0) << found.session.errors;
  EXPECT_EQ(found.report["completed"], "1");
  EXPECT_EQ(found.report["classCode"], "91340");
  EXPECT_EQ(found.report["status"], "1");
  EXPECT_EQ(found.report["selectionDone"], "1");
  EXPECT_THAT(found.session.screens, Not(HasSubstr("TKD")));

  // 10000, the lowest code prompt 33 takes, is in no class-rate file; 9999
  // below it is refused without a message.
  Outcome missing = Choose("9999<Enter>10000<Enter><F3>", block, "ce17ne");
  EXPECT_EQ(missing.session.status, 0) << missing.session.errors;
  EXPECT_THAT(Words(missing.session.screens), HasSubstr("Code 10000 Not Found"));
  EXPECT_THAT(Words(missing.session.screens), Not(HasSubstr("Code 9999")));
  EXPECT_EQ(missing.report["classCode"], "10000");
  EXPECT_EQ(missing.report["status"], "2");

  // A build without direct class-code mode reads the file, whatever the
  // option word: a missing file is error 53 for the trap.
  Outcome file = Choose("91340<Enter><Enter>", block, "ce18cw");
  EXPECT_THAT(file.session.screens, HasSubstr("TKD Error code 53 /"));
  EXPECT_EQ(file.report["completed"], "0");
}

// F2 at prompt 33, offered once the subline has entries, still reads the
// class-rate record of the code the field holds (rate source 1) before the
// choice ends with the F2 code: 91340 is in the occurrence file, 12345 is not.
// Without entries F2 is refused and the code is asked for.
TEST_F(ClassSelectionTest, F2AtPrompt33StillLooksTheCodeUp) {
  fs::remove(dir_ / "prog" / "GLCLASS.DAT");
  const struct {
    const char* code;
    int entries;
    const char* keys;
    const char* reply;
    const char* status;
  } cases[] = {
      {"91340", 1, "<F2>", "|2", "1"},
      {"12345", 1, "<F2>", "|2", "2"},
      {"12345", 0, "<F2>91340<Enter>", "91340", "1"},  // the reply is the typed code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + ", " + std::to_string(c.entries) + " entries");
    Outcome o = Choose(c.keys,
                       "\"optionWords(0)\" = 1\n\"workingReals(0)\" = " + std::string(c.code) +
                           "\n\"workingWords(6)\" = 0\nrateSource = 3\n\"sublineResultWords(0,3)\" = " +
                           std::to_string(c.entries) + "\n",
                       "ce17ne");
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["completed"], "1");
    EXPECT_EQ(o.report["replyText"], c.reply);
    EXPECT_EQ(o.report["classCode"], c.entries != 0 ? c.code : "91340");
    EXPECT_EQ(o.report["rateSource"], "1");
    EXPECT_EQ(o.report["status"], c.status);
    EXPECT_EQ(o.report["selectionDone"], c.entries != 0 ? "0" : "1");
    EXPECT_THAT(o.session.screens, Not(HasSubstr("Not Found")));
  }
}

// F2 is offered at prompt 120 once the subline has entries, except under
// class action 1; where it is not, the field is asked again.
TEST_F(ClassSelectionTest, F2AtPrompt120OnlyWithEntriesAndNotUnderAction1) {
  const struct {
    int entries;
    int action;
    bool leaves;
  } cases[] = {{0, 0, false}, {2, 0, true}, {2, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, action " + std::to_string(c.action));
    Outcome o = Choose("<F2>" + std::string(c.leaves ? "" : "91340<Enter>"),
                       "\"sublineResultWords(0,3)\" = " + std::to_string(c.entries) +
                           "\nactionNumber = " + std::to_string(c.action) + "\n");
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["replyText"], c.leaves ? "|2" : "");
    EXPECT_EQ(o.report["classCode"], c.leaves ? "0" : "91340");
  }
}

// F1 steps back to the slot before, except under class action 1 in the
// builds other than the edition-17 NE and older New Jersey ones.
TEST_F(ClassSelectionTest, F1AtPrompt120StepsBackASlot) {
  const struct {
    const char* build;
    int action;
    const char* entryIndex;
    const char* done;
  } cases[] = {{"ce18cw", 0, "1", "1"}, {"ce18cw", 1, "2", "0"}, {"ce17ne", 1, "1", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + ", action " + std::to_string(c.action));
    Outcome o = Choose("<F1>", "entryIndex = 2\nactionNumber = " + std::to_string(c.action) + "\n", c.build);
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["replyText"], "|1");
    EXPECT_EQ(o.report["entryIndex"], c.entryIndex);
    EXPECT_EQ(o.report["selectionDone"], c.done);
  }
}

// An answer to prompt 120 clears what the rate chain computed in column set
// 2 (rows 1 to 16 but not 17, row 0 too with returnPremiumMode set, entry
// flag bit 1 and the second set's rate, workingReals 25) where
// secondColumnFlag is set, and always in the edition-17 NE build. The probe
// reports rows 1, 16, 17 and 0, the flags (-1 for a block that has none) and
// workingReals 25.
TEST_F(ClassSelectionTest, AnAnswerClearsTheSecondColumnSetWhereTheBuildAsks) {
  const std::string seeded =
      "\"FactorMatrix(0,2,0)\" = 2.5\n\"FactorMatrix(0,2,1)\" = 1.5\n\"FactorMatrix(0,2,16)\" = 1.25\n"
      "\"FactorMatrix(0,2,17)\" = 1.75\n\"workingReals(25)\" = 3.5\n";
  const std::string flags = "\"entryFlags(0)\" = 3\n";
  const struct {
    const char* build;
    std::string extra;
    const char* expected;
  } cases[] = {
      {"ce18cw", flags, "0 0 1.75 0 1 0"},
      {"ce18cw", flags + "returnPremiumMode = 0\n", "0 0 1.75 2.5 1 0"},
      {"ce18cw", flags + "secondColumnFlag = 0\n", "1.5 1.25 1.75 2.5 3 3.5"},
      {"ce17ne", "", "0 0 1.75 0 -1 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " " + c.extra);
    Outcome o = Choose("91340<Enter>", seeded + c.extra, c.build);
    EXPECT_EQ(o.session.status, 0) << o.session.errors;
    EXPECT_EQ(o.report["secondColumn"], c.expected);
  }
}

// A damaged classification file ends in "not found", an empty page or an
// error for the trap, never in a search that does not end.
TEST_F(ClassSelectionTest, ADamagedClassificationFileEndsEverySearch) {
  // The header counts 40 records, the file has 4: the records past the end
  // read as NUL bytes and are no classes.
  WriteClassFile(40, {ClassRecord(2, 20000, "Alpha Stores"), ClassRecord(3, 30000, "Beta Stores", 1),
                      Continuation(4, 30000, "and more")});
  Outcome past = Choose("stores<Enter><Enter><Enter><F2>");
  EXPECT_EQ(past.session.status, 0) << past.session.errors;
  EXPECT_THAT(past.session.screens, HasSubstr("  2 30000 Beta Stores"));
  EXPECT_THAT(past.session.screens, HasSubstr("No classifications found"));
  EXPECT_EQ(past.report["replyText"], "|2");
  Outcome code = Choose("40000<Enter><F3>");
  EXPECT_EQ(code.report["status"], "2");
  EXPECT_EQ(code.report["classCode"], "40000");

  // Out of order: the binary search probes 10000 (record 4) and 50000 (5)
  // and misses 20000 (6); the key search finds it.
  WriteClassFile(6, {ClassRecord(2, 30000, "Beta"), ClassRecord(3, 40000, "Delta"), ClassRecord(4, 10000, "Gamma"),
                     ClassRecord(5, 50000, "Epsilon"), ClassRecord(6, 20000, "Alpha")});
  Outcome missed = Choose("20000<Enter><F3>");
  EXPECT_THAT(Words(missed.session.screens), HasSubstr("Code 20000 Not Found"));
  EXPECT_EQ(missed.report["status"], "2");
  Outcome listed = Choose("alpha<Enter>1");
  EXPECT_EQ(listed.report["classCode"], "20000");
  EXPECT_EQ(listed.report["status"], "1");

  // A continuation whose class record is not there.
  WriteClassFile(3, {Continuation(2, 20000, "orphan"), ClassRecord(3, 30000, "Beta")});
  Outcome orphan = Choose("20000<Enter><F3>");
  EXPECT_EQ(orphan.report["status"], "2");
  Outcome orphanKey = Choose("orphan<Enter><Enter><F2>");
  EXPECT_THAT(orphanKey.session.screens, HasSubstr("No classifications found"));
  EXPECT_EQ(orphanKey.report["replyText"], "|2");

  // A header that counts to the largest record number: the record counter
  // overflows at the end of the file, error 6 for the trap.
  WriteClassFile(32767, {ClassRecord(2, 20000, "Alpha")});
  Outcome overflow = Choose("nothing<Enter><Enter>");
  EXPECT_THAT(overflow.session.screens, HasSubstr("TKD Error code 6 /"));
  EXPECT_EQ(overflow.report["completed"], "0");
}

}  // namespace
}  // namespace glrate
