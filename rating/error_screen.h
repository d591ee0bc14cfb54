// The error screen of both programs' traps. The two screens differ only in
// the program's code before the error number ("TKD Error code" in the
// class-entry program, "TKF Error code" in the worksheet), so they are one
// routine.
#pragma once

#include <functional>
#include <string_view>

#include "handover/image.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/trap.h"

namespace glrate::rating {

// The error number's message and the error class the trap leaves in
// TitleWidth.
struct ErrorMessage {
  const char* text;
  int errorClass;
};
ErrorMessage ErrorMessageFor(int error_number);

// The "Error Handler" frame (through show_screen_title) when the screen
// tables are there (descriptorPointerOffset above 0), else a cleared screen
// in plain colours; the code text, the error number and its line, the
// message, and "Press Return to Continue". The key read goes to replyText:
// Ctrl-C ends the program, any other key shows "Please Standby" and the
// program resumes.
platform::AfterError ShowErrorScreen(const platform::RuntimeError& error, std::string_view code_text,
                                     handover::Image& block, platform::Console& console,
                                     platform::Keyboard& keyboard, const std::function<void()>& show_screen_title);

}  // namespace glrate::rating
