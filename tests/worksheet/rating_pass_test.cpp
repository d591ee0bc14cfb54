#include "worksheet/rating_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "pass_fixture.h"
#include "platform/runtime_error.h"
#include "rating/policy_records.h"
#include "worksheet/saved_results.h"
#include "worksheet/subline_totals.h"

namespace glrate::worksheet::test {
namespace {

using test_support::ErrorOf;

// A small endorsement worked out by hand. Every entry has premium-base code
// 4 (per 100 units), factors 1 but its rate and exposure, and mask 0, so
// its factors stay and only its premium is computed again:
//   premium F(16,0) = RoundMinOne(RoundWholeAbs(rate x exposure / 100)),
//   minimum F(16,1) = the minimum rate.
// E1 subline 0: 2.5 x 10000 / 100 = 250, minimum 100, prior 200.
// E2 subline 0: 1.25 x 5000 / 100 = 62.5 -> 63 (the 0.5001 half), minimum
//    150 (the subline minimum, entry 2), prior 0.
//    Subline 0: premium 313 > minimum 150: total 313, flag 1.
// E3 subline 1: 0.75 x 10000 / 100 = 75, minimum 250 (entry 3), prior 300.
// E4 subline 1, status 4: 50, minimum 120, prior 60. Its return rows are
//    cleared but row 19.
// E5 subline 1, status 7: not priced; rows 17..22 cleared, prior too.
//    Subline 1: premium 125 < minimum 250: total 250, flag 2 ("MP").
// Second pass, term factor 0.5, RP = INT(F20 x 0.5 + 0.5):
// E1 F18 = 250 + 0, F20 = 50, RP 25.  E2 F18 = 63, F20 = 63, RP INT(32) = 32.
// E3 holds the minimum: F18 = 250, F17 = 250 - 75 = 175, F20 = -50,
//    RP INT(-24.5) = -25.
// E4 not the holder: F17 = F18 = 0, F20 = -60, RP INT(-29.5) = -30; a
//    status-4 entry with an RP becomes 5, and so does subline 1 (was 4).
// E5 F20 = 0, RP 0.
// totals(3) = 57, (7) = -55, (28) = 2; (32) = 313 + 250 = 563; coverage
// line 3: premium 40, change -10, so (34) = 40, (30) = -10; with (33) = 100
// and (29) = 5: (35) = 703, (31) = 2 + 5 - 10 = -3, outside 140.
class EndorsementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.block.SetInt("policyWords", {0}, 1);
    f.block.SetInt("policyWords", {1}, 4);
    f.block.SetInt("policyWords", {11}, 4);
    f.block.SetText("termFactorText", {}, Mbf(0.5f));
    f.block.SetInt("policyWords", {35}, 1);  // groups of two
    f.block.SetInt("startGroupSize", {}, 1);
    f.block.SetReal("totals", {33}, 100.0f);
    f.block.SetReal("totals", {29}, 5.0f);
    f.block.SetReal("coverageAmounts", {0, 3}, 40.0f);
    f.block.SetReal("coverageAmounts", {1, 3}, -10.0f);
    f.block.SetText("coverageNames", {3}, "FIRE LEGAL");
    f.block.SetText("memoText", {}, "NOTE");
    f.block.SetInt("stepWords", {86}, 1);  // policyExtraFlag
    f.Store({.entry = 1, .subline = 0, .rate = 2.5f, .exposure = 10000, .minimumRate = 100, .prior = 200});
    f.Store({.entry = 2, .subline = 0, .rate = 1.25f, .exposure = 5000, .minimumRate = 150});
    f.Store({.entry = 3, .subline = 1, .rate = 0.75f, .exposure = 10000, .minimumRate = 250, .prior = 300});
    f.Store({.entry = 4, .subline = 1, .status = 4, .rate = 0.5f, .exposure = 10000, .minimumRate = 120, .prior = 60});
    f.Store({.entry = 5, .subline = 1, .status = 7, .rate = 1, .exposure = 1000, .minimumRate = 10, .prior = 40});
    for (int e = 1; e <= 5; ++e) before[e] = f.Record(f.RecordOf(e));
    f.WritePolicyFile();
  }

