#include "suite/suite_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace glrate::suite {
namespace {

namespace fs = std::filesystem;
using handover::kBlockBase;
using handover::Layout;

SuiteFile Parse(const std::string& text) { return SuiteFile::Parse(text, "test.toml"); }

std::string Refusal(const std::string& text) {
  try {
    Parse(text);
  } catch (const SuiteFileError& error) {
    return error.what();
  }
  return "(accepted)";
}

const std::string kHead = "build = \"ce18la\"\n[block]\n";

TEST(SuiteFileTest, MembersAndTablesLandAtTheirPositions) {
  SuiteFile suite = Parse(kHead + R"toml(
multiplierInUse = 0
returnPremiumMode = -1
directories = ["/p/", "/d/", "/r/", "/o/"]
"directories(2)" = "/later/"
"programNames(5)" = "glrate-suite"
"policyWords(9)" = 1
"lineStatus(2,1)" = 1
"factorTables(30,0)" = [3, 600, 1000, 0x03FF]
"totals(27)" = 1.0
"totals(26)" = 2
)toml");
  const Layout& layout = suite.Layout();
  const handover::Image& block = suite.Block();
  EXPECT_EQ(suite.Build(), "ce18la");
  EXPECT_EQ(&layout, Layout::ForBuild("ce18la"));
  EXPECT_EQ(block.IntAt(layout.Position("returnPremiumMode")), -1);
  EXPECT_EQ(block.TextAt(layout.Position("directories", {0})), "/p/");
  EXPECT_EQ(block.TextAt(layout.Position("directories", {1})), "/d/");
  EXPECT_EQ(block.TextAt(layout.Position("directories", {2})), "/later/");  // the later entry holds
  EXPECT_EQ(block.TextAt(layout.Position("directories", {3})), "/o/");
  EXPECT_EQ(block.TextAt(layout.Position("directories", {4})), "");
  EXPECT_EQ(block.TextAt(layout.Position("programNames", {5})), "glrate-suite");
  EXPECT_EQ(block.IntAt(layout.Position("policyWords", {9})), 1);
  EXPECT_EQ(block.IntAt(layout.Position("lineStatus", {2, 1})), 1);
  EXPECT_EQ(block.IntAt(layout.Position("lineStatus", {1, 2})), 0);
  // Along the last index: (30,0), (30,1), ... and nothing in the next row.
  const int row30[] = {3, 600, 1000, 1023, 0};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(block.IntAt(layout.Position("factorTables", {30, j})), row30[j]) << j;
  EXPECT_EQ(block.IntAt(layout.Position("factorTables", {31, 0})), 0);
  EXPECT_EQ(block.RealAt(layout.Position("totals", {27})), 1.0f);
  EXPECT_EQ(block.RealAt(layout.Position("totals", {26})), 2.0f);

  EXPECT_TRUE(suite.Sets("policyWords", {9}));
  EXPECT_TRUE(suite.Sets("multiplierInUse"));
  EXPECT_TRUE(suite.Sets("factorTables", {30, 3}));
  EXPECT_FALSE(suite.Sets("policyWords", {35}));
  EXPECT_FALSE(suite.Sets("factorTables", {30, 4}));
  EXPECT_FALSE(suite.Sets("noSuchMember"));
}

TEST(SuiteFileTest, APromptFillsItsTextAndFieldAttributes) {
  SuiteFile suite = Parse(R"toml(build = "ce18la"
[[prompt]]
number = 120
text = '\E \1\C \N\0 or \1Search Key'
bound = "workingTexts(5)"
choices = "sublineNames(0)"
maximum = -3
positions = "territoryPositions(0)"
type = "text"
flags = ["rangeCheck", "displayOnly", "noCurrentValue", "markChoices", "singleSpacing"]
[[prompt]]
number = 80
bound = "actionNumber"
)toml");
  const Layout& layout = suite.Layout();
  const handover::Image& block = suite.Block();
  auto attribute = [&](int p, int column) { return block.IntAt(layout.Position("fieldAttr", {p, column})); };
  EXPECT_EQ(block.TextAt(layout.Position("promptText", {120})), "\\E \\1\\C \\N\\0 or \\1Search Key");
  EXPECT_EQ(attribute(120, field::kBound), layout.Position("workingTexts", {5}) + kBlockBase);
  EXPECT_EQ(attribute(120, field::kChoices), layout.Position("sublineNames", {0}) + kBlockBase);
  EXPECT_EQ(attribute(120, field::kMaximum), -3);
  EXPECT_EQ(attribute(120, field::kPositions), layout.Position("territoryPositions", {0}) + kBlockBase);
  EXPECT_EQ(attribute(120, field::kType), 3);
  EXPECT_EQ(attribute(120, field::kFlags), 0x1F);
  EXPECT_EQ(attribute(80, field::kBound), layout.Position("actionNumber") + kBlockBase);
  EXPECT_EQ(attribute(80, field::kType), 0);
  EXPECT_TRUE(suite.Sets("fieldAttr", {120, field::kFlags}));
  EXPECT_FALSE(suite.Sets("fieldAttr", {80, field::kFlags}));
}

TEST(SuiteFileTest, FieldTypesAndFlagsHaveTheirNumbers) {
  struct Case {
    const char* entry;
    int column;
    int value;
  };
  const Case cases[] = {
      {"type = \"integer\"", field::kType, 0},       {"type = \"zero-based\"", field::kType, 1},
      {"type = \"single\"", field::kType, 2},        {"type = \"text\"", field::kType, 3},
      {"type = \"prompt\"", field::kType, 4},        {"type = \"key\"", field::kType, 5},
      {"flags = [\"rangeCheck\"]", field::kFlags, 1}, {"flags = [\"displayOnly\"]", field::kFlags, 2},
      {"flags = [\"noCurrentValue\"]", field::kFlags, 4}, {"flags = [\"markChoices\"]", field::kFlags, 8},
      {"flags = [\"singleSpacing\"]", field::kFlags, 16}, {"flags = [\"markChoices\", \"rangeCheck\"]", field::kFlags, 9},
      {"flags = []", field::kFlags, 0},
  };
  for (const Case& c : cases) {
    SuiteFile suite = Parse(std::string("build = \"ce18la\"\n[[prompt]]\nnumber = 7\n") + c.entry + "\n");
    EXPECT_EQ(suite.Block().IntAt(suite.Layout().Position("fieldAttr", {7, c.column})), c.value) << c.entry;
  }
}

TEST(SuiteFileTest, TextsGoIntoTheBlockAsTheirBytes) {
  struct Case {
    const char* value;
    std::string bytes;
  };
  const Case cases[] = {
      {"\"─│┌┐└┘\"", "\xC4\xB3\xDA\xBF\xC0\xD9"},
      {"\"Café ½\"", "Caf\x82 \xAB"},
      {"\"\\u000C\"", "\x0C"},
      {"\"\"", ""},
      {"{ mbf = 1.0 }", std::string("\x00\x00\x00\x81", 4)},
      {"{ mbf = -2 }", std::string("\x00\x00\x80\x82", 4)},
      {"{ mbf = 0.0 }", std::string(4, '\0')},
      {"{ le16 = 1 }", std::string("\x01\x00", 2)},
      {"{ le16 = -2 }", "\xFE\xFF"},
      {"{ bytes = [0, 129, 255] }", std::string("\x00\x81\xFF", 3)},
  };
  for (const Case& c : cases) {
    SuiteFile suite = Parse(kHead + "\"substText(1)\" = " + c.value + "\n");
    EXPECT_EQ(suite.Block().TextAt(suite.Layout().Position("substText", {1})), c.bytes) << c.value;
  }

  // The texts the programs read as numbers.
  SuiteFile suite = Parse(kHead + "termFactorText = { mbf = 1.0 }\nitemNineRuleText = { le16 = 1 }\n");
  EXPECT_EQ(suite.Block().TextAt(suite.Layout().Position("termFactorText")), std::string("\x00\x00\x00\x81", 4));
  EXPECT_EQ(suite.Block().TextAt(suite.Layout().Position("itemNineRuleText")), std::string("\x01\x00", 2));
}

TEST(SuiteFileTest, ABadSuiteFileIsRefusedWithFileLineAndMember) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string head = kHead;  // members start on line 3
  const std::string prompt = "build = \"ce18la\"\n[[prompt]]\nnumber = 5\n";  // prompt keys start on line 4
  const Case cases[] = {
      {"build = \"ce18la\"\n[block\n", "test.toml:2: "},
      {"[block]\nmultiplierInUse = 0\n", "test.toml:1: build: missing"},
      {"build = \"ce99xx\"\n", "test.toml:1: build: 'ce99xx' is not a build of this system"},
      {"build = 18\n", "test.toml:1: build: takes a text"},
      {"build = \"ce18la\"\ncolour = 1\n", "test.toml:2: colour: unknown setting"},
      {head + "noSuchMember = 1\n", "test.toml:3: noSuchMember: unknown member"},
      {head + "\"policy Words(1)\" = 1\n", "test.toml:3: policy Words(1): not a member name"},
      {head + "\"policyWords(51)\" = 1\n", "test.toml:3: policyWords(51): index out of bounds: policyWords(0..50)"},
      {head + "\"policyWords(-1)\" = 1\n", "test.toml:3: policyWords(-1): index out of bounds"},
      {head + "\"lineStatus(2)\" = 1\n", "test.toml:3: lineStatus(2): wrong number of indices: 1 given"},
      {head + "\"multiplierInUse(0)\" = 1\n", "test.toml:3: multiplierInUse(0): wrong number of indices"},
      {head + "\"policyWords(49)\" = [1,\n  2,\n  3]\n", "test.toml:5: policyWords(49): the array runs past the end"},
      {head + "multiplierInUse = [1]\n", "test.toml:3: multiplierInUse: an array for the scalar"},
      {head + "multiplierInUse = \"1\"\n", "test.toml:3: multiplierInUse: wrong kind: multiplierInUse takes an integer, not a text"},
      {head + "\"policyWords(0)\" = 1.5\n", "test.toml:3: policyWords(0): wrong kind"},
      {head + "\"totals(0)\" = \"x\"\n", "test.toml:3: totals(0): wrong kind: totals takes a real, not a text"},
      {head + "policyId = 1\n", "test.toml:3: policyId: wrong kind: policyId takes a text, not an integer"},
      {head + "policyId = true\n", "test.toml:3: policyId: wrong kind"},
      {head + "\"policyWords(0)\" = 32768\n", "test.toml:3: policyWords(0): out of range"},
      {head + "\"policyWords(0)\" = -32769\n", "test.toml:3: policyWords(0): out of range"},
      {head + "\"totals(0)\" = 1e39\n", "test.toml:3: totals(0): out of range"},
      {head + "\"totals(0)\" = nan\n", "test.toml:3: totals(0): out of range"},
      {head + "policyId = { le16 = 70000 }\n", "test.toml:3: policyId: out of range"},
      {head + "policyId = { bytes = [1,\n 256] }\n", "test.toml:4: policyId: out of range"},
      {head + "policyId = { mbf = 3e38 }\n", "test.toml:3: policyId: out of range"},
      {head + "policyId = { mbf = \"1\" }\n", "test.toml:3: policyId: wrong kind"},
      {head + "policyId = { utf16 = 1 }\n", "test.toml:3: policyId: unknown text encoding 'utf16'"},
      {head + "policyId = { mbf = 1, le16 = 1 }\n", "test.toml:3: policyId: a text table takes exactly one"},
      {head + "policyId = \"日本\"\n", "test.toml:3: policyId: cannot be encoded: U+65E5 has no code page 437 form"},
      {head + "multiplierInUse = 1\n", "test.toml:3: multiplierInUse: is 1, but the file names no multiplierFile"},
      {head + "multiplierInUse = -1\n", "test.toml:3: multiplierInUse: is -1, but the file names no multiplierFile"},
      {"build = \"ce18la\"\n[[prompt]]\ntext = \"x\"\n", "test.toml:2: prompt: number missing"},
      {"build = \"ce18la\"\n[[prompt]]\nnumber = 156\n", "test.toml:3: prompt: number 156 is beyond the layout's 156 prompt rows"},
      {"build = \"ce18cw2\"\n[[prompt]]\nnumber = 158\n", "test.toml:3: prompt: number 158 is beyond the layout's 158 prompt rows"},
      {"build = \"ce18la\"\n[[prompt]]\nnumber = -1\n", "test.toml:3: prompt: number -1 is beyond"},
      {prompt + "[[prompt]]\nnumber = 5\n", "test.toml:5: prompt 5: given twice"},
      {prompt + "colour = 2\n", "test.toml:4: prompt 5: unknown prompt key 'colour'"},
      {prompt + "type = \"float\"\n", "test.toml:4: prompt 5 type: unknown field type 'float'"},
      {prompt + "type = 2\n", "test.toml:4: prompt 5 type: wrong kind"},
      {prompt + "flags = [\"rangeCheck\",\n \"blink\"]\n", "test.toml:5: prompt 5 flags: unknown flag 'blink'"},
      {prompt + "flags = \"rangeCheck\"\n", "test.toml:4: prompt 5 flags: wrong kind"},
      {prompt + "maximum = 40000\n", "test.toml:4: prompt 5 maximum: out of range"},
      {prompt + "text = 5\n", "test.toml:4: prompt 5 text: wrong kind"},
      {prompt + "bound = \"policyWords\"\n", "test.toml:4: prompt 5 bound: wrong number of indices: 0 given"},
      {prompt + "bound = \"policyWords(51)\"\n", "test.toml:4: prompt 5 bound: index out of bounds"},
      {prompt + "choices = \"noSuchList(0)\"\n", "test.toml:4: prompt 5 choices: unknown member"},
      {prompt + "positions = \"9126\"\n", "test.toml:4: prompt 5 positions: '9126' is not a member element"},
      {prompt + "bound = 9126\n", "test.toml:4: prompt 5 bound: wrong kind"},
  };
  for (const Case& c : cases) {
    std::string message = Refusal(c.text);
    EXPECT_NE(message.find(c.message), std::string::npos) << "file:\n" << c.text << "\nmessage: " << message;
  }
}

