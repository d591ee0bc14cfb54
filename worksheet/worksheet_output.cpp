/*
 * Runs the output menu and carries a worksheet print from the choice of device to the closing of
 * the channel. OutputMenu hands a device choice to PrintWorksheet, which opens the channel, starts
 * a new listing, prints the selected sections and finishes the output. The steps share their state
 * through the hand-over block, and the screen driver's replies are read from there too. Order
 * matters: the output choice and sectionTitleIndex must be in the block before the first PageBreak
 * reads them.
 */
#include "worksheet/worksheet_output.h"

#include <cmath>
#include <string>

#include "handover/views.h"
#include "platform/basic_text.h"
#include "platform/print_using.h"
#include "rating/bits.h"
#include "rating/paged_listing.h"
#include "screen/screen_call_block.h"
#include "screen/screen_field.h"
#include "worksheet/subline_totals.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {
namespace {

// controlWords of the print.
constexpr int kPresetOutputChoice = 7;
constexpr int kWorksheetSections = 8;
constexpr int kPageLengthOption = 4;  // optionWords (4)
constexpr int kInteractiveRunMode = 1;

constexpr int kOutputMenuPrompt = 60;
constexpr int kMemoPrompt = 61;
constexpr int kHoldPrompt = 67;
constexpr int kListingPrompt = 68;
constexpr int kDoneLine = 71;

constexpr int kScreenDeviceTexts = 9;  // sectionTitleIndex of the screen's set
constexpr int kPauseColour = 2;
constexpr int kHeadingColour = 5;
constexpr int kMemoMarkColour = 3;
constexpr int kMemoMarkRow = 7;
constexpr int kTitleRow = 5;
constexpr std::string_view kLineOfBusinessText = "GL";
constexpr std::string_view kStandbyText = "Please Standby";

// The prompt words go into the block before the call block is built over it, and callers read the
// reply from the same block afterwards.
void CallScreenDriver(handover::Image& block, platform::Machine& machine, int prompt, int f2Line) {
  block.SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  block.SetInt("F2Line", {}, static_cast<std::int16_t>(f2Line));
  screen::ScreenCallBlock call(block);
  screen::ScreenField(call, machine);
}

// Compares the whole reply with the code held in the block. BindReplyKeys puts that code and a
// carriage return on the soft key, so pressing the key and typing the code give the same reply.
bool ReplyIs(handover::Image& block, std::string_view code) {
  return block.Text("replyText") == block.Text(code);
}

}  // namespace

WorksheetOutput::WorksheetOutput(RatingContext& ctx, WorksheetStorage* storage)
    : ctx_(ctx), storage_(storage), block_(ctx.block) {}

// Leaves blockExtraLines alone, so the value the last PageBreak wrote back applies again; use the
// two-argument form to set it.
void WorksheetOutput::Reserve(int lines) {
  block_.SetInt("blockLines", {}, static_cast<std::int16_t>(lines));
  PageBreak();
}

void WorksheetOutput::Reserve(int lines, int extra) {
  block_.SetInt("blockExtraLines", {}, static_cast<std::int16_t>(extra));
  Reserve(lines);
}

void WorksheetOutput::PageBreak() {
  // ReserveLines works on this local copy of the four page words. They must all be written back
  // after the call, or the next block would count from a stale number of lines left and a stale
  // page number.
  rating::PageWords words{block_.Int("blockLines"), block_.Int("blockExtraLines"),
                          block_.Int("controlWords", {kLinesLeftWord}), block_.Int("controlWords", {kPageNumberWord})};
  const rating::PageHeaderTexts header{block_.Text("pageHeaderText1"), block_.Text("pageHeaderText2"),
                                       block_.Text("policyId"), block_.Text("programNames", {2}),
                                       std::string(kLineOfBusinessText)};
  handover::TextTable sectionTitles(block_, "sectionTitles");
  handover::TextTable pageEndTexts(block_, "pageEndTexts");
  rating::ReserveLinesArguments args{words,
                                     header,
                                     sectionTitles,
                                     block_.Int("sectionTitleIndex"),
                                     pageEndTexts,
                                     block_.Int("controlWords", {kOutputChoiceWord}),
                                     block_.Int("actionNumber"),
                                     block_.Int("optionWords", {kPageLengthOption}),
                                     block_.Int("screenColors", {kPauseColour}),
                                     kOutputChannel};
  platform::Machine& machine = *ctx_.machine;
  rating::ListingMachine listing{machine.channels(), machine.console(), machine.keyboard()};
  rating::ReserveLines(args, listing);
  block_.SetInt("blockLines", {}, static_cast<std::int16_t>(words.lines));
  block_.SetInt("blockExtraLines", {}, static_cast<std::int16_t>(words.extra));
  block_.SetInt("controlWords", {kLinesLeftWord}, static_cast<std::int16_t>(words.left));
  block_.SetInt("controlWords", {kPageNumberWord}, static_cast<std::int16_t>(words.page));
}

