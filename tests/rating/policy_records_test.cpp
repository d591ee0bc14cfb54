/*
 * Checks the packing of policy tables into 640-byte records and their unpacking. Tables are filled
 * with values whose bytes are easy to write by hand, packed into a blank record, and compared with
 * an expected record built from byte positions. Unpacking goes into tables over a second image, so
 * a value found there must have come from the record. Status words travel as powers of two, 3 as 8
 * for example, and return as the plain number. The tests run over four layouts and expect the same
 * bytes from them.
 */
#include "rating/policy_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/runtime_error.h"
#include "rating/build_rules.h"
#include "support/test_support.h"

using glrate::test_support::ErrorOf;

namespace glrate::rating {
namespace {

using handover::Image;
using handover::Layout;
using handover::LayoutId;

// Record bytes written out by hand: a word low byte first; an MBF single as
// two low mantissa bytes, sign and high mantissa, exponent biased by 129
// (1.0 is 00 00 00 81, 0.5 is 00 00 00 80, 0 is four NUL bytes).
std::string Word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Only the high mantissa byte and the exponent vary, so the test values must need no lower
// mantissa bits.
std::string Mbf(int high, int exponent) {
  return {'\0', '\0', static_cast<char>(high), static_cast<char>(exponent)};
}
std::string Power(int n) { return Mbf(0x00, 0x81 + n); }         // 2^n
// The leading 1 of the mantissa is not stored, so 0x40 is the bit worth one half: 1.5 is 00 00 40
// 81.
std::string PowerAndHalf(int n) { return Mbf(0x40, 0x81 + n); }  // 1.5 x 2^n
// 0x80 is the sign bit, with the mantissa bits left at zero: -2 is 00 00 80 82.
std::string MinusPower(int n) { return Mbf(0x80, 0x81 + n); }    // -2^n
// Positions count from 1, as in the record description. The bytes replace as many as they bring,
// so the length holds as long as they end by byte 640; an empty text changes nothing.
void Put(std::string& record, int byte, std::string_view bytes) { record.replace(byte - 1, bytes.size(), bytes); }
std::string Blanks() { return std::string(640, ' '); }
// Powers of two are exact in a float, which lets the tests compare with EXPECT_EQ and no
// tolerance.
float Pow(int n) { return std::ldexp(1.0f, n); }

// The caller's flag is expected in the last byte of the record, 640.
constexpr std::int16_t kFlag = 'Z';

class PolicyRecordsTest : public ::testing::TestWithParam<LayoutId> {
 protected:
  PolicyRecordsTest() : block_(Layout::Get(GetParam())), t_(block_) {}

  // Every stored element to a value whose bytes are easy to write by hand,
  // and a few elements the records do not hold to values that would show.
  void FillHeaderTables() {
    // The header stores words 0 to 43 only. Words 44 to 50 hold 144 to 150, which would show up if
    // packing ran too far.
    for (int j = 0; j <= 50; ++j) t_.policyWords[j] = 100 + j;
    // Words 0, 1, 2 and 11 are statuses, stored as 1 shifted left by the value, so they get small
    // numbers in place of 100 + j.
    t_.policyWords[0] = 0;
    t_.policyWords[1] = 3;
    t_.policyWords[2] = 5;
    t_.policyWords[11] = 4;
    t_.policyWords[8] = 808;
    t_.policyWords[9] = 11;
    t_.policyWords[10] = 7;
    t_.policyTexts[0] = std::string("0101");
    t_.policyTexts[1] = std::string("020296");
    t_.policyTexts[2] = std::string("0303961");  // cut to 6
    t_.policyTexts[3] = std::string("AB");
    t_.policyTexts[4] = std::string("12/31/1995");  // cut to 8
    t_.policyTexts[5] = std::string("01/95");
    t_.policyTexts[6] = std::string("REV");
    // Runs from 2^-10 to 2^25, so exponents on both sides of the bias are covered.
    for (int i = 0; i <= 35; ++i) t_.totals[i] = Pow(i - 10);
    for (int i = 0; i <= 10; ++i) t_.modificationFactors[i] = 1.5f * Pow(i);
    for (int i = 0; i <= 15; ++i) t_.exclusionFactors[i] = 1000 + i;
    for (int i = 0; i <= 3; ++i) {
      // Columns 9 and 10 are not part of the record; 9999 would reveal them.
      for (int j = 0; j <= 10; ++j) t_.sublineResultWords(i, j) = j <= 8 ? 10 * i + j : 9999;
      for (int j = 0; j <= 1; ++j) {
        t_.limitChoiceWords(i, j, 8) = 50 + 2 * i + j;
        // Only column 8 is stored, and the -1 beside it would expose a wrong index.
        t_.limitChoiceWords(i, j, 7) = -1;
      }
      for (int j = 0; j <= 2; ++j) {
        t_.limitFactorsKind1(i, j) = Pow(i + j);
        t_.deductibleFactors(i, j) = -Pow(i + j);
      }
      t_.deductibleKind[i] = i + 1;
      // Of these, columns 4 to 6 are stored as they are and column 7 as a status, which the next
      // line sets to i.
      for (int k = 0; k <= 7; ++k) t_.deductibleWords(i, k) = 200 + 10 * i + k;
      t_.deductibleWords(i, 7) = i;
    }
  }

