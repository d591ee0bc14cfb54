#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/cp437.h"
#include "platform/runtime_error.h"

// Last, as its macros (erase, clear, timeout) would rewrite what follows.
// The wide-character calls need the extended definitions.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these two are ordinary words here.
#undef lines
#undef columns

namespace glrate::platform {

namespace {

constexpr int kEscape = 27;
constexpr int kDelete = 127;
// How long a terminal that was asked to grow gets to do it: a window manager
// needs a moment, a person should not notice the wait.
constexpr auto kGrowWait = std::chrono::milliseconds(500);
// The longest gap inside one key's escape sequence.
constexpr int kSequenceGapMs = 25;

// DOS scan codes the back end delivers beyond those the system names.
constexpr unsigned char kShiftTab = 15;
constexpr unsigned char kPageUp = 73;
constexpr unsigned char kPageDown = 81;
constexpr unsigned char kF11 = 133;
constexpr unsigned char kF12 = 134;
constexpr unsigned char kCtrlTwo = 3;

// CGA colour numbers (blue first) as curses numbers (ANSI order, red first).
constexpr short kCursesOfCga[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kSignalSlots = 65;

// What the fatal-signal handler needs, prepared while it is safe to prepare
// it: the handler may only write bytes and set the tty modes.
volatile sig_atomic_t g_restoreNeeded = 0;
int g_ttyFd = -1;
termios g_shellModes;
char g_restore[512];
std::size_t g_restoreLength = 0;
struct sigaction g_before[kSignalSlots];
bool g_installed[kSignalSlots] = {};
bool g_open = false;
bool g_atExitRegistered = false;
// While the screen is up, what the program writes to standard error is held
// in an anonymous file and written out once the terminal is given back:
// written at once it would be drawn over, and a program that ends with a
// message would take the message away with the screen (xterm's alternate
// screen, curses' clear).
int g_heldErrors = -1;
int g_standardError = -1;
volatile sig_atomic_t g_holding = 0;

void HoldStandardError() {
  if (g_holding || g_heldErrors < 0 || g_standardError < 0) return;
  std::fflush(stderr);
  if (::dup2(g_heldErrors, STDERR_FILENO) < 0) return;
  g_holding = 1;
}

// Safe in a signal handler: nothing but dup2, pread, write and ftruncate.
void ReleaseStandardError() {
  if (!g_holding) return;
  g_holding = 0;
  ::dup2(g_standardError, STDERR_FILENO);
  char buffer[512];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(g_heldErrors, buffer, sizeof buffer, at);
    if (n <= 0) break;
    at += n;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(STDERR_FILENO, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) break;
      done += w;
    }
  }
  if (::ftruncate(g_heldErrors, 0) != 0) {
    // held again from where it stands; a message may then come twice
  }
}

// The terminal given back where nothing but bytes and tty modes may be
// touched; what standard error took meanwhile (the message of an uncaught
// exception, a sanitizer's report) shows below the restored screen.
void RestoreInEmergency() {
  if (g_restoreNeeded) {
    g_restoreNeeded = 0;
    if (::write(g_ttyFd, g_restore, g_restoreLength) < 0) {
      // nothing more can be done for a terminal that is gone
    }
    ::tcsetattr(g_ttyFd, TCSANOW, &g_shellModes);
  }
  ReleaseStandardError();
}

extern "C" void RestoreOnSignal(int sig, siginfo_t* info, void*) {
  RestoreInEmergency();
  // Whatever handled the signal before the terminal was taken over (the
  // default action, or a sanitizer's report) gets it now. A fault raised by
  // the processor recurs by itself when the instruction runs again.
  ::sigaction(sig, &g_before[sig], nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

// A sanitizer that finds a fault writes its report and ends the process
// without a signal; its death callback is the last chance to show it.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

extern "C" void RestoreOnSanitizerDeath() { RestoreInEmergency(); }

}  // namespace
}  // namespace glrate::platform

// The undefined-behaviour sanitizer keeps death callbacks of its own, out of
// reach when it runs beside the address sanitizer: it is asked to end by
// SIGABRT instead, which the signal handler takes. Read only by a sanitizer
// run-time; the options in UBSAN_OPTIONS still hold over it.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace glrate::platform {
namespace {

void RestoreAtExit() {
  if (g_restoreNeeded) {
    g_restoreNeeded = 0;
    endwin();
  }
  std::fflush(stderr);
  ReleaseStandardError();
}

// Terminfo strings carry delays as "$<5>"; the bytes sent must not.
std::string WithoutPadding(const char* cap) {
  std::string out;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Capability(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(cap);
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The screens are code page 437 glyphs, which only a UTF-8 terminal can show.
// Terminals are UTF-8 nowadays; a C locale far more often means a session
// that never set one than a terminal that is not, so that case gets UTF-8
// anyway. Only the character type is taken from the environment: number
// formatting must stay the C locale's.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (LocaleIsUtf8()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && LocaleIsUtf8()) return;
  }
}

bool WindowSize(int fd, int* rows, int* columns) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *columns = ws.ws_col;
  return true;
}

void SleepMs(int ms) {
  timespec ts{0, ms * 1000000L};
  ::nanosleep(&ts, nullptr);
}

void InstallSignalHandlers() {
  for (int sig : kSignals) {
    struct sigaction before;
    if (::sigaction(sig, nullptr, &before) != 0) continue;
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
    struct sigaction mine {};
    mine.sa_sigaction = RestoreOnSignal;
    mine.sa_flags = SA_SIGINFO;
    sigemptyset(&mine.sa_mask);
    g_before[sig] = before;
    g_installed[sig] = true;
    ::sigaction(sig, &mine, nullptr);
  }
}

void RemoveSignalHandlers() {
  for (int sig : kSignals) {
    if (!g_installed[sig]) continue;
    ::sigaction(sig, &g_before[sig], nullptr);
    g_installed[sig] = false;
  }
}

std::string Scan(unsigned char code) { return key::Extended(code); }

// The scan code of a key named by an escape sequence's final "~" number.
std::optional<unsigned char> TildeKey(int number) {
  switch (number) {
    case 1: case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4: case 8: return key::kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<unsigned char>(key::kF1 + number - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<unsigned char>(key::kF1 + 5 + number - 17);
    case 23: return kF11;
    case 24: return kF12;
    default: return std::nullopt;
  }
}

std::optional<unsigned char> LetterKey(char final) {
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': case 'Q': case 'R': case 'S':
      return static_cast<unsigned char>(key::kF1 + (final - 'P'));
    default: return std::nullopt;
  }
}

// The numeric keypad in application mode: the operators type themselves,
// the digits are the cursor keys printed under them, as terminfo names them
// (ka1 is \EOw, Home) and as the PC keypad gave them with Num Lock off.
std::optional<std::string> KeypadKey(char final) {
  switch (final) {
    case 'M': return std::string(1, key::kEnter);
    case 'j': return std::string("*");
    case 'k': return std::string("+");
    case 'l': return std::string(",");
    case 'm': return std::string("-");
    case 'o': return std::string("/");
    case 'X': return std::string("=");
    case 'n': return Scan(key::kDelete);
    case 'p': return Scan(key::kInsert);
    case 'q': return Scan(key::kEnd);
    case 'r': return Scan(key::kDown);
    case 's': return Scan(kPageDown);
    case 't': return Scan(key::kLeft);
    case 'v': return Scan(key::kRight);
    case 'w': return Scan(key::kHome);
    case 'x': return Scan(key::kUp);
    case 'y': return Scan(kPageUp);
    default: return std::nullopt;
  }
}

// A sequence curses did not know, as the common terminals send them: the
// text after ESC up to and including the final byte. Modifier parameters
// (Shift, Ctrl) are ignored, so that Ctrl-Left still moves left.
std::optional<std::string> SequenceKey(std::string_view seq) {
  if (seq.size() == 3 && seq.substr(0, 2) == "[[" && seq[2] >= 'A' && seq[2] <= 'E') {
    return Scan(static_cast<unsigned char>(key::kF1 + (seq[2] - 'A')));  // the Linux console
  }
  char final = seq.back();
  std::string_view params = seq.substr(1, seq.size() - 2);
  if (seq[0] == 'O') {
    if (auto keypad = KeypadKey(final)) return keypad;
    if (auto scan = LetterKey(final)) return Scan(*scan);
    return std::nullopt;
  }
  if (final == '~') {
    int number = 0;
    for (char c : params) {
      if (c == ';') break;
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (auto scan = TildeKey(number)) return Scan(*scan);
    return std::nullopt;
  }
  if (final == 'Z') return Scan(kShiftTab);
  if (auto scan = LetterKey(final)) return Scan(*scan);
  return std::nullopt;
}

// Keys curses named from terminfo's extended entries: the cursor keys with
// Shift or Ctrl (kLFT5 is Ctrl-Left) and xterm's numeric keypad.
std::optional<std::string> ExtendedNameKey(int code) {
  const char* name = keyname(code);
  if (name == nullptr) return std::nullopt;
  std::string_view text(name);
  struct Named {
    std::string_view name;
    char typed;  // NUL: an extended key
    unsigned char scan;
  };
  static constexpr Named kExact[] = {
      {"ka2", 0, key::kUp},     {"kb1", 0, key::kLeft},     {"kb3", 0, key::kRight},
      {"kc2", 0, key::kDown},   {"kpZRO", 0, key::kInsert}, {"kpDOT", 0, key::kDelete},
      {"kpADD", '+', 0},        {"kpSUB", '-', 0},          {"kpMUL", '*', 0},
      {"kpDIV", '/', 0},        {"kpCMA", ',', 0},
  };
  for (const Named& n : kExact) {
    if (text != n.name) continue;
    if (n.typed != 0) return std::string(1, n.typed);
    return Scan(n.scan);
  }
  // With a modifier digit after the name.
  struct Prefix {
    std::string_view prefix;
    unsigned char scan;
  };
  static constexpr Prefix kPrefixes[] = {
      {"kLFT", key::kLeft}, {"kRIT", key::kRight}, {"kUP", key::kUp},     {"kDN", key::kDown},
      {"kHOM", key::kHome}, {"kEND", key::kEnd},   {"kIC", key::kInsert}, {"kDC", key::kDelete},
      {"kPRV", kPageUp},    {"kNXT", kPageDown},
  };
  for (const Prefix& p : kPrefixes) {
    if (text.starts_with(p.prefix)) return Scan(p.scan);
  }
  return std::nullopt;
}

std::optional<std::string> KeyCodeKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) {
    return Scan(static_cast<unsigned char>(key::kF1 + (code - KEY_F(1))));
  }
  switch (code) {
    case KEY_ENTER: return std::string(1, key::kEnter);
    case KEY_BACKSPACE: return std::string(1, key::kBackspace);
    case KEY_LEFT: case KEY_SLEFT: return Scan(key::kLeft);
    case KEY_RIGHT: case KEY_SRIGHT: return Scan(key::kRight);
    case KEY_UP: case KEY_SR: return Scan(key::kUp);
    case KEY_DOWN: case KEY_SF: return Scan(key::kDown);
    case KEY_HOME: case KEY_SHOME: case KEY_A1: return Scan(key::kHome);
    case KEY_END: case KEY_SEND: case KEY_C1: return Scan(key::kEnd);
    case KEY_IC: case KEY_SIC: return Scan(key::kInsert);
    case KEY_DC: case KEY_SDC: return Scan(key::kDelete);
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: return Scan(kPageUp);
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: return Scan(kPageDown);
    case KEY_BTAB: return Scan(kShiftTab);
    case KEY_F(11): return Scan(kF11);
    case KEY_F(12): return Scan(kF12);
    default: return ExtendedNameKey(code);
  }
}

}  // namespace

