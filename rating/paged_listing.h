// The paged listing the worksheet is printed as: every block of lines is
// reserved before it is printed, and a page break with the page header comes
// when the block does not fit. Long screen output can be held with any key.
#pragma once

#include <string>
#include <string_view>

#include "handover/views.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace glrate::rating {

// The page words the caller keeps and passes on every call.
struct PageWords {
  int lines = 0;  // the block about to be printed; kNewListing starts one
  int extra = 0;  // a block that must fit along with this one, once
  int left = 0;   // lines still free on the page
  int page = 0;
};

inline constexpr int kNewListing = 1000;
// The header line and the empty line after it.
inline constexpr int kPageHeaderLines = 2;
// The opening texts are the device texts; the one that opens a listing is
// this far into the device's set.
inline constexpr int kOpeningTextOffset = 8;

// The four texts of the header line and the line-of-business text.
struct PageHeaderTexts {
  std::string first;   // 22 characters
  std::string second;  // 14
  std::string third;   // 2
  std::string fourth;  // 9
  std::string lineOfBusiness;
};

// What ReserveLines prints with, as the caller passes it.
struct ReserveLinesArguments {
  PageWords& words;
  const PageHeaderTexts& header;
  handover::TextTable& openingTexts;
  int openingIndex;
  handover::TextTable& pageEjectTexts;
  int deviceIndex;
  int suppress;
  int pageLength;
  int pauseColour;
  int channel;
};

// Where the listing goes and where the pause is shown.
struct ListingMachine {
  platform::Channels& channels;
  platform::Console& console;
  platform::Keyboard& keyboard;
};

void ReserveLines(ReserveLinesArguments& args, ListingMachine& machine);

// The header line, 78 characters, at the clock's date and time.
std::string WorksheetPageHeader(const PageHeaderTexts& header, int page);

// Holds the screen with "MORE..." on row 25 when a key has been pressed,
// until the next key; both keys are consumed.
void PauseIfKeyPressed(int colour, platform::Console& console, platform::Keyboard& keyboard);

void OpenScreenOutput(platform::Channels& channels, int channel);
void CloseChannel(platform::Channels& channels, int channel);

}  // namespace glrate::rating
