#include "rating/work_file_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "handover/layout.h"
#include "rating/build_rules.h"
#include "support/test_support.h"

using glrate::test_support::ErrorOf;

namespace glrate::rating {
namespace {

using handover::Image;
using handover::Layout;
using handover::LayoutId;

// Record bytes written out by hand: a word low byte first, an MBF single as
// its four bytes in file order (two low mantissa bytes, sign and high
// mantissa, exponent biased by 129 so that 1.0 is 00 00 00 81).
std::string Word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Mbf(int high, int exponent) {
  return {'\0', '\0', static_cast<char>(high), static_cast<char>(exponent)};
}
// 2^n, 1.5 x 2^n and -2^n.
std::string Power(int n) { return Mbf(0x00, 0x81 + n); }
std::string PowerAndHalf(int n) { return Mbf(0x40, 0x81 + n); }
std::string MinusPower(int n) { return Mbf(0x80, 0x81 + n); }
void Put(std::string& record, int byte, std::string_view bytes) { record.replace(byte - 1, bytes.size(), bytes); }
std::string Blanks() { return std::string(640, ' '); }

float Pow(int n) { return std::ldexp(1.0f, n); }

const std::string kDescription75 =
    "RESTAURANTS - WITH SALE OF ALCOHOLIC BEVERAGES LESS THAN 30 PCT OF RECEIPTS";  // 75

class RecordTest : public ::testing::Test {
 protected:
  RecordTest() : block_(Layout::Get(LayoutId::kEdition18)), group_(block_) {}

  // Every stored field of slot k, each to a value whose bytes are easy to
  // write by hand.
  void FillSlot(int k, int subline) {
    group_.entryWords(k, 0) = 37;
    group_.entryWords(k, 1) = subline;
    group_.entryWords(k, 2) = 3;
    for (int j = 3; j < 40; ++j) group_.entryWords(k, j) = 100 + j;
    group_.entryWords(k, 5) = 0x1234;
    group_.entryWords(k, 21) = -2;
    group_.entryTexts(k, 0) = kDescription75;
    group_.entryTexts(k, 1) = std::string("GENERAL");
    group_.entryTexts(k, 2) = std::string("XY");
    group_.entryTexts(k, 3) = std::string("1231999");
    group_.entryTexts(k, 4) = std::string("ABCDEFGHIJKL");
    group_.entryReals(k, 0) = 1000.0f;
    for (int i = 1; i < 10; ++i) group_.entryReals(k, i) = Pow(i);
    for (int r = 0; r < 23; ++r) {
      group_.FactorMatrix(k, 0, r) = Pow(r - 11);
      group_.FactorMatrix(k, 1, r) = 1.5f * Pow(r - 11);
      group_.FactorMatrix(k, 2, r) = -Pow(r - 11);
    }
    group_.entryExtraReals(k, 0) = 10.0f;
    group_.entryExtraReals(k, 1) = 0.25f;
    for (int i = 2; i < 6; ++i) group_.entryExtraReals(k, i) = 3.0f;
    for (int i = 0; i < 3; ++i) {
      for (int l = 0; l < 2; ++l) {
        group_.LossCostMatrix(k, i, 0, l) = 99.0f;
        for (int j = 1; j <= 2; ++j) group_.LossCostMatrix(k, i, j, l) = Pow(4 * i + 2 * j + l);
      }
    }
    group_.entryFlags(k) = 3;
    group_.entryTexts2(k, 0) = std::string("OTHER");
    group_.entryTexts2(k, 1) = std::string("ABCDEFGH");
    group_.entryCodes(k) = 5;
    extras_ = {0x0102, 1.5f, -1.0f};
  }

