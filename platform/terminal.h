// The terminal a person sits at, through ncursesw: it paints the console
// model in its top-left 80x25 cells and turns what the terminal sends into
// DOS key codes. Only one can be open in a process, as curses has one screen.
// While it is taken over, what the process writes to standard error is
// held, and written out once the terminal is given back.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace glrate::platform {

class Terminal : public Display, public KeySource {
 public:
  // Takes over the controlling terminal (/dev/tty). A terminal smaller than
  // 80x25 is first asked to grow; when it does not, or there is no usable
  // terminal (none at all, or one that cannot place its cursor), the result
  // is null and why_not holds the one-line message for standard error.
  static std::unique_ptr<Terminal> Open(std::string* why_not);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Paint(const Console& console) override;
  void Beep() override;
  std::string WaitKey() override;
  std::optional<std::string> PollKey() override;
  std::optional<std::string> PollKeyBeforeStart(std::string* unfinished) override;
  void TakeUnfinished(std::string_view bytes) override;

  // Hands the terminal back in its shell state, for a program start or the
  // command shell; Resume takes it over again and paints the last screen.
  void Suspend();
  void Resume();

 private:
  // The message of a terminal too small to show the screen.
  static std::string TooSmallMessage(int columns, int rows);

  struct Curses;
  explicit Terminal(std::unique_ptr<Curses> curses);

  // With unfinished, an escape sequence not yet come to its end is left
  // there instead of being read as Esc or dropped.
  std::optional<std::string> NextKey(bool wait, std::string* unfinished = nullptr);
  std::optional<std::string> Decode(int kind, unsigned ch, std::string* unfinished);
  std::optional<std::string> DecodeEscape(std::string* unfinished);
  void OnResize();
  bool LargeEnough() const;
  void ShowTooSmall();
  void Repaint();
  int PairFor(int foreground, int background);

  std::unique_ptr<Curses> curses_;
  // The last screen painted, to paint again after a resize or the shell.
  std::array<Cell, Console::kRows * Console::kColumns> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorShown_ = false;
  bool painted_ = false;
  bool suspended_ = false;
  // Colour pair of each foreground (0-15) on each background (0-7); 0 is
  // not yet made, -1 could not be made.
  std::array<short, 128> pairs_{};
  short nextPair_ = 1;
};

}  // namespace glrate::platform
