/*
 * Prints whole worksheets, or chosen parts of them, from a block filled by hand and compares the
 * text with pages put together by helper functions. The fixture's constructor fills block_, Start
 * builds a machine and a program over that block with a scripted set of keys, and StoreEntries
 * puts class entries into the work file through that program, so it has to follow Start. What
 * PrintWorksheet or OutputMenu then wrote is read back from files in a temporary directory. The
 * clock is pinned so that the page headers compare exactly. One test works without the fixture, on
 * a bare in-memory block, and checks a surcharge sum.
 */
#include "worksheet/worksheet_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handover/layout.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "rating/build_rules.h"
#include "screen/screen_call_block.h"
#include "platform/mbf.h"
#include "support/screen_block.h"
#include "support/session.h"
#include "worksheet/subline_totals.h"
#include "worksheet/worksheet_fixture.h"
#include "support/test_support.h"
#include "support/worksheet_pages.h"

namespace glrate::worksheet {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test_support::Slurp;
using test_support::Spit;

// Builds the time from local calendar fields, so a reader that turns it back into local time gets
// the same hour in whatever time zone the tests run.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  // The fields of std::tm count years from 1900 and months from 0: March 1996 is stored as year
  // 96, month 2.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A negative value lets mktime find out for itself whether daylight saving applies on that date;
  // a fixed 0 or 1 could move the hour.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

using test_support::kCrLf;
using test_support::Lines;

// The page header at 03-15-1996 14:05.
std::string Header(int page) {
  // Date and time must agree with the 14:05:09 the fixture's constructor pins; the header shows no
  // seconds. Only the page number varies between pages.
  return test_support::PageHeader("DEMO MUTUAL INSURANCE", "GL WORKSHEET", "01", "POL 00001", "03-15-96", "14:05", page);
}

// Each test gets its own directory and block. A test changes single items of the block, calls
// Start, prints, and compares; the expected pages below hold for the constructor's values, so a
// change to one of those has to be carried into the page helpers too.
class WorksheetOutputTest : public ::testing::Test {
 protected:
  WorksheetOutputTest() : block_(handover::Layout::Get(handover::LayoutId::kEdition18)) {
    // The process number keeps parallel test processes apart and the counter keeps the fixtures of
    // one process apart. The directory is emptied first because a process number can come round
    // again and find old files, and prints append to the output file.
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("glrate-out-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::Clock::SetForTesting(LocalTime(1996, 3, 15, 14, 5, 9));
    test_support::SetScreenBasics(block_);
    block_.SetText("inputPrefix", {}, "? ");
    block_.SetText("titleText", {}, "General Liability Rating");
    // Prompt 60 carries the address of controlWords (17), the same word the tests preset to choose
    // the device. The other prompts here carry 0, no address.
    Prompt(60, "Select Output", handover::IntTable(block_, "controlWords").Address(17), screen::FieldTypeCode::IntegerField, 5);
    Prompt(61, "Memo", 0, screen::FieldTypeCode::TextField, 0);
    Prompt(67, "Press Enter", 0, screen::FieldTypeCode::SingleKeyField, 0);
    Prompt(68, "Any key pauses", 0, screen::FieldTypeCode::PromptOnlyField, 0);
    Prompt(71, "F2 = Done", 0, screen::FieldTypeCode::PromptOnlyField, 0);

    // Page and device texts: visible markers, so every one shows in the file.
    block_.SetText("pageHeaderText1", {}, "DEMO MUTUAL INSURANCE");
    block_.SetText("pageHeaderText2", {}, "GL WORKSHEET");
    block_.SetText("policyId", {}, "01");
    block_.SetText("programNames", {1}, "WKSHT.TXT");
    block_.SetText("programNames", {2}, "POL 00001");
    // The path has no slash at its end, so one is added; the print file is then expected as
    // WKSHT.TXT directly in dir_, where Printed looks for it.
    block_.SetText("directories", {3}, dir_.string() + "/");
    // The page length in lines. The page-break test sets its own lengths here and counts down from
    // them.
    block_.SetInt("optionWords", {4}, 60);
    const char* device[] = {"<B>", "</B>", "<U>", "</U>", "", "", "<W>", "</W>", "<<START>>"};
    // Two sets of nine markers: 0 to 8 plain, 9 to 17 with an S in front. Index 2 holds "<U>" and
    // index 11 "S<U>", so the printed text tells which set was used. The empty ones, 4 and 5, stay
    // empty in both sets.
    for (int k = 0; k < 9; ++k) {
      block_.SetText("sectionTitles", {k}, device[k]);
      block_.SetText("sectionTitles", {k + 9}, std::string(device[k]).empty() ? "" : "S" + std::string(device[k]));
    }
    // One page end for each device, in the order of the device numbers: 1 screen, 2 printer, 3
    // file. That is why file prints show <<FF>> and printer prints <<LP>>.
    block_.SetText("pageEndTexts", {1}, "<<PG>>");
    block_.SetText("pageEndTexts", {2}, "<<LP>>");
    block_.SetText("pageEndTexts", {3}, "<<FF>>");
    // A bit mask in which section n is bit n - 1: 1 is section 1 alone, and 0x18 in a later test
    // is sections 4 and 5.
    block_.SetInt("controlWords", {8}, 1);  // section 1
    // The run mode. With 0, OutputMenu shows no menu and prints once to the device preset in
    // controlWords (7).
    block_.SetInt("controlWords", {5}, 1);
    // Device 3, the file, so a plain PrintWorksheet ends up where Printed reads.
    block_.SetInt("controlWords", {17}, 3);

    // The policy block.
    block_.SetText("headerNameText", {}, "GENERAL LIABILITY  XX");
    // The title line is joined from parts of three texts: "GENERAL LIABILITY", " WORKSHEET" and
    // "IJ, STATE OF TEXAS". The "  XX" of the first and the "ABCDEFGH" of the third must not show,
    // so a cut at the wrong place changes the printed line.
    block_.SetText("headerQualifierText", {}, " WORKSHEET");
    block_.SetText("substText", {33}, "ABCDEFGHIJ, STATE OF TEXAS");
    // The trailing "OLD" gives way to "Rev. " and the 01-96 from policyTexts (6): the line prints
    // as "EDITION 18  Rev. 01-96".
    block_.SetText("headerEditionText", {}, "EDITION 18  OLD");
    block_.SetText("policyTexts", {6}, "01-96");
    block_.SetInt("multiplierInUse", {}, 1);
    block_.SetText("lcmEffectiveDateText", {}, "01/15/95");
    block_.SetInt("policyWords", {21}, 1);
    block_.SetText("coverageFormNames", {1}, "Occurrence");
    block_.SetText("coverageFormNames", {2}, "Claims-Made");
    block_.SetInt("policyKind", {}, 1);
    block_.SetText("effectiveDateText", {}, "03-01-96");
    block_.SetInt("policyWords", {25}, 2);
    block_.SetInt("policyWords", {24}, 5);
    block_.SetInt("modificationFactorSwitch", {}, 1);
    block_.SetText("statusTexts", {1}, "New");
    block_.SetText("statusTexts", {2}, "Changed");
    block_.SetText("statusTexts", {4}, "Cancelled");
    // Subline 0 with a BI deductible.
    block_.SetInt("policyWords", {0}, 1);
    // The status of subline b stands in policyWords (b) and picks its word from statusTexts: 1
    // prints "New", 2 "Changed". A subline with 0 is left out, which is why subline 2, though
    // named here, is missing from the standard page.
    block_.SetText("sublineNames", {0}, "Premises/Operations");
    block_.SetText("sublineNames", {2}, "Owners/Contractors");
    block_.SetText("policyTexts", {0}, "03-01-96");
    block_.SetText("policyTexts", {2}, "03-02-96");
    block_.SetInt("policyWords", {12}, 1);
    block_.SetText("substText", {29}, "Limits");
    block_.SetText("substText", {45}, "Split Limits");
    // Limits are kept in thousands: 100 and 300 print as $100,000/$300,000. The 50 and 25 show
    // only when policyWords (12) is 2, the split limits.
    block_.SetInt("policyWords", {13}, 100);
    block_.SetInt("policyWords", {14}, 300);
    block_.SetInt("policyWords", {15}, 50);
    block_.SetInt("policyWords", {16}, 25);
    // The codes in brackets after the limits: 5 prints as (05). The 12 does not appear on the
    // standard page, as single limits print one code; split limits print two, and on subline 2
    // these are (07) and an unset (00).
    block_.SetInt("limitChoiceWords", {0, 0, 8}, 5);
    block_.SetInt("limitChoiceWords", {0, 1, 8}, 12);
    block_.SetInt("limitChoiceWords", {2, 0, 8}, 7);
    block_.SetInt("deductibleKind", {0}, 2);
    block_.SetInt("deductibleKind", {2}, 1);
    // The deductible amount is kept in tens, so 50 prints as $500; the 3 in the next word is its
    // code, printed as (03).
    block_.SetInt("deductibleWords", {0, 5}, 50);
    block_.SetInt("deductibleWords", {0, 6}, 3);
    block_.SetInt("deductibleWords", {0, 4}, 1);
    block_.SetText("deductibleBasisNames", {0}, "Per Claim");
    block_.SetInt("policyWords", {35}, 5);
    // The worksheet's writes stamp this date on what they store.
    block_.SetText("fileNames", {0}, "030196");

    // Totals.
    block_.SetReal("totals", {0}, 1234);
    // The subline's row on the totals page: premium 1234, minimum 500, total $1,234 and RP/AP $56.
    block_.SetReal("totals", {1}, 500);
    block_.SetReal("totals", {2}, 1234);
    block_.SetReal("totals", {3}, 56);
    // With 1 the subline's total prints without a mark; 2 adds "MP" behind it, as the last test of
    // the fixture checks.
    block_.SetInt("sublineResultWords", {0, 1}, 1);
    // The grand totals are items of their own and are not summed from the subline's row while
    // printing: a later test changes (35) alone, and the row stays as it was.
    block_.SetReal("totals", {35}, 1234);
    block_.SetReal("totals", {31}, 56);
    block_.SetText("changeTotalLabel", {}, " RP/AP");

    // Entry texts.
    block_.SetText("entryCodeTexts", {1}, "Premises");
    block_.SetText("premiumBaseNames", {0}, "Payroll");
    block_.SetText("factorLabels", {0, 0}, "Basic");
    block_.SetText("substText", {50}, "PREMIUM");
    block_.SetText("substText", {51}, "MINIMUM PREMIUM");
    block_.SetText("substText", {34}, "CALCULATION");
  }
  // The program goes before the machine it was built on, and the directory goes last, once the
  // machine that had files open in it is gone. Clock and environment belong to the whole process,
  // so without the resets the next test would inherit them.
  ~WorksheetOutputTest() override {
    program_.reset();
    machine_.reset();
    platform::Clock::SetForTesting(std::nullopt);
    ::unsetenv(platform::kKeysEnvironment);
    ::unsetenv(platform::kScreenLogEnvironment);
    ::unsetenv(platform::kPrinterEnvironment);
    fs::remove_all(dir_);
  }

  // Fills the text and the three attribute columns the tests need: 0 the address of the bound item
  // (0 for none), 2 the maximum length, 4 the field type. The other columns are left as they were.
  void Prompt(int number, const std::string& text, int bound, screen::FieldTypeCode type, int maximum) {
    block_.SetText("promptText", {number}, text);
    block_.SetInt("fieldAttr", {number, 0}, static_cast<std::int16_t>(bound));
    block_.SetInt("fieldAttr", {number, 2}, static_cast<std::int16_t>(maximum));
    block_.SetInt("fieldAttr", {number, 4}, static_cast<std::int16_t>(type));
  }

  // Slot s holds entry e on subline 0, the sample's warehouse entry.
  void Entry(int s, int e) {
    // Slot and entry number are different keys: the slot holds the entry's number, but the status
    // below is filed in entryRecordTable under the number e, not under the slot s.
    block_.SetInt("entryWords", {s, 0}, static_cast<std::int16_t>(e));
    block_.SetInt("entryWords", {s, 1}, 0);
    block_.SetInt("entryWords", {s, 5}, 7);
    block_.SetInt("entryWords", {s, 6}, 1);
    block_.SetInt("entryWords", {s, 7}, 1);
    block_.SetInt("entryWords", {s, 8}, 2);
    block_.SetInt("entryWords", {s, 15}, 1);
    block_.SetInt("entryWords", {s, 16}, 1);
    block_.SetReal("entryReals", {s, 0}, 8101);
    block_.SetReal("entryReals", {s, 2}, 25000);
    // The description prints in pieces of at most 70 characters, broken at a blank. The first
    // piece ends after "areas " at 68, because "for" would end at 71.
    block_.SetText("entryTexts", {s, 0},
                   "Storage warehouse operations including loading docks and yard areas for trucks and trailers ");
    std::string territory = "Houston area";
    // Filled up to 80, of which 70 print: "Houston area" is 12 characters, and the expected line
    // has 58 blanks after it.
    territory.resize(80, ' ');
    block_.SetText("entryTexts", {s, 1}, territory);
    // The record keeps one character of the unit and six of the change date.
    block_.SetText("entryTexts", {s, 2}, "P");
    block_.SetText("entryTexts", {s, 3}, "030196");
    block_.SetText("entryTexts2", {s, 1}, "TX0042");
    block_.SetInt("entryRecordTable", {e, 2}, 1);
    // The two numbers of the rate development line, printed in different forms: 1.25 as the rate
    // with two decimals, 1.1 as the multiplier with three.
    block_.SetReal("LossCostMatrix", {s, 0, 1, 0}, 1.25f);
    block_.SetReal("LossCostMatrix", {s, 0, 1, 1}, 1.1f);
  }

  // Replaces any earlier machine and program but keeps block_ and the files in dir_. The returned
  // reference, like one from an earlier call, is valid only until the next Start.
  WorksheetProgram& Start(const std::string& keys, const rating::BuildRules& rules = rating::kWs18cw) {
    // The old program refers to the old machine, so it has to go first.
    program_.reset();
    machine_.reset();
    // The key script and the environment are in place before the machine is built, so it finds
    // them however early it reads them. Tests that use a printer command likewise set it before
    // Start.
    Spit(dir_ / "keys", keys);
    ::setenv(platform::kKeysEnvironment, (dir_ / "keys").c_str(), 1);
    ::unsetenv(platform::kKeysDescriptorEnvironment);
    ::setenv(platform::kScreenLogEnvironment, (dir_ / "screens").c_str(), 1);
    ::unsetenv(platform::kScreenLogDescriptorEnvironment);
    machine_ = std::make_unique<platform::Machine>("glrate_worksheet_tests", platform::HandOverNeed::kNone);
    // The work file is created if missing but not emptied: a second Start in the same test finds
    // the records of the first unless the test removes WORK in between.
    machine_->channels().OpenRandom(platform::kWorkFileChannel, (dir_ / "WORK").string(), 640,
                                    platform::Access::kReadWrite, platform::Missing::kCreate);
    program_ = std::make_unique<WorksheetProgram>(*machine_, block_, rules);
    // As the program's start binds them.
    for (int n = 1; n <= 3; ++n) {
      // A function key stands for its reply code followed by a carriage return, so <F2> in a key
      // script acts like typing the reply and pressing Enter.
      machine_->keyboard().SetSoftKey(n, block_.Text("replyCodeF" + std::to_string(n)) + "\r");
    }
    return *program_;
  }
  // Entries 1..n written to the work file as the class-entry program stores
  // them, each from slot 0, which is cleared again: the print reads them.
  void StoreEntries(WorksheetProgram& program, int n) {
    // The entries are alike except for their number, which is also what tells their printed blocks
    // apart. Everything goes through slot 0, one record at a time.
    for (int e = 1; e <= n; ++e) {
      Entry(0, e);
      block_.SetInt("entryIndex", {}, 0);
      program.storage().WriteClassEntry();
    }
    // Clears the slot's entry number, its other words and its description, so those on the page
    // must come from the work file and not from what the last Entry left behind.
    for (int k : {0, 1, 3, 5, 6, 7, 8, 15, 16}) block_.SetInt("entryWords", {0, k}, 0);
    block_.SetText("entryTexts", {0, 0}, "");
    block_.SetInt("policyWords", {33}, static_cast<std::int16_t>(n));
    block_.SetInt("startGroupSize", {}, 5);
  }
  std::string Printed() { return Slurp(dir_ / "WKSHT.TXT"); }
  std::string Screens() { return Slurp(dir_ / "screens"); }

  // The worksheet of the fixture as the Parts lay it out, page 1 down to the
  // end of the subline block; left runs 57, 52, 50, 49, 47, 46.
  static std::string PolicyPage(const std::string& entries = "") {
    // The start marker comes once per print, ahead of the first page header. Entry blocks follow
    // the subline block on the same page, so a test passes their text in, with any page break
    // already inserted.
    return std::string("<<START>>") + kCrLf + Header(1) +
           Lines({"<W>", "GENERAL LIABILITY WORKSHEETIJ, STATE OF TEXAS", "<W>EDITION 18  Rev. 01-96",
                  "<W>LCM Effective date 01/15/95", "</W>", "<B>Occurrence Policy", "</B>Endorsement Effective 03-01-96",
                  "Limits ID: 2 Coverage Code: 5 ", "Transition Year: 1 ", "", "<U>Premises/Operations",
                  "</U>Rev. 03-01-96 New", "Limits: $100,000/$300,000/(05)",
                  // "BI Deduct: $500(03) " ends at column 20; the next zone starts at 29.
                  "BI Deduct: $500(03) " + std::string(8, ' ') + "Per Claim", ""}) +
           entries;
  }
  // The totals page: always a page of its own.
  static std::string TotalsPage(int page) {
    // Begins with the marker that ends the page before it and closes with the one that ends the
    // print, so PolicyPage and TotalsPage can simply be joined to give the whole file.
    return "<<FF>>" + std::string(kCrLf) + Header(page) +
           Lines({"<B>Subline Totals", "</B>",
                  "<U>Subline              Premium   MinPrem       Total                  RP/AP", "</U>",
                  "Premises/Ops (334)      1234       500      $1,234" + std::string(12, ' ') + "        $56", "",
                  "<B>", "Total Premium      $1,234 ", "", "Total RP/AP           $56", "</B>", "<<FF>>"});
  }
  // The block for worksheet section 1 under the default rules. Trailing blanks are part of the
  // expected text, since files are compared character by character.
  static std::string EntryBlock(int e) {
    return Lines({"<U>Code Number " + std::to_string(e) + "  8101  Premises Prem/Ops (334) ",
                  "</U>Rev. 030196 New",
                  "Storage warehouse operations including loading docks and yard areas ",
                  "for trucks and trailers ", "(007) Houston area" + std::string(58, ' '),
                  "Tax Location Code:  TX0042",
                  "Limits Table: Basic Premium Base: Payroll (P) Amount:    25000", "",
                  "PREMIUM CALCULATION (ELP)", "   Rate Development: Rate  =     1.25 *     1.100",
                  "MINIMUM PREMIUM CALCULATION"});
  }

  fs::path dir_;
  // Declared ahead of the machine and the program, so it is destroyed after them; the program is
  // built directly on this block and works in it.
  handover::Image block_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<WorksheetProgram> program_;
};

// The key script is empty, so the print has to get through without asking for a key.
TEST_F(WorksheetOutputTest, FileWorksheetOfOneSublineWithoutEntries) {
  WorksheetProgram& program = Start("");
  PrintWorksheet(program);
  EXPECT_EQ(Printed(), PolicyPage() + TotalsPage(2));
  // The year the print took is the one the save keeps.
  EXPECT_EQ(block_.Int("policyWords", {30}), 1);
  EXPECT_FALSE(machine_->channels().IsOpen(kOutputChannel));
}

// The entry fits on page 1 below the sublines, yet the totals still start page 2 because they take
// a new page in any case.
TEST_F(WorksheetOutputTest, FileWorksheetWithAnEntryBlock) {
  WorksheetProgram& program = Start("");
  StoreEntries(program, 1);
  PrintWorksheet(program);
  EXPECT_EQ(Printed(), PolicyPage(EntryBlock(1)) + TotalsPage(2));
}

TEST_F(WorksheetOutputTest, PagesBreakWhereTheReservationsSay) {
  // An entry reserves 1 (with 7 along), 1, 2, 1, 1, 2, then 1 (with 6
  // along) and 1 for column 0 and 1 (with 6) for column 1: 11 lines.
  // Length 60: 46 left after the sublines, 35, 24, 13 after three entries;
  // the fourth's heading fits (13 - 7), its column 0 does not (5 - 6).
  // Length 50: 36, 25, 14; the third's column 0 does not fit (6 - 6).
  const struct {
    int length;
    int breakBefore;
  } kCases[] = {{60, 4}, {50, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    // Prints append and the work file outlives Start, so without these removals the second case
    // would also see the text and records of the first.
    fs::remove(dir_ / "WKSHT.TXT");
    fs::remove(dir_ / "WORK");
    block_.SetInt("policyWords", {9}, 0);
    block_.SetInt("optionWords", {4}, static_cast<std::int16_t>(c.length));
    WorksheetProgram& program = Start("");
    StoreEntries(program, 4);
    PrintWorksheet(program);
    std::string entries;
    for (int e = 1; e <= 4; ++e) {
      std::string block = EntryBlock(e);
      if (e == c.breakBefore) {
        // The break falls inside the entry. The parts before this heading take 1 + 1 + 2 + 1 + 1 +
        // 2 = 8 lines; from 13 that leaves 5, from 14 it leaves 6, and the heading wants 1 with 6
        // along, 7 in all. The empty line before the heading still belongs to the old page.
        const std::size_t at = block.find("PREMIUM CALCULATION (ELP)");
        block.insert(at, "<<FF>>" + std::string(kCrLf) + Header(2));
      }
      entries += block;
    }
    // The break inside the entries used up page 2, so the totals move to page 3 in both cases.
    EXPECT_EQ(Printed(), PolicyPage(entries) + TotalsPage(3));
  }
}

TEST_F(WorksheetOutputTest, PolicyBlockVariants) {
  // Claims-made with no retro date, a cancellation, limits kind 2, the
  // package group, exclusions 0 and 7, and subline 2 without a deductible.
  block_.SetInt("policyWords", {21}, 2);
  block_.SetText("maturityYearTexts", {3}, "Third");
  block_.SetInt("policyWords", {22}, 3);
  block_.SetText("policyTexts", {5}, "01-01-94");
  block_.SetInt("policyKind", {}, 4);
  block_.SetInt("policyWords", {11}, 4);
  block_.SetInt("policyWords", {12}, 2);
  block_.SetInt("modificationFactorSwitch", {}, 0);
  block_.SetText("packageGroupNames", {2}, "Contractors");
  block_.SetText("packageGroupCodes", {2}, "C2");
  // Option A under index 1 must not print; it is there so that a wrong index shows. The expected
  // line takes group 2 and option 3.
  block_.SetText("packageSubTexts", {1}, "Option A");
  block_.SetText("packageSubTexts", {3}, "Option C");
  block_.SetInt("policyWords", {42}, 2);
  block_.SetInt("policyWords", {41}, 3);
  block_.SetInt("policyWords", {30}, 2);
  // Bits 0 and 7, one bit per exclusion: these are the two that get names below.
  block_.SetInt("policyWords", {23}, 0x81);
  block_.SetText("exclusionNames", {0}, "Asbestos");
  block_.SetText("exclusionNames", {7}, "Premises Alone");
  // Kept in thousandths: 950 prints as 0.950. Exclusion 7 has no factor set and prints its name
  // alone.
  block_.SetInt("exclusionFactors", {0}, 950);
  // Takes subline 0 off the page and puts subline 2 on with status 2, "Changed".
  block_.SetInt("policyWords", {0}, 0);
  block_.SetInt("policyWords", {2}, 2);
  block_.SetInt("controlWords", {8}, 0);  // the body's lines are all asked for below
  WorksheetProgram& program = Start("");
  // The three parts are called directly, without PrintWorksheet around them, so the test opens the
  // output channel and sets the page words itself. The expected text therefore has no start
  // marker, page header or page end.
  machine_->channels().OpenAppend(kOutputChannel, (dir_ / "WKSHT.TXT").string());
  block_.SetInt("controlWords", {19}, 1);
  block_.SetInt("controlWords", {18}, 50);
  WorksheetOutput out(program.rating());
  PrintWorksheetHeader(out);
  PrintExclusions(out);
  PrintSublineBlock(out);
  // Closed before reading, so that everything written has reached the file.
  machine_->channels().Close(kOutputChannel);
  EXPECT_EQ(Printed(),
            Lines({"<W>", "GENERAL LIABILITY WORKSHEETIJ, STATE OF TEXAS", "<W>EDITION 18  Rev. 01-96",
                   "<W>LCM Effective date 01/15/95", "</W>", "<B>Claims-Made Policy", "</B>Cancellation",
                   " Effective 03-01-96", "Retro Date: None", "Maturity Year: Third (01-01-94)",
                   "Cancelled Limits ID: 2 Coverage Code: 5 ", "Transition Year: 2 ",
                   "Package Group: Contractors C2 Option C", "", "<U>Exclusions and Endorsements",
                   "</U>Asbestos   0.950"  /* "##.###" is six wide */, "Premises Alone", "", "<U>Owners/Contractors",
                   "</U>Rev. 03-02-96 Changed", "Split Limits: $100,000/$300,000/$50,000/$25,000/(07)(00)",
                   "No Deductible (01)"}));
  // Subline 2's coding without a deductible is written while printing.
  EXPECT_EQ(block_.Int("deductibleWords", {2, 6}), 1);
}

// Both forms are nine wide and drop the sign. The value form shows two decimals and takes a third
// only when needed, as for 3.125; the multiplier form keeps three.
TEST_F(WorksheetOutputTest, RateDevelopmentNumberForms) {
  const struct {
    float v;
    const char* a;
    const char* b;
  } kCases[] = {
      {1.25f, "     1.25", "    1.250"},
      {0.5f, "     0.50", "    0.500"},
      {12.0f, "    12.00", "   12.000"},
      {-3.125f, "    3.125", "    3.125"},
      {1234567.0f, "        0", "        0"},  // " 1234567.00" is too long
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(RateDevelopmentValue(c.v), c.a);
    EXPECT_EQ(RateDevelopmentMultiplier(c.v), c.b);
  }
}

// The second print starts over with its own start marker and page 1; nothing of the page count
// carries across from the first.
TEST_F(WorksheetOutputTest, TwoFilePrintsAppendTwoWorksheets) {
  WorksheetProgram& program = Start("");
  PrintWorksheet(program);
  PrintWorksheet(program);
  EXPECT_EQ(Printed(), PolicyPage() + TotalsPage(2) + PolicyPage() + TotalsPage(2));
}

TEST_F(WorksheetOutputTest, SectionsFourAndFiveAloneHoldOnlyTheOpeningHeaderAndEnd) {
  // 0x18 sets bits 3 and 4, sections 4 and 5. With bit 0 clear, neither the policy block nor the
  // totals page is printed.
  block_.SetInt("controlWords", {8}, 0x18);
  WorksheetProgram& program = Start("");
  PrintWorksheet(program);
  EXPECT_EQ(Printed(), "<<START>>" + std::string(kCrLf) + Header(1) + "<<FF>>" + kCrLf);
}

TEST_F(WorksheetOutputTest, PresetChoiceOutsideTheDevicesPrintsNothing) {
  // Run mode 0: one print to the preset device, no menu; 4 is no device.
  block_.SetInt("controlWords", {5}, 0);
  // controlWords (17) still holds 3 from the fixture. That no file appears shows that in run mode
  // 0 the choice comes from (7).
  block_.SetInt("controlWords", {7}, 4);
  WorksheetProgram& program = Start("");
  OutputMenu(program);
  EXPECT_FALSE(fs::exists(dir_ / "WKSHT.TXT"));
  EXPECT_FALSE(machine_->channels().IsOpen(kOutputChannel));
  block_.SetInt("controlWords", {7}, 3);
  OutputMenu(program);
  EXPECT_EQ(Printed(), PolicyPage() + TotalsPage(2));
}

TEST_F(WorksheetOutputTest, ScreenOutputPausesOnAKeyAndHoldsAtTheEnd) {
  // Enter takes choice 1; the key typed ahead makes the first page break
  // pause with MORE... until "y"; Enter at prompt 67; F2 leaves the menu.
  block_.SetInt("controlWords", {17}, 0);
  WorksheetProgram& program = Start("<Enter><Ahead>x</Ahead>y<Enter><F2>");
  OutputMenu(program);
  const std::string screens = Screens();
  EXPECT_THAT(screens, HasSubstr("MORE..."));
  EXPECT_THAT(screens, HasSubstr("Press Enter"));
  // The S in front shows that the screen uses the second set of device markers, those from index 9
  // on.
  EXPECT_THAT(screens, HasSubstr("S<U>Premises/Operations"));
  // Page 2 was reached, so the output went on after the pause at the page break.
  EXPECT_THAT(screens, HasSubstr("DEMO MUTUAL INSURANCE  GL WORKSHEET   01 POL 00001  03-15-96 14:05  Page GL- 2"));
  EXPECT_FALSE(fs::exists(dir_ / "WKSHT.TXT"));
  EXPECT_FALSE(machine_->channels().IsOpen(kOutputChannel));
}

TEST_F(WorksheetOutputTest, PrinterGetsTheWorksheetThroughThePrintCommand) {
  ::setenv(platform::kPrinterEnvironment, ("cat > '" + (dir_ / "printed").string() + "'").c_str(), 1);
  block_.SetInt("controlWords", {17}, 2);
  WorksheetProgram& program = Start("");
  PrintWorksheet(program);
  std::string expected = PolicyPage() + TotalsPage(2);
  // The printer's page end is its own.
  for (std::size_t at = expected.find("<<FF>>"); at != std::string::npos; at = expected.find("<<FF>>", at)) {
    // Both markers are six characters long, and the replacement no longer matches the search, so
    // looking again from the same place always moves on to the next page end.
    expected.replace(at, 6, "<<LP>>");
  }
  EXPECT_EQ(Slurp(dir_ / "printed"), expected);
}

TEST_F(WorksheetOutputTest, APrinterNotReadyIsReportedAndAFilePrintAndTheSaveFollow) {
  ::setenv(platform::kPrinterEnvironment, "cat > /dev/null; exit 1", 1);
  block_.SetInt("controlWords", {17}, 2);
  // The menu's return point: Enter at the error screen.
  WorksheetProgram& program = Start("<Enter>");
  // The print fails inside the trap, so control comes back here after the error screen and the
  // test can go on with the same program.
  program.trap().Call([&program] { PrintWorksheet(program); });
  EXPECT_THAT(Screens(), HasSubstr("Printer not ready"));
  EXPECT_FALSE(machine_->channels().IsOpen(kOutputChannel));
  block_.SetInt("controlWords", {17}, 3);
  PrintWorksheet(program);
  // The file holds exactly one worksheet: nothing of the abandoned printer run spills into the
  // next print.
  EXPECT_EQ(Printed(), PolicyPage() + TotalsPage(2));
  // The save writes the policy file on channel 1, which the abandoned print
  // no longer holds.
  block_.SetText("policyFileName", {}, (dir_ / "POLICY").string());
  Spit(dir_ / "POLICY", std::string(512, '\\0'));
  block_.SetInt("entryCountRecordNumber", {}, 4);
  // ErrorOf gives the number of the error raised by the call; 0 means the save went through.
  EXPECT_EQ(test_support::ErrorOf([&] { SaveResults(program); }), 0);
}

TEST_F(WorksheetOutputTest, ModeTextTwoRefusesPrinterAndFile) {
  block_.SetText("worksheetModeText", {}, "2");
  // The 3 and the 2 are taken as they are typed, with no Enter, and both are refused; the menu
  // stays up until F2 leaves it.
  WorksheetProgram& program = Start("32<F2>");
  OutputMenu(program);
  EXPECT_FALSE(fs::exists(dir_ / "WKSHT.TXT"));
}

TEST_F(WorksheetOutputTest, MemoIsCutTo240AndKeptOnF1) {
  block_.SetText("memoText", {}, "old memo");
  WorksheetProgram& program = Start("<F1>");
  EnterMemo(program);
  EXPECT_EQ(block_.Text("memoText"), "old memo");
  // The prefix is checked on both ways out, after F1 and after Enter, so that neither leaves a
  // changed one behind for later prompts.
  EXPECT_EQ(block_.Text("inputPrefix"), "? ");
  // This second Start destroys the program that the reference above points to, so the rest of the
  // test goes through program_.
  Start(std::string(250, 'm') + "<Enter>");
  EnterMemo(*program_);
  EXPECT_EQ(block_.Text("memoText"), std::string(240, 'm'));
  EXPECT_EQ(block_.Text("inputPrefix"), "? ");
}

TEST_F(WorksheetOutputTest, WestVirginiaTotalsInCentsAndStandby) {
  // 1234.5 has an exact float value, so the cents print as .50 with no rounding involved. The
  // subline's row on the same page keeps its whole dollars.
  block_.SetReal("totals", {35}, 1234.5f);
  WorksheetProgram& program = Start("", rating::kWs18wv);
  PrintWorksheet(program);
  std::string expected = PolicyPage() + TotalsPage(2);
  // "$$##,###,###.## " is 16 wide with its blank, "$$##,###,###.##" 15.
  expected.replace(expected.find("Total Premium      $1,234 "), 26, "Total Premium      $1,234.50 ");
  // "Total " + "RP/AP" padded to 7, then nine blanks before "$56.00".
  expected.replace(expected.find("Total RP/AP           $56"), 25, "Total RP/AP  " + std::string(9, ' ') + "$56.00");
  EXPECT_EQ(Printed(), expected);
  EXPECT_THAT(machine_->console().Text(), HasSubstr("Please Standby"));
}

TEST(StateSurchargeLineTest, WestVirginiaSurchargeIsLineZeroAndInTheTotals) {
  // Needs no machine, keys or files: the sum is called directly on the block, and its results are
  // read back from there.
  test::InMemoryBlock m(rating::kWs18wv);
  handover::Image& b = m.block;
  b.SetInt("policyWords", {40}, 1);
  b.SetReal("totals", {32}, 12000.0f);
  b.SetReal("totals", {33}, 345.67f);
  b.SetReal("coverageAmounts", {0, 3}, 0.0f);
  // The term factor is stored as text holding a Microsoft Binary Format number, so it has to be
  // converted first; 0.5 is exact in that format.
  b.SetText("termFactorText", {}, platform::FloatToMbf(0.5f));
  b.SetReal("priorSurcharge", {}, 100.0f);
  b.SetReal("surchargeAddition", {}, 5.0f);
  b.SetInt("policyKind", {}, 1);
  b.SetInt("surchargeSwitch", {}, 0);
  b.SetInt("controlWords", {5}, 1);
  SumCoverageNameAmounts(m.ctx);
  // 12,345.67 x 1 % = 123.46; change (123.46 - 100) x 0.5 = 11.73, plus 5.
  EXPECT_EQ(b.Text("coverageNames", {0}), "West Virginia Policy Surcharge - 1%");
  // Element (0, 0) is the surcharge itself and (1, 0) its change against the prior one; the two
  // totals below must carry the same pair of amounts.
  EXPECT_FLOAT_EQ(b.Real("coverageAmounts", {0, 0}), 123.46f);
  EXPECT_FLOAT_EQ(b.Real("coverageAmounts", {1, 0}), 16.73f);
  EXPECT_FLOAT_EQ(b.Real("totals", {34}), 123.46f);
  EXPECT_FLOAT_EQ(b.Real("totals", {30}), 16.73f);
  EXPECT_EQ(b.Int("coverageLineCount"), 1);
}

TEST_F(WorksheetOutputTest, TheMenuPrintsOnceToTheChosenFileAndGoesOn) {
  // Clears the preset device, so the file can only come from the 3 typed at the menu.
  block_.SetInt("controlWords", {17}, 0);
  // A one-digit choice is taken at its key.
  WorksheetProgram& program = Start("3<F2>");
  OutputMenu(program);
  EXPECT_EQ(Printed(), PolicyPage() + TotalsPage(2));
}

// The lines of the fixture's entry with each variant, printed from slot 0.
TEST_F(WorksheetOutputTest, EntryBlockVariants) {
  const std::string head = "<U>Code Number 1  8101  Premises Prem/Ops (334) \r\n</U>Rev. 030196 New\r\n";
  const std::string description =
      "Storage warehouse operations including loading docks and yard areas \r\nfor trucks and trailers \r\n";
  const std::string territory = "(007) Houston area" + std::string(58, ' ') + "\r\n";
  const std::string limits = "Limits Table: Basic Premium Base: Payroll (P) Amount:    25000\r\n";
  const std::string development = "PREMIUM CALCULATION (ELP)\r\n   Rate Development: Rate  =     1.25 *     1.100\r\n";
  // Old exposure 20000, ratios .75 and 1.25, ratio 1.1, adjustment 1:
  // number forms with their blanks; "Ineligible" as the adjustment is 1.
  const std::string trans1 = "Trans Ineligible Old Exp. Base:    20000 Min:  .75   Max:  1.25 \r\n";
  // The 13 blanks indent the ratio under the transition line. The adjusted payroll case further
  // down prints the ratio without this indent and so spells out its own text.
  const std::string trans2 = std::string(13, ' ') + " Ratio:  1.1     Adj:  1 \r\n";
  const struct {
    const char* name;
    const rating::BuildRules* rules;
    std::function<void(handover::Image&)> set;
    std::string expected;
  } kCases[] = {
      {"TX names the place code", &rating::kWs18tx, [](handover::Image&) {},
       head + description + territory + "Place Code:  TX0042\r\n" + limits + "\r\n" + development +
           "MINIMUM PREMIUM CALCULATION\r\n"},
      {"without multipliers: rated, no development", &rating::kWs18cw,
       [](handover::Image& b) { b.SetInt("multiplierInUse", {}, 0); },
       head + description + territory + "Tax Location Code:  TX0042\r\n" + limits + "\r\n" +
           "PREMIUM CALCULATION (a) Rated\r\nMINIMUM PREMIUM CALCULATION\r\n"},
      {"development option 2 keeps the heading", &rating::kWs18cw,
       [](handover::Image& b) { b.SetInt("rateDevelopmentOption", {}, 2); },
       head + description + territory + "Tax Location Code:  TX0042\r\n" + limits + "\r\n" +
           "PREMIUM CALCULATION (ELP)\r\nMINIMUM PREMIUM CALCULATION\r\n"},
      {"a description opening with two blanks, a location number, no code", &rating::kWs18cw,
       [](handover::Image& b) {
         b.SetText("entryTexts", {0, 0}, "  " + std::string(75, 'w'));
         b.SetInt("entryWords", {0, 3}, 3);
         // Six blanks count as no code, and the whole Tax Location Code line is left out. In the
         // same way the two blanks opening the description above suppress it entirely.
         b.SetText("entryTexts2", {0, 1}, "      ");
       },
       "<U>Code Number 1  8101  Premises Location 3  Prem/Ops (334) \r\n</U>Rev. 030196 New\r\n" + territory + limits +
           "\r\n" + development + "MINIMUM PREMIUM CALCULATION\r\n"},
      {"a piece without a blank is cut at 70", &rating::kWs18cw,
       [](handover::Image& b) { b.SetText("entryTexts", {0, 0}, std::string(75, 'w') + " "); },
       head + std::string(70, 'w') + "\r\nwwwww \r\n" + territory + "Tax Location Code:  TX0042\r\n" + limits + "\r\n" +
           development + "MINIMUM PREMIUM CALCULATION\r\n"},
      {"transition lines", &rating::kWs18cw, [](handover::Image& b) { b.SetInt("entryWords", {0, 12}, 1); },
       head + description + territory + "Tax Location Code:  TX0042\r\n" + limits + trans1 + trans2 + "\r\n" +
           development + "MINIMUM PREMIUM CALCULATION\r\n"},
      {"LA: an empty line before the ratio", &rating::kWs18la,
       [](handover::Image& b) { b.SetInt("entryWords", {0, 12}, 1); },
       head + description + territory + "Tax Location Code:  TX0042\r\n" + limits + trans1 + "\r\n" + trans2 + "\r\n" +
           development + "MINIMUM PREMIUM CALCULATION\r\n"},
      // Section 2: column 0's development and its factor lines, nothing of
      // column 1. Labels from their second character but the first; 1.25
      // has a fraction ("#####.###"), 25 is a number text, 31 and 100 are
      // dollars.
      {"section 2 factor lines", &rating::kWs18cw,
       [](handover::Image& b) {
         b.SetInt("worksheetSection", {}, 2);
         const std::pair<int, const char*> names[] = {{0, "Rate"}, {33, "*Mod"}, {36, "*Expo"}, {48, "=Prem"},
                                                      {49, "=MinP"}};
         for (auto [i, n] : names) b.SetText("factorRowNames", {i}, n);
         const std::pair<int, float> column0[] = {{0, 1.25f}, {4, 1.0f}, {10, 1.0f}, {11, 1.25f}, {12, 25.0f},
                                                  {16, 31.0f}};
         for (auto [r, v] : column0) b.SetReal("FactorMatrix", {0, 0, r}, v);
         // The seventh figure of the factor line comes from column 1, not from column 0 like the
         // six before it, and it loses its sign: -100 prints as $100 under MinP.
         b.SetReal("FactorMatrix", {0, 1, 16}, -100.0f);
       },
       head + description + territory + "Tax Location Code:  TX0042\r\n" + limits + "\r\n" + development +
           "     Rate     (ILF      RMF      Mod     Expo     Prem     MinP\r\n"
           "    1.250        1        1    1.250       25      $31     $100\r\n\r\n"},
      // LA, a flagged subline-0 entry: the adjusted payroll 18000 stands for
      // the old exposure, with 20000 times table 25's (0, 0) 950 / 1000;
      // minimum and maximum and the ratio on lines of their own.
      {"LA adjusted payroll on subline 0", &rating::kWs18la,
       [](handover::Image& b) {
         b.SetInt("entryWords", {0, 12}, 1);
         b.SetInt("entryWords", {0, 25}, 1);
         b.SetReal("entryReals", {0, 7}, 18000);
         // Columns 6 and 7 of the map row say where the table's values start, here row 60, column
         // 0, so value (0, 0) is factorTables (60, 0). This is the arrangement
         // InMemoryBlock::PlaceTable writes.
         b.SetInt("factorTableMap", {25}, 25);
         b.SetInt("factorTables", {25, 6}, 60);
         b.SetInt("factorTables", {25, 7}, 0);
         b.SetInt("factorTables", {60, 0}, 950);
       },
       head + description + territory + "Tax Location Code:  TX0042\r\n" + limits +
           "Trans Ineligible Old Exp. Base:    18000  ( 20000  *  .95 )\r\n Min:  .75   Max:  1.25 \r\n"
           " Ratio:  1.1     Adj:  1 \r\n\r\n" +
           development + "MINIMUM PREMIUM CALCULATION\r\n"},
      // A special class on subline 2 with a second rate set: its exposure
      // carries column 2's 500, and column 2 prints between 0 and 1 with
      // its marker twice.
      {"special class with its second column", &rating::kWs18cw,
       [](handover::Image& b) {
         b.SetInt("entryWords", {0, 1}, 2);
         b.SetReal("entryReals", {0, 0}, 16291);
         b.SetInt("secondColumnFlag", {}, 1);
         // Added to the entry's own exposure: 25000 + 500 prints as 25500 in the Amount.
         b.SetReal("FactorMatrix", {0, 2, 12}, 500);
       },
       "<U>Code Number 1  16291  Premises O.C.P. (335)   \r\n</U>Rev. 030196 New\r\n" + description + territory +
           "Tax Location Code:  TX0042\r\nLimits Table: Basic Premium Base: Payroll (P) Amount:    25500\r\n\r\n" +
           development + "PREMIUM CALCULATION (ELP) (ELP)\r\nMINIMUM PREMIUM CALCULATION\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The output is opened for appending, so each case has to start without the file of the one
    // before.
    fs::remove(dir_ / "WKSHT.TXT");
    // All cases share one block. The entry and the settings below are put back to a common state
    // first, and only then does the case make its changes; the other way round they would be
    // overwritten.
    Entry(0, 1);
    block_.SetText("entryTexts", {0, 3}, "030196");
    block_.SetText("entryTexts", {0, 2}, "P");
    block_.SetInt("worksheetSection", {}, 1);
    block_.SetInt("multiplierInUse", {}, 1);
    block_.SetInt("rateDevelopmentOption", {}, 0);
    block_.SetText("AmountFormats", {0}, "#####.###");
    block_.SetReal("entryReals", {0, 1}, 20000);
    block_.SetReal("entryReals", {0, 3}, 0.75f);
    block_.SetReal("entryReals", {0, 4}, 1.25f);
    block_.SetReal("entryReals", {0, 5}, 1.1f);
    block_.SetReal("entryReals", {0, 6}, 1.0f);
    c.set(block_);
    WorksheetProgram& program = Start("", *c.rules);
    // As in the policy block test, the printing part runs alone, so the channel is opened and the
    // page words are set by hand.
    machine_->channels().OpenAppend(kOutputChannel, (dir_ / "WKSHT.TXT").string());
    block_.SetInt("controlWords", {18}, 50);
    block_.SetInt("controlWords", {19}, 1);
    WorksheetOutput out(program.rating());
    PrintClassEntries(out);
    machine_->channels().Close(kOutputChannel);
    EXPECT_EQ(Printed(), c.expected);
    // Entry does not write words 3, 12 and 25, so they are cleared here or they would show up in
    // the following cases. secondColumnFlag is not reset, which works because only the last case
    // sets it.
    block_.SetInt("entryWords", {0, 12}, 0);
    block_.SetInt("entryWords", {0, 25}, 0);
    block_.SetInt("entryWords", {0, 3}, 0);
    block_.SetText("entryTexts2", {0, 1}, "TX0042");
  }
}

TEST_F(WorksheetOutputTest, WithoutReturnPremiumWithTheSpecialMinimumAndTheMinimumMark) {
  // With -1 the RP/AP column and its total line disappear from the totals page, and the
  // endorsement line loses its effective date.
  block_.SetInt("returnPremiumMode", {}, -1);
  // Switches on the special minimum block between the dashed lines, which prints the 750 of totals
  // (20).
  block_.SetInt("policyWords", {28}, 1);
  block_.SetReal("totals", {20}, 750);
  block_.SetInt("sublineResultWords", {0, 1}, 2);
  WorksheetProgram& program = Start("");
  PrintWorksheet(program);
  std::string policy = PolicyPage();
  // "Endorsement" with no effective date ends its line once.
  policy.replace(policy.find("</B>Endorsement Effective 03-01-96"), 34, "</B>Endorsement");
  const std::string dashes(80, '-');
  EXPECT_EQ(Printed(), policy + "<<FF>>" + kCrLf + Header(2) +
                           Lines({"<B>Subline Totals", "</B>",
                                  "<U>Subline              Premium   MinPrem       Total               ", "</U>",
                                  "Premises/Ops (334)      1234       500      $1,234 MP         ", "", dashes, "",
                                  // "$$#,###,###" is eleven wide.
                                  "Special Combined Minimum          $750", "", dashes, "", "", "<B>",
                                  "Total Premium      $1,234 ", "", "</B>", "<<FF>>"}));
}

}  // namespace
}  // namespace glrate::worksheet
