#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace glrate::platform {
namespace {

// Keys a test has "typed": `waits` are handed out one per wait, `ahead` is
// what is already in the buffer.
class ScriptedKeys : public KeySource {
 public:
  std::string WaitKey() override {
    if (!ahead.empty()) return Pop(ahead);
    if (waits.empty()) throw std::runtime_error("test script ran out");
    ++waited;
    return Pop(waits);
  }
  std::optional<std::string> PollKey() override {
    if (ahead.empty()) return std::nullopt;
    return Pop(ahead);
  }
  // The script's "unfinished" is what a terminal had of a key when a start
  // took the type-ahead; what it is given back is kept in "given".
  std::optional<std::string> PollKeyBeforeStart(std::string* unfinished_out) override {
    if (ahead.empty() && !unfinished.empty()) {
      *unfinished_out = unfinished;
      unfinished.clear();
      return std::nullopt;
    }
    return PollKey();
  }
  void TakeUnfinished(std::string_view bytes) override { given += bytes; }
  static std::string Pop(std::deque<std::string>& keys) {
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  std::deque<std::string> waits, ahead;
  std::string unfinished, given;
  int waited = 0;
};

std::deque<std::string> Keys(std::initializer_list<std::string> keys) { return keys; }

std::string F(int n) { return key::Extended(static_cast<unsigned char>(key::kF1 + n - 1)); }

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyboard.SetSource(&keys);
    keyboard.SetSoftKey(1, "|1\r");
  }
  std::string ShownAt(int row, int column, int width) {
    std::string text;
    for (int c = column; c < column + width; ++c) text += static_cast<char>(console.At(row, c).character);
    return text;
  }
  std::string LineAfterTyping(std::initializer_list<std::string> typed, const char* shown = "1500") {
    console.Locate(5, 3);
    console.Print(shown);
    console.Locate(5, 3);
    keys.waits = typed;
    return keyboard.ReadLine(console);
  }

  ScriptedKeys keys;
  Keyboard keyboard;
  Console console;
};

TEST_F(KeyboardTest, SoftKeysTypeTheirTextIntoEveryRead) {
  keys.waits = Keys({F(1)});
  EXPECT_EQ(keyboard.WaitKey(), "|");
  EXPECT_EQ(keyboard.WaitKey(), "1");
  EXPECT_EQ(keyboard.WaitKey(), "\r");

  keys.ahead = Keys({F(1)});
  EXPECT_EQ(keyboard.PollKey(), "|");
  keyboard.Discard();  // the rest of the soft-key text goes too
  EXPECT_EQ(keyboard.PollKey(), "");

  keyboard.SetSoftKey(2, "abc\r");
  keys.waits = Keys({F(2)});
  EXPECT_EQ(keyboard.ReadLine(console), "abc");

  // An unbound key types nothing; the read waits on.
  keys.waits = Keys({F(5), "x"});
  EXPECT_EQ(keyboard.WaitKey(), "x");
  EXPECT_EQ(keyboard.SoftKey(5), "");
}

TEST_F(KeyboardTest, ExtendedKeysComeAsNulAndScanCode) {
  keys.waits = Keys({key::Extended(key::kLeft)});
  EXPECT_EQ(keyboard.WaitKey(), std::string("\0K", 2));
  EXPECT_EQ(keyboard.PollKey(), "");
}

TEST_F(KeyboardTest, TheLineReaderOvertypesWhatIsShown) {
  EXPECT_EQ(LineAfterTyping({"2", "\r"}), "2");
  EXPECT_EQ(ShownAt(5, 3, 4), "2500");
}

TEST_F(KeyboardTest, TheLineReaderEditsTheReply) {
  const std::string left = key::Extended(key::kLeft), right = key::Extended(key::kRight),
                    home = key::Extended(key::kHome), end = key::Extended(key::kEnd),
                    del = key::Extended(key::kDelete);
  struct Case {
    const char* what;
    std::initializer_list<std::string> typed;
    const char* reply;
    const char* shown;
  } cases[] = {
      {"insert after moving left", {"1", "2", left, "3", "\r"}, "132", "1320"},
      {"backspace gives back what was shown", {"2", "\b", "\r"}, "", "1500"},
      {"backspace in the middle", {"7", "8", "9", left, "\b", "\r"}, "79", "7900"},
      {"home and delete", {"7", "8", home, del, "\r"}, "8", "8500"},
      {"end after home", {"7", home, end, "8", "\r"}, "78", "7800"},
      {"right stops at the end of the reply", {"7", right, right, "8", "\r"}, "78", "7800"},
      {"escape clears the reply", {"9", "9", "\x1b", "4", "\r"}, "4", "4500"},
      {"ctrl-c ends the read", {"1", "\x03"}, "\x03", "1500"},
      {"control keys are not taken", {"\t", "5", "\r"}, "5", "5500"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineAfterTyping(c.typed), c.reply) << c.what;
    EXPECT_EQ(ShownAt(5, 3, 4), c.shown) << c.what;
  }
}

TEST_F(KeyboardTest, TheReplyStopsAtTheEndOfRow24) {
  console.Locate(24, 75);
  std::initializer_list<std::string> many = {"a", "b", "c", "d", "e", "f", "g", "h", "\r"};
  keys.waits = many;
  EXPECT_EQ(keyboard.ReadLine(console), "abcdef");
  EXPECT_EQ(console.At(1, 1).character, ' ');  // nothing scrolled
}

TEST_F(KeyboardTest, SavedKeysAndBindingsRestore) {
  keys.ahead = Keys({"q", F(1)});
  keyboard.TakeTypeAhead();
  Keyboard other;
  ASSERT_TRUE(other.Restore(keyboard.Save()));
  EXPECT_EQ(other.SoftKey(1), "|1\r");
  EXPECT_EQ(other.PollKey(), "q");
  EXPECT_EQ(other.PollKey(), "|");
  EXPECT_EQ(other.PollKey(), "1");
  EXPECT_FALSE(other.Restore("KEYS1"));
}

TEST_F(KeyboardTest, AFunctionKeyTypedAheadOfAStartTypesWhatTheStartedProgramBinds) {
  // F2 is unbound here: read here it would type nothing.
  keys.ahead = Keys({"7", F(2)});
  keys.unfinished = "\x1B[1";
  keyboard.TakeTypeAhead();
  EXPECT_EQ(keys.given, "");
  Keyboard other;
  ScriptedKeys started;
  ASSERT_TRUE(other.Restore(keyboard.Save()));
  other.SetSource(&started);
  // The start of a key the terminal had not finished goes to the started
  // program's source, to be completed there.
  EXPECT_EQ(started.given, "\x1B[1");
  other.SetSoftKey(2, "|2\r");
  EXPECT_EQ(other.PollKey(), "7");
  EXPECT_EQ(other.PollKey(), "|");
  EXPECT_EQ(other.PollKey(), "2");
  EXPECT_EQ(other.PollKey(), "\r");
  EXPECT_EQ(other.PollKey(), "");
}

TEST_F(KeyboardTest, AnUnfinishedKeyGoesBackWhenTheStartFails) {
  keys.unfinished = "\x1B";
  keyboard.TakeTypeAhead();
  EXPECT_EQ(keys.given, "");
  keyboard.GiveBackUnfinished();
  EXPECT_EQ(keys.given, "\x1B");
  keyboard.GiveBackUnfinished();
  EXPECT_EQ(keys.given, "\x1B");  // once only
}

}  // namespace
}  // namespace glrate::platform