void WorksheetOutput::Print(std::string_view text) { channels().Print(kOutputChannel, text); }

void WorksheetOutput::Line(std::string_view text) { channels().PrintLine(kOutputChannel, text); }

void WorksheetOutput::Device(int k) {
  // The index picks the device's set of texts: Device(2) prints entry 11 on the screen, where the
  // index is 9, and entry 2 on the printer or in a file, where it is 0.
  Print(block_.Text("sectionTitles", {block_.Int("sectionTitleIndex") + k}));
}

void WorksheetOutput::Colour(int k) {
  if (block_.Int("controlWords", {kOutputChoiceWord}) != kScreenOutput) return;
  ctx_.machine->console().Color(block_.Int("screenColors", {k}));
}

void OutputMenu(WorksheetProgram& program) {
  handover::Image& block = program.block();
  ComputePolicyTotals(program.rating());
  // Any other run mode shows no menu: the preset choice becomes the output choice, one print is
  // made and control returns.
  if (block.Int("controlWords", {control_word::runMode}) != kInteractiveRunMode) {
    block.SetInt("controlWords", {kOutputChoiceWord}, block.Int("controlWords", {kPresetOutputChoice}));
    PrintWorksheet(program);
    return;
  }
  for (;;) {
    ComputePolicyTotals(program.rating());
    // A choice of 0 becomes 1, so the menu opens on the screen device.
    if (block.Int("controlWords", {kOutputChoiceWord}) == 0) block.SetInt("controlWords", {kOutputChoiceWord}, 1);
    program.ShowScreenTitle();
    CallScreenDriver(block, program.machine(), kOutputMenuPrompt, kDoneLine);
    // The reply stays in replyText when the menu is left; ReturnToClassEntry later compares that
    // word with the F2 code.
    if (ReplyIs(block, "replyCodeF1") || ReplyIs(block, "replyCodeF2")) return;
    const int choice = block.Int("controlWords", {kOutputChoiceWord});
    // In worksheet mode 2 the printer and the file are refused by showing the menu again; the
    // screen, the memo and the coverage names stay open.
    if (platform::Val(block.Text("worksheetModeText")) == 2 && (choice == kPrinterOutput || choice == kFileOutput)) {
      continue;
    }
    if (choice >= kScreenOutput && choice <= kFileOutput) {
      ChooseWorksheetType(program);
      // F1 at the menu itself has already returned above, so F1 here belongs to the type choice
      // and leads back to the menu instead of printing.
      if (ReplyIs(block, "replyCodeF1")) continue;
      // A print the error trap abandons leaves the menu going on.
      program.trap().Call([&program] { PrintWorksheet(program); });
    } else if (choice == kMemoChoice) {
      EnterMemo(program);
    } else if (choice == kCoverageNamesChoice) {
      CoverageNamesScreen(program);
    }
  }
}

