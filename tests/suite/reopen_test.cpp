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