struct Terminal::Curses {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int fd = -1;
  enum class Colours { kNone, kEight, kSixteen } colours = Colours::kNone;

  ~Curses() {
    if (screen != nullptr) {
      if (g_restoreNeeded) {
        g_restoreNeeded = 0;
        endwin();
      }
      delscreen(screen);
    }
    std::fflush(stderr);
    ReleaseStandardError();
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);  // closes fd
  }
};

std::string Terminal::TooSmallMessage(int columns, int rows) {
  return "glrate needs a terminal of at least " + std::to_string(Console::kColumns) + "x" +
         std::to_string(Console::kRows) + "; this one is " + std::to_string(columns) + "x" +
         std::to_string(rows) + ".";
}

std::unique_ptr<Terminal> Terminal::Open(std::string* why_not) {
  auto refuse = [why_not](std::string message) -> std::unique_ptr<Terminal> {
    if (why_not != nullptr) *why_not = std::move(message);
    return nullptr;
  };
  if (g_open) return refuse("glrate has its terminal open already.");
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return refuse("glrate needs a terminal, and TERM is not set.");

  ChooseLocale();
  auto curses = std::make_unique<Curses>();
  // The controlling terminal rather than standard input and output, which a
  // caller may have redirected.
  curses->fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (curses->fd < 0) {
    return refuse(std::string("glrate needs a terminal: /dev/tty: ") + std::strerror(errno) + ".");
  }
  curses->out = ::fdopen(curses->fd, "w");
  int in_fd = ::fcntl(curses->fd, F_DUPFD_CLOEXEC, 0);
  curses->in = in_fd < 0 ? nullptr : ::fdopen(in_fd, "r");
  if (curses->out == nullptr || curses->in == nullptr) {
    if (curses->out == nullptr) ::close(curses->fd);
    if (curses->in == nullptr && in_fd >= 0) ::close(in_fd);
    curses->out = nullptr;
    return refuse(std::string("glrate needs a terminal: /dev/tty: ") + std::strerror(errno) + ".");
  }
  ::tcgetattr(curses->fd, &g_shellModes);
  // A type without a terminfo entry is refused before newterm, which leaks
  // the screen it had begun when it finds none.
  int setup_error = 0;
  if (setupterm(type, curses->fd, &setup_error) != OK) {
    return refuse(std::string("glrate does not know the terminal type \"") + type + "\".");
  }
  // Every screen is drawn by placing the cursor: a terminal that cannot
  // (a dumb one, a printing one) would show only a stream of text.
  const bool addressable = !Capability("cup").empty();
  del_curterm(cur_term);
  if (!addressable) {
    return refuse(std::string("glrate needs a terminal that can place its cursor, and the terminal type \"") +
                  type + "\" cannot.");
  }

  // Before newterm: ncurses handles only signals nobody else does, and these
  // are ours.
  InstallSignalHandlers();
  curses->screen = newterm(type, curses->out, curses->in);
  if (curses->screen == nullptr) {
    RemoveSignalHandlers();
    return refuse(std::string("glrate does not know the terminal type \"") + type + "\".");
  }
  set_term(curses->screen);
  g_ttyFd = curses->fd;
  g_restoreNeeded = 1;
  if (g_heldErrors < 0) g_heldErrors = ::memfd_create("glrate-standard-error", MFD_CLOEXEC);
  if (g_standardError < 0) g_standardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  HoldStandardError();
  // Ctrl-C, Ctrl-S and Ctrl-Z are keys of the programs, not signals or flow
  // control; Enter must come as CR, as DOS gave it.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kSequenceGapMs);
  scrollok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    curses->colours = COLORS >= 16 ? Curses::Colours::kSixteen : Curses::Colours::kEight;
  }
  std::string restore = Capability("sgr0") + Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
  g_restoreLength = std::min(restore.size(), sizeof g_restore);
  std::memcpy(g_restore, restore.data(), g_restoreLength);
  if (!g_atExitRegistered) {
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(RestoreOnSanitizerDeath);
    std::atexit(RestoreAtExit);
    g_atExitRegistered = true;
  }
  g_open = true;

  std::unique_ptr<Terminal> terminal(new Terminal(std::move(curses)));
  if (!terminal->LargeEnough()) {
    // xterm's window operation: rows, then columns. Nothing answers it; the
    // size is watched until it grows or the wait is over.
    int fd = terminal->curses_->fd;
    int rows = LINES, columns = COLS;
    char request[32];
    int n = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", std::max(rows, Console::kRows),
                          std::max(columns, Console::kColumns));
    std::fflush(terminal->curses_->out);
    if (::write(fd, request, static_cast<std::size_t>(n)) < 0) {
      // a terminal that takes no bytes is refused below
    }
    auto deadline = std::chrono::steady_clock::now() + kGrowWait;
    for (;;) {
      if (WindowSize(fd, &rows, &columns) && (rows != LINES || columns != COLS)) {
        resize_term(rows, columns);
      }
      if (terminal->LargeEnough() || std::chrono::steady_clock::now() >= deadline) break;
      SleepMs(10);  // a SIGWINCH ends it early
    }
    if (!terminal->LargeEnough()) return refuse(TooSmallMessage(COLS, LINES));
  }
  return terminal;
}