  // The same record written out from its description, field by field.
  std::string ExpectedHeader() {
    std::string r = Blanks();
    Put(r, 1, Word(7000));
    Put(r, 3, "GAB1234P");  // "G" + "AB1234" + "POL00001", first 8
    Put(r, 14, Word(808));
    Put(r, 16, Word(11));
    Put(r, 18, " 7");
    Put(r, 20, "123196");
    // All 44 words are laid down first; the lines below then overwrite the statuses and words 8 to
    // 10, so this order matters.
    for (int j = 0; j <= 43; ++j) Put(r, 26 + 2 * j, Word(100 + j));
    Put(r, 26, Word(1));       // status 0
    Put(r, 28, Word(8));       // status 3
    Put(r, 30, Word(32));      // status 5
    Put(r, 26 + 22, Word(16)); // policy status 4
    // Words 8 and 9 appear twice, here in their place among the 44 and as plain words at bytes 14
    // and 16. Word 10 is here as a word and at byte 18 as text.
    Put(r, 26 + 16, Word(808));
    Put(r, 26 + 18, Word(11));
    Put(r, 26 + 20, Word(7));
    Put(r, 114, "0101");
    Put(r, 120, "020296");
    Put(r, 126, "030396");
    Put(r, 132, "AB");
    Put(r, 138, "12/31/19");
    Put(r, 146, "01/95");
    Put(r, 151, "REV");
    // The fields follow without gaps: 36 singles from byte 161 end at 304, and the next table
    // starts at 305.
    for (int i = 0; i <= 35; ++i) Put(r, 161 + 4 * i, Power(i - 10));
    for (int i = 0; i <= 10; ++i) Put(r, 305 + 4 * i, PowerAndHalf(i));
    for (int i = 0; i <= 15; ++i) Put(r, 349 + 2 * i, Word(1000 + i));
    for (int i = 0; i <= 3; ++i) {
      for (int j = 0; j <= 8; ++j) Put(r, 381 + 18 * i + 2 * j, Word(10 * i + j));
      for (int j = 0; j <= 1; ++j) Put(r, 453 + 4 * i + 2 * j, Word(50 + 2 * i + j));
      for (int j = 0; j <= 2; ++j) {
        Put(r, 469 + 12 * i + 4 * j, Power(i + j));
        // The negative factors set these apart from the limit factors written just above, which
        // have the same sizes.
        Put(r, 557 + 12 * i + 4 * j, MinusPower(i + j));
      }
      Put(r, 517 + 2 * i, Word(i + 1));
      Put(r, 525 + 8 * i, Word(200 + 10 * i + 4));
      Put(r, 527 + 8 * i, Word(200 + 10 * i + 5));
      Put(r, 529 + 8 * i, Word(200 + 10 * i + 6));
      // Column 7 holds i, so the four rows store 1, 2, 4 and 8.
      Put(r, 531 + 8 * i, Word(1 << i));
    }
    Put(r, 640, "Z");
    return r;
  }

