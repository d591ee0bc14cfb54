// The terminal back end as a person's terminal drives it: the probe programs
// run under a pseudo-terminal (keys, refusal, restoring the terminal) and in
// a private tmux server (what the screen shows).
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"

// Only for reading terminfo entries; last, and without the curses macros.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

extern char** environ;

namespace glrate::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kPatience{5000};

std::string Program(const char* name) { return std::string(GLRATE_TEST_PROGRAM_DIR) + "/" + name; }

fs::path FreshDirectory(const std::string& what) {
  static int counter = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("glrate-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The complete lines of a log a probe is still writing.
std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(all.substr(start, end - start));
  }
  return lines;
}

// The environment of a probe: the test's own, without what would make the
// result depend on where the test runs. Without a locale the terminal back
// end must still find its way to UTF-8.
std::vector<std::string> ProbeEnvironment(const std::string& term) {
  static const char* const kDropped[] = {"TERM=", "LINES=", "COLUMNS=", "LANG=",
                                         "LC_ALL=", "LC_CTYPE=", "TMUX="};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool dropped = std::any_of(std::begin(kDropped), std::end(kDropped),
                               [&](const char* prefix) { return entry.starts_with(prefix); });
    if (!dropped) env.emplace_back(entry);
  }
  if (!term.empty()) env.push_back("TERM=" + term);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// A program on the slave side of a pseudo-terminal of a chosen size. The
// test holds the slave open too, to read its modes after the program ends.
class PtyProgram {
 public:
  PtyProgram(const std::string& term, int columns, int rows, std::vector<std::string> args) {
    std::vector<std::string> env = ProbeEnvironment(term);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid_ > 0) {
      ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
      slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0 && slave_ >= 0; }
  pid_t Pid() const { return pid_; }

  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Takes what the program wrote to the terminal, so that it never blocks.
  void Pump() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<std::size_t>(n));
  }

  void Resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &ws), 0);
  }

  termios Modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
  }
  bool LineMode() const {
    termios m = Modes();
    return (m.c_lflag & ICANON) && (m.c_lflag & ECHO) && (m.c_lflag & ISIG);
  }

  // True when the program ended within the limit; status as from waitpid.
  bool WaitExit(int* status) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      Pump();
      if (::waitpid(pid_, status, WNOHANG) == pid_) {
        exited_ = true;
        Pump();
        return true;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
  }

  template <class Condition>
  bool Within(milliseconds limit, Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Pump();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }

  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool exited_ = false;
  std::string output_;
};

// The key probe on a terminal of the named type: up and waiting for keys.
class KeyProbe {
 public:
  KeyProbe(const std::string& term, int columns = 80, int rows = 25)
      : dir_(FreshDirectory("term")),
        log_(dir_ / "keys"),
        pty_(term, columns, rows, {Program("glrate_term_probe"), log_.string()}) {}
  ~KeyProbe() { fs::remove_all(dir_); }

  PtyProgram& Pty() { return pty_; }
  std::vector<std::string> Log() const { return Lines(log_); }

  bool Ready() {
    return pty_.Started() && pty_.Within(kPatience, [&] { return !Log().empty(); }) && Log()[0] == "ready";
  }

  // Types the bytes and returns the next lines the probe logs: as many as
  // expected, or what came within the limit.
  std::vector<std::string> Keys(std::string_view bytes, std::size_t expected) {
    std::size_t before = Log().size();
    pty_.Type(bytes);
    pty_.Within(kPatience, [&] { return Log().size() >= before + expected; });
    std::vector<std::string> log = Log();
    return std::vector<std::string>(log.begin() + static_cast<long>(before), log.end());
  }

  // "q" ends the probe; it must end cleanly, having logged nothing more.
  void Finish(std::size_t lines_logged) {
    pty_.Type("q");
    int status = 0;
    ASSERT_TRUE(pty_.WaitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Log().size(), lines_logged);
    EXPECT_TRUE(pty_.LineMode());
  }

 private:
  fs::path dir_;
  fs::path log_;
  PtyProgram pty_;
};

