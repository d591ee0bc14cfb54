// The subline entry walk in the test process, on the sample's block and
// files and a real work file, with the rate chain's fields as doubles. The
// sample rates without return premium (returnPremiumMode -1) a full-term
// policy (policyKind 3), so new entries and sublines take status 1; its
// date is "011595" and its group size 5.
#include "class_entry/entry_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "class_entry/class_entry_storage.h"
#include "class_entry/step_words.h"
#include "entry_support.h"
#include "platform/mbf.h"
#include "rating/working_set.h"

namespace glrate::class_entry {
namespace {

namespace ww = rating::working_word;
namespace wr = rating::working_real;
using ::testing::HasSubstr;

// A new premises entry of sample class 10010 (taken without prompt 34, its
// description and premium base from the file): location 0, no suffix,
// territory 1, gross sales 5000, then the companion answer.
std::string PremisesEntry(const char* companion) {
  return std::string("10010<Enter><Enter><Enter>15000<Enter>") + companion;
}
// Its companion: territory 1 again, the amount taken over with Enter.
const std::string kCompanion = "1<Enter>";

class EntryWalkTest : public EntryProgramTest {
 protected:
  int Table(int e, int column) { return B().Int("entryRecordTable", {e, column}); }
  int Policy(int w) { return B().Int("policyWords", {w}); }
  int Count(int s) { return B().Int("sublineResultWords", {s, 3}); }
  int Step(int w) { return B().Int("stepWords", {w}); }
  // A word of the work file's record r (bytes 1-based as the record layout
  // counts them).
  int RecordWord(int r, int byte) {
    const std::string file = test_support::Slurp(dir_ / "data" / "G0100001");
    const std::size_t at = static_cast<std::size_t>(r - 1) * 640 + byte - 1;
    if (at + 2 > file.size()) return -99999;
    return platform::ReadLe16(std::string_view(file).substr(at, 2));
  }
};

// Page 1 numbers slots 0..2 from entryCount + 1; the entry and its companion
// become entries 1 and 2, linked both ways, and the two free slots after the
// entry are renumbered 3 and 4. F2 at the next prompt 120 ends the walk: the
// page is written (records 2 and 3 for entry 1, 4 and 5 for entry 2), and
// both sublines are marked set up.
TEST_F(EntryWalkTest, AnEntryAndItsCompanionBecomeEntriesOneAndTwo) {
  Start(PremisesEntry("1") + kCompanion + "<F2>");
  ASSERT_TRUE(Run(SublineClassEntries));
  EXPECT_EQ(Policy(kEntryCountWord), 2);
  EXPECT_EQ(Policy(34), 2);
  EXPECT_EQ(Count(0), 1);
  EXPECT_EQ(Count(1), 1);
  EXPECT_EQ(B().Int("entryWords", {1, 0}), 3);
  EXPECT_EQ(B().Int("entryWords", {2, 0}), 4);
  // entry: record, subline, status, link, text record
  EXPECT_EQ(Table(1, 0), 2);
  EXPECT_EQ(Table(1, 1), 0);
  EXPECT_EQ(Table(1, 2), 1);
  EXPECT_EQ(Table(1, 3), 2);
  EXPECT_EQ(Table(1, 4), 3);
  EXPECT_EQ(Table(2, 0), 4);
  EXPECT_EQ(Table(2, 1), 1);
  EXPECT_EQ(Table(2, 2), 1);
  EXPECT_EQ(Table(2, 3), 1);
  EXPECT_EQ(Table(2, 4), 5);
  EXPECT_EQ(Policy(kLastRecordNumberWord), 5);
  // The records: code, entry number, subline, 2^status; companion answer and
  // link at bytes 59 and 61.
  EXPECT_EQ(RecordWord(2, 1), 7101);
  EXPECT_EQ(RecordWord(2, 3), 1);
  EXPECT_EQ(RecordWord(2, 7), 2);
  EXPECT_EQ(RecordWord(2, 59), 1);
  EXPECT_EQ(RecordWord(2, 61), 2);
  EXPECT_EQ(RecordWord(4, 1), 7201);
  EXPECT_EQ(RecordWord(4, 3), 2);
  EXPECT_EQ(RecordWord(4, 5), 1);
  EXPECT_EQ(RecordWord(4, 61), 1);
  // The companion takes the premises entry's answers with words 12 and 13 2.
  EXPECT_EQ(RecordWord(4, 9 + 2 * (ww::transitionAnswer - 3)), 2);
  EXPECT_EQ(RecordWord(4, 9 + 2 * (ww::exclusionAnswer - 3)), 2);
  EXPECT_EQ(RecordWord(4, 9 + 2 * (ww::ratingStepMask - 3)), -1);
  // The end of the walk.
  EXPECT_EQ(Policy(0), 1);
  EXPECT_EQ(Policy(1), 1);
  EXPECT_EQ(Policy(2), 0);
  EXPECT_EQ(Step(step_word::selectionMask), 3);
  EXPECT_EQ(B().Text("policyTexts", {0}), "011595");
  EXPECT_EQ(B().Text("policyTexts", {1}), "011595");
  EXPECT_EQ(Step(step_word::sublineSetupDone), 1);
  EXPECT_EQ(B().Text("replyText"), "");
  EXPECT_EQ(B().Text("entryTexts", {0, 3}), "011595");
}

// Back from the next slot the entry is entered at its last step: the
// companion's steps from 8 down (F1 at its amount and territory), then the
// entry's fields from 14, where the answer 2 removes the companion: it is
// the newest entry, so its number is given back and the counters drop.
TEST_F(EntryWalkTest, AnsweringNoAfterTheCompanionWasMadeGivesItsNumberBack) {
  Start(PremisesEntry("1") + kCompanion + "<F1><F1><F1>2<F2>");
  ASSERT_TRUE(Run(SublineClassEntries));
  EXPECT_EQ(Policy(kEntryCountWord), 1);
  EXPECT_EQ(Policy(34), 1);
  EXPECT_EQ(Count(0), 1);
  EXPECT_EQ(Count(1), 0);
  EXPECT_EQ(Table(2, 2), 0);
  EXPECT_EQ(Table(2, 0), 0);  // never written: the page was not left before
  EXPECT_EQ(Table(1, 3), 0);
  EXPECT_EQ(RecordWord(2, 59), 2);
  EXPECT_EQ(RecordWord(2, 61), 0);
  EXPECT_EQ(Policy(kLastRecordNumberWord), 3);
  EXPECT_EQ(Policy(1), 0);  // products has no entries: not marked
  EXPECT_EQ(Step(step_word::selectionMask), 1);
}

TEST_F(EntryWalkTest, F1AtTheFirstClassificationPromptEndsTheWalkDone) {
  Start("<F1>");
  B().SetInt("actionNumber", {}, 4);
  ASSERT_TRUE(Run(SublineClassEntries));
  EXPECT_EQ(B().Text("replyText"), "");
  EXPECT_EQ(Step(step_word::sublineSetupDone), 1);
  EXPECT_EQ(Policy(0), 0);
  EXPECT_EQ(Step(step_word::policyChangeWord), 8);  // bit 3: the walk ran as action 4
}

// Subline 1 with entries 3, 5 and 8 of 9: a walk begins with new slots 10 to
// 15; forward from a page the numbers go on after its highest; back from a
// page the subline's entries below its first number fill the last slots.
TEST_F(EntryWalkTest, PagesAreNumberedInEntryOrder) {
  B().SetInt("sublineIndex", {}, 1);
  B().SetInt("policyWords", {kEntryCountWord}, 9);
  for (int e : {3, 5, 8}) {
    B().SetInt("entryRecordTable", {e, kSublineColumn}, 1);
    B().SetInt("entryRecordTable", {e, kStatusColumn}, 1);
  }
  Start("");
  EntryWalk walk(*program_);
  B().SetInt("pageStart", {}, 1);
  B().SetInt("pageLastSlot", {}, 5);
  walk.SetUpPage();
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(B().Int("entryWords", {k, 0}), 10 + k) << k;

  B().SetInt("pageStart", {}, 7);
  walk.SetUpPage();  // forward from 10..15
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(B().Int("entryWords", {k, 0}), 16 + k) << k;

  B().SetText("replyText", {}, "|1");
  walk.SetUpPage();  // back from 16..21
  const int back[] = {0, 0, 0, 3, 5, 8};
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(B().Int("entryWords", {k, 0}), back[k]) << k;
}

// On premises/operations a page places each entry's companion beside it.
TEST_F(EntryWalkTest, APremisesPageHoldsItsEntriesCompanions) {
  B().SetInt("policyWords", {kEntryCountWord}, 4);
  B().SetInt("entryRecordTable", {1, kLinkColumn}, 2);
  B().SetInt("entryRecordTable", {2, kSublineColumn}, 1);
  B().SetInt("entryRecordTable", {3, kLinkColumn}, 0);
  B().SetInt("entryRecordTable", {4, kSublineColumn}, 1);
  Start("");
  EntryWalk walk(*program_);
  B().SetInt("pageStart", {}, 4);
  B().SetInt("pageLastSlot", {}, 2);
  B().SetInt("entryWords", {0, 0}, 5);
  B().SetText("replyText", {}, "|1");
  walk.SetUpPage();
  const int slots[] = {0, 1, 3, 0, 2, 0};
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(B().Int("entryWords", {k, 0}), slots[k]) << k;
}

// No number is handed out past the table's last row (205 in edition 18).
TEST_F(EntryWalkTest, NoProvisionalNumberPassesTheTablesLastRow) {
  B().SetInt("policyWords", {kEntryCountWord}, 203);
  B().SetInt("sublineIndex", {}, 1);
  Start("");
  EntryWalk walk(*program_);
  B().SetInt("pageStart", {}, 1);
  B().SetInt("pageLastSlot", {}, 5);
  walk.SetUpPage();
  const int slots[] = {204, 205, 0, 0, 0, 0};
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(B().Int("entryWords", {k, 0}), slots[k]) << k;
}

// With the table full a new entry is not committed: the rater is told, and
// the walk ends with what it had.
TEST_F(EntryWalkTest, AFullEntryTableEndsTheWalkWithoutTheNewEntry) {
  B().SetInt("policyWords", {kEntryCountWord}, 205);
  Start("10010<Enter><Enter><Enter>15000<Enter>2x");
  ASSERT_TRUE(Run(SublineClassEntries));
  EXPECT_THAT(Screens(), HasSubstr("No room for another class entry on this policy."));
  EXPECT_EQ(Policy(kEntryCountWord), 205);
  EXPECT_EQ(Policy(kLastRecordNumberWord), 1);
  EXPECT_EQ(Count(0), 0);
}

// A stored entry committed again with an answer changed is rated again in
// full (RatingStepMask all bits) and, carried from the term before (status
// 3 or 4), becomes changed (5), unless the policy has no return premium; with
// the same answers it keeps its mask and status.
TEST_F(EntryWalkTest, AStoredEntryAnsweredDifferentlyIsRatedAgain) {
  const struct {
    int mode;
    int status;
    int location;
    int statusAfter;
    int maskAfter;
  } cases[] = {{0, 3, 7, 5, -1}, {0, 4, 7, 5, -1}, {0, 3, 0, 3, 0x10}, {-1, 3, 7, 3, -1}, {0, 2, 7, 2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.status) + " " + std::to_string(c.location));
    UseBuild("ce18la");
    B().SetInt("returnPremiumMode", {}, static_cast<std::int16_t>(c.mode));
    B().SetInt("policyWords", {kEntryCountWord}, 1);
    B().SetInt("entryWords", {0, 0}, 1);
    B().SetInt("entryWords", {0, 2}, static_cast<std::int16_t>(c.status));
    B().SetInt("entryWords", {0, ww::ratingStepMask}, 0x10);
    B().SetReal("entryReals", {0, wr::classCode}, 10010);
    B().SetInt("entryRecordTable", {1, kStatusColumn}, static_cast<std::int16_t>(c.status));
    Start("");
    EntryWalk walk(*program_);
    B().SetInt("pageLastSlot", {}, 2);
    walk.KeepPageAnswers();
    B().SetInt("entryIndex", {}, 0);
    program_->LoadWorkingEntry();
    B().SetInt("workingWords", {ww::locationNumber}, static_cast<std::int16_t>(c.location));
    EXPECT_TRUE(walk.CommitWorkingEntry());
    EXPECT_EQ(B().Int("entryRecordTable", {1, kStatusColumn}), c.statusAfter);
    EXPECT_EQ(B().Int("entryWords", {0, ww::ratingStepMask}), c.maskAfter);
    EXPECT_EQ(B().Int("entryIndex"), 1);
    EXPECT_EQ(Policy(kEntryCountWord), 1);
  }
}

// A new entry's status: 2 with return premium, 1 without; a mode that is
// not a truth value is refused.
TEST_F(EntryWalkTest, ANewEntrysStatusFollowsTheReturnPremiumMode) {
  const struct {
    int mode;
    int status;
  } cases[] = {{0, 2}, {-1, 1}};
  for (const auto& c : cases) {
    UseBuild("ce18la");
    B().SetInt("returnPremiumMode", {}, static_cast<std::int16_t>(c.mode));
    B().SetInt("entryWords", {0, 0}, 1);
    Start("");
    EntryWalk walk(*program_);
    program_->LoadWorkingEntry();
    EXPECT_TRUE(walk.CommitWorkingEntry());
    EXPECT_EQ(B().Int("entryRecordTable", {1, kStatusColumn}), c.status);
    EXPECT_EQ(B().Int("entryWords", {0, ww::ratingStepMask}), -1);
    EXPECT_EQ(B().Text("entryTexts", {0, 3}), "011595");
  }
  UseBuild("ce18la");
  B().SetInt("returnPremiumMode", {}, 1);
  Start("");
  EntryWalk walk(*program_);
  program_->LoadWorkingEntry();
  EXPECT_EQ(test_support::ErrorOf([&] { walk.CommitWorkingEntry(); }), 5);
}

// The end of a walk on a subline without entries: edition 18 counts the
// step as done; the NE edition-17 and older New Jersey builds keep the F1
// code and mark nothing. A subline with entries is marked by the policy
// kind in edition 18 and by the return premium mode there.
TEST_F(EntryWalkTest, TheEndOfTheWalkPerBuild) {
  const struct {
    const char* build;
    int entries;
    int kind;
    int mode;
    const char* reply;
    int done;
    int status;
    int changeWord;
  } cases[] = {
      {"ce18la", 0, 3, 0, "", 1, 0, 8},     {"ce17ne", 0, 3, 0, "|1", 0, 0, 0},
      {"ce17qz", 0, 3, 0, "|1", 0, 0, 0},   {"ce17cw", 0, 3, 0, "", 1, 0, 8},
      {"ce18la", 2, 3, 0, "", 1, 1, 8},     {"ce18la", 2, 1, 0, "", 1, 2, 8},
      {"ce17ne", 2, 3, 0, "", 1, 2, 8},     {"ce17ne", 2, 1, -1, "", 1, 1, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " entries " + std::to_string(c.entries));
    UseBuild(c.build);
    B().SetInt("sublineIndex", {}, 2);
    B().SetInt("sublineResultWords", {2, 3}, static_cast<std::int16_t>(c.entries));
    B().SetInt("policyKind", {}, static_cast<std::int16_t>(c.kind));
    B().SetInt("returnPremiumMode", {}, static_cast<std::int16_t>(c.mode));
    B().SetInt("actionNumber", {}, 4);
    B().SetText("replyText", {}, "|1");
    Start("", *rating::RulesForBuild(c.build));
    EntryWalk walk(*program_);
    walk.EndOfWalk();
    EXPECT_EQ(B().Text("replyText"), c.reply);
    EXPECT_EQ(Step(step_word::sublineSetupDone), c.done);
    EXPECT_EQ(Policy(2), c.status);
    EXPECT_EQ(Step(step_word::selectionMask), c.entries ? 4 : 0);
    EXPECT_EQ(Step(step_word::policyChangeWord), c.changeWord);
  }
}

TEST_F(EntryWalkTest, APremisesWalkNeedsAPageOfTwoSlots) {
  B().SetInt("policyWords", {kEntryGroupSizeWord}, 0);
  Start("");
  EXPECT_EQ(test_support::ErrorOf([&] { SublineClassEntries(*program_); }), 5);
  B().SetInt("policyWords", {kEntryGroupSizeWord}, 6);
  EXPECT_EQ(test_support::ErrorOf([&] { SublineClassEntries(*program_); }), 9);
}

}  // namespace
}  // namespace glrate::class_entry

