/*
 * Checks how a paged listing reserves lines, heads its pages, pauses on a key and prints to the
 * screen. A test fills the shared page words, calls ReserveLines through the fixture, then
 * compares the changed words and the bytes that reached a file. The clock is pinned, so the date
 * and time in the expected headers are fixed. Keys come from a scripted source that also records
 * what row 25 showed when the code waited. Output must be closed before its file is read back.
 */
#include "rating/paged_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/clock.h"

namespace glrate::rating {
namespace {

namespace fs = std::filesystem;

// tm counts years from 1900 and months from 0, so March 1996 becomes 96 and 2. The -1 lets mktime
// decide on daylight saving, which keeps the hour as given.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

// Keys typed ahead are seen by a poll and dropped by a discard; the others
// come one per wait. What row 25 showed at each wait is kept.
class PauseKeys : public platform::KeySource {
 public:
  // The row is copied before a key is handed out, so it shows the screen as it stood during the
  // wait. Without a console nothing is recorded. Keys typed ahead are served first, and an
  // exhausted script throws instead of blocking the run.
  std::string WaitKey() override {
    if (console != nullptr) {
      std::string row;
      for (int c = 1; c <= platform::Console::kColumns; ++c) row += static_cast<char>(console->At(25, c).character);
      rowAtWait.push_back(row);
    }
    if (!ahead.empty()) return Pop(ahead);
    if (waits.empty()) throw std::runtime_error("test script ran out");
    return Pop(waits);
  }
  // The counter also rises when no key is there, so a test can prove that the keyboard was not
  // polled at all.
  std::optional<std::string> PollKey() override {
    ++polls;
    if (ahead.empty()) return std::nullopt;
    return Pop(ahead);
  }
  // The deque must not be empty; both callers check that first. The key is copied because
  // pop_front destroys it.
  static std::string Pop(std::deque<std::string>& keys) {
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  std::deque<std::string> ahead;
  std::deque<std::string> waits;
  std::vector<std::string> rowAtWait;
  const platform::Console* console = nullptr;
  int polls = 0;
};

class PagedListingTest : public ::testing::Test {
 protected:
  PagedListingTest()
      : block_(handover::Layout::Get(handover::LayoutId::kEdition18)),
        titles_(block_, "sectionTitles"),
        ejects_(block_, "pageEndTexts"),
        keyboard_(&keys_),
        machine_{channels_, console_, keyboard_} {
    // The process id keeps runs in parallel processes out of one another's directory.
    dir_ = fs::temp_directory_path() / ("paged_listing_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    platform::Clock::SetForTesting(LocalTime(1996, 3, 15, 14, 5, 9));
    titles_[8] = std::string("<<START>>");
    titles_[17] = std::string("<<SCREEN>>");
    ejects_[3] = std::string("<<FF>>");
    header_ = {"PREMIUM WORKSHEET", "ACME INSURANCE", "AB1234", "ws18cw", "GL"};
    channels_.OpenAppend(1, (dir_ / "out").string());
  }
  // The clock setting is static and would outlast the fixture, so it is cleared here. Channels
  // close before their directory is removed.
  ~PagedListingTest() override {
    platform::Clock::SetForTesting(std::nullopt);
    channels_.CloseAll();
    fs::remove_all(dir_);
  }

  // The closing numbers are 60 lines to a page, 2 taken by the header, and channel 1. The 3 picks
  // the page-end text set in the constructor.
  void Reserve(int suppress = 0) {
    ReserveLinesArguments args{words_, header_, titles_, 0, ejects_, 3, suppress, 60, 2, 1};
    ReserveLines(args, machine_);
  }
  // Closing the channel first puts all output in the file, so call this after the last print.
  // Binary mode keeps the CR LF pairs for comparison.
  std::string Printed() {
    channels_.Close(1);
    std::ifstream in(dir_ / "out", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Worked by hand from the header format: 22 + 1 + 14 + 1 + 2 + 1 + 9 + 2 +
  // 8 + 1 + 5 + "  Page " + "GL" + "-" + "##" = 78 characters.
  static std::string Header(std::string_view page) {
    return "PREMIUM WORKSHEET     " + std::string(" ") + "ACME INSURANCE" + " " + "AB" + " " + "ws18cw   " + "  " +
           "03-15-96" + " " + "14:05" + "  Page " + "GL" + "-" + std::string(page) + "\r\n\r\n";
  }

  // Members are built in this order: block_ has to precede the two tables over it, keys_ the
  // keyboard, and the three devices machine_.
  fs::path dir_;
  handover::Image block_;
  handover::TextTable titles_;
  handover::TextTable ejects_;
  PauseKeys keys_;
  platform::Console console_;
  platform::Keyboard keyboard_;
  platform::Channels channels_;
  ListingMachine machine_;
  PageHeaderTexts header_;
  PageWords words_;
};

TEST_F(PagedListingTest, HeaderLineCutsAndPadsEveryField) {
  const std::string line = WorksheetPageHeader(header_, 7);
  EXPECT_EQ(line.size(), 78u);
  EXPECT_EQ(line + "\r\n\r\n", Header(" 7"));
  // Two digits is all the page field holds; a wider number is marked.
  EXPECT_EQ(WorksheetPageHeader(header_, 100).substr(73), "GL-%100");
}

// The old page 9 and the 3 extra lines must not survive: a new listing restarts at page 1 and
// clears them.
TEST_F(PagedListingTest, NewListingOpensWithTheDeviceTextAndPageOne) {
  words_ = {kNewListing, 3, 0, 9};
  Reserve();
  EXPECT_EQ(words_.page, 1);
  EXPECT_EQ(words_.lines, 1);
  EXPECT_EQ(words_.extra, 0);
  EXPECT_EQ(words_.left, 57);  // 60 - 2 for the header - 1 for the block
  EXPECT_EQ(Printed(), "<<START>>\r\n" + Header(" 1"));
}

// The words are lines, extra, left and page. A block fits only if the larger of lines and extra is
// below left: 5 of 5 breaks and leaves 60 - 2 - 5 = 53, while 2 and 3 of 5 fit and leave 5 - 3 = 2
// + 0 only for a block of 3 lines, so here just the 2 lines are taken and 3 stay.
TEST_F(PagedListingTest, BlocksFitOrBreakThePage) {
  const struct {
    const char* name;
    PageWords before;
    PageWords after;
    bool breaks;
  } kCases[] = {
      {"fits", {3, 0, 5, 2}, {3, 0, 2, 2}, false},
      {"exactly the lines left breaks", {5, 0, 5, 2}, {5, 0, 53, 3}, true},
      {"the extra lines must fit too", {1, 6, 5, 2}, {1, 0, 57, 3}, true},
      {"the larger of the two counts, not their sum", {2, 3, 5, 2}, {2, 0, 3, 2}, false},
      {"a negative block always breaks and reserves its size", {-4, 0, 50, 2}, {-4, 0, 54, 3}, true},
      {"an empty block breaks", {0, 0, 50, 4}, {0, 0, 58, 5}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A file of its own for the case keeps earlier output out of the comparison.
    channels_.OpenAppend(2, (dir_ / c.name).string());
    words_ = c.before;
    ReserveLinesArguments args{words_, header_, titles_, 0, ejects_, 3, 0, 60, 2, 2};
    ReserveLines(args, machine_);
    channels_.Close(2);
    EXPECT_EQ(words_.lines, c.after.lines);
    EXPECT_EQ(words_.extra, c.after.extra);
    EXPECT_EQ(words_.left, c.after.left);
    EXPECT_EQ(words_.page, c.after.page);
    std::ifstream in(dir_ / c.name, std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), {}};
    const std::string page = c.after.page < 10 ? " " + std::to_string(c.after.page) : std::to_string(c.after.page);
    EXPECT_EQ(printed, c.breaks ? "<<FF>>\r\n" + Header(page) : "");
  }
}

// A block of -4 would normally break the page. The key typed ahead is there to be noticed if the
// keyboard were polled.
TEST_F(PagedListingTest, SuppressedCallChangesNothingAndReadsNoKey) {
  keys_.ahead.push_back("x");
  words_ = {-4, 2, 5, 3};
  Reserve(1);
  EXPECT_EQ(words_.lines, -4);
  EXPECT_EQ(words_.extra, 2);
  EXPECT_EQ(words_.left, 5);
  EXPECT_EQ(words_.page, 3);
  EXPECT_EQ(keys_.polls, 0);
  EXPECT_EQ(Printed(), "");
}

TEST_F(PagedListingTest, KeyPressedHoldsTheScreenWithMoreUntilTheNextKey) {
  keys_.console = &console_;
  console_.Color(7);
  console_.Locate(10, 12);
  keys_.ahead = {"a", "b"};  // the first starts the pause, the second is dropped
  keys_.waits = {"c"};
  PauseIfKeyPressed(14, console_, keyboard_);
  // Exactly one wait took place, and it used "c": had "b" not been discarded, it would have ended
  // the wait and left "c" in the script.
  ASSERT_EQ(keys_.rowAtWait.size(), 1u);
  // Offset 58 is column 59, so the mark itself fills columns 60 to 66.
  EXPECT_EQ(keys_.rowAtWait[0].substr(58, 8), " MORE...");
  EXPECT_EQ(console_.At(25, 60).attribute % 16, 14);
  // Afterwards the mark is gone, the cursor and colour are back, and no key
  // is left over.
  for (int c = 60; c <= 66; ++c) EXPECT_EQ(console_.At(25, c).character, ' ');
  EXPECT_EQ(console_.Row(), 10);
  EXPECT_EQ(console_.Column(), 12);
  EXPECT_EQ(console_.Attribute() % 16, 7);
  EXPECT_TRUE(keyboard_.PollKey().empty());
  EXPECT_TRUE(keys_.waits.empty());
}

// The script holds no keys, so an unwanted wait would throw as well as record a row.
TEST_F(PagedListingTest, NoKeyMeansNoPause) {
  keys_.console = &console_;
  console_.Locate(3, 4);
  PauseIfKeyPressed(14, console_, keyboard_);
  EXPECT_TRUE(keys_.rowAtWait.empty());
  EXPECT_EQ(console_.At(25, 60).character, ' ');
  EXPECT_EQ(console_.Row(), 3);
}

// The console is attached before the channel opens, and the printed text then starts in its top
// left cell.
TEST_F(PagedListingTest, ScreenOutputGoesThroughTheConsoleAndCloses) {
  channels_.SetConsole(&console_);
  OpenScreenOutput(channels_, 3);
  channels_.Print(3, "Worksheet");
  EXPECT_TRUE(channels_.IsOpen(3));
  CloseChannel(channels_, 3);
  EXPECT_FALSE(channels_.IsOpen(3));
  EXPECT_EQ(console_.At(1, 1).character, 'W');
}

}  // namespace
}  // namespace glrate::rating