  // The record as stored before the pass, with the fields the pass changes
  // as worked out above.
  struct Changed {
    int status;
    bool dated;
    bool priced;
    float premium, rate, minimum;
    float f17, f18, prior, f20, f21, f22;
  };
  std::string Expected(int e, const Changed& c) {
    std::string r = before[e];
    Patch(r, 7, Word(1 << c.status));
    if (c.priced) Patch(r, 25, Word(2));  // word 11: the entry has an exposure
    if (c.dated) Patch(r, 214, "960315");
    if (c.priced) {
      for (int row : {9, 11}) Patch(r, 270 + 4 * row, Mbf(c.rate));
      for (int row : {14, 16}) Patch(r, 270 + 4 * row, Mbf(c.premium));
      Patch(r, 362 + 4 * 9, Mbf(c.minimum));
      for (int row : {11, 14, 16}) Patch(r, 362 + 4 * row, Mbf(c.minimum));
    }
    Patch(r, 270 + 4 * 17, Mbf(c.f17));
    Patch(r, 270 + 4 * 18, Mbf(c.f18));
    Patch(r, 270 + 4 * 19, Mbf(c.prior));
    Patch(r, 270 + 4 * 20, Mbf(c.f20));
    Patch(r, 270 + 4 * 21, Mbf(c.f21));
    Patch(r, 270 + 4 * 22, Mbf(c.f22));
    return r;
  }

  PassFixture f;
  std::string before[6];
};

TEST_F(EndorsementTest, TotalsMinimumsAndReturnPremiums) {
  RecomputePremiums(f.ctx, f.storage);
  const std::pair<int, float> totals[] = {
      {0, 313}, {1, 150}, {2, 313}, {3, 57},  {4, 125}, {5, 250},  {6, 250}, {7, -55}, {8, 0},
      {10, 0},  {11, 0},  {17, 150}, {18, 250}, {20, 0}, {28, 2}, {30, -10}, {31, -3}, {32, 563},
      {34, 40}, {35, 703}};
  for (auto [i, value] : totals) EXPECT_EQ(f.Total(i), value) << "totals " << i;
  EXPECT_EQ(f.block.Real("outsidePremiumTotal"), 140.0f);
  EXPECT_EQ(f.block.Int("sublineResultWords", {0, 1}), 1);
  EXPECT_EQ(f.block.Int("sublineResultWords", {1, 1}), 2);
  EXPECT_EQ(f.block.Int("sublineResultWords", {0, 7}), 2);
  EXPECT_EQ(f.block.Int("sublineResultWords", {1, 7}), 3);
  EXPECT_EQ(f.block.Int("policyWords", {1}), 5);
  EXPECT_EQ(f.block.Int("entryRecordTable", {4, 2}), 5);
  EXPECT_EQ(f.block.Int("entryRecordTable", {5, 2}), 7);
  EXPECT_EQ(f.block.Int("policyWords", {28}), 2);
  EXPECT_EQ(f.block.Int("policyWords", {24}), 3);  // coverage form 1
  EXPECT_EQ(f.block.Int("policyWords", {25}), 1);  // limits kind 1
  EXPECT_EQ(f.block.Int("policyWords", {26}), 9);  // both modification factors 1
  EXPECT_EQ(f.block.Int("policyWords", {35}), 1);  // the group size as it started
}

TEST_F(EndorsementTest, EveryEntryRecordHoldsItsPremiumAndReturnPremium) {
  RecomputePremiums(f.ctx, f.storage);
  EXPECT_EQ(f.Record(f.RecordOf(1)), Expected(1, {1, true, true, 250, 2.5f, 100, 0, 250, 200, 50, 0.5f, 25}));
  EXPECT_EQ(f.Record(f.RecordOf(2)), Expected(2, {1, true, true, 63, 1.25f, 150, 0, 63, 0, 63, 0.5f, 32}));
  EXPECT_EQ(f.Record(f.RecordOf(3)), Expected(3, {1, true, true, 75, 0.75f, 250, 175, 250, 300, -50, 0.5f, -25}));
  EXPECT_EQ(f.Record(f.RecordOf(4)), Expected(4, {5, true, true, 50, 0.5f, 120, 0, 0, 60, -60, 0.5f, -30}));
  EXPECT_EQ(f.Record(f.RecordOf(5)), Expected(5, {7, false, false, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0}));
  // No entry record was added or moved: entries 1..5 at 2..11.
  EXPECT_EQ(f.RecordOf(5), 10);
}