Terminal::Terminal(std::unique_ptr<Curses> curses) : curses_(std::move(curses)) {
  cells_.fill(Cell{});
}

Terminal::~Terminal() {
  curses_.reset();
  RemoveSignalHandlers();
  g_ttyFd = -1;
  g_open = false;
}

bool Terminal::LargeEnough() const { return LINES >= Console::kRows && COLS >= Console::kColumns; }

void Terminal::ShowTooSmall() {
  erase();
  std::string message = TooSmallMessage(COLS, LINES);
  // Wrapped on a terminal narrower than the message; never into the last
  // cell, where curses cannot put a character without scrolling.
  mvaddnstr(0, 0, message.c_str(), std::max(0, LINES * COLS - 1));
  curs_set(0);
  refresh();
}

int Terminal::PairFor(int foreground, int background) {
  int index = background * 16 + foreground;
  if (pairs_[index] == 0) {
    pairs_[index] = -1;
    if (nextPair_ < COLOR_PAIRS) {
      short fg = kCursesOfCga[foreground & 7];
      if (foreground > 7) fg = static_cast<short>(fg + 8);
      if (init_pair(nextPair_, fg, kCursesOfCga[background]) == OK) pairs_[index] = nextPair_++;
    }
  }
  // A screen that runs out of pairs shows the rest in the terminal's colours.
  return pairs_[index] < 0 ? 0 : pairs_[index];
}

