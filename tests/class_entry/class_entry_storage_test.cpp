#include "class_entry/class_entry_storage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "handover/layout.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/work_file_records.h"

namespace glrate::class_entry {
namespace {

namespace fs = std::filesystem;
constexpr int kWork = platform::kWorkFileChannel;

std::string Row(const platform::Console& console, int row) {
  std::string text;
  for (int column = 1; column <= platform::Console::kColumns; ++column) {
    text += static_cast<char>(console.At(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ClassEntryStorageTest : public ::testing::Test {
 protected:
  ClassEntryStorageTest()
      : block_(handover::Layout::Get(handover::LayoutId::kEdition18)),
        storage_(block_, channels_, rating::kCe18tx, console_) {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-storage-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    channels_.OpenRandom(kWork, (dir_ / "WORK").string(), rating::kWorkRecordLength, platform::Access::kReadWrite,
                         platform::Missing::kCreate);
    block_.SetInt("policyWords", {kLastRecordNumberWord}, 9);
    block_.SetInt("policyWords", {kEntryGroupSizeWord}, 5);
  }
  ~ClassEntryStorageTest() override {
    channels_.CloseAll();
    fs::remove_all(dir_);
  }

  // An entry in slot k as the entry walk leaves it: number, subline, status
  // in the table, a description, and the companion words.
  void Put(int k, int e, int subline, std::string_view description, int answer = 2, int link = 0,
           int status = 1) {
    block_.SetInt("entryWords", {k, 0}, static_cast<std::int16_t>(e));
    block_.SetInt("entryWords", {k, 1}, static_cast<std::int16_t>(subline));
    block_.SetInt("entryWords", {k, kCompanionAnswerWord}, static_cast<std::int16_t>(answer));
    block_.SetInt("entryWords", {k, kLinkedEntryWord}, static_cast<std::int16_t>(link));
    block_.SetText("entryTexts", {k, 0}, description);
    block_.SetInt("entryRecordTable", {e, kStatusColumn}, static_cast<std::int16_t>(status));
  }
  int Table(int e, int column) const { return block_.Int("entryRecordTable", {e, column}); }
  int LastRecord() const { return block_.Int("policyWords", {kLastRecordNumberWord}); }
  int Word(int k, int j) const { return block_.Int("entryWords", {k, j}); }
  std::int16_t StoredWord(int record, int byte) {
    return platform::ReadLe16(std::string_view(channels_.Get(kWork, record)).substr(byte - 1, 2));
  }
  void PutSix() {
    for (int k = 0; k < 6; ++k) Put(k, k + 1, 2, "Entry " + std::to_string(k + 1));
  }

  fs::path dir_;
  handover::Image block_;
  platform::Channels channels_;
  platform::Console console_;
  ClassEntryStorage storage_;
};

TEST_F(ClassEntryStorageTest, SixEntriesTakeConsecutiveRecordPairs) {
  PutSix();
  storage_.SaveClassEntries();
  for (int e = 1; e <= 6; ++e) {
    EXPECT_EQ(Table(e, kRecordColumn), 8 + 2 * e) << e;
    EXPECT_EQ(Table(e, kTextRecordColumn), 9 + 2 * e) << e;
    EXPECT_EQ(Table(e, kSublineColumn), 2) << e;
    EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 8 + 2 * e)), 7301) << e;
    EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 9 + 2 * e)), 7302) << e;
  }
  EXPECT_EQ(LastRecord(), 21);
  EXPECT_EQ(channels_.Length(kWork), 21 * 640);
  EXPECT_EQ(block_.Int("entryIndex"), 0);
}