struct KeyCase {
  const char* name;
  std::string typed;
  std::vector<std::string> delivered;
};

void ExpectKeys(KeyProbe& probe, const std::vector<KeyCase>& cases) {
  std::size_t logged = 1;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probe.Keys(c.typed, c.delivered.size()), c.delivered);
    logged += c.delivered.size();
  }
  probe.Finish(logged);
}

// --- keys the terminfo entry of each terminal type defines ---------------

class TerminalKeysTest : public ::testing::TestWithParam<std::string> {};

// The strings a terminal of this type sends for its keys, from its terminfo
// entry; empty when the entry does not name the key.
std::vector<std::pair<std::string, std::string>> TerminfoKeys(const std::string& term,
                                                               const std::vector<std::string>& caps) {
  std::vector<std::pair<std::string, std::string>> out;
  int null_fd = ::open("/dev/null", O_WRONLY);
  int error = 0;
  if (setupterm(term.c_str(), null_fd, &error) == OK) {
    for (const std::string& cap : caps) {
      const char* s = tigetstr(cap.c_str());
      bool present = s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
      out.emplace_back(cap, present ? std::string(s) : std::string());
    }
    del_curterm(cur_term);
  }
  ::close(null_fd);
  return out;
}

TEST_P(TerminalKeysTest, TerminfoKeysArriveAsDosCodes) {
  const std::string term = GetParam();
  struct Expected {
    const char* cap;
    std::string delivered;
  };
  const Expected kExpected[] = {
      {"kf1", "00 3b"},   {"kf2", "00 3c"},   {"kf3", "00 3d"},   {"kf4", "00 3e"},
      {"kf5", "00 3f"},   {"kf6", "00 40"},   {"kf7", "00 41"},   {"kf8", "00 42"},
      {"kf9", "00 43"},   {"kf10", "00 44"},  {"kcub1", "00 4b"}, {"kcuf1", "00 4d"},
      {"kcuu1", "00 48"}, {"kcud1", "00 50"}, {"khome", "00 47"}, {"kend", "00 4f"},
      {"kich1", "00 52"}, {"kdch1", "00 53"}, {"kbs", "08"},      {"kent", "0d"},
  };
  std::vector<std::string> caps;
  for (const Expected& e : kExpected) caps.push_back(e.cap);
  auto sequences = TerminfoKeys(term, caps);
  if (sequences.empty()) GTEST_SKIP() << "no terminfo entry for " << term;

  std::vector<KeyCase> cases;
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    if (sequences[i].second.empty()) continue;
    cases.push_back({kExpected[i].cap, sequences[i].second, {kExpected[i].delivered}});
  }
  // F1 to F10 and the four arrows are in every entry tested here.
  ASSERT_GE(cases.size(), 14u);

  KeyProbe probe(term);
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  ExpectKeys(probe, cases);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalKeysTest,
                         ::testing::Values("xterm", "xterm-256color", "screen", "tmux-256color",
                                           "linux", "rxvt-unicode"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// --- keys whatever the terminal type ---------------------------------------

TEST(TerminalTest, TypedBytesAndCommonSequencesArriveAsDosCodes) {
  const std::vector<KeyCase> cases = {
      {"letter", "a", {"61"}},
      {"upper-half letter in UTF-8", "\u00E9", {"82"}},
      {"box character in UTF-8", "\u2500", {"c4"}},
      {"Enter", "\r", {"0d"}},
      {"line feed", "\n", {"0d"}},
      {"DEL as Backspace", "\x7F", {"08"}},
      {"Ctrl-H", "\x08", {"08"}},
      {"Tab", "\t", {"09"}},
      {"Ctrl-C is a key", "\x03", {"03"}},
      {"Ctrl-S is a key", "\x13", {"13"}},
      {"Ctrl-Z is a key", "\x1A", {"1a"}},
      {"Ctrl-backslash is a key", "\x1C", {"1c"}},
      {"Ctrl-@", std::string(1, '\0'), {"00 03"}},
      {"Esc alone", "\x1B", {"1b"}},
      {"Esc just before a letter", "\x1Bx", {"1b", "78"}},
      {"euro sign has no byte", "\u20ACx", {"78"}},
      {"arrows in cursor mode", "\x1B[A\x1B[B\x1B[C\x1B[D", {"00 48", "00 50", "00 4d", "00 4b"}},
      {"Home and End as CSI H F", "\x1B[H\x1B[F", {"00 47", "00 4f"}},
      {"Ctrl-Right as Right", "\x1B[1;5C", {"00 4d"}},
      {"rxvt Home and End", "\x1B[7~\x1B[8~", {"00 47", "00 4f"}},
      {"Linux console F1 and F5", "\x1B[[A\x1B[[E", {"00 3b", "00 3f"}},
      {"Page Up and Page Down", "\x1B[5~\x1B[6~", {"00 49", "00 51"}},
      {"F11 and F12", "\x1B[23~\x1B[24~", {"00 85", "00 86"}},
      {"Shift-Tab", "\x1B[Z", {"00 0f"}},
      {"keypad 1 as End", "\x1BOq", {"00 4f"}},
      {"keypad minus", "\x1BOm", {"2d"}},
      {"keypad plus", "\x1BOk", {"2b"}},
      {"keypad 8 as Up", "\x1BOx", {"00 48"}},
      {"keypad 0 as Ins", "\x1BOp", {"00 52"}},
      {"unknown sequence is dropped", "\x1B[99~x", {"78"}},
  };
  KeyProbe probe("xterm");
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  ExpectKeys(probe, cases);
}

// --- handing the terminal back ---------------------------------------------

TEST(TerminalTest, SuspendLeavesLineModeAndResumeTakesTheKeysAgain) {
  KeyProbe probe("xterm");
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  EXPECT_FALSE(probe.Pty().LineMode());
  EXPECT_EQ(probe.Keys("s", 1), std::vector<std::string>{"suspended cooked"});
  // In line mode Ctrl-C would be a signal and the probe would be gone.
  EXPECT_EQ(probe.Keys("\x03", 1), std::vector<std::string>{"03"});
  EXPECT_FALSE(probe.Pty().LineMode());
  probe.Finish(3);
}

TEST(TerminalTest, PollTakesWhatIsTypedAndNothingMore) {
  KeyProbe probe("xterm");
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  // Typed in one go, the keys after "p" are there when the probe polls.
  EXPECT_EQ(probe.Keys("pa\x1BOP\r", 1), std::vector<std::string>{"polled 61;00 3b;0d"});
  EXPECT_EQ(probe.Keys("p", 1), std::vector<std::string>{"polled"});
  probe.Finish(3);
}

TEST(TerminalTest, ATerminalMadeTooSmallShowsANoticeAndIsPaintedAgainWhenItGrows) {
  KeyProbe probe("xterm");
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  PtyProgram& pty = probe.Pty();
  ASSERT_TRUE(pty.Within(kPatience, [&] { return pty.Output().find("glrate_term_probe") != std::string::npos; }));

  std::size_t before_shrink = pty.Output().size();
  pty.Resize(70, 20);
  const std::string notice = "glrate needs a terminal of at least 80x25; this one is 70x20.";
  ASSERT_TRUE(pty.Within(kPatience, [&] { return pty.Output().find(notice, before_shrink) != std::string::npos; }))
      << pty.Output().substr(before_shrink);

  std::size_t before_growth = pty.Output().size();
  pty.Resize(100, 30);
  EXPECT_TRUE(pty.Within(kPatience, [&] {
    return pty.Output().find("glrate_term_probe", before_growth) != std::string::npos;
  })) << pty.Output().substr(before_growth);
  EXPECT_EQ(probe.Keys("b", 1), std::vector<std::string>{"62"});
  probe.Finish(2);
}

class TerminalSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminalSignalTest, AFatalSignalRestoresTheTerminalAndStillEndsTheProgram) {
  const int sig = GetParam();
  KeyProbe probe("xterm");
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  // The screen is up: xterm's alternate screen is entered when curses first
  // draws, before the probe waits for a key.
  ASSERT_TRUE(probe.Pty().Within(kPatience, [&] {
    return probe.Pty().Output().find("\x1B[?1049h") != std::string::npos;
  }));
  ASSERT_FALSE(probe.Pty().LineMode());
  std::size_t before = probe.Pty().Output().size();