TEST_F(EndorsementTest, SavedResultsWriteTheFourRecordsAndPatchThePolicyFile) {
  RecomputePremiums(f.ctx, f.storage);
  SaveResults(f.ctx, f.storage);
  // Extra, coverage names and memo take 12, 13 and 14 in that order; the
  // header, written last, carries 14.
  EXPECT_EQ(f.block.Int("policyExtraRecordNumber"), 12);
  EXPECT_EQ(f.block.Int("coverageNamesRecordNumber"), 13);
  EXPECT_EQ(f.block.Int("memoRecordNumber"), 14);
  EXPECT_EQ(rating::RecordCodeOf(f.Record(12)), 7700);
  const std::string names = f.Record(13);
  EXPECT_EQ(names.substr(0, 2), Word(7800));
  EXPECT_EQ(names.substr(2 + 52 * 3, 40), "FIRE LEGAL" + std::string(30, ' '));
  EXPECT_EQ(names.substr(42 + 52 * 3, 8), Mbf(40) + Mbf(-10));
  EXPECT_EQ(names[639], 'F');
  EXPECT_EQ(f.Record(14).substr(0, 6), Word(7900) + "NOTE");

  const std::string header = f.Record(1);
  EXPECT_EQ(header.substr(0, 10), Word(7000) + "GA1POL77");
  EXPECT_EQ(header.substr(15, 2), Word(14));
  EXPECT_EQ(header.substr(19, 6), "031596");  // the date text's first six
  // Statuses as powers of two: subline 0 is 1, subline 1 became 5, subline
  // 2 is 0, the policy status 4 is saved as 1.
  EXPECT_EQ(header.substr(25, 6), Word(2) + Word(32) + Word(1));
  EXPECT_EQ(header.substr(25 + 22, 2), Word(2));
  EXPECT_EQ(header.substr(25 + 2 * 24, 6), Word(3) + Word(1) + Word(9));
  EXPECT_EQ(header.substr(25 + 2 * 28, 2), Word(2));
  EXPECT_EQ(header.substr(25 + 2 * 33, 2), Word(5));
  // The change dates of the sublines it rated; subline 2 keeps none.
  EXPECT_EQ(header.substr(113, 18), "960315960315      ");
  float totals[36] = {};
  const std::pair<int, float> set[] = {{0, 313}, {1, 150}, {2, 313}, {3, 57},   {4, 125},  {5, 250},
                                       {6, 250}, {7, -55}, {17, 150}, {18, 250}, {27, 1},   {28, 2},
                                       {29, 5},  {30, -10}, {31, -3}, {32, 563}, {33, 100}, {34, 40},
                                       {35, 703}};
  for (auto [i, value] : set) totals[i] = value;
  for (int i = 0; i < 36; ++i) EXPECT_EQ(header.substr(160 + 4 * i, 4), Mbf(totals[i])) << "totals " << i;

  // The policy file: records 2, 3 and 4 patched, 1 and 5 as they were.
  const std::string now = f.PolicyFileNow();
  std::string r2 = f.PolicyRecord(f.policyFile, 2);
  Patch(r2, 99, Mbf(313));
  Patch(r2, 107, Mbf(250));
  Patch(r2, 111, Mbf(0));
  Patch(r2, 31, Mbf(703));
  Patch(r2, 119, Mbf(140));
  std::string r3 = f.PolicyRecord(f.policyFile, 3);
  Patch(r3, 99, Mbf(57));
  Patch(r3, 107, Mbf(-55));
  Patch(r3, 111, Mbf(0));
  Patch(r3, 31, Mbf(-3));
  Patch(r3, 119, Mbf(-5));
  std::string r4 = f.PolicyRecord(f.policyFile, 4);
  Patch(r4, 89 + 2 * 2, Word(5));
  EXPECT_EQ(now.size(), f.policyFile.size());
  EXPECT_EQ(f.PolicyRecord(now, 1), f.PolicyRecord(f.policyFile, 1));
  EXPECT_EQ(f.PolicyRecord(now, 2), r2);
  EXPECT_EQ(f.PolicyRecord(now, 3), r3);
  EXPECT_EQ(f.PolicyRecord(now, 4), r4);
  EXPECT_EQ(f.PolicyRecord(now, 5), f.PolicyRecord(f.policyFile, 5));
}

TEST_F(EndorsementTest, ARecordOfAnotherCodeInThePolicyFileIsLeftAsItWas) {
  f.WritePolicyFile(18111);
  RecomputePremiums(f.ctx, f.storage);
  f.block.SetInt("returnPremiumMode", {}, -1);  // and record 3 is not written either
  SaveResults(f.ctx, f.storage);
  const std::string now = f.PolicyFileNow();
  EXPECT_EQ(f.PolicyRecord(now, 2), f.PolicyRecord(f.policyFile, 2));
  EXPECT_EQ(f.PolicyRecord(now, 3), f.PolicyRecord(f.policyFile, 3));
  EXPECT_NE(f.PolicyRecord(now, 4), f.PolicyRecord(f.policyFile, 4));
}