  Image block_;
  PolicyRecordTables t_;
};

// Comparing the whole record also catches a write into the bytes that must stay blank, such as 11
// to 13 or 605 to 639.
TEST_P(PolicyRecordsTest, HeaderHoldsEveryFieldAtItsPlaceAndBlanksElsewhere) {
  FillHeaderTables();
  std::string record = Blanks();
  PackPolicyHeader(record, "AB1234", "POL00001", "1231961234", t_, kFlag);
  EXPECT_EQ(record, ExpectedHeader());
}

TEST_P(PolicyRecordsTest, HeaderReadsBackIntoTheSameTables) {
  FillHeaderTables();
  std::string record = Blanks();
  PackPolicyHeader(record, "AB1234", "POL00001", "1231961234", t_, kFlag);

  Image other(Layout::Get(GetParam()));
  PolicyRecordTables back(other);
  const PolicyHeaderTexts texts = UnpackPolicyHeader(record, back, *RulesForBuild("ws18cw"));
  EXPECT_EQ(texts.idText, "GAB1234P");
  EXPECT_EQ(texts.dateText, "123196");
  for (int j = 0; j <= 43; ++j) EXPECT_EQ(back.policyWords[j], t_.policyWords[j]) << j;
  // The source tables held 144 here.
  EXPECT_EQ(back.policyWords[44], 0);  // not stored
  // Texts come back padded to their field widths, 6, 6, 6, 6, 8, 5 and 10, not in the lengths they
  // were given.
  const char* const texts_back[] = {"0101  ", "020296", "030396", "AB    ", "12/31/19", "01/95", "REV       "};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(back.policyTexts[i].Get(), texts_back[i]) << i;
  for (int i = 0; i <= 35; ++i) EXPECT_EQ(back.totals[i], t_.totals[i]) << i;
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(back.modificationFactors[i], t_.modificationFactors[i]);
  for (int i = 0; i <= 15; ++i) EXPECT_EQ(back.exclusionFactors[i], t_.exclusionFactors[i]);
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 8; ++j) EXPECT_EQ(back.sublineResultWords(i, j), t_.sublineResultWords(i, j));
    EXPECT_EQ(back.sublineResultWords(i, 9), 0);
    for (int j = 0; j <= 1; ++j) EXPECT_EQ(back.limitChoiceWords(i, j, 8), t_.limitChoiceWords(i, j, 8));
    for (int j = 0; j <= 2; ++j) {
      EXPECT_EQ(back.limitFactorsKind1(i, j), t_.limitFactorsKind1(i, j));
      EXPECT_EQ(back.deductibleFactors(i, j), t_.deductibleFactors(i, j));
    }
    EXPECT_EQ(back.deductibleKind[i], i + 1);
    for (int k = 4; k <= 7; ++k) EXPECT_EQ(back.deductibleWords(i, k), t_.deductibleWords(i, k)) << i << k;
  }
}

TEST_P(PolicyRecordsTest, WordTenKeepsTheLastTwoCharactersOfItsText) {
  // STR$ of 123 is " 123"; of -5 it is "-5".
  const std::pair<int, std::string_view> cases[] = {{7, " 7"}, {123, "23"}, {-5, "-5"}, {0, " 0"}};
  for (auto [value, text] : cases) {
    t_.policyWords[10] = value;
    // A new blank record for each value, because the checks on the name and date look for blanks
    // the packing left alone.
    std::string record = Blanks();
    PackPolicyHeader(record, "", "", "", t_, kFlag);
    EXPECT_EQ(record.substr(17, 2), text) << value;
    // Short name and date texts leave the caller's blanks.
    EXPECT_EQ(record.substr(2, 11), "G          ");
    EXPECT_EQ(record.substr(19, 6), "      ");
  }
}

// 1 shifted left by 15 is 32768, one more than a signed 16-bit word can hold; 14, giving 16384, is
// the largest status that fits.
TEST_P(PolicyRecordsTest, AStatusBeyondAWordIsAnOverflow) {
  t_.policyWords[11] = 15;
  std::string record = Blanks();
  EXPECT_EQ(ErrorOf([&] { PackPolicyHeader(record, "", "", "", t_, kFlag); }), platform::err::kOverflow);
}