void Terminal::Repaint() {
  if (!LargeEnough()) {
    ShowTooSmall();
    return;
  }
  using Colours = Curses::Colours;
  const Colours colours = curses_->colours;
  for (int r = 0; r < Console::kRows; ++r) {
    for (int c = 0; c < Console::kColumns; ++c) {
      const Cell& cell = cells_[r * Console::kColumns + c];
      int foreground = cell.attribute & 0x0F;
      int background = (cell.attribute >> 4) & 0x07;
      attr_t attrs = (cell.attribute & 0x80) ? A_BLINK : A_NORMAL;
      short pair = 0;
      if (colours == Colours::kSixteen) {
        pair = static_cast<short>(PairFor(foreground, background));
      } else {
        if (foreground > 7) attrs |= A_BOLD;
        if (colours == Colours::kEight) {
          pair = static_cast<short>(PairFor(foreground & 7, background));
        } else if (background != 0) {
          attrs |= A_REVERSE;
        }
      }
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.character)), L'\0'};
      cchar_t cc;
      setcchar(&cc, glyph, attrs, pair, nullptr);
      // Adding a character in the window's last cell would have to move the
      // cursor past it; inserting there does not.
      if (r == LINES - 1 && c == COLS - 1) {
        mvins_wch(r, c, &cc);
      } else {
        mvadd_wch(r, c, &cc);
      }
    }
  }
  move(cursorRow_ - 1, cursorColumn_ - 1);
  curs_set(cursorShown_ ? 1 : 0);
  refresh();
}

