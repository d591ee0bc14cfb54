#include "rating/error_screen.h"

#include <string>

#include "handover/views.h"
#include "platform/basic_text.h"

namespace glrate::rating {

namespace {

constexpr char kCtrlC = '\x03';

// The frame's title goes in through titleText; what titleText held waits in
// scratchText meanwhile, so that the program's title comes back after.
void SwapTitleAndScratch(handover::Image& block) {
  std::string title = block.Text("titleText");
  std::string scratch = block.Text("scratchText");
  block.SetText("titleText", {}, scratch);
  block.SetText("scratchText", {}, title);
}

}  // namespace

ErrorMessage ErrorMessageFor(int error_number) {
  switch (error_number) {
    case platform::err::kDeviceTimeout:
    case platform::err::kDeviceFault:
    case platform::err::kOutOfPaper:
      return {"Printer not ready", 1};
    case platform::err::kDiskFull:
      return {"Disk full", 3};
    case platform::err::kPermissionDenied:
    case platform::err::kDiskNotReady:
      return {"Disk not ready", 2};
    case platform::err::kDiskMediaError:
      return {"Disk failure", 3};
    default:
      return {"Program error", 0};
  }
}

platform::AfterError ShowErrorScreen(const platform::RuntimeError& error, std::string_view code_text,
                                     handover::Image& block, platform::Console& console,
                                     platform::Keyboard& keyboard, const std::function<void()>& show_screen_title) {
  handover::IntTable TitleWidth(block, "TitleWidth");
  handover::IntTable screenColors(block, "screenColors");
  *TitleWidth = 0;
  if (block.Int("descriptorPointerOffset") > 0) {
    SwapTitleAndScratch(block);
    block.SetText("titleText", {}, "Error Handler");
    show_screen_title();
    SwapTitleAndScratch(block);
  } else {
    // Without the screen tables there are no colours either; take the
    // plain ones so the message can be read.
    screenColors[0] = 7;
    screenColors[1] = 15;
    screenColors[5] = 15;
    console.Color(screenColors[0], 0);
    console.Cls();
  }
  console.Color(screenColors[0], 0);
  console.Print(code_text);
  console.Color(screenColors[1]);
  console.Print(platform::PrintedNumber(static_cast<float>(error.Number())) + "/" +
                platform::PrintedNumber(static_cast<float>(error.Line())));
  console.NewLine();
  console.Color(screenColors[0]);
  console.NewLine();
  const ErrorMessage message = ErrorMessageFor(error.Number());
  console.Print(message.text);
  console.NewLine();
  *TitleWidth = message.errorClass;
  console.NewLine();
  console.Print("Press Return to Continue");
  const std::string key = keyboard.WaitKey();
  block.SetText("replyText", {}, key);
  if (key.size() == 1 && key[0] == kCtrlC) return platform::AfterError::kEndProgram;
  console.NewLine();
  console.Color(screenColors[5]);
  console.Print("Please Standby");
  return platform::AfterError::kResume;
}

}  // namespace glrate::rating