TEST_F(ClassEntryStorageTest, DeletedRecordsStayBlankAndAreNeverReused) {
  PutSix();
  storage_.SaveClassEntries();
  block_.SetInt("entryRecordTable", {3, kStatusColumn}, 0);
  storage_.SaveClassEntries();
  EXPECT_EQ(channels_.Get(kWork, 14), rating::DeletedRecord(rating::RecordFlagWord(block_)));
  EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 15)), 0);
  for (int c = 0; c <= kTextRecordColumn; ++c) EXPECT_EQ(Table(3, c), 0) << c;
  EXPECT_EQ(LastRecord(), 21);

  block_.SetInt("policyWords", {kEntryCountWord}, 6);
  storage_.ClearEntryGroup();
  EXPECT_EQ(Word(5, 0), 0);
  const int e = storage_.NewEntryNumber();
  ASSERT_EQ(e, 7);
  Put(0, e, 2, "Entry 7");
  storage_.SaveClassEntries();
  EXPECT_EQ(Table(7, kRecordColumn), 22);
  EXPECT_EQ(Table(7, kTextRecordColumn), 23);
  EXPECT_EQ(LastRecord(), 23);
  EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 14)), 0);

  // The survivors and the new entry read back from their own records.
  storage_.ClearEntryGroup();
  const int entries[] = {1, 2, 4, 5, 6, 7};
  for (int k = 0; k < 6; ++k) block_.SetInt("entryWords", {k, 0}, static_cast<std::int16_t>(entries[k]));
  storage_.LoadEntryGroup();
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(block_.Text("entryTexts", {k, 0}).substr(0, 7), "Entry " + std::to_string(entries[k])) << k;
    EXPECT_EQ(Word(k, 1), 2) << k;
    EXPECT_EQ(Word(k, 2), 1) << k;
  }
}

TEST_F(ClassEntryStorageTest, LongDescriptionReadsBackFromBothRecords) {
  std::string description;
  for (int i = 0; i < 100; ++i) description += static_cast<char>('A' + i % 26);
  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 0);
  Put(0, 1, 2, description, 2, 0, 6);
  storage_.WriteClassEntry();
  storage_.ClearEntryGroup();
  block_.SetInt("entryWords", {0, 0}, 1);
  storage_.LoadEntryGroup();
  EXPECT_EQ(block_.Text("entryTexts", {0, 0}), description + " ");
  EXPECT_EQ(Word(0, 2), 6);
}

// A description that fits the main record still gets its text record, and
// reading appends what the text record gives back: here the one blank of an
// empty tail. A save writes removed entries (status 6) too; with the
// progress display off, no read, write or delete shows anything.
TEST_F(ClassEntryStorageTest, AShortDescriptionKeepsItsTextRecordAndRemovedEntriesAreSaved) {
  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 1);
  Put(0, 1, 2, "Carpentry", 2, 0, 6);
  Put(1, 2, 2, "Masonry", 2, 0, 1);
  storage_.SaveClassEntries();
  EXPECT_EQ(Table(1, kRecordColumn), 10);
  EXPECT_EQ(Table(1, kTextRecordColumn), 11);
  block_.SetInt("entryIndex", {}, 1);
  storage_.DeleteClassEntry();
  storage_.ClearEntryGroup();
  block_.SetInt("entryWords", {0, 0}, 1);
  storage_.LoadEntryGroup();
  EXPECT_EQ(block_.Text("entryTexts", {0, 0}), "Carpentry" + std::string(61, ' ') + " ");
  EXPECT_EQ(Word(0, 2), 6);
  for (int row = 1; row <= platform::Console::kRows; ++row) EXPECT_EQ(Row(console_, row), "") << row;
}

TEST_F(ClassEntryStorageTest, CompanionPairLinkedOnFileAndUnlinkedWhenSublineZeroEntryGoes) {
  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 1);
  Put(0, 1, 0, "Premises", 1, 2);
  Put(1, 2, 1, "Products", 2, 1);
  storage_.SaveClassEntries();
  EXPECT_EQ(Table(1, kLinkColumn), 2);
  EXPECT_EQ(Table(2, kLinkColumn), 1);
  EXPECT_EQ(StoredWord(10, 59), 1);
  EXPECT_EQ(StoredWord(10, 61), 2);
  EXPECT_EQ(StoredWord(12, 61), 1);

  storage_.ClearEntryGroup();
  block_.SetInt("entryWords", {0, 0}, 1);
  block_.SetInt("entryWords", {1, 0}, 2);
  storage_.LoadEntryGroup();
  EXPECT_EQ(Word(0, kCompanionAnswerWord), 1);
  EXPECT_EQ(Word(0, kLinkedEntryWord), 2);
  EXPECT_EQ(Word(1, kLinkedEntryWord), 1);
  EXPECT_EQ(block_.Int("policyWords", {kEntryGroupSizeWord}), 1);

  block_.SetInt("entryRecordTable", {1, kStatusColumn}, 0);
  storage_.SaveClassEntries();
  EXPECT_EQ(Word(1, kCompanionAnswerWord), 2);
  EXPECT_EQ(Word(1, kLinkedEntryWord), 0);
  EXPECT_EQ(StoredWord(12, 59), 2);
  EXPECT_EQ(StoredWord(12, 61), 0);
  EXPECT_EQ(Table(2, kLinkColumn), 0);
  EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 10)), 0);
  EXPECT_EQ(LastRecord(), 13);
}

