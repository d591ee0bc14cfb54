#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "suite/suite_file.h"

namespace glrate::suite {
namespace {

// The sample as ./run writes it into a work folder.
SuiteFile Sample() {
  std::ifstream in(GLRATE_SAMPLE_SUITE, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  for (std::size_t at; (at = text.find("@WORK@")) != std::string::npos;) text.replace(at, 6, "/w");
  return SuiteFile::Parse(text, GLRATE_SAMPLE_SUITE);
}

TEST(SuiteSampleTest, TheSampleGivesTheClassEntryStartWhatItNeeds) {
  SuiteFile suite = Sample();
  const handover::Image& block = suite.Block();
  EXPECT_EQ(suite.Build(), "ce18la");
  EXPECT_EQ(block.Text("directories", {0}), "/w/prog/");
  EXPECT_EQ(block.Text("fileNames", {2}), "ce18la");
  EXPECT_EQ(block.Text("programNames", {5}), "glrate-suite");
  EXPECT_EQ(block.Text("workFileName"), "/w/data/G0100001");
  EXPECT_EQ(block.Text("policyFileName"), "/w/data/RGN00001");
  const std::string frame = "\xC4\xB3\xDA\xBF\xC0\xD9";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block.Text("framePieces", {i}), frame.substr(i, 1)) << i;
  struct Escape {
    char first, last;
    int kind;
  };
  for (Escape e : {Escape{'0', '5', 1}, Escape{'A', 'Z', 2}, Escape{'a', 'z', 3}, Escape{'@', '@', 7},
                   Escape{'.', '.', 8}, Escape{' ', ' ', 5}}) {
    for (char c = e.first; c <= e.last; ++c) EXPECT_EQ(block.Int("escapeKind", {c}), e.kind) << c;
  }
  EXPECT_EQ(block.Int("escapeKind", {'6'}), 0);
  EXPECT_EQ(block.Int("escapeKind", {'['}), 0);
  EXPECT_EQ(block.Text("substText", {16}), "Please Stand By");
  EXPECT_EQ(block.Text("substText", {33}), "   General Liability");
  EXPECT_EQ(block.Text("substText", {52}), "Other Amount");
  EXPECT_EQ(block.Int("lineStatus", {2, 1}), 1);
  EXPECT_EQ(block.Real("totals", {27}), 1.0f);
  EXPECT_EQ(block.Text("promptText", {80}), "Select \\1Action\\0");
}

// The field type codes of a prompt row.
constexpr int kIntegerField = 0, kZeroBasedField = 1, kSingleField = 2, kTextField = 3, kPromptOnly = 4,
              kSingleKey = 5;

const handover::Member* MemberAt(const handover::Layout& layout, int address, int* element) {
  return address == 0 ? nullptr : layout.MemberAt(address - handover::kBlockBase, element);
}

TEST(SuiteSampleTest, EveryBindingPointsAtAMemberOfTheKindItsFieldNeeds) {
  SuiteFile suite = Sample();
  const handover::Image& block = suite.Block();
  const handover::Layout& layout = suite.Layout();
  int prompts = 0;
  for (int p = 0; p < layout.PromptRows(); ++p) {
    if (!suite.Sets("promptText", {p})) continue;
    ++prompts;
    SCOPED_TRACE(p);
    int type = block.Int("fieldAttr", {p, field::kType});
    int bound = block.Int("fieldAttr", {p, field::kBound});
    int choices = block.Int("fieldAttr", {p, field::kChoices});
    int positions = block.Int("fieldAttr", {p, field::kPositions});
    int maximum = std::abs(block.Int("fieldAttr", {p, field::kMaximum}));
    ASSERT_GE(type, kIntegerField);
    ASSERT_LE(type, kSingleKey);
    int element = 0;
    if (type == kPromptOnly || type == kSingleKey) {
      EXPECT_EQ(bound, 0) << "a field that reads no variable";
      EXPECT_EQ(choices, 0);
    } else if (bound != 0) {
      const handover::Member* member = MemberAt(layout, bound, &element);
      ASSERT_NE(member, nullptr) << bound;
      handover::Kind kind = type == kSingleField ? handover::Kind::kReal
                            : type == kTextField ? handover::Kind::kText
                                                 : handover::Kind::kInteger;
      EXPECT_EQ(static_cast<int>(member->kind), static_cast<int>(kind)) << member->name;
      EXPECT_EQ(member->position + element * handover::ElementSize(kind) + handover::kBlockBase, bound);
    }
    if (choices != 0) {
      EXPECT_TRUE(type == kIntegerField || type == kZeroBasedField);
      const handover::Member* member = MemberAt(layout, choices, &element);
      ASSERT_NE(member, nullptr) << choices;
      EXPECT_TRUE(member->kind == handover::Kind::kText) << member->name;
      // The screen driver reads the choices as consecutive elements, so the
      // list lies in a table of one index and ends within it.
      EXPECT_EQ(member->dimensions, 1) << member->name;
      if (maximum > 0) {
        EXPECT_LE(element + maximum, member->Elements()) << member->name;
      }
    }
    if (positions != 0) {
      const handover::Member* member = MemberAt(layout, positions, &element);
      ASSERT_NE(member, nullptr);
      EXPECT_TRUE(member->kind == handover::Kind::kInteger) << member->name;
    }
  }
  EXPECT_GE(prompts, 100);

  // The prompts that the suite's own tables name are there.
  std::vector<int> named = {block.Int("searchNoHitsPrompt"), block.Int("searchListPrompt")};
  for (int place = 0; place < 40; ++place) {
    if (block.Int("formPromptList", {place}) > 0) named.push_back(block.Int("formPromptList", {place}));
  }
  for (int p : named) EXPECT_TRUE(suite.Sets("promptText", {p})) << p;
}

// The prompts of the routines built so far and of those that come next;
// each later addition to the programs extends the list.
TEST(SuiteSampleTest, ThePromptsThatTheProgramsShowAreThere) {
  struct Prompt {
    int number;
    int type;
    bool text;  // false: the programs write the text, the caller leaves it empty
  };
  const Prompt prompts[] = {
      // the class-entry start and the end of a line's rating
      {58, kSingleKey, true}, {67, kSingleKey, true}, {76, kSingleKey, true},
      // the action loop
      {80, kIntegerField, true}, {96, kIntegerField, true}, {99, kIntegerField, true}, {113, kPromptOnly, true},
      {114, kPromptOnly, true},
      // the classification choice and search
      {120, kTextField, true}, {33, kSingleField, true}, {34, kSingleKey, true}, {35, kPromptOnly, true},
      {71, kPromptOnly, true}, {72, kSingleKey, false}, {44, kSingleKey, true}, {45, kIntegerField, true},
      // the marked lists and the code list
      {0, kIntegerField, true}, {128, kIntegerField, true}, {70, kPromptOnly, true}, {73, kPromptOnly, false},
      {68, kPromptOnly, true}, {134, kSingleKey, true},
      // the limits and their factor forms
      {1, kIntegerField, true}, {3, kIntegerField, true}, {5, kSingleField, true}, {15, kSingleKey, true},
      {6, kPromptOnly, true}, {7, kPromptOnly, true}, {9, kPromptOnly, true}, {10, kSingleField, true},
      {11, kSingleField, true}, {12, kSingleField, true},
      // the deductible and its form
      {18, kIntegerField, true}, {19, kIntegerField, true}, {20, kIntegerField, true}, {21, kPromptOnly, true},
      {22, kSingleField, true}, {23, kIntegerField, true}, {24, kSingleField, true}, {25, kSingleField, true},
      {26, kSingleField, true},
  };
  SuiteFile suite = Sample();
  const handover::Image& block = suite.Block();
  for (const Prompt& p : prompts) {
    SCOPED_TRACE(p.number);
    EXPECT_TRUE(suite.Sets("promptText", {p.number}));
    EXPECT_EQ(block.Int("fieldAttr", {p.number, field::kType}), p.type);
    EXPECT_EQ(block.Text("promptText", {p.number}).empty(), !p.text);
  }
  // The programs switch prompt 120 between two texts and restore this one.
  EXPECT_EQ(block.Text("promptText", {120}), "\\E \\1\\C \\N\\0 or \\1Search Key");
  EXPECT_EQ(block.Int("fieldAttr", {33, field::kFlags}), 1);  // range-checked
  EXPECT_EQ(block.Int("fieldAttr", {33, field::kBound}), suite.Layout().Address("workingReals", {0}));
  for (int p : {80, 96, 99}) {
    EXPECT_EQ(block.Int("fieldAttr", {p, field::kBound}), suite.Layout().Address("actionNumber")) << p;
    EXPECT_EQ(block.Int("fieldAttr", {p, field::kFlags}), 8) << p;  // the actions taken are marked
  }
  EXPECT_EQ(block.Int("fieldAttr", {96, field::kMaximum}), 8);
  // The lists leave with Enter or 0: their numbers run from 0; both mark.
  EXPECT_EQ(block.Int("fieldAttr", {0, field::kMaximum}), -3);
  EXPECT_EQ(block.Int("fieldAttr", {128, field::kMaximum}), -11);
  for (int p : {0, 128}) {
    EXPECT_EQ(block.Int("fieldAttr", {p, field::kBound}), suite.Layout().Address("stepWords", {150})) << p;
  }
  // The scratch the program leaves its amounts and the kind's copy in.
  EXPECT_EQ(block.Int("fieldAttr", {5, field::kBound}), suite.Layout().Address("otherLimitAmount"));
  EXPECT_EQ(block.Int("fieldAttr", {5, field::kFlags}), 1);  // the program sets the range
  EXPECT_EQ(block.Int("fieldAttr", {18, field::kBound}), suite.Layout().Address("deductibleKindAnswer"));
  EXPECT_EQ(block.Int("fieldAttr", {22, field::kBound}), suite.Layout().Address("deductibleAmountEntry"));
  EXPECT_EQ(block.Int("fieldAttr", {1, field::kBound}), suite.Layout().Address("workingWords", {12}));
  // The texts the key help line and the code list put together.
  EXPECT_EQ(block.Text("substText", {19}), "Select");  // \S
  EXPECT_EQ(block.Text("substText", {17}), "Remove");  // \Q
  EXPECT_EQ(block.Text("substText", {7}), "Item");     // \G
  EXPECT_EQ(block.Text("promptText", {70}), "\\1F2\\0 = None");
  EXPECT_EQ(block.Text("promptText", {71}), "\\1F2\\0 = Done");
  EXPECT_EQ(block.Text("promptText", {72}), "");
  // The screen's device texts 2 and 3 (sectionTitles 9 + 2, 9 + 3) frame the
  // modification factor panel and the worksheet's headings alike: a title
  // there would stand in front of every heading the worksheet prints.
  EXPECT_EQ(block.Text("sectionTitles", {11}), "");
  EXPECT_EQ(block.Text("sectionTitles", {12}), "");
  EXPECT_EQ(block.Int("fieldAttr", {99, field::kMaximum}), 15);
}

TEST(SuiteSampleTest, WhatTheProgramsReadBeforeAnyStepSetsItIsSeeded) {
  SuiteFile suite = Sample();
  const handover::Image& block = suite.Block();
  EXPECT_EQ(block.Int("policyWords", {9}), 1);       // lastRecordNumber
  EXPECT_EQ(block.Int("policyWords", {35}) % 2, 1);  // an odd groupSize
  EXPECT_EQ(block.Int("multiplierInUse"), 1);
  EXPECT_EQ(suite.MultiplierFile(), "/w/data/GLLCM.DAT");
  EXPECT_EQ(block.Text("fileNames", {16}), "GLCLASS.DAT");
  // Each subline's limits name a loaded list: row 1 each occurrence, row 0
  // the aggregates, each a count and that many amounts in thousands.
  auto value = [&](int table, int i, int j) {
    int m = block.Int("factorTableMap", {table});
    return block.Int("factorTables", {block.Int("factorTables", {m, 6}) + i, block.Int("factorTables", {m, 7}) + j});
  };
  for (int s = 0; s <= 2; ++s) {
    for (int limit = 0; limit <= 1; ++limit) {
      int table = block.Int("limitChoiceWords", {s, limit, 0});
      ASSERT_EQ(table, 13) << s << " " << limit;
    }
  }
  EXPECT_EQ(value(13, 1, 0), 4);
  EXPECT_EQ(value(13, 1, 4), 1000);
  EXPECT_EQ(value(13, 0, 0), 6);
  EXPECT_EQ(value(13, 0, 6), 2000);
  // Basic limits (100 / 200) take the factor 1.00 in every limit table, and
  // the minimum premiums follow the limit table.
  for (int table = 1; table <= 6; ++table) EXPECT_EQ(value(table, 2, 0), 100) << table;
  EXPECT_EQ(value(16, 0, 1), 250);
  EXPECT_EQ(value(17, 2, 1), 400);
  EXPECT_EQ(value(7, 2, 0), 100);  // a $1,000 deductible, in tens of dollars
}

}  // namespace
}  // namespace glrate::suite