// An integer member is a 2-byte signed word: both ends of its range are
// taken as they stand, in a member, in a prompt's maximum and in a le16 text.
TEST(SuiteFileTest, AnIntegerTakesBothEndsOfItsRange) {
  SuiteFile suite = Parse(kHead + "\"policyWords(0)\" = -32768\n\"policyWords(1)\" = 32767\n"
                                  "policyId = { le16 = -32768 }\n\"substText(1)\" = { le16 = 32767 }\n"
                                  "[[prompt]]\nnumber = 5\nmaximum = -32768\n[[prompt]]\nnumber = 6\nmaximum = 32767\n");
  const Layout& layout = suite.Layout();
  const handover::Image& block = suite.Block();
  EXPECT_EQ(block.IntAt(layout.Position("policyWords", {0})), -32768);
  EXPECT_EQ(block.IntAt(layout.Position("policyWords", {1})), 32767);
  EXPECT_EQ(block.TextAt(layout.Position("policyId")), std::string("\x00\x80", 2));
  EXPECT_EQ(block.TextAt(layout.Position("substText", {1})), std::string("\xFF\x7F", 2));
  EXPECT_EQ(block.IntAt(layout.Position("fieldAttr", {5, field::kMaximum})), -32768);
  EXPECT_EQ(block.IntAt(layout.Position("fieldAttr", {6, field::kMaximum})), 32767);
  // One beyond each end is refused (the other cases of the refusals table).
  for (const char* value : {"-32769", "32768"}) {
    EXPECT_NE(Refusal(kHead + "policyId = { le16 = " + value + " }\n").find("test.toml:3: policyId: out of range"),
              std::string::npos)
        << value;
  }
}