  // The record FillSlot's entry makes, byte by byte; column 2 only when asked.
  static std::string ExpectedRecord(int code, int subline, bool second_column) {
    std::string r = Blanks();
    Put(r, 1, Word(code));
    Put(r, 3, Word(37));
    Put(r, 5, Word(subline));
    Put(r, 7, Word(8));
    for (int j = 3; j < 30; ++j) Put(r, 3 + 2 * j, Word(100 + j));
    Put(r, 13, "\x34\x12");
    Put(r, 45, "\xFE\xFF");
    Put(r, 63, kDescription75.substr(0, 70));
    Put(r, 133, "GENERAL");  // and 73 blanks
    Put(r, 213, "X");
    Put(r, 214, "123199");
    Put(r, 220, "ABCDEFGHIJ");
    Put(r, 230, Mbf(0x7A, 0x8A));  // 1000
    for (int i = 1; i < 10; ++i) Put(r, 230 + 4 * i, Power(i));
    for (int rr = 0; rr < 23; ++rr) {
      Put(r, 270 + 4 * rr, Power(rr - 11));
      Put(r, 362 + 4 * rr, PowerAndHalf(rr - 11));
      if (second_column) Put(r, 474 + 4 * rr, MinusPower(rr - 11));
    }
    Put(r, 454, Mbf(0x20, 0x84));  // 10
    Put(r, 458, Mbf(0x00, 0x7F));  // 0.25
    for (int i = 2; i < 5; ++i) Put(r, 454 + 4 * i, Mbf(0x40, 0x82));  // 3
    // Loss costs (i, j, 0) at 566, 570, 574 ... and (i, j, 1) at 590 ...
    const int order[][3] = {{0, 1, 566}, {0, 2, 570}, {1, 1, 574}, {1, 2, 578}, {2, 1, 582}, {2, 2, 586}};
    for (const auto& o : order) {
      Put(r, o[2], Power(4 * o[0] + 2 * o[1]));
      Put(r, o[2] + 24, Power(4 * o[0] + 2 * o[1] + 1));
    }
    Put(r, 614, "\x02\x01");
    Put(r, 618, Word(subline == 1 ? 2 : 3));
    Put(r, 624, PowerAndHalf(0));
    Put(r, 628, MinusPower(0));
    Put(r, 632, "ABCDEF");
    Put(r, 638, Word(32));
    Put(r, 640, "A");
    return r;
  }

  void Pack(std::string& record, int k, std::int16_t second_column, const RecordVariant& variant = {}) {
    PackClassEntry(record, k, group_, extras_, 0x41, second_column, variant);
  }

