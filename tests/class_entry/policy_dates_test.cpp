// The claims-made date editor, the maturity year, and the coverage form step
// that leads to them, in the test process on the sample's block.
#include <gtest/gtest.h>

#include <string>

#include "class_entry/policy_steps.h"
#include "entry_support.h"
#include "rating/build_rules.h"

namespace glrate::class_entry {
namespace {

class PolicyDatesTest : public EntryProgramTest {
 protected:
  // The editor on `text` at row 12, as the prompt above it leaves the cursor.
  bool Edit(const std::string& text, const std::string& keys) {
    Start(keys);
    B().SetText("policyTexts", {4}, "01/01/90");
    B().SetText("policyTexts", {5}, "01/90");
    B().SetText("dateUnderEdit", {}, text);
    machine_->console().Locate(12, 1);
    return Run([](ClassEntryProgram& p) { EditDateField(p); });
  }
  std::string RowText(int row) {
    std::string line;
    for (int c = 1; c <= 80; ++c) line += static_cast<char>(machine_->console().At(row, c).character);
    return line;
  }
};

struct DateCase {
  const char* name;
  const char* text;  // the date under edit
  const char* keys;
  const char* retro;     // policyTexts (4) afterwards
  const char* maturity;  // policyTexts (5) afterwards
  const char* reply;
};

// Worked by hand from the editor's rules: positions 0..7 (0..4), a digit
// moves on by 1, by 2 from 1 and 4 (over the separators); Enter at 0 takes
// the whole text, Enter elsewhere keeps the character under the cursor and
// moves on; F1 moves back (by 2 from 3 and 6) and leaves at 0 without
// storing; F2 clears the retroactive date; the day is compared as text
// with the month's two digits of 312831303130313130313031; every year reads
// in the century window, so none is refused. The stored texts start as
// "01/01/90" and "01/90".
const DateCase kDateCases[] = {
    {"EnterAtTheFirstPositionTakesTheText", "06/15/95", "<Enter>", "06/15/95", "01/90", "\r"},
    // 29 February fails the day test ("29" > "28"), a new pass starts at 0;
    // "0228" types 0 2 / 2 8 and two Enters keep 9 and 6 to the end.
    {"TheTwentyNinthOfFebruaryIsAskedAgain", "02/29/96", "<Enter>0228<Enter><Enter>", "02/28/96", "01/90", "\r"},
    {"TheTwentyEighthOfFebruaryIsTaken", "02/28/96", "<Enter>", "02/28/96", "01/90", "\r"},
    {"DayZeroPasses", "06/00/95", "<Enter>", "06/00/95", "01/90", "\r"},
    {"MonthThirteenIsAskedAgain", "13/01/95", "<Enter>12<Enter><Enter><Enter><Enter>", "12/01/95", "01/90", "\r"},
    // F2 sets the position to 9: the pass ends and "" is stored although
    // month 13 and day 45 are no date.
    {"F2ClearsTheRetroactiveDateOverAnInvalidText", "13/45/95", "<F2>", "", "01/90", "|2"},
    // In the month and year F2 leaves the position at 0: "01" then goes to
    // positions 0 and 1, and two Enters keep 9 and 5.
    {"F2InTheMonthAndYearDoesNothing", "06/95", "<F2>01<Enter><Enter>", "01/01/90", "01/95", "\r"},
    {"F1AtTheFirstPositionStoresNothing", "06/15/95", "<F1>", "01/01/90", "01/90", "|1"},
    // "061" leaves the cursor at 4; F1 goes to 3, where "2" is typed; three
    // Enters keep 5, 9 and 5.
    {"F1AtPositionFourMovesToThree", "06/15/95", "061<F1>2<Enter><Enter><Enter>", "06/25/95", "01/90", "\r"},
    // "12" fills positions 0 and 1 and the cursor jumps to 3, so "30" is the
    // day.
    {"ADigitAtPositionOneSkipsTheSeparator", "06/15/95", "1230<Enter><Enter>", "12/30/95", "01/90", "\r"},
    // "06" leaves the cursor at 3; the left arrow goes to 1, where "7" is
    // typed (then the cursor is at 3 again).
    {"TheLeftArrowFromThreeLandsOnOne", "06/15/95", "06<Left>7<Enter><Enter><Enter><Enter>", "07/15/95", "01/90",
     "\r"},
    {"YearFiveIsTaken", "06/15/05", "<Enter>", "06/15/05", "01/90", "\r"},
    {"YearSeventyNineIsTaken", "06/15/79", "<Enter>", "06/15/79", "01/90", "\r"},
    {"TheMonthAndYearTakeFourDigits", "01/95", "0189", "01/01/90", "01/89", "9"},
};

class DateEditorCases : public PolicyDatesTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateEditorCases, StoreWhatTheKeysGive) {
  const DateCase& c = GetParam();
  ASSERT_TRUE(Edit(c.text, c.keys));
  EXPECT_EQ(B().Text("policyTexts", {4}), c.retro);
  EXPECT_EQ(B().Text("policyTexts", {5}), c.maturity);
  EXPECT_EQ(B().Text("replyText"), c.reply);
  EXPECT_FALSE(machine_->console().CursorShown());
}

INSTANTIATE_TEST_SUITE_P(Keys, DateEditorCases, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The left arrow at 0 stays at 0: "07" then fills positions 0 and 1 (had
// the arrow left the pass, the valid text would have been stored as it was).
TEST_F(PolicyDatesTest, TheLeftArrowAtTheFirstPositionStaysThere) {
  ASSERT_TRUE(Edit("06/15/95", "<Left>07<Enter><Enter><Enter><Enter>"));
  EXPECT_EQ(B().Text("policyTexts", {4}), "07/15/95");
}

// The right arrow past position 7 ends the pass; the text is a date, so it
// is stored, and the reply is the arrow's two bytes.
TEST_F(PolicyDatesTest, TheRightArrowEndsThePassWithItsKeyAsTheReply) {
  ASSERT_TRUE(Edit("06/15/95", "<Right><Right><Right><Right><Right><Right>"));
  EXPECT_EQ(B().Text("policyTexts", {4}), "06/15/95");
  EXPECT_EQ(B().Text("replyText"), std::string("\0M", 2));
}

// An invalid date with no more keys: the editor is still asking.
TEST_F(PolicyDatesTest, AnInvalidDateKeepsAsking) {
  EXPECT_FALSE(Edit("02/30/95", "<Enter><Enter>"));
  EXPECT_EQ(B().Text("policyTexts", {4}), "01/01/90");
}

// The text is printed at column 10 of the row, and what is typed shows.
TEST_F(PolicyDatesTest, TheDateIsEditedAtColumnTen) {
  ASSERT_TRUE(Edit("06/15/95", "07<Enter><Enter><Enter><Enter>"));
  EXPECT_EQ(RowText(12).substr(9, 8), "07/15/95");
}

struct MaturityCase {
  const char* policyDate;
  const char* start;
  int year;
};

// y0 and y1 read in the century window; 1 when y1 >= y0, else y0 - y1 + 1,
// at most 5: 94/89 6 capped at 5; 94/94 1; 94/92 3; 2005/1998 8 capped at
// 5; 2024/2024 1; 95/96 1 (a later start); 2000/1999 2.
const MaturityCase kMaturityCases[] = {
    {"06/15/94", "01/89", 5}, {"06/15/94", "01/94", 1}, {"06/15/94", "01/92", 3}, {"06/15/05", "01/98", 5},
    {"06/15/24", "01/24", 1}, {"06/15/95", "01/96", 1}, {"06/15/00", "01/99", 2},
};

TEST_F(PolicyDatesTest, TheMaturityYearByTheTwoYears) {
  Start("");
  for (const MaturityCase& c : kMaturityCases) {
    B().SetText("policyDateText", {}, c.policyDate);
    B().SetText("policyTexts", {5}, c.start);
    ComputeMaturityYear(*program_);
    EXPECT_EQ(B().Int("policyWords", {22}), c.year) << c.policyDate << " " << c.start;
  }
}

// The claims-made form: the retroactive date offers the policy date (the
// stored one has no value) and Enter takes it; the start offers "06/95" and
// "0189" types 01/89 (the fourth digit ends the pass); maturity year 95 - 89
// + 1 = 7, at most 5.
TEST_F(PolicyDatesTest, TheClaimsMadeFormAsksBothDatesAndTheMaturityYear) {
  Start("2<Enter>0189", rating::kCe18la);
  B().SetText("policyDateText", {}, "06/15/95");
  B().SetText("policyTexts", {4}, "");
  B().SetText("policyTexts", {5}, "");
  B().SetInt("policyWords", {21}, 1);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditCoverageForm(p); }));
  EXPECT_EQ(B().Int("policyWords", {21}), 2);
  EXPECT_EQ(B().Text("policyTexts", {4}), "06/15/95");
  EXPECT_EQ(B().Text("policyTexts", {5}), "01/89");
  EXPECT_EQ(B().Int("policyWords", {22}), 5);
  const std::string screens = Screens();
  EXPECT_NE(screens.find("Retroactive Date"), std::string::npos);
  EXPECT_NE(screens.find("06/15/95"), std::string::npos);
}