TEST_F(EndorsementTest, ASecondRecomputeWithoutMasksGivesTheSameResults) {
  RecomputePremiums(f.ctx, f.storage);
  std::string first[6];
  for (int e = 1; e <= 5; ++e) first[e] = f.Record(f.RecordOf(e));
  const float total35 = f.Total(35);
  RecomputePremiums(f.ctx, f.storage);
  for (int e = 1; e <= 5; ++e) EXPECT_EQ(f.Record(f.RecordOf(e)), first[e]) << e;
  EXPECT_EQ(f.Total(35), total35);
  EXPECT_EQ(f.Total(3), 57.0f);
}

TEST_F(EndorsementTest, ABlankedRecordKeepsItsNumberForTheNextWrite) {
  RecomputePremiums(f.ctx, f.storage);
  SaveResults(f.ctx, f.storage);
  f.block.SetReal("coverageAmounts", {0, 3}, 0.0f);
  f.block.SetReal("coverageAmounts", {1, 3}, 0.0f);
  f.block.SetReal("coverageAmounts", {2, 5}, 7.0f);  // a coding alone is not saved
  SaveResults(f.ctx, f.storage);
  EXPECT_EQ(f.Record(13), rating::DeletedRecord('F'));
  f.block.SetReal("coverageAmounts", {0, 1}, 9.0f);
  SaveResults(f.ctx, f.storage);
  EXPECT_EQ(f.block.Int("coverageNamesRecordNumber"), 13);
  EXPECT_EQ(rating::RecordCodeOf(f.Record(13)), 7800);
  EXPECT_EQ(f.block.Int("policyWords", {9}), 14);
}

// Each write of the saved results in turn fails with a full disk (error 61):
// every record on file is then either as it was or as the full save leaves
// it, and the next save completes.
TEST_F(EndorsementTest, ADiskFullAtEachWriteLeavesOldOrNewRecordsAndTheNextSaveCompletes) {
  RecomputePremiums(f.ctx, f.storage);
  // The full save once, on a copy of the files, for the new forms.
  const std::string work_before = test_support::Slurp(f.dir / "WORK");
  const handover::Image block_before = f.block;
  SaveResults(f.ctx, f.storage);
  const std::string work_after = test_support::Slurp(f.dir / "WORK");
  const std::string policy_after = f.PolicyFileNow();
  // Writes: records 12, 13, 14 and 1 of the work file, records 2, 3 and 4
  // of the policy file.
  for (int n = 1; n <= 7; ++n) {
    std::ofstream(f.dir / "WORK", std::ios::binary | std::ios::trunc) << work_before;
    f.WritePolicyFile();
    f.block = block_before;
    f.channels.Faults().Arm(platform::FaultKind::kWrite, n, 61);
    EXPECT_EQ(ErrorOf([&] { SaveResults(f.ctx, f.storage); }), 61) << n;
    f.channels.Faults().Clear();
    // The trap closes what the failed save left open.
    ErrorOf([&] { f.channels.Close(rating::kPolicyChannel); });
    const std::string work = test_support::Slurp(f.dir / "WORK");
    const std::string policy = f.PolicyFileNow();
    for (std::size_t r = 0; r * 640 < work.size(); ++r) {
      const std::string got = work.substr(r * 640, 640);
      const std::string old_form = r * 640 < work_before.size() ? work_before.substr(r * 640, 640) : std::string();
      EXPECT_TRUE(got == old_form || got == work_after.substr(r * 640, 640)) << "write " << n << " record " << r + 1;
    }
    for (int r = 1; r <= 5; ++r) {
      const std::string got = f.PolicyRecord(policy, r);
      EXPECT_TRUE(got == f.PolicyRecord(f.policyFile, r) || got == f.PolicyRecord(policy_after, r))
          << "write " << n << " policy record " << r;
    }
    // The record numbers were taken once and kept, so the next save
    // writes every record where the full save put it.
    SaveResults(f.ctx, f.storage);
    EXPECT_EQ(f.PolicyFileNow(), policy_after) << n;
    EXPECT_EQ(test_support::Slurp(f.dir / "WORK"), work_after) << n;
  }
}

