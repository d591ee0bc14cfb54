// The class entry's fields, its options and its territory, in the test
// process on the sample's block, with the rate chain's fields as doubles.
#include "class_entry/entry_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_entry/class_entry_storage.h"
#include "class_entry/entry_options.h"
#include "class_entry/step_words.h"
#include "entry_support.h"
#include "rating/working_set.h"

namespace glrate::class_entry {
namespace {

namespace ww = rating::working_word;
namespace wr = rating::working_real;
namespace wt = rating::working_text;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class EntryFieldsTest : public EntryProgramTest {
 protected:
  // A premises entry of sample class 10010 as the classification file gives
  // it: description, gross sales (kind 3), limit table 1 on both sublines.
  void ClassFromFile() {
    B().SetReal("workingReals", {wr::classCode}, 10010);
    B().SetInt("workingWords", {ww::rateLookupStatus}, 1);
    B().SetText("workingTexts", {wt::description}, "Air Conditioning Equipment - dealers or distributors only");
    B().SetInt("workingWords", {ww::premiumBaseKind}, 3);
    B().SetInt("workingWords", {ww::premisesLimitTable}, 1);
    B().SetInt("workingWords", {ww::productsLimitTable}, 1);
    B().SetInt("workingWords", {ww::classBits}, 4 + 8);
  }
};

// Fields 1 and 6 are passed over when the file answered them; the walk
// still goes through every other field, the rate chain's four in order.
// The sample's four territories list with three lines each; the answer 2
// is Jefferson Parish, code 002.
TEST_F(EntryFieldsTest, AClassFromTheFileSkipsItsDescriptionAndPremiumBaseKind) {
  ClassFromFile();
  Start("12<Enter>AB<Enter>25000<Enter>2");
  ASSERT_TRUE(Run(EditClassEntryFields));
  const std::string screens = Screens();
  EXPECT_THAT(screens, Not(HasSubstr("Enter Description")));
  EXPECT_THAT(screens, Not(HasSubstr("Select Premium Base")));
  EXPECT_THAT(screens, Not(HasSubstr("Select Limits Table")));
  EXPECT_THAT(screens, HasSubstr("Territory Code 002 Jefferson Parish"));
  EXPECT_THAT(screens, HasSubstr("Premium Base: Gross Sales Enter Amount of Premium Base"));
  EXPECT_EQ(Word(ww::locationNumber), 12);
  EXPECT_EQ(B().Text("entryTexts2", {0, 1}), "AB    ");
  EXPECT_EQ(Word(ww::territoryChoice), 2);
  EXPECT_EQ(Word(ww::territoryNumber), 2);
  EXPECT_EQ(Text(wt::territoryName), "Jefferson Parish");
  EXPECT_EQ(Word(ww::exposureUnit), 5);  // kinds 1 to 5 are rated per 1,000
  EXPECT_EQ(Real(wr::exposure), 5000.0f);
  EXPECT_EQ(Word(ww::exposureFlag), 2);
  EXPECT_EQ(Word(ww::transitionAnswer), 2);  // no transition for 10010 (word 19 0, no T)
  EXPECT_EQ(Word(ww::companionAnswer), 2);
  EXPECT_THAT(rated_, ElementsAre("rate", "minimum", "ratios", "exclusion"));
  EXPECT_EQ(B().Int("stepWords", {step_word::entryFieldStep}), 15);
}

// F1 at field 3 steps back over the limit table (not asked) and the
// description (left out) and leaves the walk with the F1 code.
TEST_F(EntryFieldsTest, F1PassesBackOverFieldsLeftOutAndLeavesTheWalk) {
  ClassFromFile();
  Start("<F1>");
  ASSERT_TRUE(Run(EditClassEntryFields));
  EXPECT_EQ(B().Text("replyText"), "|1");
  EXPECT_EQ(B().Int("stepWords", {step_word::entryFieldStep}), 0);
  EXPECT_TRUE(rated_.empty());
}

// Back from the amount: field 7 asks nothing, field 6 is left out, so F1 at
// prompt 48 lands on the territory; answered again, the walk goes on.
TEST_F(EntryFieldsTest, F1AtTheAmountGoesBackToTheTerritory) {
  ClassFromFile();
  Start("0<Enter>AB<Enter>1<F1>3100<Enter>1");
  ASSERT_TRUE(Run(EditClassEntryFields));
  EXPECT_EQ(Word(ww::territoryChoice), 3);
  EXPECT_EQ(Text(wt::territoryName), "East Baton Rouge Parish");
  EXPECT_EQ(Real(wr::exposure), 100.0f);
  EXPECT_EQ(Word(ww::companionAnswer), 1);
}

// A code kept without class data asks the description, the limit table and
// the premium base kind; kind 6 (units) asks the exposure unit; F2 at the
// amount leaves the entry without one, and the reply is cleared.
TEST_F(EntryFieldsTest, ACodeWithoutClassDataAsksEveryField) {
  B().SetReal("workingReals", {wr::classCode}, 12345);
  B().SetInt("workingWords", {ww::rateLookupStatus}, 2);
  B().SetReal("workingReals", {wr::exposure}, 700);
  Start("Shop<Enter>2<Enter><F2>16<F2>3<F2>2");
  ASSERT_TRUE(Run(EditClassEntryFields));
  const std::string screens = Screens();
  EXPECT_THAT(screens, HasSubstr("Enter Description"));
  EXPECT_THAT(screens, HasSubstr("Select Limits Table"));
  EXPECT_THAT(screens, HasSubstr("Select Premium Base"));
  EXPECT_THAT(screens, HasSubstr("Select Exposure Unit"));
  EXPECT_EQ(Text(wt::description), "Shop");
  EXPECT_EQ(Word(ww::premisesLimitTable), 2);
  EXPECT_EQ(B().Text("entryTexts2", {0, 1}), "      ");
  EXPECT_EQ(Word(ww::premiumBaseKind), 6);
  EXPECT_EQ(Text(wt::premiumBaseLetter), "U");
  EXPECT_EQ(Word(ww::exposureUnit), 3);
  EXPECT_EQ(Word(ww::exposureFlag), 1);
  EXPECT_EQ(Real(wr::exposure), 0.0f);
  EXPECT_EQ(Real(wr::amountBefore), 700.0f);
  EXPECT_EQ(Word(ww::transitionAnswer), 2);
  EXPECT_EQ(Word(ww::companionAnswer), 2);
}

// Prompt 143 offers the entry's own suffix (never the one another answer
// replaced); F1 keeps it, F2 makes it blank, a new answer replaces it (typed
// over the default, whose tail stays); the suffix before the answer and the
// last answer are kept.
TEST_F(EntryFieldsTest, TheCodeSuffixOffersTheEntrysOwn) {
  const struct {
    const char* keys;
    const char* suffix;
  } cases[] = {{"<Enter>", "OLD1  "}, {"<F1>", "OLD1  "}, {"<F2>", "      "}, {"WXYZ<Enter>", "WXYZ  "}, {"NEW<Enter>", "NEW1  "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    UseBuild("ce18la");
    B().SetText("entryTexts2", {0, 1}, "OLD1  ");
    B().SetText("codeSuffixBefore", {}, "OTHER ");
    Start(c.keys);
    ASSERT_TRUE(Run(AskCodeSuffix));
    EXPECT_THAT(Screens(), HasSubstr("? OLD1"));
    EXPECT_THAT(Screens(), Not(HasSubstr("OTHER")));
    EXPECT_EQ(B().Text("entryTexts2", {0, 1}), c.suffix);
    EXPECT_EQ(B().Text("entryTexts2", {0, 0}), c.suffix);
    EXPECT_EQ(B().Text("codeSuffixBefore"), "OLD1  ");
    EXPECT_EQ(B().Text("lastCodeSuffix"), c.suffix);
  }
}

// On the protective subline a class from the file takes its kind and the
// letter C without a prompt: per contract for 27111 and 27112, by cost else.
TEST_F(EntryFieldsTest, AProtectiveClassTakesItsPremiumBaseKindWithoutAPrompt) {
  const struct {
    float code;
    int kind;
  } cases[] = {{27112, 8}, {27111, 8}, {16291, 2}, {36100, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    B().SetInt("sublineIndex", {}, 2);
    B().SetInt("workingWords", {ww::rateLookupStatus}, 1);
    B().SetReal("workingReals", {wr::classCode}, c.code);
    Start("");
    ASSERT_TRUE(Run(AskPremiumBaseKind));
    EXPECT_EQ(Word(ww::premiumBaseKind), c.kind);
    EXPECT_EQ(Text(wt::premiumBaseLetter), "C");
  }
}

TEST_F(EntryFieldsTest, TheExposureUnitFollowsThePremiumBaseKind) {
  const int expected[] = {2, 5, 5, 5, 5, 5, -1, 2, 2};  // kind 6 asks prompt 102
  for (int kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    B().SetInt("workingWords", {ww::premiumBaseKind}, static_cast<std::int16_t>(kind));
    B().SetInt("workingWords", {ww::exposureUnit}, 0);
    Start(kind == 6 ? "7" : "");
    ASSERT_TRUE(Run(ChooseExposureUnit));
    EXPECT_EQ(Word(ww::exposureUnit), expected[kind] < 0 ? 7 : expected[kind]);
  }
}

// The amount's text names the kind, or is the plain one by the caller's
// switch or for a kind of none; a special combined minimum code (61212 in
// the sample's classFactorTable) says so first. A special protective class
// above its threshold keeps the part above it in row 12 of column set 2 in
// edition 18; the edition-17 builds leave the split to the rate chain. The
// excess split off before is shown again as part of the amount.
TEST_F(EntryFieldsTest, ThePremiumBaseAmountItsTextAndTheSpecialClassExcess) {
  const struct {
    const char* build;
    float code;
    int kind;
    const char* textSwitch;
    float excessBefore;
    const char* keys;
    const char* text;
    float amount;
    float excess;
  } cases[] = {
      {"ce18la", 10010, 3, "0", 0, "4000<Enter>", "Premium Base: Gross Sales Enter Amount of Premium Base", 4000, 0},
      {"ce18la", 10010, 3, "1", 0, "4000<Enter>", "? 4000", 4000, 0},
      {"ce18la", 10010, 0, "0", 0, "4000<Enter>", "Premium Base:", 4000, 0},  // no kind: no name, checked absent
      {"ce18la", 61212, 4, "0", 0, "4000<Enter>",
       "This is a special combined minimum premium code Premium Base: Area Enter Amount of Premium Base", 4000, 0},
      {"ce18la", 16292, 2, "0", 0, "1200000<Enter>", "Premium Base: Total Cost", 1200000, 200000},
      {"ce18la", 27111, 8, "0", 50, "<Enter>", "? 150", 150, 50},
      {"ce18la", 16291, 2, "0", 0, "1000000<Enter>", "Premium Base: Total Cost", 1000000, 0},
      {"ce17ne", 16292, 2, "0", 0, "1200000<Enter>", "Premium Base: Total Cost", 1200000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " " + std::to_string(c.code) + " " + c.keys);
    UseBuild(c.build);
    B().SetReal("workingReals", {wr::classCode}, c.code);
    B().SetInt("workingWords", {ww::premiumBaseKind}, static_cast<std::int16_t>(c.kind));
    B().SetText("premiumBaseTextSwitch", {}, c.textSwitch);
    B().SetReal("workingReals", {wr::exposure}, 100);
    B().SetReal("excessExposure", {}, c.excessBefore);
    Start(c.keys, *rating::RulesForBuild(c.build));
    ASSERT_TRUE(Run(EnterPremiumBase));
    if (c.kind == 0) {
      EXPECT_THAT(Screens(), Not(HasSubstr(c.text)));
      EXPECT_THAT(Screens(), HasSubstr("Enter Amount of Premium Base"));
    } else {
      EXPECT_THAT(Screens(), HasSubstr(c.text));
    }
    EXPECT_EQ(Real(wr::exposure), c.amount);
    EXPECT_EQ(Real(wr::amountBefore), 100 + c.excessBefore);
    EXPECT_EQ(B().Real("excessExposure"), 0.0f);
    EXPECT_EQ(B().Real("FactorMatrix", {0, 2, 12}), c.excess);
    EXPECT_EQ(Word(ww::exposureFlag), 2);
  }
}

// Amounts outside 1 to 900,000,000 are refused and asked again.
TEST_F(EntryFieldsTest, TheAmountIsBetweenOneAnd900Million) {
  B().SetInt("workingWords", {ww::premiumBaseKind}, 1);
  Start("0<Enter>900000001<Enter>900000000<Enter>");
  ASSERT_TRUE(Run(EnterPremiumBase));
  EXPECT_EQ(Real(wr::exposure), 900000000.0f);
}

// The companion question only on premises/operations, and not for a class
// whose third availability word has bit 1 set.
TEST_F(EntryFieldsTest, TheCompanionQuestion) {
  const struct {
    int subline;
    int classBits;
    const char* keys;
    int answer;
    bool asked;
  } cases[] = {{0, 12, "1", 1, true}, {0, 12 + 2, "", 2, false}, {1, 12, "", 9, false}, {2, 16, "", 9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subline);
    UseBuild("ce18la");
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(c.subline));
    B().SetInt("workingWords", {ww::classBits}, static_cast<std::int16_t>(c.classBits));
    B().SetInt("workingWords", {ww::companionAnswer}, 9);
    Start(c.keys);
    ASSERT_TRUE(Run(AskCompanion));
    EXPECT_EQ(Word(ww::companionAnswer), c.answer);
    EXPECT_EQ(Screens().find("Add Products entry?") != std::string::npos, c.asked);
  }
}

// The limit table is asked for a code without class data or a table the
// rater chooses (4); on premises/operations and products also when the
// entry's own word names no table 1 to 3; on the protective subline the
// table is otherwise 2. Edition 17 asks for a code typed in direct mode,
// commercial auto when either word is 4.
TEST_F(EntryFieldsTest, WhenTheLimitTableIsAsked) {
  const struct {
    const char* build;
    int subline, status, premises, products, direct;
    bool asked;
    int premisesAfter;
  } cases[] = {
      {"ce18la", 0, 2, 1, 1, 0, true, 3},   {"ce18la", 0, 1, 4, 1, 0, true, 3},
      {"ce18la", 2, 1, 4, 0, 0, true, 3},   {"ce18la", 1, 1, 1, 4, 0, true, 1},
      {"ce18la", 0, 1, 1, 4, 0, false, 1},  {"ce18la", 2, 1, 1, 0, 0, false, 2},
      {"ce18la", 0, 1, 0, 1, 0, true, 3},   {"ce18la", 0, 1, 5, 1, 0, true, 3},
      {"ce18la", 1, 1, 1, 0, 0, true, 1},   {"ce18la", 0, 1, 2, 0, 0, false, 2},
      {"ce17ne", 0, 1, 1, 1, 1, true, 3},   {"ce17ne", 0, 1, 1, 1, 0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " subline " + std::to_string(c.subline) + " words " +
                 std::to_string(c.premises) + "/" + std::to_string(c.products));
    UseBuild(c.build);
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(c.subline));
    B().SetInt("workingWords", {ww::rateLookupStatus}, static_cast<std::int16_t>(c.status));
    B().SetInt("workingWords", {ww::premisesLimitTable}, static_cast<std::int16_t>(c.premises));
    B().SetInt("workingWords", {ww::productsLimitTable}, static_cast<std::int16_t>(c.products));
    B().SetInt("optionWords", {0}, static_cast<std::int16_t>(c.direct));
    Start("3", *rating::RulesForBuild(c.build));
    ASSERT_TRUE(Run(AskClassOption));
    EXPECT_EQ(Screens().find("Select Limits Table") != std::string::npos, c.asked);
    EXPECT_EQ(Word(ww::premisesLimitTable), c.premisesAfter);
    if (c.asked && c.subline == 1) {
      EXPECT_EQ(Word(ww::productsLimitTable), 3);
    }
  }
}

TEST_F(EntryFieldsTest, CommercialAutoAsksTheLimitTableWhenEitherWordIsFour) {
  EXPECT_TRUE(rating::kCa16cw.ClassOptionEitherSubline);
  EXPECT_FALSE(rating::kCe17ne.ClassOptionEitherSubline);
  EXPECT_TRUE(rating::kCe17cw.ClassOptionAskedInDirectMode);
  EXPECT_FALSE(rating::kCe18la.ClassOptionAskedInDirectMode);
}

// The bound question binds its prompt to the subline's word itself.
TEST_F(EntryFieldsTest, TheBoundLimitTableQuestionBindsItsWord) {
  B().SetInt("fieldAttr", {kProductsLimitTablePrompt, 0}, 0);
  B().SetInt("sublineIndex", {}, 1);
  B().SetInt("workingWords", {ww::productsLimitTable}, 1);
  Start("2");
  ASSERT_TRUE(Run(AskClassOptionBound));
  EXPECT_EQ(Word(ww::productsLimitTable), 2);
}

}  // namespace
}  // namespace glrate::class_entry