  ASSERT_EQ(::kill(probe.Pty().Pid(), sig), 0);
  int status = 0;
  ASSERT_TRUE(probe.Pty().WaitExit(&status));
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_TRUE(probe.Pty().LineMode());
  EXPECT_NE(probe.Pty().Output().find("\x1B[?1049l", before), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// --- a program that ends with a message ---------------------------------

TEST(TerminalTest, AMessageWrittenWhileTheScreenIsUpShowsAfterTheTerminalIsRestored) {
  struct Case {
    const char* name;
    std::string key;
    std::string message;
    bool signalled;
  };
  const Case kCases[] = {
      {"exit", "E", "glrate_term_probe: ends with this message", false},
      {"return from main", "R", "glrate_term_probe: ends with this message", false},
      {"uncaught exception", "X", "glrate_term_probe: nobody catches this", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KeyProbe probe("xterm");
    ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
    probe.Pty().Type(c.key);
    int status = 0;
    ASSERT_TRUE(probe.Pty().WaitExit(&status));
    if (c.signalled) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    }
    // The alternate screen is left, and only then the message comes, so
    // that it stays on the screen the user is back at.
    const std::string& out = probe.Pty().Output();
    std::size_t left = out.rfind("\x1B[?1049l");
    std::size_t told = out.find(c.message);
    ASSERT_NE(left, std::string::npos) << out;
    ASSERT_NE(told, std::string::npos) << out;
    EXPECT_GT(told, left) << out;
    EXPECT_EQ(out.find('\x1B', told), std::string::npos) << out;
    EXPECT_TRUE(probe.Pty().LineMode());
  }
}

// --- keys typed ahead of a program start -----------------------------------

TEST(TerminalTest, KeysTypedAheadOfAStartInPlaceReachTheStartedProgram) {
  struct Case {
    const char* name;
    std::string before;  // typed while stage 1 waits for its key
    std::string after;   // typed once stage 2 has started, before it reads
    std::vector<std::string> delivered;
  };
  // Stage 1 takes the "1" and starts stage 2, which has F2 bound to "|2\r"
  // (7c 32 0d). A key typed ahead comes to stage 2 as typed, so F2 types
  // stage 2's text; a key whose sequence had only begun when stage 1 took
  // the type-ahead is completed by what the terminal sends after the start.
  const Case kCases[] = {
      {"a digit and F2 in one burst", "15\x1BOQ", "", {"35", "7c", "32", "0d"}},
      {"F2 cut after its Esc", "1\x1B", "OQ", {"7c", "32", "0d"}},
      {"F2 as CSI 12~ cut in its number", "1\x1B[1", "2~", {"7c", "32", "0d"}},
      {"a lone Esc stays Esc", "1\x1B", "", {"1b"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::path dir = FreshDirectory("ahead");
    fs::path log = dir / "keys", go = dir / "go";
    PtyProgram pty("xterm", 80, 25, {Program("glrate_type_ahead_probe"), log.string(), go.string()});
    ASSERT_TRUE(pty.Started());
    ASSERT_TRUE(pty.Within(kPatience, [&] { return !Lines(log).empty(); })) << pty.Output();
    pty.Type(c.before);
    ASSERT_TRUE(pty.Within(kPatience, [&] { return Lines(log).size() >= 3; })) << pty.Output();
    pty.Type(c.after);
    std::ofstream(go).put('\n');
    pty.Type("q");
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> expected = {"ready 1", "31", "ready 2"};
    expected.insert(expected.end(), c.delivered.begin(), c.delivered.end());
    EXPECT_EQ(Lines(log), expected);
    fs::remove_all(dir);
  }
}

// --- a terminal too small --------------------------------------------------

TEST(TerminalTest, RefusesATerminalThatStaysTooSmall) {
  struct Case {
    int columns;
    int rows;
    std::string request;  // what the terminal is asked to grow to
    std::string message;
  };
  const Case kCases[] = {
      {80, 24, "\x1B[8;25;80t", "glrate needs a terminal of at least 80x25; this one is 80x24."},
      {79, 30, "\x1B[8;30;80t", "glrate needs a terminal of at least 80x25; this one is 79x30."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    KeyProbe probe("xterm", c.columns, c.rows);
    ASSERT_TRUE(probe.Pty().Started());
    int status = 0;
    ASSERT_TRUE(probe.Pty().WaitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    const std::string& out = probe.Pty().Output();
    std::size_t asked = out.find(c.request);
    std::size_t told = out.find(c.message);
    EXPECT_NE(asked, std::string::npos);
    EXPECT_NE(told, std::string::npos);
    EXPECT_LT(asked, told);
    EXPECT_TRUE(probe.Pty().LineMode());
    EXPECT_TRUE(probe.Log().empty());
  }
}

TEST(TerminalTest, RefusesATerminalTypeWithoutTerminfoEntry) {
  KeyProbe probe("glrate-no-such-terminal");
  ASSERT_TRUE(probe.Pty().Started());
  int status = 0;
  ASSERT_TRUE(probe.Pty().WaitExit(&status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(probe.Pty().Output().find("glrate does not know the terminal type \"glrate-no-such-terminal\"."),
            std::string::npos)
      << probe.Pty().Output();
  EXPECT_TRUE(probe.Pty().LineMode());
}

TEST(TerminalTest, RefusesATerminalThatCannotPlaceItsCursor) {
  // "dumb" has a terminfo entry, but no cursor addressing (cup).
  KeyProbe probe("dumb");
  ASSERT_TRUE(probe.Pty().Started());
  int status = 0;
  ASSERT_TRUE(probe.Pty().WaitExit(&status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  const std::string& out = probe.Pty().Output();
  EXPECT_NE(out.find("glrate needs a terminal that can place its cursor, and the terminal type \"dumb\" cannot."),
            std::string::npos)
      << out;
  // Refused before anything is drawn: the message is all the terminal got.
  EXPECT_EQ(out.find('\x1B'), std::string::npos) << out;
  EXPECT_TRUE(probe.Pty().LineMode());
  EXPECT_TRUE(probe.Log().empty());
}

TEST(TerminalTest, ATerminalThatGrowsWhenAskedIsTaken) {
  KeyProbe probe("xterm", 80, 24);
  ASSERT_TRUE(probe.Pty().Started());
  ASSERT_TRUE(probe.Pty().Within(kPatience, [&] {
    return probe.Pty().Output().find("\x1B[8;25;80t") != std::string::npos;
  })) << probe.Pty().Output();
  probe.Pty().Resize(80, 25);
  ASSERT_TRUE(probe.Ready()) << probe.Pty().Output();
  EXPECT_EQ(probe.Keys("\x1BOP", 1), std::vector<std::string>{"00 3b"});
  probe.Finish(2);
}

// --- ./run's size check -----------------------------------------------------

TEST(TerminalTest, RunAsksForALargerTerminalUntilItIsLargeEnough) {
  const std::string check = std::string(GLRATE_SOURCE_DIR) + "/scripts/wait_for_terminal_size";
  const std::string told = "glrate needs a terminal of at least 80x25; this one is 80x24.";
  const std::string asked = "Make this terminal at least 80x25, then press Enter (q and Enter to give up): ";
  auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
  };

  // An Enter on a terminal still too small asks again; once it has grown,
  // the next Enter lets the programs start.
  {
    PtyProgram pty("xterm", 80, 24, {"/bin/bash", check});
    ASSERT_TRUE(pty.Started());
    ASSERT_TRUE(pty.Within(kPatience, [&] { return count(pty.Output(), asked) == 1; })) << pty.Output();
    EXPECT_EQ(count(pty.Output(), told), 1u) << pty.Output();
    pty.Type("\r");
    ASSERT_TRUE(pty.Within(kPatience, [&] { return count(pty.Output(), asked) == 2; })) << pty.Output();
    EXPECT_EQ(count(pty.Output(), told), 2u) << pty.Output();
    pty.Resize(80, 25);
    pty.Type("\r");
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(count(pty.Output(), asked), 2u) << pty.Output();
  }
  // "q" gives up.
  {
    PtyProgram pty("xterm", 79, 30, {"/bin/bash", check});
    ASSERT_TRUE(pty.Started());
    ASSERT_TRUE(pty.Within(kPatience, [&] { return count(pty.Output(), asked) == 1; })) << pty.Output();
    EXPECT_EQ(count(pty.Output(), "glrate needs a terminal of at least 80x25; this one is 79x30."), 1u);
    pty.Type("q\r");
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  }
  // A terminal large enough is not asked anything.
  {
    PtyProgram pty("xterm", 80, 25, {"/bin/bash", check});
    ASSERT_TRUE(pty.Started());
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(pty.Output(), "");
  }
}

// --- the screen in tmux ------------------------------------------------------

struct Command {
  int status = -1;
  std::string out;
};

// Runs a program with its standard output captured, for at most a few
// seconds; a quiet one has its complaints dropped too.
Command RunCaptured(std::vector<std::string> args, bool quiet = false) {
  Command result;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env = ProbeEnvironment("");
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buf[4096];
      ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
      if (n <= 0) break;
      result.out.append(buf, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(pipe_fds[0]);
  ::waitpid(pid, &result.status, 0);
  return result;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The colours in force at a glyph of `capture-pane -e`, as SGR numbers:
// tmux writes only the changes from cell to cell, so every escape from the
// top of the capture counts.
struct Rendition {
  bool bold = false;
  int foreground = 39;  // 30-37, 90-97, or 39 for the default
  int background = 49;
  bool operator==(const Rendition&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rendition& r) {
  return os << (r.bold ? "bold " : "") << r.foreground << " on " << r.background;
}

std::optional<Rendition> RenditionAt(const std::string& capture, int row, const std::string& glyph) {
  std::size_t line_start = 0;
  for (int r = 1; r < row; ++r) {
    line_start = capture.find('\n', line_start);
    if (line_start == std::string::npos) return std::nullopt;
    ++line_start;
  }
  std::size_t at = capture.find(glyph, line_start);
  if (at == std::string::npos || capture.find('\n', line_start) < at) return std::nullopt;
  Rendition r;
  for (std::size_t pos = 0; (pos = capture.find("\x1B[", pos)) < at;) {
    std::size_t end = capture.find('m', pos);
    if (end == std::string::npos || end > at) break;
    std::stringstream in(capture.substr(pos + 2, end - pos - 2));
    std::vector<int> codes;
    for (std::string n; std::getline(in, n, ';');) codes.push_back(n.empty() ? 0 : std::stoi(n));
    if (codes.empty()) codes.push_back(0);
    for (int code : codes) {
      if (code == 0) r = Rendition{};
      if (code == 1) r.bold = true;
      if (code == 22) r.bold = false;
      if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) r.foreground = code;
      if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) r.background = code;
    }
    pos = end;
  }
  return r;
}

struct TmuxCase {
  const char* terminal;  // tmux's default-terminal: the TERM the probe sees
  Rendition frame;       // bright yellow on blue
  Rendition corner;      // bright white on red
  Rendition text;        // light grey on black
};

void PrintTo(const TmuxCase& c, std::ostream* os) { *os << c.terminal; }

class TmuxTest : public ::testing::TestWithParam<TmuxCase> {
 protected:
  void SetUp() override {
    if (!OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    dir_ = FreshDirectory("tmux");
    // A private server whose socket goes with the test's directory.
    socket_ = (dir_ / "socket").string();
    log_ = dir_ / "keys";
  }
  void TearDown() override {
    if (socket_.empty()) return;
    Tmux({"kill-server"}, /*quiet=*/true);  // the probe's end may have ended the server
    fs::remove_all(dir_);
  }

  Command Tmux(std::vector<std::string> args, bool quiet = false) {
    std::vector<std::string> all = {"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCaptured(all, quiet);
  }

  template <class Condition>
  bool Within(milliseconds limit, Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
  }

  std::string socket_;
  fs::path dir_;
  fs::path log_;
};

TEST_P(TmuxTest, ShowsTheFrameTheCursorAndTakesTheSoftKey) {
  const TmuxCase& tc = GetParam();
  std::string command = "'" + Program("glrate_tmux_probe") + "' '" + log_.string() + "'";
  // Exactly 80x25, so that the screen's last cell is the pane's last cell.
  Command started = Tmux({"start-server", ";", "set", "-g", "status", "off", ";", "set", "-g",
                          "default-terminal", tc.terminal, ";", "new-session", "-d", "-x", "80",
                          "-y", "25", "-s", "glrate", command});
  ASSERT_EQ(started.status, 0);
  ASSERT_TRUE(Within(kPatience, [&] { return Lines(log_) == std::vector<std::string>{"ready"}; }));

  const std::vector<std::string> expected = {
      "top line",
      "",
      Cp437ToUtf8("    \xDA" + std::string(20, '\xC4') + "\xBF"),
      Cp437ToUtf8("    \xB3" + std::string(20, ' ') + "\xB3"),
      Cp437ToUtf8("    \xB3  \x82t\x82 \x9C" "5            \xB3"),
      Cp437ToUtf8("    \xB3" + std::string(20, ' ') + "\xB3"),
      Cp437ToUtf8("    \xC0" + std::string(20, '\xC4') + "\xD9"),
  };
  const std::string corner_line = std::string(79, ' ') + Cp437ToUtf8("\xDB");
  std::vector<std::string> shown;
  // The probe has painted; tmux may not have taken all of it in yet.
  Within(kPatience, [&] {
    shown = SplitLines(Tmux({"capture-pane", "-p", "-t", "glrate"}).out);
    return shown.size() == 25 && shown[24] == corner_line && shown[6] == expected[6];
  });
  ASSERT_EQ(shown.size(), 25u);
  for (std::size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(shown[row], expected[row]) << "row " << row + 1;
  }
  for (std::size_t row = expected.size(); row < 24; ++row) EXPECT_EQ(shown[row], "") << "row " << row + 1;
  EXPECT_EQ(shown[24], corner_line);

  std::string coloured = Tmux({"capture-pane", "-p", "-e", "-t", "glrate"}).out;
  EXPECT_EQ(RenditionAt(coloured, 3, Cp437ToUtf8("\xDA")), tc.frame);
  EXPECT_EQ(RenditionAt(coloured, 6, Cp437ToUtf8("\xB3")), tc.frame);
  EXPECT_EQ(RenditionAt(coloured, 5, Cp437ToUtf8("\x82")), tc.text);
  EXPECT_EQ(RenditionAt(coloured, 7, Cp437ToUtf8("\xD9")), tc.frame);
  EXPECT_EQ(RenditionAt(coloured, 25, Cp437ToUtf8("\xDB")), tc.corner);

  // 0-based column and row, and whether the cursor is shown.
  EXPECT_EQ(Tmux({"display-message", "-p", "-t", "glrate", "#{cursor_x},#{cursor_y},#{cursor_flag}"}).out,
            "32,9,1\n");

  ASSERT_EQ(Tmux({"send-keys", "-t", "glrate", "F1"}).status, 0);
  ASSERT_TRUE(Within(kPatience, [&] { return Lines(log_).size() >= 4; }));
  EXPECT_EQ(Lines(log_), (std::vector<std::string>{"ready", "7c", "31", "0d"}));
}

INSTANTIATE_TEST_SUITE_P(Tmux, TmuxTest,
                         ::testing::Values(TmuxCase{"screen", {true, 33, 44}, {true, 37, 41},
                                                    {false, 37, 40}},
                                           TmuxCase{"tmux-256color", {false, 93, 44},
                                                    {false, 97, 41}, {false, 37, 40}}),
                         [](const ::testing::TestParamInfo<TmuxCase>& info) {
                           std::string name = info.param.terminal;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace glrate::platform
