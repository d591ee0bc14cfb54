// The rebuild of a kept policy's block from its work file. Every record here
// is laid out byte by byte from the records' descriptions (positions 1-based,
// words little-endian), never taken from what a program wrote.
#include "suite/reopen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "handover/layout.h"
#include "platform/channels.h"
#include "platform/mbf.h"
#include "rating/build_rules.h"

namespace glrate::suite {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int kChannel = 2;
constexpr int kLine = 1;

// A 640-byte record of blanks with its code in bytes 1-2.
std::string Blank(std::int16_t code) {
  std::string record(640, ' ');
  record.replace(0, 2, platform::Le16(code));
  return record;
}
void Word(std::string& record, int byte, std::int16_t value) { record.replace(byte - 1, 2, platform::Le16(value)); }

// A class entry record: code 7101 + 100 x subline, entry number at 3-4,
// subline at 5-6, 2^status at 7-8, word 29 (the linked entry) at
// 3 + 2 x 29 = 61-62, 2^entryCodes at 638-639.
std::string Entry(int entry, int subline, int status_bit, int link) {
  std::string record = Blank(static_cast<std::int16_t>(7101 + 100 * subline));
  Word(record, 3, static_cast<std::int16_t>(entry));
  Word(record, 5, static_cast<std::int16_t>(subline));
  Word(record, 7, static_cast<std::int16_t>(status_bit));
  Word(record, 61, static_cast<std::int16_t>(link));
  Word(record, 638, 2);
  return record;
}
// Its text record: code 7102 + 100 x subline, the same words at 3-8, the word
// 1 at 194-195.
std::string Text(int entry, int subline, int status_bit) {
  std::string record = Blank(static_cast<std::int16_t>(7102 + 100 * subline));
  Word(record, 3, static_cast<std::int16_t>(entry));
  Word(record, 5, static_cast<std::int16_t>(subline));
  Word(record, 7, static_cast<std::int16_t>(status_bit));
  Word(record, 194, 1);
  return record;
}
// A policy header: code 7000; policy word j at 26 + 2j, the subline statuses
// (words 0..2) and the policy status (11) as powers of two; word 9 also at
// 16-17.
std::string Header(int last_record, int entry_count, std::vector<int> subline_statuses = {0, 0, 0}) {
  std::string record = Blank(7000);
  for (int j = 0; j <= 43; ++j) Word(record, 26 + 2 * j, 0);
  for (int s = 0; s < 3; ++s) Word(record, 26 + 2 * s, static_cast<std::int16_t>(1 << subline_statuses[s]));
  Word(record, 26 + 2 * 11, 2);  // policy status 1
  Word(record, 16, static_cast<std::int16_t>(last_record));
  Word(record, 26 + 2 * 9, static_cast<std::int16_t>(last_record));
  Word(record, 26 + 2 * 33, static_cast<std::int16_t>(entry_count));
  return record;
}


void Real(std::string& record, int byte, float value) { record.replace(byte - 1, 4, platform::FloatToMbf(value)); }
void Chars(std::string& record, int byte, const std::string& text) { record.replace(byte - 1, text.size(), text); }

// Distinct values for every stored element, so that a field read from the
// wrong place shows.
std::int16_t PolicyWord(int j) { return static_cast<std::int16_t>(100 + j); }
float TotalValue(int i) { return 1000.5f + static_cast<float>(i); }

// A header with every field filled (policy words j at 26 + 2j, 0..2 and 11 as
// 2^status with statuses 0, 2, 6 and 1; texts at 114, 120, 126, 132, 138,
// 146, 151; totals at 161 + 4i; modification factors at 305 + 4i; exclusion
// factors at 349 + 2i; subline result words at 381 + 18i + 2j; limit choice
// words (i, j, 8) at 453 + 4i + 2j; first limits table at 469 + 12i + 4j;
// deductible kinds at 517 + 2i; deductible words 4..6 at 525 + 8i + 2(w - 4)
// and 2^word 7 at 531 + 8i; deductible factors at 557 + 12i + 4j).
std::string FullHeader() {
  std::string record = Blank(7000);
  Chars(record, 3, "G01POLIC");
  for (int j = 0; j <= 43; ++j) Word(record, 26 + 2 * j, PolicyWord(j));
  Word(record, 26 + 0, 1);       // subline 0 status 0 as 2^0
  Word(record, 26 + 2, 4);       // subline 1 status 2
  Word(record, 26 + 4, 64);      // subline 2 status 6 (removed)
  Word(record, 26 + 22, 2);      // policy status 1
  Word(record, 26 + 18, 30);     // lastRecordNumber
  Word(record, 16, 30);
  Word(record, 26 + 66, 7);      // entryCount
  Word(record, 26 + 70, 5);      // groupSize
  Chars(record, 114, "261201");
  Chars(record, 120, "261202");
  Chars(record, 126, "26");      // a shorter text leaves blanks
  Chars(record, 132, "ABCDEF");
  Chars(record, 138, "01011990");
  Chars(record, 146, "0101 ");
  Chars(record, 151, "TENCHARS!!");
  for (int i = 0; i <= 35; ++i) Real(record, 161 + 4 * i, TotalValue(i));
  for (int i = 0; i <= 10; ++i) Real(record, 305 + 4 * i, 0.5f + 0.125f * static_cast<float>(i));
  for (int i = 0; i <= 15; ++i) Word(record, 349 + 2 * i, static_cast<std::int16_t>(900 + i));
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 8; ++j) Word(record, 381 + 18 * i + 2 * j, static_cast<std::int16_t>(10 * i + j));
    for (int j = 0; j <= 1; ++j) Word(record, 453 + 4 * i + 2 * j, static_cast<std::int16_t>(50 + 2 * i + j));
    for (int j = 0; j <= 2; ++j) {
      Real(record, 469 + 12 * i + 4 * j, 1.25f * static_cast<float>(i + 1) + static_cast<float>(j));
      Real(record, 557 + 12 * i + 4 * j, 0.75f + 0.25f * static_cast<float>(3 * i + j));
    }
    Word(record, 517 + 2 * i, static_cast<std::int16_t>(i + 1));
    Word(record, 525 + 8 * i, static_cast<std::int16_t>(20 + i));
    Word(record, 527 + 8 * i, static_cast<std::int16_t>(30 + i));
    Word(record, 529 + 8 * i, static_cast<std::int16_t>(40 + i));
    Word(record, 531 + 8 * i, static_cast<std::int16_t>(1 << i));  // word 7 = i
  }
  return record;
}

class ReopenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("glrate-reopen-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(dir_);
    rules_ = rating::RulesForBuild("ce18la");
    block_.SetInt("controlWords", {3}, kLine);
    block_.SetText("promptText", {120}, "kept from the suite file");
    block_.SetInt("entryWords", {0, 0}, 77);  // the group is the suite file's
    block_.SetInt("stepWords", {117}, 3);
    block_.SetText("replyText", {}, "|1");
  }
  void TearDown() override {
    channels_.CloseAll();
    fs::remove_all(dir_);
  }

  ReopenedPolicy Rebuild(const std::vector<std::string>& records) {
    const std::string name = (dir_ / "G0100001").string();
    if (channels_.IsOpen(kChannel)) channels_.Close(kChannel);
    fs::remove(name);
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    std::ofstream(name, std::ios::binary) << bytes;
    channels_.OpenRandom(kChannel, name, 640, platform::Access::kReadOnly, platform::Missing::kError);
    return RebuildBlock(block_, channels_, kChannel, *rules_);
  }

  fs::path dir_;
  const rating::BuildRules* rules_ = nullptr;
  handover::Image block_{*handover::Layout::ForBuild("ce18la")};
  platform::Channels channels_;
};

struct Row {
  int record, subline, status, link, text;
};

void ExpectRows(handover::Image& block, const std::map<int, Row>& rows) {
  for (int e = 0; e <= 205; ++e) {
    SCOPED_TRACE("entry " + std::to_string(e));
    const auto it = rows.find(e);
    const Row row = it == rows.end() ? Row{0, 0, 0, 0, 0} : it->second;
    EXPECT_EQ(block.Int("entryRecordTable", {e, 0}), row.record);
    EXPECT_EQ(block.Int("entryRecordTable", {e, 1}), row.subline);
    EXPECT_EQ(block.Int("entryRecordTable", {e, 2}), row.status);
    EXPECT_EQ(block.Int("entryRecordTable", {e, 3}), row.link);
    EXPECT_EQ(block.Int("entryRecordTable", {e, 4}), row.text);
  }
}