// A special combined minimum on a full-term policy, by hand: E1 subline 0,
// 3 x 10000 / 100 = 300, a minimum of kind 1 of 750 (the candidate);
// E2 subline 1, 2 x 10000 / 100 = 200, minimum 100. Subline totals 300 and
// 200 < 750: subline 0 total and minimum 750, subline 1 total and minimum 0,
// both flagged 2; entry 1 carries subline 0's minimum: F18 = 750, F17 = 450;
// entry 2 gets 0. Full term: no return premium, rows 21 and 22 as set.
TEST(SpecialMinimumTest, ReplacesTheMinimumsOfTheFirstTwoSublines) {
  PassFixture f;
  f.block.SetInt("policyKind", {}, 3);
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetInt("policyWords", {1}, 1);
  f.Store({.entry = 1, .subline = 0, .rate = 3, .exposure = 10000, .minimumRate = 750, .minimumKind = 1});
  f.Store({.entry = 2, .subline = 1, .rate = 2, .exposure = 10000, .minimumRate = 100});
  RecomputePremiums(f.ctx, f.storage);
  const std::pair<int, float> totals[] = {{0, 300}, {1, 750}, {2, 750}, {4, 200}, {5, 0}, {6, 0},
                                          {20, 750}, {32, 750}, {35, 750}, {3, 0}, {7, 0}};
  for (auto [i, value] : totals) EXPECT_EQ(f.Total(i), value) << "totals " << i;
  EXPECT_EQ(f.block.Int("sublineResultWords", {0, 7}), 1);
  EXPECT_EQ(f.block.Int("sublineResultWords", {1, 7}), 0);
  EXPECT_EQ(f.block.Int("sublineResultWords", {0, 1}), 2);
  EXPECT_EQ(f.block.Int("sublineResultWords", {1, 1}), 2);
  EXPECT_EQ(f.block.Int("policyWords", {28}), 1);
  EXPECT_EQ(f.Stored(1, 18, 0), 750.0f);
  EXPECT_EQ(f.Stored(1, 17, 0), 450.0f);
  EXPECT_EQ(f.Stored(2, 18, 0), 0.0f);
  EXPECT_EQ(f.Stored(1, 22, 0), 0.0f);
  EXPECT_EQ(f.Stored(1, 21, 0), 1.0f);  // set in the second pass; full term leaves it out of the RP
}

// The override words: 1 lets the premium stand, 3 charges nothing; both
// last one recompute. A stale holder of the minimum from an earlier pass
// carries nothing.
TEST(SublineMinimumTest, OverrideWordsAndAStaleHolder) {
  struct Case {
    int override_word;
    float total;
    int flag;
    float f18_of_1;
  };
  // E1 400 (minimum 500) and nothing else on subline 0.
  const Case cases[] = {{0, 500, 2, 500}, {1, 400, 1, 400}, {2, 500, 2, 500}, {3, 0, 2, 0}};
  for (const Case& c : cases) {
    PassFixture f;
    f.block.SetInt("policyWords", {0}, 1);
    f.Store({.entry = 1, .subline = 0, .rate = 4, .exposure = 10000, .minimumRate = 500});
    f.block.SetInt("sublineResultWords", {0, 2}, static_cast<std::int16_t>(c.override_word));
    RecomputePremiums(f.ctx, f.storage);
    EXPECT_EQ(f.Total(2), c.total) << c.override_word;
    EXPECT_EQ(f.block.Int("sublineResultWords", {0, 1}), c.flag) << c.override_word;
    EXPECT_EQ(f.Stored(1, 18, 0), c.f18_of_1) << c.override_word;
    EXPECT_EQ(f.block.Int("sublineResultWords", {0, 2}), 0) << c.override_word;
  }
}

TEST(SublineMinimumTest, AStaleMinimumHolderIsClearedAtEveryRecompute) {
  PassFixture f;
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetText("worksheetModeText", {}, "2");
  f.block.SetInt("sublineResultWords", {0, 2}, 4);
  // No candidate in this pass; the words an earlier pass left point at
  // entry 1, which must not take a minimum that is not there.
  f.block.SetInt("sublineResultWords", {0, 6}, 1);
  f.block.SetInt("sublineResultWords", {0, 7}, 1);
  f.Store({.entry = 1, .subline = 0, .rate = 1, .exposure = 10000, .minimumRate = 50});
  RecomputePremiums(f.ctx, f.storage);
  // Subline 0: premium 100, minimum 50 held by entry 1 (kind 0). Override 4
  // makes the minimum stand (50) and the special minimum copies the
  // candidate word, now 0: nobody holds the minimum.
  EXPECT_EQ(f.block.Int("sublineResultWords", {0, 7}), 0);
  EXPECT_EQ(f.Stored(1, 18, 0), 0.0f);
  EXPECT_EQ(f.Total(2), 0.0f);
}