void PrintWorksheet(WorksheetProgram& program) {
  handover::Image& block = program.block();
  const int choice = block.Int("controlWords", {kOutputChoiceWord});
  // A device the calling program could not have meant: nothing is opened,
  // so nothing is printed.
  if (choice < kScreenOutput || choice > kFileOutput) return;
  platform::Console& console = program.machine().console();
  platform::Channels& channels = program.machine().channels();
  program.ShowScreenTitle();
  if (choice == kScreenOutput) {
    CallScreenDriver(block, program.machine(), kListingPrompt, 0);
    block.SetInt("sectionTitleIndex", {}, kScreenDeviceTexts);
  } else {
    console.Locate(kTitleRow, 1);
    console.Color(block.Int("screenColors", {kHeadingColour}));
    console.Print(program.rules().StandbyBeforePrint ? std::string(kStandbyText) : block.Text("substText", {kHeadingRow}));
    block.SetInt("sectionTitleIndex", {}, 0);
  }
  if (choice == kScreenOutput) {
    rating::OpenScreenOutput(channels, kOutputChannel);
  } else if (choice == kPrinterOutput) {
    channels.OpenOutput(kOutputChannel, platform::kPrinterDevice);
  } else {
    // Append keeps earlier worksheets in the file. The two texts are joined with nothing between
    // them, so any separator must already be part of one of them.
    channels.OpenAppend(kOutputChannel, block.Text("directories", {3}) + block.Text("programNames", {1}));
  }
  WorksheetOutput out(program.rating(), &program.storage());
  // Comes after the open and after sectionTitleIndex is set, because PageBreak hands both the
  // channel and the index to ReserveLines.
  out.Reserve(rating::kNewListing);
  PrintWorksheetSections(out);
  FinishOutput(out);
  rating::CloseChannel(channels, kOutputChannel);
}

void PrintWorksheetSections(WorksheetOutput& out) {
  handover::Image& block = out.block();
  const std::int16_t sections = block.Int("controlWords", {kWorksheetSections});
  for (int section = 1; section <= 5; ++section) {
    // Section n is selected by bit n - 1, so section 3 prints its totals only when bit 2 is set.
    if (!rating::TestBit(sections, section - 1)) continue;
    // Sections 1 and 2 share one body routine, which can tell them apart only by this word, read
    // through Section().
    block.SetInt("worksheetSection", {}, static_cast<std::int16_t>(section));
    if (section == 1 || section == 2) {
      PrintWorksheetBody(out);
    } else if (section == 3) {
      PrintTotalsBlock(out);
    }
  }
}

void FinishOutput(WorksheetOutput& out) {
  handover::Image& block = out.block();
  platform::Machine& machine = out.machine();
  // Drops keys typed during the print, which could otherwise answer the hold prompt below.
  machine.keyboard().Discard();
  const int choice = block.Int("controlWords", {kOutputChoiceWord});
  // The closing text is indexed by the device, 1 to 3; PrintWorksheet has already turned away
  // other choices.
  out.Line(block.Text("pageEndTexts", {choice}));
  if (choice != kScreenOutput) return;
  machine.console().NewLine();
  // Holds the finished listing on the screen until a reply is given; the reply itself is not
  // examined here.
  CallScreenDriver(block, machine, kHoldPrompt, 0);
}

void EnterMemo(WorksheetProgram& program) {
  handover::Image& block = program.block();
  // The input mark goes back whichever way the prompt is left.
  struct PrefixBack {
    handover::Image& block;
    ~PrefixBack() { block.SetText("inputPrefix", {}, "? "); }
  } prefixBack{block};
  // The prefix is blanked because the question mark is drawn by hand on row 7, while the prompt
  // starts from row 5.
  block.SetText("inputPrefix", {}, "");
  program.ShowScreenTitle();
  platform::Console& console = program.machine().console();
  console.Color(block.Int("screenColors", {kMemoMarkColour}));
  console.Locate(kMemoMarkRow, 1);
  console.Print("?");
  console.Locate(kTitleRow, 1);
  CallScreenDriver(block, program.machine(), kMemoPrompt, 0);
  // F1 keeps the old memo. An empty reply clears it, and a reply of 300 characters is cut to its
  // first 240.
  if (!ReplyIs(block, "replyCodeF1")) block.SetText("memoText", {}, block.Text("replyText").substr(0, kMemoLength));
}

void ChooseWorksheetType(WorksheetProgram&) {}
void PrintModificationFactors(WorksheetOutput&) {}
void PrintFactorTable(WorksheetOutput&, int, int, int) {}
void PrintCoverageNames(WorksheetOutput&) {}
void PrintMemo(WorksheetOutput&) {}

}  // namespace glrate::worksheet