// Records: 1 header; 2, 3 entry 1 on subline 0 (status 2, 2^2 = 4) and its
// text; 4, 5 its companion, entry 2 on subline 1 (status 2), linked back;
// 6 a deleted record (code 0); 7 entry 3 on subline 2 kept without a text
// record, status 0 stored as 2^0 = 1; 8 entry 5 on subline 0 removed in a
// mid-term transaction, status 6 stored as 64; 9 its text.
TEST_F(ReopenTest, EveryClassEntryGetsItsRowAndTheLineIsFinished) {
  ReopenedPolicy reopened = Rebuild({Header(9, 5, {2, 2, 1}), Entry(1, 0, 4, 2), Text(1, 0, 4), Entry(2, 1, 4, 1),
                                     Text(2, 1, 4), Blank(0), Entry(3, 2, 1, 0), Entry(5, 0, 64, 0), Text(5, 0, 64)});
  ASSERT_TRUE(reopened.block) << reopened.refusal.why;
  EXPECT_EQ(reopened.entries, 4);
  handover::Image& block = *reopened.block;
  ExpectRows(block, {{1, {2, 0, 2, 2, 3}}, {2, {4, 1, 2, 1, 5}}, {3, {7, 2, 0, 0, 0}}, {5, {8, 0, 6, 0, 9}}});
  EXPECT_EQ(block.Int("lineStatus", {0, kLine}), 1);
  EXPECT_EQ(block.Int("lineStatus", {0, 2}), 0);
  EXPECT_EQ(block.Int("stepWords", {117}), 0);  // actionLevel
  EXPECT_EQ(block.Text("replyText"), "");
  // Everything else is the suite file's.
  EXPECT_EQ(block.Text("promptText", {120}), "kept from the suite file");
  EXPECT_EQ(block.Int("entryWords", {0, 0}), 77);
}

// Every member the header keeps comes back from it, as worked out above.
TEST_F(ReopenTest, TheHeaderGivesBackEveryMemberItKeeps) {
  block_.SetText("policyId", {}, "01");
  ReopenedPolicy reopened = Rebuild({FullHeader()});
  ASSERT_TRUE(reopened.block) << reopened.refusal.why;
  handover::Image& b = *reopened.block;
  for (int j = 0; j <= 43; ++j) {
    SCOPED_TRACE("policy word " + std::to_string(j));
    const std::map<int, int> special{{0, 0}, {1, 2}, {2, 6}, {11, 1}, {9, 30}, {33, 7}, {35, 5}};
    const auto it = special.find(j);
    EXPECT_EQ(b.Int("policyWords", {j}), it == special.end() ? PolicyWord(j) : it->second);
  }
  const char* texts[] = {"261201", "261202", "26", "ABCDEF", "01011990", "0101", "TENCHARS!!"};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(b.Text("policyTexts", {i}), texts[i]) << i;
  for (int i = 0; i <= 35; ++i) EXPECT_EQ(b.Real("totals", {i}), TotalValue(i)) << i;
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(b.Real("modificationFactors", {i}), 0.5f + 0.125f * i) << i;
  for (int i = 0; i <= 15; ++i) EXPECT_EQ(b.Int("exclusionFactors", {i}), 900 + i) << i;
  for (int i = 0; i <= 3; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    for (int j = 0; j <= 8; ++j) EXPECT_EQ(b.Int("sublineResultWords", {i, j}), 10 * i + j);
    for (int j = 0; j <= 1; ++j) EXPECT_EQ(b.Int("limitChoiceWords", {i, j, 8}), 50 + 2 * i + j);
    for (int j = 0; j <= 2; ++j) {
      EXPECT_EQ(b.Real("limitFactorsKind1", {i, j}), 1.25f * (i + 1) + j);
      EXPECT_EQ(b.Real("deductibleFactors", {i, j}), 0.75f + 0.25f * (3 * i + j));
    }
    EXPECT_EQ(b.Int("deductibleKind", {i}), i + 1);
    EXPECT_EQ(b.Int("deductibleWords", {i, 4}), 20 + i);
    EXPECT_EQ(b.Int("deductibleWords", {i, 5}), 30 + i);
    EXPECT_EQ(b.Int("deductibleWords", {i, 6}), 40 + i);
    EXPECT_EQ(b.Int("deductibleWords", {i, 7}), i);
  }
  // The header's own name text is not the block's: policyId stays the suite's.
  EXPECT_EQ(b.Text("policyId"), "01");
  // Subline 1 is in use (status 2): its walk had ended when the line was left.
  EXPECT_EQ(b.Int("stepWords", {0}), 1);
}

