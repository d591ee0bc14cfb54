// A policy rated, kept and reopened, across real program starts: the sample
// suite's glrate-suite starts a probe in place of the class-entry build
// (programs/reopenprobe.cpp), which stores class entries through the
// class-entry program's storage; the worksheet program (or the probe itself)
// saves the policy records; the probe stores one more entry and ends the
// line's rating; glrate-suite, started again by name, offers to rate the
// policy again beside the line's status, and reopens it; the probe, started
// on the rebuilt block, writes what it got, to be compared member by member
// with what the first run left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "support/session.h"
#include "support/test_support.h"

namespace glrate {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using ::testing::HasSubstr;

// name value, one member element a line, up to the line "screen".
std::map<std::string, std::string> Members(const std::string& text) {
  std::map<std::string, std::string> members;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != "screen") {
    const std::size_t blank = line.find(' ');
    members[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return members;
}

class ReopenSessionBase : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-reopen-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    ASSERT_EQ(LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
    std::string suite = Slurp(dir_ / "suite.toml");
    ReplaceOnce(suite, "\n\"fileNames(2)\" = \"ce18la\"\n", "\n\"fileNames(2)\" = \"reopenprobe\"\n");
    Spit(dir_ / "suite.toml", suite);
    fs::create_symlink(std::string(GLRATE_TEST_PROGRAM_DIR) + "/reopenprobe", dir_ / "prog" / "reopenprobe");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// The first visit stores entries 1..9 (three companion pairs on sublines 0
// and 1, three entries on subline 2), then records 20, 21, 22 (extra,
// coverage names, memo), then the header at record 1 with lastRecordNumber
// 22 and entryCount 9, then entry 10 at records 23 and 24: 24 records, one
// entry and two records that the header does not know.
// The records are saved either by the worksheet program (ws18la of the
// sample, started in place and starting the probe again) or by the probe
// itself, in the same order.
class ReopenSessionTest : public ReopenSessionBase, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(SavedBy, ReopenSessionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TheWorksheet" : "TheProbe";
                         });

TEST_P(ReopenSessionTest, AKeptPolicyIsReopenedWithEveryMemberItsRecordsKeep) {
  std::map<std::string, std::string> env{{"GLRATE_PROBE_DIR", dir_.string()}};
  if (GetParam()) env["GLRATE_PROBE_WORKSHEET"] = "1";
  // 1: rate the new policy; the probe ends the line and glrate-suite comes
  // back; 1: rate it again.
  Session session = RunSession(dir_, (dir_ / "prog" / "glrate-suite").string(), {"suite.toml"}, "11", env);
  EXPECT_EQ(session.status, 0) << session.errors;
  ASSERT_TRUE(fs::exists(dir_ / "first")) << session.errors;
  ASSERT_TRUE(fs::exists(dir_ / "second")) << session.errors;
  EXPECT_EQ(fs::file_size(dir_ / "data" / "G0100001"), 24u * 640);

  // The stand-in started again by the end of the line: the kept file, the
  // offer and the line's status from the policy file beside it.
  const std::size_t offer = session.screens.rfind("1 - Rate again");
  ASSERT_NE(offer, std::string::npos) << session.screens;
  const std::string before = session.screens.substr(0, session.screens.find("\n", offer));
  EXPECT_THAT(before, HasSubstr("kept, 15360 bytes: rated before, it can be rated again"));
  // The sample's line 1 is pending (lineStatus (2, 1) 1), and the end of the
  // line wrote that into the status record; its end byte is 0.
  EXPECT_THAT(before.substr(offer), HasSubstr("1 - Rate again    (line 1: pending status 1, end byte 0)"));

  const std::map<std::string, std::string> first = Members(Slurp(dir_ / "first"));
  const std::string second_text = Slurp(dir_ / "second");
  const std::map<std::string, std::string> second = Members(second_text);
  ASSERT_GT(first.size(), 1000u);  // every kept element, the entry table's 1,030 among them
  for (const auto& [member, value] : first) {
    const auto it = second.find(member);
    ASSERT_NE(it, second.end()) << member;
    EXPECT_EQ(it->second, value) << member;
  }
  // The ones worked out by hand: the record and entry numbers the file
  // holds, the statuses through their powers of two, a companion pair and
  // the entry stored after the header.
  EXPECT_EQ(second.at("policyWords(9)"), "24");
  EXPECT_EQ(second.at("policyWords(33)"), "10");
  EXPECT_EQ(second.at("policyWords(2)"), "0");  // subline 2 never set up: stored as 1
  EXPECT_EQ(second.at("policyExtraRecordNumber"), "20");
  EXPECT_EQ(second.at("coverageNamesRecordNumber"), "21");
  EXPECT_EQ(second.at("memoRecordNumber"), "22");
  EXPECT_EQ(second.at("memoText"), "[A memo for the reopened policy]");
  EXPECT_EQ(second.at("entryRecordTable(1,0)"), "2");
  EXPECT_EQ(second.at("entryRecordTable(1,3)"), "2");
  EXPECT_EQ(second.at("entryRecordTable(1,4)"), "3");
  EXPECT_EQ(second.at("entryRecordTable(2,1)"), "1");
  EXPECT_EQ(second.at("entryRecordTable(2,3)"), "1");
  EXPECT_EQ(second.at("entryRecordTable(6,2)"), "6");
  EXPECT_EQ(second.at("entryRecordTable(10,0)"), "23");
  EXPECT_EQ(second.at("entryRecordTable(10,4)"), "24");
  // The worksheet's save gives subline 0 (status 2) the sample's date,
  // "011595", as its change date; the probe's keeps the one it was given.
  EXPECT_EQ(second.at("policyTexts(0)"), GetParam() ? "[011595]" : "[011526]");
  // What the reopening sets for the finished-line path.
  EXPECT_EQ(second.at("lineStatus(0,1)"), "1");
  EXPECT_EQ(second.at("actionLevel"), "0");
  EXPECT_EQ(second.at("sublineSetupDone"), "1");
  EXPECT_EQ(second.at("replyText"), "[]");
  // The screen it was started on says what was reopened.
  EXPECT_THAT(Words(second_text.substr(second_text.find("\nscreen\n"))),
              HasSubstr("Reopened the policy 01 from " + (dir_ / "data" / "G0100001").string() +
                        ": 10 class entries."));
}

}  // namespace
}  // namespace glrate