TEST_P(PolicyRecordsTest, ExtraRecordHoldsItsTables) {
  for (int i = 0; i <= 40; ++i) t_.policyExtraWords[i] = 300 + i;
  for (int i = 0; i <= 5; ++i) t_.extraCodes[i] = i + 1;
  const char* const texts[] = {"A", "BBBBBB", "CCCCCCC", "", "E", "F"};
  for (int i = 0; i <= 5; ++i) t_.policyExtraTexts[i] = std::string(texts[i]);
  for (int i = 0; i <= 5; ++i) {
    for (int j = 0; j <= 1; ++j) t_.policyExtraPairs(i, j) = Pow(i - j);
  }
  for (int i = 0; i <= 17; ++i) {
    // The factor 1.5 gives this table another mantissa than the pairs, so the two cannot be
    // mistaken for each other.
    for (int j = 0; j <= 5; ++j) t_.policyExtraTable(i, j) = 1.5f * Pow(i - j);
  }
  std::string record = Blanks();
  PackPolicyExtra(record, t_, kFlag);

  std::string expected = Blanks();
  Put(expected, 1, Word(7700));
  for (int i = 0; i <= 40; ++i) Put(expected, 3 + 2 * i, Word(300 + i));
  // Codes 1 to 6 are stored like statuses, as 2, 4, 8, 16, 32 and 64.
  for (int i = 0; i <= 5; ++i) Put(expected, 85 + 2 * i, Word(1 << (i + 1)));
  Put(expected, 97, "A");
  Put(expected, 103, "BBBBBB");
  // The seventh C is cut. The empty fourth text has no line here, as its field at bytes 115 to 120
  // stays blank.
  Put(expected, 109, "CCCCCC");
  Put(expected, 121, "E");
  Put(expected, 127, "F");
  for (int i = 0; i <= 5; ++i) {
    for (int j = 0; j <= 1; ++j) Put(expected, 133 + 8 * i + 4 * j, Power(i - j));
  }
  for (int i = 0; i <= 17; ++i) {
    // A row takes 6 singles, 24 bytes, so the 18 rows fill bytes 181 to 612.
    for (int j = 0; j <= 5; ++j) Put(expected, 181 + 24 * i + 4 * j, PowerAndHalf(i - j));
  }
  Put(expected, 640, "Z");
  EXPECT_EQ(record, expected);

  Image other(Layout::Get(GetParam()));
  PolicyRecordTables back(other);
  UnpackPolicyExtra(record, back, *RulesForBuild("ws18cw"));
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(back.policyExtraWords[i], 300 + i);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(back.extraCodes[i], i + 1);
  EXPECT_EQ(back.policyExtraTexts[2].Get(), "CCCCCC");
  EXPECT_EQ(back.policyExtraTexts[3].Get(), "      ");
  EXPECT_EQ(back.policyExtraPairs(5, 1), Pow(4));
  EXPECT_EQ(back.policyExtraTable(17, 5), 1.5f * Pow(12));
  EXPECT_EQ(back.policyExtraTable(0, 5), 1.5f * Pow(-5));
}

TEST_P(PolicyRecordsTest, CoverageNamesCutTheirNamesAndEndWithTheStatus) {
  for (int i = 0; i <= 9; ++i) {
    // Names grow from 1 to 9 characters, and the last has 41, one more than its field holds.
    t_.coverageNames[i] = std::string(i == 9 ? 41 : i + 1, static_cast<char>('A' + i));
    for (int j = 0; j <= 2; ++j) t_.coverageAmounts(j, i) = Pow(i + j);
  }
  *t_.coverageNamesStatus = 0;  // stored as 1
  std::string record = Blanks();
  PackCoverageNames(record, t_, kFlag);

  std::string expected = Blanks();
  Put(expected, 1, Word(7800));
  for (int i = 0; i <= 9; ++i) {
    // An item takes 52 bytes: a name of 40 and three singles of 4. Item 9 therefore starts at 3 +
    // 468 = 471.
    Put(expected, 3 + 52 * i, std::string(i == 9 ? 40 : i + 1, static_cast<char>('A' + i)));
    for (int j = 0; j <= 2; ++j) Put(expected, 43 + 52 * i + 4 * j, Power(i + j));
  }
  Put(expected, 519, Power(11));  // item 9's third amount
  Put(expected, 638, Word(1));
  Put(expected, 640, "Z");
  EXPECT_EQ(record, expected);
  // Offset 522 is byte 523, the first after the last amount; the blanks run up to the status at
  // 638.
  EXPECT_EQ(record.substr(522, 115), std::string(115, ' '));

  *t_.coverageNamesStatus = 3;
  // Packing starts again from blanks so that status 3, stored as 8, can be followed through the
  // round trip.
  record = Blanks();
  PackCoverageNames(record, t_, kFlag);
  Image other(Layout::Get(GetParam()));
  PolicyRecordTables back(other);
  UnpackCoverageNames(record, back, *RulesForBuild("ws18cw"));
  EXPECT_EQ(*back.coverageNamesStatus, 3);
  EXPECT_EQ(back.coverageNames[9].Get(), std::string(40, 'J'));
  EXPECT_EQ(back.coverageNames[0].Get(), "A" + std::string(39, ' '));
  for (int i = 0; i <= 9; ++i) {
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(back.coverageAmounts(j, i), Pow(i + j));
  }
}