// A subline status of 0 is stored as 2^0 = 1 and read back as 0; a policy
// whose sublines are all unused or removed keeps sublineSetupDone as the
// suite file has it.
TEST_F(ReopenTest, SublineStatusesAndTheSetUpWord) {
  struct Case {
    std::vector<int> statuses;
    int setupDone;
  };
  for (const Case& c : {Case{{0, 0, 0}, 0}, Case{{6, 7, 0}, 0}, Case{{0, 0, 5}, 1}, Case{{1, 0, 0}, 1}}) {
    SCOPED_TRACE(std::to_string(c.statuses[0]) + " " + std::to_string(c.statuses[1]) + " " +
                 std::to_string(c.statuses[2]));
    ReopenedPolicy reopened = Rebuild({Header(1, 0, c.statuses)});
    ASSERT_TRUE(reopened.block) << reopened.refusal.why;
    for (int s = 0; s < 3; ++s) EXPECT_EQ(reopened.block->Int("policyWords", {s}), c.statuses[s]);
    EXPECT_EQ(reopened.block->Int("stepWords", {0}), c.setupDone);
  }
}

// lastRecordNumber: the larger of the header's and the file's record count
// (a partial last record counts); entryCount: the larger of the header's and
// the highest entry number found.
TEST_F(ReopenTest, NoRecordOrEntryOfTheFileIsGivenOutAgain) {
  struct Case {
    const char* what;
    int headerLast, headerCount;
    std::string tail;  // bytes behind the records below
    int last, count;
  };
  const Case cases[] = {
      {"records behind the header's last", 3, 1, "", 6, 5},
      {"a header ahead of the file", 40, 9, "", 40, 9},
      {"a partial record at the end", 3, 1, std::string(100, 'x'), 7, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entry 1 at 2-3, then entries 4 and 5 written after the header was.
    std::vector<std::string> records{Header(c.headerLast, c.headerCount), Entry(1, 0, 2, 0), Text(1, 0, 2),
                                     Entry(4, 0, 2, 0), Entry(5, 2, 2, 0), Blank(0)};
    records.back() += c.tail;
    ReopenedPolicy reopened = Rebuild(records);
    ASSERT_TRUE(reopened.block) << reopened.refusal.why;
    EXPECT_EQ(reopened.block->Int("policyWords", {9}), c.last);
    EXPECT_EQ(reopened.block->Int("policyWords", {33}), c.count);
  }
}

// The extra, coverage names and memo records are found by their codes
// wherever they are; their numbers go into the three words. 7700: 41 words
// at 3 + 2i, codes as 2^code at 85 + 2i, six texts at 97 + 6i, the 6 x 2
// table at 133 + 8i + 4j, the 18 x 6 table at 181 + 24i + 4j. 7800: name i
// at 3 + 52i, amount (j, i) at 43 + 52i + 4j, 2^status at 638. 7900: the memo
// at 3-242, limitFactorsKind2 (i, j, k) at 243 + 60i + 20j + 4k, 2^status at
// 638.
TEST_F(ReopenTest, ThePolicyRecordsAreFoundByTheirCodes) {
  std::string extra = Blank(7700);
  for (int i = 0; i <= 40; ++i) Word(extra, 3 + 2 * i, static_cast<std::int16_t>(300 + i));
  for (int i = 0; i <= 5; ++i) Word(extra, 85 + 2 * i, static_cast<std::int16_t>(1 << (i + 1)));
  for (int i = 0; i <= 5; ++i) Chars(extra, 97 + 6 * i, "TXT" + std::to_string(i));
  for (int i = 0; i <= 5; ++i) {
    for (int j = 0; j <= 1; ++j) Real(extra, 133 + 8 * i + 4 * j, 2.5f * i + j);
  }
  for (int i = 0; i <= 17; ++i) {
    for (int j = 0; j <= 5; ++j) Real(extra, 181 + 24 * i + 4 * j, 0.5f * i + 0.125f * j);
  }
  std::string names = Blank(7800);
  for (int i = 0; i <= 9; ++i) {
    Chars(names, 3 + 52 * i, "Coverage " + std::to_string(i));
    for (int j = 0; j <= 2; ++j) Real(names, 43 + 52 * i + 4 * j, 100.0f * i + j);
  }
  Word(names, 638, 8);  // status 3
  std::string memo = Blank(7900);
  Chars(memo, 3, "A memo of the policy");
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 2; ++j) {
      for (int k = 0; k <= 4; ++k) Real(memo, 243 + 60 * i + 20 * j + 4 * k, 1.0f + i + 0.5f * j + 0.25f * k);
    }
  }
  Word(memo, 638, 8);
  ReopenedPolicy reopened = Rebuild({Header(6, 1), Entry(1, 0, 2, 0), memo, Text(1, 0, 2), names, extra});
  ASSERT_TRUE(reopened.block) << reopened.refusal.why;
  handover::Image& b = *reopened.block;
  EXPECT_EQ(b.Int("memoRecordNumber"), 3);
  EXPECT_EQ(b.Int("coverageNamesRecordNumber"), 5);
  EXPECT_EQ(b.Int("policyExtraRecordNumber"), 6);
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(b.Int("policyExtraWords", {i}), 300 + i) << i;
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(b.Int("extraCodes", {i}), i + 1) << i;
    EXPECT_EQ(b.Text("policyExtraTexts", {i}), "TXT" + std::to_string(i)) << i;
    for (int j = 0; j <= 1; ++j) EXPECT_EQ(b.Real("policyExtraPairs", {i, j}), 2.5f * i + j);
  }
  for (int i = 0; i <= 17; ++i) {
    for (int j = 0; j <= 5; ++j) EXPECT_EQ(b.Real("policyExtraTable", {i, j}), 0.5f * i + 0.125f * j);
  }
  for (int i = 0; i <= 9; ++i) {
    EXPECT_EQ(b.Text("coverageNames", {i}), "Coverage " + std::to_string(i)) << i;
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(b.Real("coverageAmounts", {j, i}), 100.0f * i + j);
  }
  EXPECT_EQ(b.Int("coverageNamesStatus"), 3);
  EXPECT_EQ(b.Text("memoText"), "A memo of the policy");
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 2; ++j) {
      for (int k = 0; k <= 4; ++k) EXPECT_EQ(b.Real("limitFactorsKind2", {i, j, k}), 1.0f + i + 0.5f * j + 0.25f * k);
    }
  }
  ExpectRows(b, {{1, {2, 0, 1, 0, 4}}});

  // None of them: the three words are 0.
  reopened = Rebuild({Header(1, 0)});
  ASSERT_TRUE(reopened.block);
  for (const char* word : {"memoRecordNumber", "coverageNamesRecordNumber", "policyExtraRecordNumber"}) {
    EXPECT_EQ(reopened.block->Int(word), 0) << word;
  }
}