void Terminal::Paint(const Console& console) {
  for (int r = 0; r < Console::kRows; ++r) {
    for (int c = 0; c < Console::kColumns; ++c) {
      cells_[r * Console::kColumns + c] = console.At(r + 1, c + 1);
    }
  }
  cursorRow_ = console.Row();
  cursorColumn_ = console.Column();
  cursorShown_ = console.CursorShown();
  painted_ = true;
  if (!suspended_) Repaint();
}

void Terminal::Beep() {
  if (!suspended_) beep();
}

void Terminal::OnResize() {
  // ncurses has taken the new size already; whatever the terminal did with
  // the old contents, everything is drawn again.
  erase();
  clearok(curscr, TRUE);
  if (painted_ || !LargeEnough()) {
    Repaint();
  } else {
    refresh();
  }
}

void Terminal::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  g_restoreNeeded = 0;
  endwin();
  std::fflush(stderr);
  ReleaseStandardError();
}

void Terminal::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  g_restoreNeeded = 1;
  HoldStandardError();
  // The shell may have left the window another size.
  int rows, columns;
  if (WindowSize(curses_->fd, &rows, &columns) && (rows != LINES || columns != COLS)) {
    resize_term(rows, columns);
  }
  clearok(curscr, TRUE);
  if (painted_ || !LargeEnough()) {
    Repaint();
  } else {
    refresh();
  }
  keypad(stdscr, TRUE);  // the shell may have left the keypad in its own mode
}

