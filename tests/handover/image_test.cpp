#include "handover/image.h"

#include <gtest/gtest.h>

#include <functional>

#include "handover/views.h"
#include "platform/runtime_error.h"
#include "support/test_support.h"

using glrate::test_support::ErrorOf;

namespace glrate::handover {
namespace {

const Layout& Edition18() { return Layout::Get(LayoutId::kEdition18); }

TEST(ImageTest, TextsKeepEveryByteAndTravelWithThePool) {
  Image image(Edition18());
  const std::string record(std::string("\0\x01MBF\x81", 6) + std::string(634, ' '));
  image.SetText("recordBuffer", {}, record);
  image.SetText("promptText", {80}, "\\1Select Action\\0");
  image.SetText("promptText", {80}, "shorter");  // rewriting keeps the one pool entry
  image.SetInt("policyWords", {21}, -2);
  image.SetReal("totals", {35}, 1234.5f);

  std::string why;
  std::optional<Image> copy = Image::Adopt(Edition18(), image.Bytes(), image.EncodePool(), &why);
  ASSERT_TRUE(copy) << why;
  EXPECT_EQ(copy->Text("recordBuffer"), record);
  EXPECT_EQ(copy->Text("promptText", {80}), "shorter");
  EXPECT_EQ(copy->Text("promptText", {81}), "");
  EXPECT_EQ(copy->Int("policyWords", {21}), -2);
  EXPECT_EQ(copy->Real("totals", {35}), 1234.5f);
  // The slot holds the text's length, low byte first.
  int slot = Edition18().Position("recordBuffer");
  EXPECT_EQ(copy->IntAt(slot), 640);
}

TEST(ImageTest, TypedViewsCheckTheirBounds) {
  Image image(Edition18());
  IntTable policy_words(image, "policyWords");
  TextTable prompt_text(image, "promptText");
  IntTable field_attr(image, "fieldAttr");
  policy_words[21] = 2;
  prompt_text[155] = "last row";
  field_attr(125, 0) = policy_words.Address(21);
  EXPECT_EQ(image.Int("policyWords", {21}), 2);
  EXPECT_EQ(image.Text("promptText", {155}), "last row");
  EXPECT_EQ(image.IntAt(field_attr(125, 0) - kBlockBase), 2);  // the binding reaches the word

  IntTable missing(image, "noSuchMember");
  RealTable wrong_kind(image, "policyWords");
  for (auto statement : std::initializer_list<std::function<void()>>{
           [&] { policy_words[51] = 1; }, [&] { policy_words[-1] = 1; }, [&] { prompt_text[156] = "x"; },
           [&] { field_attr(0, 6) = 1; }, [&] { field_attr(1) = 1; }, [&] { missing[0] = 1; },
           [&] { wrong_kind[0] = 1.0f; }, [&] { image.IntAt(Edition18().Size() - 1); },
           [&] { image.Int("promptText", {0}); }}) {
    int error = ErrorOf(statement);
    EXPECT_TRUE(error == platform::err::kSubscriptOutOfRange || error == platform::err::kTypeMismatch) << error;
  }
}

TEST(ImageTest, ATableLineReachesOnlyItsOwnElements) {
  Image image(Edition18());
  RealTable factors(image, "FactorMatrix");  // (0 to 5, 0 to 2, 0 to 22)
  RealLine column = factors.Line(3, 1);
  EXPECT_EQ(column.size(), 23);
  column.Set(0, 1.5f);
  column.Set(22, -2.0f);
  // The line runs along the last index: its neighbours in the block are the
  // other slots and columns, which stay 0.
  EXPECT_EQ(image.Real("FactorMatrix", {3, 1, 0}), 1.5f);
  EXPECT_EQ(image.Real("FactorMatrix", {3, 1, 22}), -2.0f);
  EXPECT_EQ(image.Real("FactorMatrix", {4, 1, 0}), 0.0f);
  EXPECT_EQ(image.Real("FactorMatrix", {3, 2, 0}), 0.0f);
  EXPECT_EQ(column.Get(22), -2.0f);

  IntTable words(image, "entryWords");  // (0 to 5, 0 to 39)
  IntLine slot_words = words.Line(5);
  slot_words.Set(39, 7);
  EXPECT_EQ(image.Int("entryWords", {5, 39}), 7);

  IntTable missing(image, "noSuchMember");
  for (auto statement : std::initializer_list<std::function<void()>>{
           [&] { factors.Line(6, 0); }, [&] { factors.Line(0, 3); }, [&] { factors.Line(-1, 0); },
           [&] { factors.Line(0); }, [&] { column.Get(23); }, [&] { column.Set(-1, 1.0f); },
           [&] { slot_words.Get(40); }, [&] { missing.Line(0); }}) {
    EXPECT_EQ(ErrorOf(statement), platform::err::kSubscriptOutOfRange);
  }
}

TEST(ImageTest, APlaceThatHoldsNoTextSlotCannotReachOutsideThePool) {
  Image image(Edition18());
  int words = Edition18().Position("policyWords", {0});
  image.SetIntAt(words + 2, 999);  // read as a slot: a handle the pool does not have
  EXPECT_EQ(ErrorOf([&] { image.TextAt(words); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { image.SetTextAt(words, "x"); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { image.SetText("titleText", {}, std::string(40000, 'x')); }),
            platform::err::kStringTooLong);
}

TEST(ImageTest, ABlockThatCannotBeTrustedIsRefused) {
  Image good(Edition18());
  good.SetText("policyId", {}, "01");
  good.SetText("titleText", {}, "General Liability");
  const std::string pool = good.EncodePool();
  const int policy_id = Edition18().Position("policyId");
  const int title = Edition18().Position("titleText");

  auto patched = [&](int position, std::uint16_t length, std::uint16_t handle) {
    std::string bytes = good.Bytes();
    bytes[position] = static_cast<char>(length & 0xFF);
    bytes[position + 1] = static_cast<char>(length >> 8);
    bytes[position + 2] = static_cast<char>(handle & 0xFF);
    bytes[position + 3] = static_cast<char>(handle >> 8);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string pool;
    const char* reason;
  } cases[] = {
      {"short block", good.Bytes().substr(0, 24000), pool, "is not of the edition18 layout"},
      {"block of the 158-row layout", good.Bytes() + std::string(32, '\0'), pool, "is not of the edition18 layout"},
      {"handle past the pool", patched(policy_id, 2, 7), pool, "policyId"},
      {"length that is not the text's", patched(policy_id, 3, 1), pool, "policyId"},
      {"length without a text", patched(policy_id, 2, 0), pool, "policyId"},
      {"two slots on one text", patched(title, 2, 1), pool, "titleText"},
      {"damaged pool", good.Bytes(), pool.substr(0, pool.size() - 1), "text pool"},
      {"pool with bytes after its texts", good.Bytes(), pool + "x", "text pool"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Image::Adopt(Edition18(), c.bytes, c.pool, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ImageTest, ABlockLongerOnlyByTrailingMembersIsTakenAndItsTailKept) {
  Image hi(Layout::Get(LayoutId::kEdition18EndMembers));
  hi.SetText("policyId", {}, "07");
  hi.SetReal("priorSurcharge", {}, 12.5f);
  std::string why;
  std::optional<Image> worksheet = Image::Adopt(Edition18(), hi.Bytes(), hi.EncodePool(), &why);
  ASSERT_TRUE(worksheet) << why;
  EXPECT_EQ(worksheet->Text("policyId"), "07");
  EXPECT_EQ(worksheet->Bytes(), hi.Bytes());  // handed back with the tail unchanged
  // The other way round a block is too short.
  EXPECT_FALSE(Image::Adopt(Layout::Get(LayoutId::kEdition18EndMembers), Image(Edition18()).Bytes(),
                            Image(Edition18()).EncodePool(), &why));
}

}  // namespace
}  // namespace glrate::handover
