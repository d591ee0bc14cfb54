// The PC a program of the system runs on: its screen, keyboard and channels,
// the back end behind them (a terminal, or a key script in tests), program
// starts, the command shell and the resident keyboard helper.
#pragma once

#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/channels.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/program_start.h"

namespace glrate::platform {

class Terminal;
class HeadlessKeys;

// Names the resident keyboard helper program that F10 reaches.
inline constexpr const char* kKeyboardHelperEnvironment = "GLRATE_KEYBOARD_HELPER";
// The exit status of a program that cannot run here (no hand-over, a
// terminal too small).
inline constexpr int kExitCannotRun = 2;

// An environment variable's value, read afresh at each use.
std::optional<std::string> Environment(const char* name);

enum class HandOverNeed { kNone, kRequired };

class Machine {
 public:
  // Chooses the back end (headless when GLRATE_KEYS is set), arms the faults
  // of GLRATE_FAULT and takes over what a start in place left: channels,
  // screen, keys. A program that needs a hand-over and got none, or a
  // terminal that cannot show 80x25, is refused with a message on standard
  // error and exit status 2.
  Machine(std::string_view program, HandOverNeed need);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  Channels& channels() { return channels_; }

  // The hand-over block and its text pool as the previous program left them.
  bool HasHandOver() const { return handOver_.has_value(); }
  const std::string& Block() const { return handOver_->block; }
  const std::string& TextPool() const { return handOver_->textPool; }

  // Start in place: the named program goes on with this block and text pool,
  // the open files, the screen and the typed-ahead keys. Returns only by
  // raising the error of a start that failed (53 missing, 70 not runnable),
  // at `where`, the caller's statement.
  void StartInPlace(std::string_view program, std::string block, std::string text_pool,
                    std::source_location where = std::source_location::current());
  // Fresh start: every channel closed, nothing handed over.
  void FreshStart(std::string_view program, std::source_location where = std::source_location::current());

  // The command shell ($SHELL, else /bin/sh) with the terminal handed to it;
  // the screen is painted again after. Failures are not reported.
  void Shell();
  // F10: the resident keyboard helper, when GLRATE_KEYBOARD_HELPER names an
  // executable file; it runs like the shell. Without one nothing happens.
  bool KeyboardHelperPresent() const;
  void CallKeyboardHelper();

 private:
  void RunInteractive(const std::string& path);
  void Suspend();
  void Resume();

  Console console_;
  Keyboard keyboard_;
  Channels channels_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<HeadlessKeys> headless_;
  std::optional<StartImage> handOver_;
};

}  // namespace glrate::platform