// The memo takes bytes 3 to 242 and the factors 243 to 482. The status at 638 is the same table
// entry that the coverage names record carries, so unpacking either record sets it.
TEST_P(PolicyRecordsTest, MemoKeepsItsFirst240CharactersAndTheSecondLimitsTable) {
  std::string memo;
  for (int i = 0; i < 300; ++i) memo += static_cast<char>('a' + i % 26);
  *t_.memoText = memo;
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 2; ++j) {
      for (int k = 0; k <= 4; ++k) t_.limitFactorsKind2(i, j, k) = Pow(i + j - k);
    }
  }
  *t_.coverageNamesStatus = 2;
  std::string record = Blanks();
  PackMemo(record, t_, kFlag);

  std::string expected = Blanks();
  Put(expected, 1, Word(7900));
  Put(expected, 3, memo.substr(0, 240));
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 2; ++j) {
      // The last index runs fastest: 4 bytes per k, 5 of them make 20 per j, and 3 of those make
      // 60 per i.
      for (int k = 0; k <= 4; ++k) Put(expected, 243 + 60 * i + 20 * j + 4 * k, Power(i + j - k));
    }
  }
  Put(expected, 638, Word(4));
  Put(expected, 640, "Z");
  EXPECT_EQ(record, expected);

  Image other(Layout::Get(GetParam()));
  PolicyRecordTables back(other);
  UnpackMemo(record, back, *RulesForBuild("ws18cw"));
  EXPECT_EQ((*back.memoText).Get(), memo.substr(0, 240));
  EXPECT_EQ(*back.coverageNamesStatus, 2);
  EXPECT_EQ(back.limitFactorsKind2(3, 2, 4), Pow(1));

  // An empty memo still fills the record, with blanks where the text goes.
  *t_.memoText = std::string();
  record = Blanks();
  PackMemo(record, t_, kFlag);
  EXPECT_EQ(record.substr(2, 240), std::string(240, ' '));
  EXPECT_EQ(record.substr(0, 2), Word(7900));
}

// Packing turns status 0 into 1, so a stored zero has to be put in by hand. It matches no status,
// and the build rules decide whether reading it raises an error or yields 0.
TEST_P(PolicyRecordsTest, AStatusWordOfZeroIsAnErrorWhereTheBuildDoesNotGuardIt) {
  std::string record = Blanks();
  Put(record, 638, Word(0));
  EXPECT_EQ(ErrorOf([&] { UnpackMemo(record, t_, *RulesForBuild("ws17qz")); }),
            platform::err::kIllegalFunctionCall);
  *t_.coverageNamesStatus = 4;
  // The status was set to 4 beforehand, so the 0 checked next must have been written by this call.
  UnpackMemo(record, t_, *RulesForBuild("ws18cw"));
  EXPECT_EQ(*t_.coverageNamesStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PolicyRecordsTest,
                         ::testing::Values(LayoutId::kEdition18, LayoutId::kEdition18Rows158EndMembers,
                                           LayoutId::kEdition17Qz, LayoutId::kEdition17Cw));

}  // namespace
}  // namespace glrate::rating