// SetRatingStepMask's rules, in order, on the entry in slot 0.
TEST(StepMaskTest, RulesInTheirOrder) {
  struct Case {
    int mask, subline_mask, global_mask, lookup, word14, rp_mode, status;
    int expected_mask, expected_status;
  };
  const Case cases[] = {
      {0x0010, 0, 0, 1, 0, 0, 1, 0x1010, 1},   // bit 4 brings bit 12
      {0, 0x0002, 0x0100, 1, 0, 0, 3, 0x0102, 5},  // subline and policy masks; 3 becomes 5
      {0x0001, 0, 0, 3, 0, -1, 1, 0, 1},       // lookup 3 clears bit 0, rule 4 needs lookup 1
      {0, 0, 0, 1, 0, -1, 4, 0x0001, 5},       // return-premium mode asks for step 1
      {0x0800, 0, 0, 1, 2, 0, 3, 0, 3},        // only bit 11 with word 14 = 2: nothing, stays 3
      {0, 0, 0, 1, 0, 0, 4, 0, 4},
  };
  for (const Case& c : cases) {
    PassFixture f;
    f.block.SetInt("entryIndex", {}, 0);
    f.block.SetInt("sublineIndex", {}, 1);
    f.block.SetInt("entryWords", {0, 0}, 3);
    f.block.SetInt("entryWords", {0, 21}, static_cast<std::int16_t>(c.mask));
    f.block.SetInt("stepWords", {121}, static_cast<std::int16_t>(c.subline_mask));
    f.block.SetInt("stepWords", {119}, static_cast<std::int16_t>(c.global_mask));
    f.block.SetInt("entryWords", {0, 6}, static_cast<std::int16_t>(c.lookup));
    f.block.SetInt("entryWords", {0, 14}, static_cast<std::int16_t>(c.word14));
    f.block.SetInt("returnPremiumMode", {}, static_cast<std::int16_t>(c.rp_mode));
    f.block.SetInt("entryRecordTable", {3, 2}, static_cast<std::int16_t>(c.status));
    SetRatingStepMask(f.ctx);
    EXPECT_EQ(f.block.Int("entryWords", {0, 21}), c.expected_mask) << c.mask;
    EXPECT_EQ(f.block.Int("entryRecordTable", {3, 2}), c.expected_status) << c.mask;
    const bool raised = c.expected_status != c.status;
    EXPECT_EQ(f.block.Int("policyWords", {1}), raised ? 5 : 0) << c.mask;
    EXPECT_EQ(f.block.Int("policyWords", {11}), raised ? 5 : 0) << c.mask;
  }
}

// Masks are consumed: steps 12 (the policy factor into row 15) and 14 (row
// 8 := 1) run for the entry whose mask asks for them, and the stored mask is
// 0 afterwards. Policy factor 1.5: E1 2 x 10000 / 100 = 200 x 1.5 = 300;
// its minimum 100 x 1.5 = 150.
TEST(RatingPassTest, AMaskRunsItsStepsOnceAndIsConsumed) {
  PassFixture f;
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetReal("totals", {27}, 1.5f);
  f.Store({.entry = 1, .subline = 0, .rate = 2, .exposure = 10000, .minimumRate = 100, .mask = 0x2800});
  RecomputePremiums(f.ctx, f.storage);
  EXPECT_EQ(f.Stored(1, 15, 0), 1.5f);
  EXPECT_EQ(f.Stored(1, 16, 0), 300.0f);
  EXPECT_EQ(f.Stored(1, 16, 1), 150.0f);
  EXPECT_EQ(platform::ReadLe16(f.Record(f.RecordOf(1)).substr(3 + 2 * 21 - 1, 2)), 0);
  EXPECT_EQ(f.Total(2), 300.0f);
}