// The class-entry program the stand-in starts and the worksheet it switches
// to each take a block of their own layout, or of their layout with the two
// end members added; any other block they refuse once the user is rating.
TEST(SuiteFileTest, TheNamedProgramsMustTakeTheBlockOfTheBuild) {
  struct Case {
    const char* build;
    const char* classEntry;  // fileNames (2)
    const char* worksheet;   // fileNames (3)
    const char* refusal;     // empty: taken
  };
  const Case cases[] = {
      {"ce18la", "ce18la", "ws18la", ""},
      {"ce18cw", "ce18tx", "ws18cw", ""},                 // another build of the same layout
      {"ce18hi", "ce18hi", "ws18la", ""},                 // the worksheet without the end members
      {"ce18nj", "ce18hi", "ws18tx", ""},
      {"ce18wv", "ce18wv", "ws18cw2", ""},                // 158 rows, without the end members
      {"ce18wv", "CE18WV.EXE ", "ws18wv", ""},            // as a DOS name
      {"ce17ne", "ce17ne", "", ""},                       // no worksheet named
      {"ce17qz", "ce17qz", "ws17qz", ""},
      {"ce18la", "selectprobe", "wsprobe", ""},           // no build of this system
      {"ce18wv", "ce18la", "ws18wv",
       "test.toml:4: fileNames(2): ce18la takes a block of the edition18 layout, not the edition18-158-end layout of "
       "build ce18wv; name a program of that layout, or change build"},
      {"ce18wv", "ce18wv", "ws18la",
       "test.toml:5: fileNames(3): ws18la takes a block of the edition18 layout, not the edition18-158-end layout of "
       "build ce18wv"},
      {"ce18wv", "/abs/prog/CE18LA.exe", "ws18wv",
       "test.toml:4: fileNames(2): ce18la takes a block of the edition18 layout, not the edition18-158-end"},
      // A block without the end members is too short for a program that has them.
      {"ce18la", "ce18hi", "ws18la",
       "test.toml:4: fileNames(2): ce18hi takes a block of the edition18-end layout, not the edition18 layout"},
      {"ce18cw2", "ce18cw2", "ws18wv",
       "test.toml:5: fileNames(3): ws18wv takes a block of the edition18-158-end layout, not the edition18-158"},
      {"ce18hi", "ce18hi", "ws18cw2", "test.toml:5: fileNames(3): ws18cw2 takes a block of the edition18-158 layout"},
      {"ce17ne", "ce17cw", "", "test.toml:4: fileNames(2): ce17cw takes a block of the edition17cw layout, not the "
                              "edition17ne layout of build ce17ne"},
      {"ce17cw", "ce17cw", "ws17qz", "test.toml:5: fileNames(3): ws17qz takes a block of the edition17qz layout"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("build = \"") + c.build + "\"\n[block]\npolicyId = \"01\"\n" +
                             "\"fileNames(2)\" = \"" + c.classEntry + "\"\n\"fileNames(3)\" = \"" + c.worksheet + "\"\n";
    const std::string message = Refusal(text);
    if (*c.refusal == '\0') {
      EXPECT_EQ(message, "(accepted)") << text;
    } else {
      EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << text << "\nmessage: " << message;
    }
  }
  // Given in an array, the line is the element's.
  EXPECT_EQ(Refusal("build = \"ce18wv\"\n[block]\nfileNames = [\"\", \"\",\n \"ce18la\"]\n")
                .rfind("test.toml:4: fileNames(2): ce18la takes", 0),
            0u);
}

TEST(SuiteFileTest, APromptBindingFollowsTheLayoutOfTheBuild) {
  const std::string body = "[block]\n\"policyWords(21)\" = 2\n[[prompt]]\nnumber = 125\nbound = \"policyWords(21)\"\n";
  SuiteFile rows156 = Parse("build = \"ce18la\"\n" + body);
  SuiteFile rows158 = Parse("build = \"ce18cw2\"\n" + body);
  const Layout& la = rows156.Layout();
  const Layout& cw2 = rows158.Layout();
  ASSERT_EQ(la.PromptRows(), 156);
  ASSERT_EQ(cw2.PromptRows(), 158);

  int la_binding = rows156.Block().IntAt(la.Position("fieldAttr", {125, field::kBound}));
  int cw2_binding = rows158.Block().IntAt(cw2.Position("fieldAttr", {125, field::kBound}));
  // coverageForm, policyWords (21), from the block's base.
  EXPECT_EQ(la_binding, 0x1E68 + 2 * 21 + kBlockBase);
  EXPECT_EQ(cw2_binding, la_binding + 8);
  // Each binding edits coverageForm of its own block, and nothing else.
  EXPECT_EQ(rows156.Block().IntAt(la_binding - kBlockBase), 2);
  EXPECT_EQ(rows158.Block().IntAt(cw2_binding - kBlockBase), 2);
  EXPECT_EQ(rows158.Block().IntAt(la_binding - kBlockBase), 0);
  // The table itself lies behind promptText (8 bytes further); a column of
  // 158 rows is 4 bytes longer than one of 156, and what lies behind the table
  // is 32 bytes further.
  EXPECT_EQ(cw2.At("fieldAttr").position, la.At("fieldAttr").position + 8);
  EXPECT_EQ(cw2.Position("fieldAttr", {125, field::kFlags}) - cw2.At("fieldAttr").position,
            la.Position("fieldAttr", {125, field::kFlags}) - la.At("fieldAttr").position + field::kFlags * 4);
  EXPECT_EQ(cw2.At("substText").position, la.At("substText").position + 8);
  EXPECT_EQ(cw2.At("limitFactorsKind1").position, la.At("limitFactorsKind1").position + 32);
}

class SuiteFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("glrate-suite-file-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SuiteFileReadTest, AFileNamesItsMultiplierFileFromItsOwnFolder) {
  std::ofstream(dir_ / "suite.toml") << "build = \"ce18la\"\nmultiplierFile = \"LCM.DAT\"\n[block]\nmultiplierInUse = 1\n";
  SuiteFile suite = SuiteFile::Read((dir_ / "suite.toml").string());
  EXPECT_EQ(suite.Path(), (dir_ / "suite.toml").string());
  EXPECT_EQ(suite.MultiplierFile(), (dir_ / "LCM.DAT").string());

  std::ofstream(dir_ / "absolute.toml") << "build = \"ce18la\"\nmultiplierFile = \"/m/LCM.DAT\"\n";
  EXPECT_EQ(SuiteFile::Read((dir_ / "absolute.toml").string()).MultiplierFile(), "/m/LCM.DAT");
}

TEST_F(SuiteFileReadTest, AFileThatCannotBeReadIsNamed) {
  std::string name = (dir_ / "missing.toml").string();
  try {
    SuiteFile::Read(name);
    FAIL() << "a missing file was read";
  } catch (const SuiteFileError& error) {
    EXPECT_EQ(std::string(error.what()).rfind(name + ": cannot be read", 0), 0u) << error.what();
  }

  fs::create_directory(dir_ / "folder");
  name = (dir_ / "folder").string();
  try {
    SuiteFile::Read(name);
    FAIL() << "a folder was read";
  } catch (const SuiteFileError& error) {
    EXPECT_EQ(std::string(error.what()), name + ": is a folder, not a suite file; name the suite file itself");
  }
}

}  // namespace
}  // namespace glrate::suite