TEST_F(ClassEntryStorageTest, DeletingTheSublineOneCompanionPatchesItsPartnersRecord) {
  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 1);
  Put(0, 1, 0, "Premises", 1, 2);
  Put(1, 2, 1, "Products", 2, 1);
  storage_.SaveClassEntries();
  const std::string before = channels_.Get(kWork, 10);
  block_.SetInt("entryIndex", {}, 1);
  storage_.DeleteClassEntry();
  const std::string after = channels_.Get(kWork, 10);
  EXPECT_EQ(StoredWord(10, 59), 2);
  EXPECT_EQ(StoredWord(10, 61), 0);
  // Only the two words change; the rest of the partner's record stands.
  EXPECT_EQ(after.substr(0, 58), before.substr(0, 58));
  EXPECT_EQ(after.substr(62), before.substr(62));
  EXPECT_EQ(Table(1, kLinkColumn), 0);
  EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 12)), 0);
  EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 13)), 0);
}

TEST_F(ClassEntryStorageTest, SaveAfterAPartialGroupSkipsEmptySlots) {
  Put(0, 1, 2, "One");
  Put(1, 2, 2, "Two");
  Put(3, 3, 2, "Three");
  block_.SetInt("entryIndex", {}, 3);
  storage_.SaveClassEntries();
  EXPECT_EQ(Table(1, kRecordColumn), 10);
  EXPECT_EQ(Table(2, kRecordColumn), 12);
  EXPECT_EQ(Table(3, kRecordColumn), 14);
  EXPECT_EQ(Table(3, kTextRecordColumn), 15);
  EXPECT_EQ(LastRecord(), 15);
  EXPECT_EQ(block_.Int("entryIndex"), 0);
}

TEST_F(ClassEntryStorageTest, DiskFullInTheMiddleOfASaveLeavesWrittenRecordsReadable) {
  PutSix();
  channels_.Faults().Arm(platform::FaultKind::kWrite, 5, 61);
  try {
    storage_.SaveClassEntries();
    FAIL() << "the fifth write went through";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.Number(), 61);
  }
  // Entry 3's record number was taken before its write failed and stays spent.
  EXPECT_EQ(Table(3, kRecordColumn), 14);
  EXPECT_EQ(Table(3, kTextRecordColumn), 0);
  EXPECT_EQ(LastRecord(), 14);
  EXPECT_EQ(Table(4, kRecordColumn), 0);
  EXPECT_EQ(channels_.Length(kWork), 13 * 640);

  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 1);
  storage_.ClearEntryGroup();
  block_.SetInt("entryWords", {0, 0}, 1);
  block_.SetInt("entryWords", {1, 0}, 2);
  storage_.LoadEntryGroup();
  EXPECT_EQ(block_.Text("entryTexts", {0, 0}).substr(0, 7), "Entry 1");
  EXPECT_EQ(block_.Text("entryTexts", {1, 0}).substr(0, 7), "Entry 2");
  EXPECT_EQ(rating::RecordCodeOf(channels_.Get(kWork, 13)), 7302);
}

TEST_F(ClassEntryStorageTest, GroupCutNeverEmptiesAOneSlotGroup) {
  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 1);
  Put(1, 1, 0, "Premises", 1, 2);
  block_.SetInt("entryIndex", {}, 1);
  storage_.WriteClassEntry();
  block_.SetInt("stepWords", {step_word::runningEntry}, 8);
  storage_.LoadEntryGroup();
  EXPECT_EQ(block_.Int("policyWords", {kEntryGroupSizeWord}), 0);
  EXPECT_EQ(block_.Int("stepWords", {step_word::runningEntry}), 7);

  block_.SetInt("entryWords", {0, 0}, 1);
  storage_.LoadEntryGroup();
  EXPECT_EQ(block_.Int("policyWords", {kEntryGroupSizeWord}), 0);
  EXPECT_EQ(block_.Int("stepWords", {step_word::runningEntry}), 7);
}

TEST_F(ClassEntryStorageTest, UnwrittenEntryDeletesWithoutTrace) {
  block_.SetInt("stepWords", {step_word::progressDisplay}, 1);
  block_.SetText("substText", {30}, "Deleting");
  Put(0, 1, 2, "Never written");
  storage_.DeleteClassEntry();
  EXPECT_EQ(LastRecord(), 9);
  EXPECT_EQ(channels_.Length(kWork), 0);
  EXPECT_EQ(Row(console_, 1), "");
}