  Image block_;
  EntryGroupTables group_;
  EntrySlotExtras extras_;
};

TEST_F(RecordTest, FullEntryPacksEveryFieldInItsPlace) {
  FillSlot(2, 2);
  std::string record = Blanks();
  Pack(record, 2, 1);
  EXPECT_EQ(record, ExpectedRecord(0x1C85, 2, true));  // 7301
}

TEST_F(RecordTest, FullEntryUnpacksFromHandMadeRecord) {
  const std::string record = ExpectedRecord(0x1C85, 2, true);
  UnpackClassEntry(record, 4, group_, extras_, 1, {}, kCe18la);
  EXPECT_EQ(group_.entryWords(4, 0), 37);
  EXPECT_EQ(group_.entryWords(4, 1), 2);
  EXPECT_EQ(group_.entryWords(4, 2), 8);  // the stored power of two
  EXPECT_EQ(group_.entryWords(4, 5), 0x1234);
  EXPECT_EQ(group_.entryWords(4, 21), -2);
  EXPECT_EQ(group_.entryWords(4, 29), 129);
  EXPECT_EQ(group_.entryWords(4, 30), 0);  // words 30..39 are not stored
  EXPECT_EQ(group_.entryTexts(4, 0).Get(), kDescription75.substr(0, 70));
  EXPECT_EQ(group_.entryTexts(4, 1).Get(), "GENERAL" + std::string(73, ' '));
  EXPECT_EQ(group_.entryTexts(4, 2).Get(), "X");
  EXPECT_EQ(group_.entryTexts(4, 3).Get(), "123199");
  EXPECT_EQ(group_.entryTexts(4, 4).Get(), "ABCDEFGHIJ");
  EXPECT_EQ(group_.entryReals(4, 0), 1000.0f);
  EXPECT_EQ(group_.entryReals(4, 9), 512.0f);
  EXPECT_EQ(group_.FactorMatrix(4, 0, 0), Pow(-11));
  EXPECT_EQ(group_.FactorMatrix(4, 1, 22), 1.5f * Pow(11));
  EXPECT_EQ(group_.FactorMatrix(4, 2, 0), -Pow(-11));
  EXPECT_EQ(group_.FactorMatrix(4, 2, 22), -Pow(11));
  EXPECT_EQ(group_.entryExtraReals(4, 0), 10.0f);
  EXPECT_EQ(group_.entryExtraReals(4, 1), 0.25f);
  EXPECT_EQ(group_.entryExtraReals(4, 4), 3.0f);
  EXPECT_EQ(group_.entryExtraReals(4, 5), 0.0f);
  EXPECT_EQ(group_.LossCostMatrix(4, 0, 1, 0), 4.0f);
  EXPECT_EQ(group_.LossCostMatrix(4, 2, 2, 1), 8192.0f);
  EXPECT_EQ(group_.LossCostMatrix(4, 1, 1, 1), 128.0f);
  EXPECT_EQ(extras_.ruleBits, 0x0102);
  EXPECT_EQ(extras_.carried1, 1.5f);
  EXPECT_EQ(extras_.carried2, -1.0f);
  EXPECT_EQ(group_.entryFlags(4), 3);
  EXPECT_EQ(group_.entryCodes(4), 5);
  EXPECT_EQ(group_.entryTexts2(4, 1).Get(), "ABCDEF");
}

struct SecondColumnCase {
  int subline;
  std::int16_t second_column;
  SecondColumn rule;
  int code;
  bool stored;
};

TEST_F(RecordTest, SecondColumnBlockPresentOrAbsent) {
  const SecondColumnCase cases[] = {
      {2, 1, SecondColumn::kBySwitch, 0x1C85, true},   {2, -1, SecondColumn::kBySwitch, 0x1C85, true},
      {2, 0, SecondColumn::kBySwitch, 0x1C85, false},  {2, 0, SecondColumn::kAlways, 0x1C85, true},
      {0, 1, SecondColumn::kBySwitch, 0x1BBD, false},  {1, 1, SecondColumn::kAlways, 0x1C21, false},
  };
  for (const SecondColumnCase& c : cases) {
    FillSlot(0, c.subline);
    RecordVariant variant;
    variant.SecondColumnRule = c.rule;
    std::string record = Blanks();
    Pack(record, 0, c.second_column, variant);
    EXPECT_EQ(record, ExpectedRecord(c.code, c.subline, c.stored)) << c.subline << " " << c.second_column;

    // Read back into a slot whose column 2 holds 7: it is replaced only when stored.
    for (int r = 0; r < 23; ++r) group_.FactorMatrix(1, 2, r) = 7.0f;
    UnpackClassEntry(record, 1, group_, extras_, c.second_column, variant, kCe18la);
    EXPECT_EQ(group_.FactorMatrix(1, 2, 5), c.stored ? -Pow(-6) : 7.0f) << c.subline;
  }
}

TEST_F(RecordTest, BlankSecondColumnReadWithSwitchOnIsTiny) {
  std::string record = Blanks();
  Put(record, 1, Word(7301));
  UnpackClassEntry(record, 0, group_, extras_, 1, {}, kCe18la);
  // 20 20 20 20: 0xA02020 / 2^24 x 2^(32 - 128).
  const float tiny = group_.FactorMatrix(0, 2, 0);
  EXPECT_GT(tiny, 7.8e-30f);
  EXPECT_LT(tiny, 8.0e-30f);
}

TEST_F(RecordTest, SublineOneClearsReductionBitInMemoryAndRecord) {
  FillSlot(3, 1);
  group_.entryFlags(3) = 3;
  std::string record = Blanks();
  Pack(record, 3, 1);
  EXPECT_EQ(group_.entryFlags(3), 2);
  EXPECT_EQ(record.substr(617, 2), Word(2));

  Put(record, 618, Word(7));
  UnpackClassEntry(record, 5, group_, extras_, 1, {}, kCe18la);
  EXPECT_EQ(group_.entryFlags(5), 6);
}

struct LossCostCase {
  std::string bytes;
  float value;
};

TEST_F(RecordTest, BlankOrZeroLossCostFieldsReadAsZero) {
  const LossCostCase cases[] = {
      {"    ", 0.0f},
      {std::string(4, '\0'), 0.0f},
      {Power(0), 1.0f},
      {MinusPower(3), -8.0f},
      // Blanks with one NUL is a field someone wrote: its exponent byte is 0x20.
      {std::string("  \0 ", 4), 0x802020 / 16777216.0f * Pow(-48) * Pow(-48)},
  };
  for (const LossCostCase& c : cases) {
    std::string record = Blanks();
    for (int byte = 566; byte < 614; byte += 4) Put(record, byte, c.bytes);
    group_.LossCostMatrix(0, 0, 0, 0) = 5.0f;  // not stored, so untouched
    UnpackClassEntry(record, 0, group_, extras_, 0, {}, kCe18la);
    for (int i = 0; i < 3; ++i) {
      for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(group_.LossCostMatrix(0, i, j, 0), c.value) << i << j;
        EXPECT_EQ(group_.LossCostMatrix(0, i, j, 1), c.value) << i << j;
      }
    }
    EXPECT_EQ(group_.LossCostMatrix(0, 0, 0, 0), 5.0f);
  }
}

TEST_F(RecordTest, OutOfRangeSublineLeavesCodeBytes) {
  for (int subline : {3, -1, 100}) {
    FillSlot(0, subline);
    std::string record = Blanks();
    Put(record, 1, "\x12\x34");
    Pack(record, 0, 1);
    std::string expected = ExpectedRecord(0, subline, false);
    Put(expected, 1, "\x12\x34");
    EXPECT_EQ(record, expected) << subline;

    std::string text = Blanks();
    PackClassEntryText(text, 9, static_cast<std::int16_t>(subline), 1, "", 0x41);
    EXPECT_EQ(text.substr(0, 2), "  ") << subline;
    EXPECT_EQ(text.substr(4, 2), Word(subline));

    // A record that claims such a subline is read as it stands.
    UnpackClassEntry(record, 1, group_, extras_, 1, {}, kCe18la);
    EXPECT_EQ(group_.entryWords(1, 1), subline);
  }
}

TEST_F(RecordTest, SlotOutsideGroupIsError9AndRecordUntouched) {
  std::string record = Blanks();
  for (int slot : {6, -1}) {
    EXPECT_EQ(ErrorOf([&] { Pack(record, slot, 1); }), 9);
    EXPECT_EQ(record, Blanks());
    EXPECT_EQ(ErrorOf([&] { UnpackClassEntry(record, slot, group_, extras_, 1, {}, kCe18la); }), 9);
  }
}

TEST_F(RecordTest, ShortRecordReadsNulPadded) {
  std::string record = Word(7301) + Word(12) + Word(2) + Word(4) + "AB";
  group_.FactorMatrix(0, 2, 0) = 7.0f;
  UnpackClassEntry(record, 0, group_, extras_, 1, {}, kCe18la);
  EXPECT_EQ(group_.entryWords(0, 0), 12);
  EXPECT_EQ(group_.entryWords(0, 3), 'A' + 256 * 'B');
  EXPECT_EQ(group_.entryWords(0, 4), 0);
  EXPECT_EQ(group_.entryTexts(0, 0).Get(), std::string(70, '\0'));
  EXPECT_EQ(group_.FactorMatrix(0, 2, 0), 0.0f);
  EXPECT_EQ(group_.LossCostMatrix(0, 2, 2, 1), 0.0f);
  EXPECT_EQ(group_.entryCodes(0), 0);  // the guarded logarithm of 0
  // NULs are not blanks: only blanks are trimmed.
  EXPECT_EQ(ReadClassEntryText(record, {}), "AB" + std::string(183, '\0') + " ");
  EXPECT_EQ(ReadClassEntryText("", RecordVariant{false, SecondColumn::kAlways, TextTrim::kUntrimmed, true}),
            std::string(185, '\0'));
  // A pack into a short buffer blank-fills it to a whole record first.
  std::string short_buffer = "xy";
  FillSlot(0, 0);
  Pack(short_buffer, 0, 0);
  EXPECT_EQ(short_buffer, ExpectedRecord(0x1BBD, 0, false));
}

TEST_F(RecordTest, TextRecordWithLongDescription) {
  std::string description;
  for (int i = 0; i < 300; ++i) description += static_cast<char>('a' + i % 26);
  std::string record = Blanks();
  PackClassEntryText(record, 205, 2, 6, description, 0x41);
  std::string expected = Blanks();
  Put(expected, 1, Word(0x1C86));  // 7302
  Put(expected, 3, Word(205));
  Put(expected, 5, Word(2));
  Put(expected, 7, Word(64));
  Put(expected, 9, description.substr(70, 185));
  Put(expected, 194, Word(1));
  Put(expected, 640, "A");
  EXPECT_EQ(record, expected);
  EXPECT_EQ(ReadClassEntryText(record, {}), description.substr(70, 185) + " ");
}

struct TextCase {
  int subline;
  std::string description;
  int code;
  std::string tail;
};

TEST_F(RecordTest, TextRecordCodesAndTails) {
  const std::string seventy(70, 'D');
  const TextCase cases[] = {
      {0, seventy, 0x1BBE, ""},
      {1, seventy + "  TAIL  ", 0x1C22, "  TAIL  "},
      {2, "SHORT", 0x1C86, ""},
  };
  for (const TextCase& c : cases) {
    std::string record = Blanks();
    PackClassEntryText(record, 1, static_cast<std::int16_t>(c.subline), 1, c.description, 0x20);
    std::string expected = Blanks();
    Put(expected, 1, Word(c.code));
    Put(expected, 3, Word(1));
    Put(expected, 5, Word(c.subline));
    Put(expected, 7, Word(2));
    Put(expected, 9, c.tail);
    Put(expected, 194, Word(1));
    EXPECT_EQ(record, expected) << c.subline;
  }
}

struct TrimCase {
  TextTrim rule;
  std::string expected;
};

TEST_F(RecordTest, ReadClassEntryTextTrimsByBuild) {
  std::string record = Blanks();
  Put(record, 9, "  MORE TEXT");
  const TrimCase cases[] = {
      {TextTrim::kTrailingThenBlank, "  MORE TEXT "},
      {TextTrim::kBothEnds, "MORE TEXT"},
      {TextTrim::kUntrimmed, "  MORE TEXT" + std::string(174, ' ')},
  };
  for (const TrimCase& c : cases) {
    RecordVariant variant;
    variant.TextRule = c.rule;
    EXPECT_EQ(ReadClassEntryText(record, variant), c.expected);
  }
  // Exactly 70 characters: a text record of blanks, read back as one blank.
  EXPECT_EQ(ReadClassEntryText(Blanks(), {}), " ");
}

struct VariantCase {
  const BuildRules* rules;
  bool flags;
  SecondColumn second;
  TextTrim trim;
  bool text_records;
};

TEST(RecordVariantTest, EveryBuildHasItsVariant) {
  const VariantCase cases[] = {
      {&kCe18la, true, SecondColumn::kBySwitch, TextTrim::kTrailingThenBlank, true},
      {&kWs18wv, true, SecondColumn::kBySwitch, TextTrim::kTrailingThenBlank, true},
      {&kCe18nj, true, SecondColumn::kBySwitch, TextTrim::kBothEnds, true},
      {&kCe17cw, false, SecondColumn::kBySwitch, TextTrim::kUntrimmed, true},
      {&kCe17qz, false, SecondColumn::kBySwitch, TextTrim::kUntrimmed, true},
      {&kWs17qz, false, SecondColumn::kBySwitch, TextTrim::kUntrimmed, true},
      {&kCe17ne, false, SecondColumn::kAlways, TextTrim::kUntrimmed, true},
      {&kCa16cw, false, SecondColumn::kAlways, TextTrim::kUntrimmed, false},
  };
  for (const VariantCase& c : cases) {
    const RecordVariant v = RecordVariantFor(*c.rules);
    EXPECT_EQ(v.EntryFlagsWord, c.flags) << c.rules->ProgramName;
    EXPECT_EQ(v.SecondColumnRule, c.second) << c.rules->ProgramName;
    EXPECT_EQ(v.TextRule, c.trim) << c.rules->ProgramName;
    EXPECT_EQ(v.TextRecords, c.text_records) << c.rules->ProgramName;
  }
}

TEST_F(RecordTest, ShortTextsLeaveBlanksBehind) {
  FillSlot(1, 0);
  group_.entryTexts(1, 2) = std::string();
  group_.entryTexts(1, 3) = std::string("0101");
  group_.entryTexts2(1, 1) = std::string("AB");
  std::string record = Blanks();
  Pack(record, 1, 0);
  std::string expected = ExpectedRecord(0x1BBD, 0, false);
  Put(expected, 213, " ");
  Put(expected, 214, "0101  ");
  Put(expected, 632, "AB    ");
  EXPECT_EQ(record, expected);
}

struct FrameCase {
  LayoutId layout;
  std::int16_t second_column;
  std::int16_t expected_switch;
};

TEST(RecordFrameTest, FlagWordAndSwitchFromTheBlock) {
  const FrameCase cases[] = {{LayoutId::kEdition18, -1, -1},  {LayoutId::kEdition18Rows158, 1, 1},
                             {LayoutId::kEdition17Qz, 1, 1},  {LayoutId::kEdition17Cw, 0, 0},
                             {LayoutId::kEdition17Ne, 1, 0},  {LayoutId::kEdition16, 1, 0}};
  for (const FrameCase& c : cases) {
    Image block(Layout::Get(c.layout));
    block.SetInt("stepWords", {3}, 0x42);
    if (block.layout().Find("secondColumnFlag") != nullptr) block.SetInt("secondColumnFlag", {}, c.second_column);
    EXPECT_EQ(RecordFlagWord(block), 0x42);
    EXPECT_EQ(SecondColumnSwitch(block), c.expected_switch) << block.layout().Name();
  }
}

TEST(RecordFrameTest, DeletedRecordAndFlag) {
  std::string expected(640, ' ');
  expected.replace(0, 2, std::string(2, '\0'));
  expected[639] = 'Z';
  EXPECT_EQ(DeletedRecord('Z'), expected);
  EXPECT_EQ(RecordCodeOf(expected), 0);
  EXPECT_EQ(RecordCodeOf("\x58\x1B"), 7000);
  EXPECT_EQ(RecordCodeOf(""), 0);
  EXPECT_EQ(RecordCodeOf("\x58"), 0x58);  // a one-byte record: its high byte reads as NUL
}

// An entry as the round trip sets it; the description is rebuilt from both
// records where the build keeps text records.
struct RoundTripEntry {
  int subline;
  int status;
  int code;
  std::string description;
  std::int16_t flags;
};

struct BuildCase {
  const BuildRules* rules;
  std::int16_t second_column;
};

TEST(RecordRoundTripTest, EntriesSurviveInEveryBuildVariant) {
  const BuildCase builds[] = {{&kCe18la, 1}, {&kCe18cw2, 0}, {&kCe18nj, 1}, {&kCe17qz, 1},
                              {&kCe17ne, 0}, {&kCe17cw, 0}, {&kCa16cw, 0}};
  const RoundTripEntry entries[] = {
      {0, 1, 1, "", 1},
      {1, 2, 7, std::string(70, 'Q'), 3},
      {2, 5, 3, std::string(100, 'R') + "  END", 2},
      {2, 6, 4, std::string(255, 'S'), 0},
      {0, 14, 0, "  LEAD", -1},
  };
  for (const BuildCase& b : builds) {
    const Layout* layout = Layout::ForBuild(b.rules->ProgramName);
    ASSERT_NE(layout, nullptr);
    const RecordVariant variant = RecordVariantFor(*b.rules);
    Image from(*layout);
    Image to(*layout);
    EntryGroupTables in(from);
    EntryGroupTables out(to);
    int slot = 0;
    for (const RoundTripEntry& e : entries) {
      const int k = slot++ % 6;
      const int back = 5 - k;
      in.entryWords(k, 0) = 100 + k;
      in.entryWords(k, 1) = e.subline;
      in.entryWords(k, 2) = e.status;
      for (int j = 3; j < 30; ++j) in.entryWords(k, j) = -j * (k + 1);
      in.entryTexts(k, 0) = e.description;
      for (int i = 0; i < 10; ++i) in.entryReals(k, i) = 0.1f * static_cast<float>(i + k);
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 23; ++r) in.FactorMatrix(k, c, r) = 1.0f + 0.01f * static_cast<float>(r + 30 * c);
      }
      for (int i = 0; i < 5; ++i) in.entryExtraReals(k, i) = 2.5f * static_cast<float>(i);
      for (int i = 0; i < 3; ++i) {
        for (int j = 1; j <= 2; ++j) in.LossCostMatrix(k, i, j, 1) = 0.75f * static_cast<float>(i + j);
      }
      if (variant.EntryFlagsWord) in.entryFlags(k) = e.flags;
      in.entryTexts2(k, 1) = std::string("DATE12");
      in.entryCodes(k) = e.code;
      const EntrySlotExtras sent{static_cast<std::int16_t>(k), 3.25f, -0.5f};

      std::string record = BlankWorkRecord();
      PackClassEntry(record, k, in, sent, 'A', b.second_column, variant);
      std::string text = BlankWorkRecord();
      PackClassEntryText(text, in.entryWords(k, 0), in.entryWords(k, 1), in.entryWords(k, 2),
                         in.entryTexts(k, 0).Get(), 'A');
      EXPECT_EQ(record[639], 'A');
      if (!variant.EntryFlagsWord) {
        EXPECT_EQ(record.substr(617, 2), "  ");
      }

      EntrySlotExtras got;
      UnpackClassEntry(record, back, out, got, b.second_column, variant, *b.rules);
      std::string description = out.entryTexts(back, 0);
      if (variant.TextRecords) description += ReadClassEntryText(text, variant);

      const std::string name(b.rules->ProgramName);
      EXPECT_EQ(out.entryWords(back, 0), 100 + k) << name;
      EXPECT_EQ(out.entryWords(back, 1), e.subline) << name;
      EXPECT_EQ(out.entryWords(back, 2), 1 << e.status) << name;
      for (int j = 3; j < 30; ++j) EXPECT_EQ(out.entryWords(back, j), -j * (k + 1)) << name;
      const std::string head = (e.description + std::string(70, ' ')).substr(0, 70);
      std::string tail = e.description.size() > 70 ? e.description.substr(70) : "";
      tail = (tail + std::string(185, ' ')).substr(0, 185);
      std::string rebuilt = head;
      switch (variant.TextRule) {
        case TextTrim::kTrailingThenBlank:
          rebuilt += tail.substr(0, tail.find_last_not_of(' ') + 1) + " ";
          break;
        case TextTrim::kBothEnds: {
          const auto from_pos = tail.find_first_not_of(' ');
          if (from_pos != std::string::npos) {
            rebuilt += tail.substr(from_pos, tail.find_last_not_of(' ') + 1 - from_pos);
          }
          break;
        }
        case TextTrim::kUntrimmed:
          rebuilt += tail;
          break;
      }
      if (!variant.TextRecords) rebuilt = head;
      EXPECT_EQ(description, rebuilt) << name;
      for (int i = 0; i < 10; ++i) EXPECT_EQ(out.entryReals(back, i), in.entryReals(k, i).Get()) << name;
      for (int r = 0; r < 23; ++r) {
        EXPECT_EQ(out.FactorMatrix(back, 0, r), in.FactorMatrix(k, 0, r).Get()) << name;
        EXPECT_EQ(out.FactorMatrix(back, 1, r), in.FactorMatrix(k, 1, r).Get()) << name;
      }
      const bool second = e.subline == 2 &&
                          (variant.SecondColumnRule == SecondColumn::kAlways || b.second_column != 0);
      EXPECT_EQ(out.FactorMatrix(back, 2, 7), second ? in.FactorMatrix(k, 2, 7).Get() : 0.0f) << name;
      for (int i = 0; i < 5; ++i) EXPECT_EQ(out.entryExtraReals(back, i), 2.5f * static_cast<float>(i)) << name;
      for (int i = 0; i < 3; ++i) {
        for (int j = 1; j <= 2; ++j) {
          EXPECT_EQ(out.LossCostMatrix(back, i, j, 0), 0.0f) << name;
          EXPECT_EQ(out.LossCostMatrix(back, i, j, 1), 0.75f * static_cast<float>(i + j)) << name;
        }
      }
      if (variant.EntryFlagsWord) {
        const std::int16_t flags = e.subline == 1 ? static_cast<std::int16_t>(e.flags & ~1) : e.flags;
        EXPECT_EQ(out.entryFlags(back), flags) << name;
      }
      EXPECT_EQ(out.entryTexts2(back, 1).Get(), "DATE12") << name;
      EXPECT_EQ(out.entryCodes(back), e.code) << name;
      EXPECT_EQ(got.ruleBits, k) << name;
      EXPECT_EQ(got.carried1, 3.25f) << name;
      EXPECT_EQ(got.carried2, -0.5f) << name;
    }
  }
}

}  // namespace
}  // namespace glrate::rating