namespace glrate::class_entry {
namespace {

// A stored entry carried from the term before (status 3) is walked to
// again from the page after it and its fields are answered: alike, it stays
// as it was (its texts read back padded and its class data read anew count
// for nothing); with the location changed it becomes changed (5).
TEST_F(EntryWalkTest, AStoredEntryWalkedToAgainIsChangedOnlyByADifferentAnswer) {
  const struct {
    const char* location;
    int status;
  } cases[] = {{"<Enter>", 3}, {"9<Enter>", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    UseBuild("ce18la");
    std::filesystem::remove(dir_ / "data" / "G0100001");
    Start(PremisesEntry("2") + "<F2>");
    ASSERT_TRUE(Run(SublineClassEntries));
    ASSERT_EQ(Table(1, kStatusColumn), 1);
    B().SetInt("entryRecordTable", {1, kStatusColumn}, 3);
    B().SetInt("returnPremiumMode", {}, 0);
    Start(std::string("<Enter>") + c.location + "<Enter>1<Enter>2");
    EntryWalk walk(*program_);
    B().SetInt("pageStart", {}, 4);
    B().SetInt("pageLastSlot", {}, 2);
    B().SetInt("entryWords", {0, 0}, 2);
    B().SetText("replyText", {}, "|1");
    walk.SetUpPage();
    ASSERT_EQ(B().Int("entryWords", {2, 0}), 1);
    program_->LoadEntryGroup();
    walk.KeepPageAnswers();
    B().SetText("replyText", {}, "|1");
    ASSERT_TRUE(Run([&](ClassEntryProgram&) { walk.WalkClassEntries(); }));
    EXPECT_EQ(Table(1, kStatusColumn), c.status);
    EXPECT_EQ(B().Int("entryIndex"), 3);
  }
}

}  // namespace
}  // namespace glrate::class_entry

namespace glrate::class_entry {
namespace {

// A premises/operations page holds as many entries as it has companion
// slots, so that every companion lies in the group: with group size 4 two
// entries (slots 0-1, companions 2-3), with 5 three; other sublines take the
// whole group.
TEST_F(EntryWalkTest, APageHasRoomForEveryCompanion) {
  const struct {
    int subline, groupSize, last;
  } cases[] = {{0, 5, 2}, {0, 4, 1}, {0, 1, 0}, {1, 4, 4}, {2, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.subline) + " " + std::to_string(c.groupSize));
    UseBuild("ce18la");
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(c.subline));
    B().SetInt("policyWords", {kEntryGroupSizeWord}, static_cast<std::int16_t>(c.groupSize));
    Start("<F1>");
    ASSERT_TRUE(Run(SublineClassEntries));
    EXPECT_EQ(B().Int("pageLastSlot"), c.last);
    for (int k = 0; k <= c.last; ++k) EXPECT_EQ(B().Int("entryWords", {k, 0}), 1 + k);
  }
}

}  // namespace
}  // namespace glrate::class_entry