// F1 in the start date goes back to the retroactive date (field 1 again),
// whose F1 goes back to the form.
TEST_F(PolicyDatesTest, F1WalksBackThroughTheDatesToTheForm) {
  Start("2<Enter><F1><F1>1", rating::kCe18la);
  B().SetText("policyDateText", {}, "06/15/95");
  B().SetText("policyTexts", {4}, "");
  B().SetText("policyTexts", {5}, "");
  B().SetInt("policyWords", {22}, 0);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditCoverageForm(p); }));
  EXPECT_EQ(B().Int("policyWords", {21}), 1);
  EXPECT_EQ(B().Text("policyTexts", {4}), "06/15/95");  // taken with Enter before going back
  EXPECT_EQ(B().Text("policyTexts", {5}), "");
  EXPECT_EQ(B().Int("policyWords", {22}), 0);
}

// A stored retroactive date of another length than 8 ("1/1/95") would be
// edited as a month and year and stored as the maturity start: the policy
// date is offered instead, and Enter stores it as the retroactive date; the
// maturity start is left alone. A stored start of 5 characters is offered.
TEST_F(PolicyDatesTest, AStoredDateOfTheWrongLengthIsNotOffered) {
  Start("<Enter><Enter>", rating::kCe18la);
  B().SetText("policyDateText", {}, "06/15/95");
  B().SetText("policyTexts", {4}, "1/1/95");
  B().SetText("policyTexts", {5}, "03/93");
  ASSERT_TRUE(Run([](ClassEntryProgram& p) {
    AskRetroactiveDate(p);
    EditDateField(p);
  }));
  EXPECT_EQ(B().Text("policyTexts", {4}), "06/15/95");
  EXPECT_EQ(B().Text("policyTexts", {5}), "03/93");
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { AskMaturityStartDate(p); }));
  EXPECT_EQ(B().Text("policyTexts", {5}), "03/93");
}

// Without the claims-made form (TX), "2" asks again; "1" is taken and no
// date is asked.
TEST_F(PolicyDatesTest, WithoutClaimsMadeTheFormIsAskedAgainOnTwo) {
  Start("21", rating::kCe18tx);
  B().SetInt("policyWords", {21}, 1);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditCoverageForm(p); }));
  EXPECT_EQ(B().Int("policyWords", {21}), 1);
  EXPECT_EQ(Screens().find("Retroactive Date"), std::string::npos);
}

}  // namespace
}  // namespace glrate::class_entry
