#include "rating/paged_listing.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/print_using.h"

namespace glrate::rating {
namespace {

constexpr std::string_view kHeaderFormat =
    "\\                    \\ \\            \\ \\\\ \\       \\  \\      \\ \\   \\  Page \\\\-##";
constexpr int kPauseRow = 25;
constexpr int kPauseMarkColumn = 59;
constexpr std::string_view kPauseText = "MORE...";

void PrintHeader(ReserveLinesArguments& args, ListingMachine& machine) {
  machine.channels.PrintLine(args.channel, WorksheetPageHeader(args.header, args.words.page));
  machine.channels.PrintLine(args.channel);
  args.words.left = args.pageLength - kPageHeaderLines;
}

void NewPage(ReserveLinesArguments& args, ListingMachine& machine) {
  const std::string eject = args.pageEjectTexts[args.deviceIndex];
  machine.channels.PrintLine(args.channel, eject);
  ++args.words.page;
  PrintHeader(args, machine);
}

}  // namespace

void ReserveLines(ReserveLinesArguments& args, ListingMachine& machine) {
  if (args.suppress != 0) return;
  PauseIfKeyPressed(args.pauseColour, machine.console, machine.keyboard);
  PageWords& w = args.words;
  if (w.lines == kNewListing) {
    w.page = 1;
    const std::string opening = args.openingTexts[args.openingIndex + kOpeningTextOffset];
    machine.channels.PrintLine(args.channel, opening);
    w.lines = 1;
    PrintHeader(args, machine);
  } else if (w.lines >= 1 && w.lines < kNewListing) {
    if (w.left - std::max(w.lines, w.extra) <= 0) NewPage(args, machine);
  } else {
    NewPage(args, machine);
  }
  w.extra = 0;
  w.left -= std::abs(w.lines);
}

std::string WorksheetPageHeader(const PageHeaderTexts& header, int page) {
  const std::string date = platform::Clock::DateText();
  const std::string time = platform::Clock::TimeText();
  const std::string shortDate = date.substr(0, 6) + date.substr(date.size() >= 2 ? date.size() - 2 : 0);
  return platform::PrintUsing(kHeaderFormat, {std::string_view(header.first), std::string_view(header.second),
                                              std::string_view(header.third), std::string_view(header.fourth),
                                              std::string_view(shortDate), std::string_view(time.substr(0, 5)),
                                              std::string_view(header.lineOfBusiness), page});
}

void PauseIfKeyPressed(int colour, platform::Console& console, platform::Keyboard& keyboard) {
  if (keyboard.PollKey().empty()) return;
  const int row = console.Row();
  const int column = console.Column();
  console.Locate(kPauseRow, kPauseMarkColumn);
  console.Print(" ");
  const int noted = console.At(kPauseRow, kPauseMarkColumn).attribute % 16;
  console.Color(colour);
  console.Print(kPauseText);
  keyboard.Discard();
  keyboard.WaitKey();
  console.Locate(kPauseRow, kPauseMarkColumn + 1);
  console.Print(std::string(kPauseText.size(), ' '));
  console.Locate(row, column);
  console.Color(noted);
}

void OpenScreenOutput(platform::Channels& channels, int channel) {
  channels.OpenOutput(channel, platform::kScreenDevice);
}

void CloseChannel(platform::Channels& channels, int channel) { channels.Close(channel); }

}  // namespace glrate::rating