namespace glrate::class_entry {
namespace {

// A companion removed by the answer 2 when it is not the newest entry keeps
// its number (entry 3 came after it), but no longer counts as an entry in
// use: the active and products counts drop with its status. Back from slot
// 2: F1 at prompt 120, then F1 back over entry 3's fields (132, 48, 38, 143,
// 37) to its prompt 120, F1 there, F1 back over the companion's amount and
// territory, and 2 at entry 1's prompt 132.
TEST_F(EntryWalkTest, AStoredCompanionRemovedNoLongerCounts) {
  Start(PremisesEntry("1") + kCompanion + PremisesEntry("2") + "<F1>" + "<F1><F1><F1><F1><F1>" + "<F1>" +
        "<F1><F1>" + "2" + "<F2>");
  ASSERT_TRUE(Run(SublineClassEntries));
  EXPECT_EQ(Policy(kEntryCountWord), 3);
  EXPECT_EQ(Policy(34), 2);
  EXPECT_EQ(Count(0), 2);
  EXPECT_EQ(Count(1), 0);
  EXPECT_EQ(Table(2, kStatusColumn), 0);
  EXPECT_EQ(Table(1, kLinkColumn), 0);
  EXPECT_EQ(Table(3, kStatusColumn), 1);
  EXPECT_EQ(Policy(1), 0);  // products has no entry in use: not marked
}

}  // namespace
}  // namespace glrate::class_entry