// A work file that cannot be trusted is not reopened; which record and why.
TEST_F(ReopenTest, AFileThatCannotBeTrustedIsRefusedWithItsRecord) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    long long record;
    std::string why;
  };
  const Case cases[] = {
      {"entries without a header", {Entry(1, 0, 2, 0), Text(1, 0, 2)}, 1,
       "is no policy header (its code is 7101, not 7000)"},
      {"a blank first record", {std::string(640, ' '), Entry(1, 0, 2, 0)}, 1,
       "is no policy header (its code is 8224, not 7000)"},
      {"entry number 0", {Header(3, 1), Entry(0, 0, 2, 0)}, 2, "holds entry number 0, outside 1 to 205"},
      {"entry number 206", {Header(3, 1), Entry(1, 0, 2, 0), Entry(206, 1, 2, 0)}, 3,
       "holds entry number 206, outside 1 to 205"},
      {"a negative entry number", {Header(3, 1), Entry(-1, 0, 2, 0)}, 2, "holds entry number -1, outside 1 to 205"},
      {"a text record numbered 206", {Header(3, 1), Text(206, 0, 2)}, 2,
       "is the text record of entry number 206, outside 1 to 205"},
      {"two records for one entry", {Header(4, 2), Entry(2, 0, 2, 0), Text(2, 0, 2), Entry(2, 1, 2, 0)}, 4,
       "holds entry 2, which record 2 holds already"},
      {"two text records for one entry", {Header(4, 1), Entry(1, 0, 2, 0), Text(1, 0, 2), Text(1, 0, 2)}, 4,
       "is a text record of entry 1, which record 3 is already"},
      {"a text record without its entry", {Header(3, 1), Entry(1, 0, 2, 0), Text(4, 0, 2)}, 3,
       "is the text record of entry 4 on subline 0, and no class entry record of that subline holds it"},
      {"a text record of another subline", {Header(3, 1), Entry(1, 0, 2, 0), Text(1, 2, 2)}, 3,
       "is the text record of entry 1 on subline 2, and no class entry record of that subline holds it"},
      {"a second header", {Header(2, 0), Header(2, 0)}, 2, "is a second policy header"},
      {"a second coverage names record", {Header(3, 0), Blank(7800), Blank(7800)}, 3,
       "is a second coverage names record (record 2 is one)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReopenedPolicy reopened = Rebuild(c.records);
    EXPECT_FALSE(reopened.block);
    EXPECT_EQ(reopened.refusal.record, c.record);
    EXPECT_EQ(reopened.refusal.why, c.why);
  }
}