// Eight entries, groups of six (groupSize 5), entry 6 on subline 0 with its
// companion 7: group 1 is entries 1..5, cut before 6; group 2 is 6, 7, 8.
// Every entry is read and written once in the first pass: with progress
// shown the status lines count the reads and writes.
TEST(RatingPassTest, TheGroupCutKeepsACompanionPairTogether) {
  PassFixture f;
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetInt("policyWords", {1}, 1);
  for (int e = 1; e <= 8; ++e) {
    EntrySpec spec{.entry = e, .subline = e == 7 ? 1 : 0, .rate = 1, .exposure = 100.0f * e, .minimumRate = 1};
    if (e == 6) spec.companionAnswer = 1, spec.link = 7;
    if (e == 7) spec.link = 6;
    f.Store(spec);
  }
  RateClassEntries(f.ctx, f.storage, PassMode::kRecompute);
  // Every entry priced once: subline 0 sums 1+2+3+4+5+6+8 = 29, subline 1 7.
  EXPECT_EQ(f.Total(0), 29.0f);
  EXPECT_EQ(f.Total(4), 7.0f);
  EXPECT_EQ(f.block.Int("policyWords", {35}), 5);
  EXPECT_EQ(f.block.Int("stepWords", {6}), 9);
  for (int e = 1; e <= 8; ++e) EXPECT_EQ(f.Stored(e, 16, 0), static_cast<float>(e)) << e;
}

// Groups of two (groupSize 1): entry 2 with its companion 3 falls in the
// last slot of the first group, which is cut to entry 1 alone; then 2 and 3,
// then 4. Premiums 1 to 4 by entry number: subline 0 sums 1 + 2 + 4 = 7.
TEST(RatingPassTest, TheGroupCutInGroupsOfTwo) {
  PassFixture f;
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetInt("policyWords", {1}, 1);
  f.block.SetInt("policyWords", {35}, 1);
  f.block.SetInt("startGroupSize", {}, 1);
  f.Store({.entry = 1, .subline = 0, .rate = 1, .exposure = 100, .minimumRate = 1});
  f.Store({.entry = 2, .subline = 0, .rate = 1, .exposure = 200, .minimumRate = 1, .companionAnswer = 1, .link = 3});
  f.Store({.entry = 3, .subline = 1, .rate = 1, .exposure = 300, .minimumRate = 1, .link = 2});
  f.Store({.entry = 4, .subline = 0, .rate = 1, .exposure = 400, .minimumRate = 1});
  RateClassEntries(f.ctx, f.storage, PassMode::kRecompute);
  EXPECT_EQ(f.Total(0), 7.0f);
  EXPECT_EQ(f.Total(4), 3.0f);
  EXPECT_EQ(f.block.Int("policyWords", {35}), 1);
}

// The older New Jersey program keeps no change dates, in the entries or the
// sublines it rates.
TEST(WorksheetStorageTest, TheOlderNewJerseyProgramStampsNoChangeDates) {
  for (const rating::BuildRules* rules : {&rating::kWs17qz, &rating::kWs18cw}) {
    PassFixture f(*rules);
    f.WritePolicyFile();
    f.block.SetInt("policyWords", {0}, 1);
    f.Store({.entry = 1, .subline = 0, .rate = 1, .exposure = 100, .minimumRate = 1});
    RecomputePremiums(f.ctx, f.storage);
    SaveResults(f.ctx, f.storage);
    const bool dates = rules == &rating::kWs18cw;
    EXPECT_EQ(f.Record(f.RecordOf(1)).substr(213, 6), dates ? "960315" : "OLDDAT") << rules->ProgramName;
    EXPECT_EQ(f.Record(1).substr(113, 6), dates ? "960315" : "      ") << rules->ProgramName;
  }
}

TEST(RatingPassTest, AOneSlotGroupNeverCutsAndRatesEveryEntry) {
  PassFixture f;
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetInt("policyWords", {1}, 1);
  f.block.SetInt("policyWords", {35}, 0);
  f.block.SetInt("startGroupSize", {}, 0);
  f.Store({.entry = 1, .subline = 0, .rate = 1, .exposure = 100, .minimumRate = 1, .companionAnswer = 1, .link = 2});
  f.Store({.entry = 2, .subline = 1, .rate = 1, .exposure = 200, .minimumRate = 1, .link = 1});
  RecomputePremiums(f.ctx, f.storage);
  EXPECT_EQ(f.Total(0), 1.0f);
  EXPECT_EQ(f.Total(4), 2.0f);
  EXPECT_EQ(f.block.Int("policyWords", {35}), 0);
}

// An entry with mask 0 and an entered minimum (word 9 = 2) takes its own
// stored minimum rate, not that of the entry rated before it.
TEST(RatingPassTest, EveryEntryKeepsItsOwnStoredMinimumRate) {
  PassFixture f;
  f.block.SetInt("policyWords", {0}, 1);
  // Entry 1 runs step 14 (row 8 := 1), which loads its working set.
  f.Store({.entry = 1, .subline = 0, .rate = 1, .exposure = 100, .minimumRate = 900, .mask = 0x2000});
  f.Store({.entry = 2, .subline = 0, .rate = 1, .exposure = 100, .minimumRate = 40});
  // Word 9 of entry 2 is 2 (entered) through its record.
  std::string r = f.Record(f.RecordOf(2));
  Patch(r, 3 + 2 * 9, Word(2));
  f.channels.Put(kWork, f.RecordOf(2), r);
  RecomputePremiums(f.ctx, f.storage);
  EXPECT_EQ(f.Stored(2, 16, 1), 40.0f);
  EXPECT_EQ(f.Stored(2, 0, 1), 40.0f);
}