TEST_F(ClassEntryStorageTest, StatusLineShowsTheWriteTitleOnlyWhenAsked) {
  block_.SetText("substText", {31}, "Writing");
  block_.SetInt("policyWords", {kEntryGroupSizeWord}, 0);
  Put(0, 1, 2, "Shown");
  storage_.WriteClassEntry();
  EXPECT_EQ(Row(console_, 1), "");
  block_.SetInt("stepWords", {step_word::progressDisplay}, 1);
  console_.Locate(1, 1);
  storage_.WriteClassEntry();
  EXPECT_EQ(Row(console_, 1).substr(0, 7), "Writing");
  EXPECT_EQ(LastRecord(), 11);
}

TEST_F(ClassEntryStorageTest, FullEntryTableRefusesANewEntryOnScreen) {
  block_.SetInt("policyWords", {kEntryCountWord}, 204);
  EXPECT_EQ(storage_.NewEntryNumber(), 205);
  EXPECT_EQ(storage_.NewEntryNumber(), 0);
  EXPECT_EQ(block_.Int("policyWords", {kEntryCountWord}), 205);
  EXPECT_EQ(Row(console_, kMessageRow), kEntryTableFullMessage);
}

// The older New Jersey build takes the second-column switch, and its writer
// and reader pass the same one: with secondColumnFlag set, column 2 of a
// subline-2 entry goes into bytes 474-565 and reads back; with it clear,
// those bytes stay blank and column 2 reads as 0 (a reader that took them
// would find the tiny value of four blanks).
TEST(OlderNewJerseyStorageTest, TheSecondColumnOfASublineTwoRecordFollowsTheSwitch) {
  const fs::path dir = fs::temp_directory_path() / ("glrate-storage-qz-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    handover::Image block(*handover::Layout::ForBuild("ce17qz"));
    platform::Channels channels;
    platform::Console console;
    fs::remove(dir / "WORK");
    channels.OpenRandom(kWork, (dir / "WORK").string(), rating::kWorkRecordLength, platform::Access::kReadWrite,
                        platform::Missing::kCreate);
    ClassEntryStorage storage(block, channels, rating::kCe17qz, console);
    block.SetInt("policyWords", {kLastRecordNumberWord}, 1);
    block.SetInt("policyWords", {kEntryGroupSizeWord}, 0);
    block.SetInt("secondColumnFlag", {}, static_cast<std::int16_t>(flag));
    block.SetInt("entryWords", {0, 0}, 1);
    block.SetInt("entryWords", {0, 1}, 2);
    block.SetInt("entryRecordTable", {1, kStatusColumn}, 1);
    // Row r holds 2 to the r; row 5 is -32.
    for (int r = 0; r <= 22; ++r) {
      block.SetReal("FactorMatrix", {0, 2, r}, r == 5 ? -32.0f : static_cast<float>(1 << r));
    }
    storage.SaveClassEntries();
    ASSERT_EQ(block.Int("entryRecordTable", {1, kRecordColumn}), 2);
    const std::string record = channels.Get(kWork, 2);
    ASSERT_EQ(rating::RecordCodeOf(record), 7301);
    // In MBF, 2 to the r is 0.5 x 2 to the (r + 1): exponent byte 0x81 + r,
    // no mantissa bits; -32 has exponent 0x86 and the sign bit in byte 3.
    std::string expected;
    for (int r = 0; r <= 22; ++r) {
      expected += std::string(2, '\0') + (r == 5 ? '\x80' : '\0') + static_cast<char>(0x81 + r);
    }
    if (flag == 0) expected = std::string(92, ' ');
    EXPECT_EQ(record.substr(473, 92), expected);

    // This build's group clear leaves column 2 as it is: it is emptied here
    // so that what the read puts there shows.
    storage.ClearEntryGroup();
    for (int r = 0; r <= 22; ++r) block.SetReal("FactorMatrix", {0, 2, r}, 0.0f);
    block.SetInt("entryWords", {0, 0}, 1);
    block.SetInt("entryIndex", {}, 0);
    storage.ReadClassEntry();
    for (int r = 0; r <= 22; ++r) {
      const float written = r == 5 ? -32.0f : static_cast<float>(1 << r);
      EXPECT_EQ(block.Real("FactorMatrix", {0, 2, r}), flag == 1 ? written : 0.0f) << r;
    }
    channels.CloseAll();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace glrate::class_entry