TEST_F(ReopenTest, TheRefusalNamesTheFileAndHowToStartAgain) {
  EXPECT_EQ(RefusalMessage({1, "is no policy header (its code is 7101, not 7000)", true}, "/d/G0100001"),
            "Not reopened: record 1 of the policy work file /d/G0100001 is no policy header (its code is 7101, not "
            "7000). Removing that file starts the policy again: a first visit that ended before the worksheet saved "
            "leaves entries without a header.");
  EXPECT_EQ(RefusalMessage({4, "holds entry 2, which record 2 holds already"}, "/d/G0100001"),
            "Not reopened: record 4 of the policy work file /d/G0100001 holds entry 2, which record 2 holds already. "
            "Removing that file starts the policy again; nothing was rated.");
  // Which refusals tell the first visit's leftover.
  EXPECT_TRUE(Rebuild({Entry(1, 0, 2, 0)}).refusal.noHeader);
  EXPECT_FALSE(Rebuild({Header(2, 1), Entry(0, 0, 2, 0)}).refusal.noHeader);
}

// The edition-17 builds take the status word's logarithm unguarded: a word
// of 0 is error 5, and the file is refused rather than half read.
TEST_F(ReopenTest, AStatusWordThatCannotBeReadRefusesTheFile) {
  rules_ = rating::RulesForBuild("ce17cw");
  block_ = handover::Image(*handover::Layout::ForBuild("ce17cw"));
  block_.SetInt("controlWords", {3}, kLine);
  ReopenedPolicy reopened = Rebuild({Header(3, 2), Entry(1, 0, 2, 0), Entry(2, 0, 0, 0)});
  EXPECT_FALSE(reopened.block);
  EXPECT_EQ(reopened.refusal.record, 3);
  EXPECT_EQ(reopened.refusal.why, "cannot be read back (error 5)");
  // The edition-17 table has rows 0..200.
  reopened = Rebuild({Header(3, 2), Entry(201, 0, 2, 0)});
  EXPECT_EQ(reopened.refusal.why, "holds entry number 201, outside 1 to 200");
}

// 205 entries, the most a block holds: 1..205, every odd entry on subline 0
// with the next even one its companion on subline 1 (205 has none), each
// with its text record right behind it: entry e at record 2e, its text at
// 2e + 1; status 1 (2^1 = 2) for all.
TEST_F(ReopenTest, APolicyOfTwoHundredAndFiveEntriesWithCompanions) {
  std::vector<std::string> records{Header(411, 205, {1, 1, 0})};
  std::map<int, Row> rows;
  for (int e = 1; e <= 205; ++e) {
    const bool lead = e % 2 == 1;
    const int subline = lead ? 0 : 1;
    const int link = e == 205 ? 0 : lead ? e + 1 : e - 1;
    records.push_back(Entry(e, subline, 2, link));
    records.push_back(Text(e, subline, 2));
    rows[e] = {2 * e, subline, 1, link, 2 * e + 1};
  }
  ReopenedPolicy reopened = Rebuild(records);
  ASSERT_TRUE(reopened.block) << reopened.refusal.why;
  EXPECT_EQ(reopened.entries, 205);
  ExpectRows(*reopened.block, rows);
}

}  // namespace
}  // namespace glrate::suite