// Column 2 of a removed entry (status 6, not a cancellation) on subline 2
// with the second rate set and a special class: rows 17 and 18 of column 2
// are cleared as column 0's are, so a stale row 18 gives no return premium.
TEST(ReturnPremiumTest, ARemovedEntrysSecondColumnHasNoPremiumAfterMinimum) {
  PassFixture f;
  f.block.SetInt("secondColumnFlag", {}, 1);
  f.block.SetText("termFactorText", {}, Mbf(0.5f));
  f.block.SetInt("entryIndex", {}, 0);
  f.block.SetInt("sublineIndex", {}, 2);
  f.block.SetInt("entryWords", {0, 0}, 1);
  f.block.SetInt("entryWords", {0, 2}, 6);
  f.block.SetReal("entryReals", {0, 0}, 27111.0f);
  f.block.SetInt("sublineResultWords", {2, 1}, 1);
  f.block.SetReal("FactorMatrix", {0, 2, 18}, 500.0f);  // stale
  f.block.SetReal("FactorMatrix", {0, 2, 19}, 100.0f);
  f.block.SetReal("FactorMatrix", {0, 2, 21}, 0.5f);
  f.block.SetReal("FactorMatrix", {0, 0, 21}, 0.5f);
  ComputeEntryReturnPremium(f.ctx);
  EXPECT_EQ(f.block.Real("FactorMatrix", {0, 2, 18}), 0.0f);
  EXPECT_EQ(f.block.Real("FactorMatrix", {0, 2, 20}), -100.0f);
  EXPECT_EQ(f.block.Real("FactorMatrix", {0, 2, 22}), -50.0f);  // INT(-50 + 0.5)
}

// The return premium keeps the plain half of INT (x + 0.5).
TEST(ReturnPremiumTest, PlainHalfRounding) {
  struct Case {
    float after, prior, term, rp;
  };
  const Case cases[] = {{1200, 1000, 0.5f, 100}, {1200, 1201, 0.5f, 0}, {0, 3, 0.5f, -1}, {3, 0, 0.5f, 2}};
  for (const Case& c : cases) {
    PassFixture f;
    f.block.SetInt("entryIndex", {}, 0);
    f.block.SetInt("sublineIndex", {}, 0);
    f.block.SetInt("entryWords", {0, 0}, 1);
    f.block.SetInt("entryWords", {0, 2}, 1);
    f.block.SetInt("sublineResultWords", {0, 1}, 1);
    f.block.SetReal("FactorMatrix", {0, 0, 16}, c.after);
    f.block.SetReal("FactorMatrix", {0, 0, 19}, c.prior);
    f.block.SetReal("FactorMatrix", {0, 0, 21}, c.term);
    ComputeEntryReturnPremium(f.ctx);
    EXPECT_EQ(f.block.Real("FactorMatrix", {0, 0, 22}), c.rp) << c.after << " " << c.prior;
  }
}

// Deleting a subline-0 entry patches its companion's stored record too.
TEST(WorksheetStorageTest, DeletingASubline0EntryUnlinksItsStoredCompanion) {
  PassFixture f;
  f.Store({.entry = 1, .subline = 0, .companionAnswer = 1, .link = 2});
  f.Store({.entry = 2, .subline = 1, .link = 1});
  f.block.SetInt("entryRecordTable", {1, 2}, 0);
  f.block.SetInt("policyWords", {0}, 1);
  f.block.SetInt("policyWords", {35}, 0);
  f.block.SetInt("startGroupSize", {}, 0);
  const int companion = f.RecordOf(2);
  RateClassEntries(f.ctx, f.storage, PassMode::kRecompute);
  EXPECT_EQ(f.RecordOf(1), 0);
  const std::string r = f.Record(companion);
  EXPECT_EQ(r.substr(58, 4), Word(2) + Word(0));
  EXPECT_EQ(f.Record(2), rating::DeletedRecord('F'));
}

}  // namespace
}  // namespace glrate::worksheet::test