std::string Terminal::WaitKey() { return *NextKey(true); }

std::optional<std::string> Terminal::PollKey() { return NextKey(false); }

std::optional<std::string> Terminal::PollKeyBeforeStart(std::string* unfinished) {
  return NextKey(false, unfinished);
}

void Terminal::TakeUnfinished(std::string_view bytes) {
  // Back in front of what the terminal sends next, so that curses matches
  // the whole sequence when the rest comes.
  for (auto c = bytes.rbegin(); c != bytes.rend(); ++c) ungetch(static_cast<unsigned char>(*c));
}

std::optional<std::string> Terminal::NextKey(bool wait, std::string* unfinished) {
  if (suspended_) Resume();
  for (;;) {
    wtimeout(stdscr, wait ? -1 : 0);
    wint_t ch = 0;
    int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) {
      if (!wait) return std::nullopt;
      pollfd p{curses_->fd, POLLIN, 0};
      if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // The terminal has gone: the same end as when it hangs up.
        ::raise(SIGHUP);
        Raise(err::kDeviceIoError);
      }
      continue;
    }
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      OnResize();
      continue;
    }
    std::optional<std::string> key = Decode(kind, ch, unfinished);
    if (unfinished != nullptr && !unfinished->empty()) return std::nullopt;
    // Keys typed at a screen too small to show anything are not taken.
    if (key && LargeEnough()) return key;
  }
}

std::optional<std::string> Terminal::Decode(int kind, unsigned ch, std::string* unfinished) {
  if (kind == KEY_CODE_YES) return KeyCodeKey(static_cast<int>(ch));
  switch (ch) {
    case kEscape: return DecodeEscape(unfinished);
    case '\r': case '\n': return std::string(1, key::kEnter);
    case kDelete: case '\b': return std::string(1, key::kBackspace);
    case 0: return Scan(kCtrlTwo);  // Ctrl-@, which DOS gave as an extended key
    default: break;
  }
  if (ch < 0x20) return std::string(1, static_cast<char>(ch));
  if (auto byte = UnicodeToCp437(static_cast<char32_t>(ch))) return std::string(1, static_cast<char>(*byte));
  return std::nullopt;
}

std::optional<std::string> Terminal::DecodeEscape(std::string* unfinished) {
  // ncurses has waited for the rest of any sequence it knows; what follows
  // now is either nothing (Esc itself) or a sequence it did not know.
  wtimeout(stdscr, 0);
  wint_t ch = 0;
  int kind = wget_wch(stdscr, &ch);
  if (kind == ERR) {
    // Before a start, the rest of the sequence may still be on its way; the
    // started program waits for it as for any Esc.
    if (unfinished != nullptr) {
      unfinished->assign(1, static_cast<char>(kEscape));
      return std::nullopt;
    }
    return std::string(1, key::kEscape);
  }
  if (kind == KEY_CODE_YES || (ch != '[' && ch != 'O')) {
    // Esc typed just before another key.
    if (kind == KEY_CODE_YES) {
      ungetch(static_cast<int>(ch));
    } else {
      unget_wch(static_cast<wchar_t>(ch));
    }
    return std::string(1, key::kEscape);
  }
  std::string seq(1, static_cast<char>(ch));
  wtimeout(stdscr, kSequenceGapMs);
  while (seq.size() < 16) {
    kind = wget_wch(stdscr, &ch);
    if (kind == ERR && unfinished != nullptr) {
      *unfinished = static_cast<char>(kEscape) + seq;
      return std::nullopt;
    }
    // A sequence cut short or broken by another key names no key of ours.
    if (kind != OK || ch < 0x20 || ch > 0x7E) return std::nullopt;
    seq += static_cast<char>(ch);
    bool final_byte = ch >= 0x40 && !(seq == "[[");
    if (final_byte) return SequenceKey(seq);
  }
  return std::nullopt;
}

}  // namespace glrate::platform