namespace glrate::class_entry {
namespace {

// Edition 18 binds the prompts of its own fields; edition 17 leaves the
// binding to the calling program's table.
TEST_F(EntryFieldsTest, OnlyEdition18BindsTheFieldsPrompts) {
  for (const char* build : {"ce18la", "ce17ne"}) {
    SCOPED_TRACE(build);
    UseBuild(build);
    const int own = B().Int("fieldAttr", {kLocationPrompt, 0});
    B().SetInt("fieldAttr", {kLocationPrompt, 0}, static_cast<std::int16_t>(own + 2));  // the word after
    Start("3<Enter>", *rating::RulesForBuild(build));
    ASSERT_TRUE(Run(AskLocationNumber));
    const bool binds = build == std::string("ce18la");
    EXPECT_EQ(B().Int("fieldAttr", {kLocationPrompt, 0}), binds ? own : own + 2);
    EXPECT_EQ(Word(ww::locationNumber), binds ? 3 : 0);
  }
}

// In direct class-code mode (the NE edition-17 and older New Jersey
// builds) no classification file answered the description or the premium
// base kind, so both are asked.
TEST_F(EntryFieldsTest, DirectModeAsksTheDescriptionAndPremiumBaseKind) {
  UseBuild("ce17ne");
  B().SetInt("optionWords", {0}, 1);
  B().SetReal("workingReals", {wr::classCode}, 10010);
  B().SetInt("workingWords", {ww::rateLookupStatus}, 1);
  B().SetText("workingTexts", {wt::description}, "Dealers");
  B().SetInt("workingWords", {ww::premiumBaseKind}, 3);
  B().SetInt("workingWords", {ww::premisesLimitTable}, 1);
  Start("<Enter>1<Enter><Enter>1<Enter>5000<Enter>2", rating::kCe17ne);
  ASSERT_TRUE(Run(EditClassEntryFields));
  EXPECT_THAT(Screens(), HasSubstr("Enter Description"));
  EXPECT_THAT(Screens(), HasSubstr("Select Premium Base"));
  EXPECT_THAT(Screens(), HasSubstr("Select Limits Table"));  // edition 17 asks it in direct mode
}

}  // namespace
}  // namespace glrate::class_entry
