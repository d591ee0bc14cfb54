// Number fields: the default and its overtyping, the number rules, the
// bounds, the unchanged answer and what is stored.
#include <string>
#include <vector>

#include "screen_harness.h"

namespace glrate::screen {
namespace {

constexpr int kPrompt = 60;

class NumberFieldTest : public ScreenTest {
 protected:
  // A single field on workingReals(0) holding `value`.
  void RealField(float value, std::vector<int> flags = {}, int maximum = 0) {
    h_.image().SetReal("workingReals", {0}, value);
    fixture::BindPrompt(h_.image(), kPrompt, "Payroll",
                        {.type = FieldTypeCode::SingleField, .maximum = maximum, .flags = std::move(flags)},
                        "workingReals", {0});
  }
  void Bounds(float lower, float upper) {
    h_.image().SetReal("lowerBound", {}, lower);
    h_.image().SetReal("upperBound", {}, upper);
  }
  // An integer field on policyWords(21) holding `value`, without a list.
  void IntegerField(int value, int maximum, FieldTypeCode type = FieldTypeCode::IntegerField,
                    std::vector<int> flags = {}) {
    h_.image().SetInt("policyWords", {21}, static_cast<std::int16_t>(value));
    fixture::BindPrompt(h_.image(), kPrompt, "Units", {.type = type, .maximum = maximum, .flags = std::move(flags)},
                        "policyWords", {21});
  }
};

TEST_F(NumberFieldTest, ARealFieldShowsItsValueAndTypingTwoOverItGives2500) {
  RealField(1500);
  h_.Start("2<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Row(5), "Payroll");
  EXPECT_EQ(h_.Row(7), "? 2500");
  EXPECT_EQ(h_.Attribute(7, 1), fixture::kHighlight);  // the prefix
  EXPECT_EQ(h_.Attribute(7, 3), fixture::kNormal);     // typed
  EXPECT_EQ(h_.Attribute(7, 4), fixture::kHighlight);  // what is left of the default
  EXPECT_EQ(h_.Bytes("workingReals", {0}, 4), SingleBytes(2500));
  EXPECT_EQ(h_.Text("replyText"), "2500");
  EXPECT_EQ(h_.Int("valueChanged"), -1);
  EXPECT_EQ(h_.Int("inputRow"), 7);
}

struct AmountCase {
  const char* name;
  float current;
  std::string keys;
  float stored;
  std::string reply;
  int changed;
};

void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class AmountTest : public NumberFieldTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountTest, StoresTheAmountTheReplySpells) {
  const AmountCase& c = GetParam();
  RealField(c.current);
  h_.Start(c.keys);
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Bytes("workingReals", {0}, 4), SingleBytes(c.stored));
  EXPECT_EQ(h_.Text("replyText"), c.reply);
  EXPECT_EQ(h_.Int("valueChanged"), c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountTest,
    ::testing::Values(AmountCase{"comma between the thousands", 0, "1,250<Enter>", 1250, "1 250", -1},
                      AmountCase{"leading dollar sign", 0, "$1250<Enter>", 1250, " 1250", -1},
                      AmountCase{"both and cents", 0, "$1,250.5<Enter>", 1250.5f, " 1 250.5", -1},
                      AmountCase{"comma over a current value of 1", 1, "1,250<Enter>", 1250, "1 250", -1},
                      AmountCase{"Enter keeps the value", 1500, "<Enter>", 1500, "1500", 0},
                      AmountCase{"a hair away is the same value", 1500, "1500.00005<Enter>", 1500,
                                 "1500.00005", 0},
                      AmountCase{"a short answer keeps the rest of the default", 1500, "-3<Enter>", -300, "-300",
                                 -1},
                      AmountCase{"an unbounded real needs no bounds", 0, "0.001<Enter>", 0.001f, "0.001", -1}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return "case" + std::to_string(info.index); });

struct RangeCase {
  std::string typed;
  bool accepted;
  float stored;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class RangeTest : public NumberFieldTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, BoundsAreTakenWithTheirTolerance) {
  const RangeCase& c = GetParam();
  RealField(0, {field_flag::rangeCheck});
  Bounds(1, 100);
  h_.Start(c.typed + "<Enter>");
  EXPECT_EQ(h_.Ask(kPrompt), c.accepted ? std::nullopt : std::optional<int>(platform::kExitScriptEnded));
  EXPECT_EQ(h_.Bytes("workingReals", {0}, 4), SingleBytes(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Range, RangeTest,
                         ::testing::Values(RangeCase{"100.00001", true, 100.00001f}, RangeCase{"100.0001", false, 0},
                                           RangeCase{"0.99999", true, 0.99999f}, RangeCase{"0.9999", false, 0},
                                           RangeCase{"1", true, 1}, RangeCase{"", false, 0}));

struct IntegerCase {
  FieldTypeCode type;
  std::string typed;
  bool accepted;
  int stored;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << "type " << static_cast<int>(c.type) << " \"" << c.typed << '"';
}

class IntegerStoreTest : public NumberFieldTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerStoreTest, StoresTheNearestIntegerWithHalvesToEven) {
  const IntegerCase& c = GetParam();
  IntegerField(7, 0, c.type, {field_flag::rangeCheck});
  Bounds(-40000, 40000);
  h_.Start(c.typed + "<Enter>");
  // Any answer is typed over the default: 7 (or 8 when zero-based) is one digit.
  EXPECT_EQ(h_.Ask(kPrompt), c.accepted ? std::nullopt : std::optional<int>(platform::kExitScriptEnded));
  EXPECT_EQ(h_.Bytes("policyWords", {21}, 2), Int16Bytes(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Integers, IntegerStoreTest,
    ::testing::Values(IntegerCase{FieldTypeCode::IntegerField, "32767", true, 32767},
                      IntegerCase{FieldTypeCode::IntegerField, "32768", false, 7},
                      IntegerCase{FieldTypeCode::IntegerField, "-32767", true, -32767},
                      IntegerCase{FieldTypeCode::IntegerField, "2.5", true, 2},
                      IntegerCase{FieldTypeCode::IntegerField, "3.5", true, 4},
                      IntegerCase{FieldTypeCode::ZeroBasedIntegerField, "3.5", true, 2},
                      IntegerCase{FieldTypeCode::ZeroBasedIntegerField, "-32767", true, -32768},
                      // A type no caller uses is an integer field.
                      IntegerCase{static_cast<FieldTypeCode>(9), "42", true, 42}));

struct EnterCase {
  int maximum;
  bool accepted;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << "maximum " << c.maximum; }

class EnterOnZeroTest : public NumberFieldTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterOnZeroTest, IsValidatedAsZeroNotTakenAsUnchanged) {
  IntegerField(0, GetParam().maximum);
  h_.Start("<Enter>");
  EXPECT_EQ(h_.Ask(kPrompt), GetParam().accepted ? std::nullopt : std::optional<int>(platform::kExitScriptEnded));
  EXPECT_EQ(h_.Int("valueChanged"), 0);
  EXPECT_EQ(h_.Int("policyWords", {21}), 0);
}

INSTANTIATE_TEST_SUITE_P(EnterOnZero, EnterOnZeroTest, ::testing::Values(EnterCase{3, false}, EnterCase{-3, true}));

TEST_F(NumberFieldTest, AOneKeyFieldShowsItsDigitAndTakesEnterAsUnchanged) {
  IntegerField(2, 3);
  h_.Start("<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Row(7), "2");
  EXPECT_EQ(h_.Attribute(7, 1), fixture::kHighlight);
  EXPECT_EQ(h_.Int("valueChanged"), 0);
  EXPECT_EQ(h_.Text("replyText"), "\r");
  EXPECT_EQ(h_.Int("policyWords", {21}), 2);
}

struct ShownValueCase {
  int value;
  std::string shown;  // row 7, the answer row
  bool enterKeeps;
};

void PrintTo(const ShownValueCase& c, std::ostream* os) { *os << "holding " << c.value; }

class ShownValueTest : public NumberFieldTest, public ::testing::WithParamInterface<ShownValueCase> {};

// Maximum 3 without a range check: only a value above 3 shows as none. A 3
// shows its digit and Enter keeps it; a 4 shows nothing, so Enter is a 0,
// which numbers from 1 refuse, and the field is asked again.
TEST_P(ShownValueTest, OnlyAValueAboveTheMaximumShowsAsNone) {
  const ShownValueCase& c = GetParam();
  IntegerField(c.value, 3);
  h_.Start("<Enter>");
  EXPECT_EQ(h_.Ask(kPrompt), c.enterKeeps ? std::nullopt : std::optional<int>(platform::kExitScriptEnded));
  EXPECT_EQ(h_.Row(7), c.shown);
  EXPECT_EQ(h_.Int("valueChanged"), 0);
  EXPECT_EQ(h_.Int("policyWords", {21}), c.value);
}

INSTANTIATE_TEST_SUITE_P(AtTheMaximum, ShownValueTest,
                         ::testing::Values(ShownValueCase{3, "3", true}, ShownValueCase{4, "", false}));

TEST_F(NumberFieldTest, AOneKeyFieldStoresTheKeyTyped) {
  IntegerField(2, 3);
  h_.Start("3");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Bytes("policyWords", {21}, 2), Int16Bytes(3));
  EXPECT_EQ(h_.Int("valueChanged"), -1);
}

TEST_F(NumberFieldTest, AValueAboveTheMaximumShowsAsNone) {
  IntegerField(7, 3);
  h_.Start("<Enter>");
  // Shown as 0, an Enter is a 0 and numbers run from 1.
  EXPECT_EQ(h_.Ask(kPrompt), platform::kExitScriptEnded);
  EXPECT_EQ(h_.Row(7), "");
  EXPECT_EQ(h_.Int("policyWords", {21}), 7);
}

TEST_F(NumberFieldTest, AValueOutsideTheBoundsShowsNoDefault) {
  RealField(150, {field_flag::rangeCheck});
  Bounds(1, 100);
  h_.Start("50<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Row(7), "? 50");
  EXPECT_EQ(h_.Real("workingReals", {0}), 50);
}

TEST_F(NumberFieldTest, WithoutACurrentValueTheSameNumberIsStoredAsNew) {
  RealField(1500, {field_flag::noCurrentValue});
  h_.Start("1500<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Row(7), "? 1500");
  EXPECT_EQ(h_.Int("valueChanged"), -1);
  EXPECT_EQ(h_.Real("workingReals", {0}), 1500);
}

TEST_F(NumberFieldTest, ADisplayOnlyFieldShowsTheValueAndReadsNothing) {
  RealField(1500, {field_flag::displayOnly});
  h_.Start("");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Row(7), "  1500");
  EXPECT_EQ(h_.Attribute(7, 3), fixture::kNormal);
  EXPECT_EQ(h_.Int("valueChanged"), 0);
}

TEST_F(NumberFieldTest, WithoutABoundVariableTheAnswerIsOnlyInTheReply) {
  fixture::BindPrompt(h_.image(), kPrompt, "Units",
                      {.type = FieldTypeCode::IntegerField, .flags = {field_flag::rangeCheck}});
  Bounds(0, 100);
  const std::string before = h_.image().Bytes();
  h_.Start("42<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Text("replyText"), "42");
  EXPECT_EQ(h_.Int("valueChanged"), -1);
  // Only the prompt asked and the members the call writes differ.
  const handover::Layout& layout = h_.image().layout();
  const std::string& after = h_.image().Bytes();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t at = 0; at < after.size(); ++at) {
    if (after[at] == before[at]) continue;
    const handover::Member* member = layout.MemberAt(static_cast<int>(at));
    ASSERT_NE(member, nullptr) << "byte " << at;
    const std::string_view name = member->name;
    EXPECT_TRUE(name == "promptNumber" || name == "replyText" || name == "valueChanged" || name == "inputRow")
        << name;
  }
}

TEST_F(NumberFieldTest, AnInvalidAnswerIsBlankedAndTheFieldAskedAgain) {
  RealField(0, {field_flag::rangeCheck});
  Bounds(1, 100);
  h_.Start("250<Enter>");
  EXPECT_EQ(h_.Ask(kPrompt), platform::kExitScriptEnded);
  EXPECT_EQ(h_.Row(5), "Payroll");
  EXPECT_EQ(h_.Row(7), "?");
  EXPECT_EQ(h_.Real("workingReals", {0}), 0);
}

TEST_F(NumberFieldTest, AnAnswerAfterAnInvalidOneIsTaken) {
  RealField(0, {field_flag::rangeCheck});
  Bounds(1, 100);
  h_.Start("250<Enter>75<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Row(7), "? 75");
  EXPECT_EQ(h_.Real("workingReals", {0}), 75);
}

struct OverLargeCase {
  const char* name;
  FieldTypeCode type;
  float current;
  std::string typed;
  // What the 5 typed next makes of the default shown under it.
  float stored;
};

void PrintTo(const OverLargeCase& c, std::ostream* os) { *os << c.name; }

class OverLargeTest : public NumberFieldTest, public ::testing::WithParamInterface<OverLargeCase> {};

// A number no field can hold is an invalid answer like any other: the field
// is asked again, and the next answer is taken.
TEST_P(OverLargeTest, IsRefusedAndTheFieldAskedAgain) {
  const OverLargeCase& c = GetParam();
  if (c.type == FieldTypeCode::SingleField) {
    RealField(c.current);  // no bounds, no maximum
  } else {
    IntegerField(static_cast<int>(c.current), 0, c.type, {field_flag::rangeCheck});
    Bounds(0, 100);
  }
  h_.Start(c.typed + "<Enter>");
  EXPECT_EQ(h_.Ask(kPrompt), platform::kExitScriptEnded);
  if (c.type == FieldTypeCode::SingleField) {
    EXPECT_EQ(h_.Real("workingReals", {0}), c.current);
  } else {
    EXPECT_EQ(h_.Int("policyWords", {21}), c.current);
  }
  h_.Start(c.typed + "<Enter>5<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  if (c.type == FieldTypeCode::SingleField) {
    EXPECT_EQ(h_.Real("workingReals", {0}), c.stored);
  } else {
    EXPECT_EQ(h_.Int("policyWords", {21}), c.stored);
  }
  EXPECT_EQ(h_.Int("valueChanged"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    OverLarge, OverLargeTest,
    ::testing::Values(
        // Past the largest single (3.4E+38) but a double.
        OverLargeCase{"1e39 in an unbounded real", FieldTypeCode::SingleField, 0, "1e39", 5},
        OverLargeCase{"-1e39 in an unbounded real", FieldTypeCode::SingleField, 0, "-1e39", 5},
        // "1e39" covers the whole default "1500"; the 5 then leaves "5500".
        OverLargeCase{"1e39 over a value", FieldTypeCode::SingleField, 1500, "1e39", 5500},
        // Past every double.
        OverLargeCase{"1e400 in a real", FieldTypeCode::SingleField, 0, "1e400", 5},
        OverLargeCase{"1e400 in an integer bounded 0 to 100", FieldTypeCode::IntegerField, 0, "1e400", 5},
        // The default 7 is covered; the 5 replaces it.
        OverLargeCase{"1e400 over a value", FieldTypeCode::IntegerField, 7, "1e400", 5},
        OverLargeCase{"-1e400", FieldTypeCode::IntegerField, 0, "-1e400", 5},
        OverLargeCase{"10E+400 written with a dollar sign and a comma", FieldTypeCode::ZeroBasedIntegerField, 0,
                      "$1,0E+400", 4},
        // A hexadecimal constant past 32 bits.
        OverLargeCase{"&H1FFFFFFFF", FieldTypeCode::IntegerField, 0, "&H1FFFFFFFF", 5}),
    [](const ::testing::TestParamInfo<OverLargeCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(NumberFieldTest, AReplyIsCutBeforeAnUnknownCode) {
  IntegerField(0, 0, FieldTypeCode::IntegerField, {field_flag::rangeCheck});
  Bounds(0, 1000);
  h_.Start("12|7<Enter>");
  ASSERT_EQ(h_.Ask(kPrompt), std::nullopt);
  EXPECT_EQ(h_.Text("replyText"), "12");
  EXPECT_EQ(h_.Int("policyWords", {21}), 12);
}

TEST_F(NumberFieldTest, AnAddressOutsideTheBlockIsError9) {
  const int places[] = {30000, 100};
  for (int place : places) {
    SCOPED_TRACE(place);
    fixture::BindPrompt(h_.image(), kPrompt, "Units", {.type = FieldTypeCode::SingleField});
    h_.image().SetInt("fieldAttr", {kPrompt, field_attr::boundAddress}, static_cast<std::int16_t>(place));
    h_.Start("1<Enter>");
    try {
      h_.Ask(kPrompt);
      ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError& error) {
      EXPECT_EQ(error.Number(), platform::err::kSubscriptOutOfRange);
    }
  }
}

}  // namespace
}  // namespace glrate::screen
