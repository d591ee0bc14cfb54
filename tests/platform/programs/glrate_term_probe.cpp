// Takes over the terminal it runs on and writes every key the terminal back
// end delivers, as hex bytes, one line a key, to the file named by its
// argument: "ready" once the terminal is set up, "q" ends it. "s" hands the
// terminal back as for the shell, notes whether it was left in the line
// mode the shell expects, and takes it over again. "p" takes the keys
// already typed without waiting and logs them on one line, "polled" and
// each key's bytes after a blank, separated by ";". A refused terminal is
// reported as the programs report it: the message on standard error and
// exit status 2. "E", "R" and "X" end it with a message on standard error
// while its screen is up, as a refusing program does: "E" by exit(2), "R"
// by returning 2 from main, "X" by an exception nobody catches.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/terminal.h"
#include "programs/probe_terminal.h"

namespace {

using probe::Hex;
using probe::Line;

bool LineMode() {
  int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY);
  termios modes{};
  bool cooked = tty >= 0 && ::tcgetattr(tty, &modes) == 0 && (modes.c_lflag & ICANON) &&
                (modes.c_lflag & ECHO) && (modes.c_lflag & ISIG);
  if (tty >= 0) ::close(tty);
  return cooked;
}

}  // namespace

int main(int argc, char** argv) {
  auto [terminal, log] = probe::OpenProbe(argc, argv, "glrate_term_probe");
  glrate::platform::Console console;
  console.Print("glrate_term_probe");
  terminal->Paint(console);
  Line(log, "ready");
  for (;;) {
    std::string key = terminal->WaitKey();
    if (key == "q") break;
    if (key == "E" || key == "R") {
      std::fprintf(stderr, "glrate_term_probe: ends with this message\n");
      if (key == "E") std::exit(2);
      ::close(log);
      return 2;
    }
    if (key == "X") throw std::runtime_error("glrate_term_probe: nobody catches this");
    if (key == "s") {
      terminal->Suspend();
      Line(log, LineMode() ? "suspended cooked" : "suspended raw");
      terminal->Resume();
      continue;
    }
    if (key == "p") {
      std::string polled = "polled";
      const char* separator = " ";
      while (auto typed = terminal->PollKey()) {
        polled += separator + Hex(*typed);
        separator = ";";
      }
      Line(log, polled);
      continue;
    }
    Line(log, Hex(key));
  }
  ::close(log);
  return 0;
}
