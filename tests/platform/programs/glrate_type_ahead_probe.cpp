// Type-ahead across a start in place on a real terminal. Stage 1 reads one
// key, logs it and starts itself in place as stage 2, as the calling program
// starts the class-entry program. Stage 2 binds F2 to "|2\r" as the
// class-entry program does, logs "ready 2", waits until the file named by
// its second argument exists (so that the test can type the rest of a key
// before anything is read), then logs every key it reads until "q". One line
// a key, its bytes in hex, to the file named by the first argument. A start
// passes no arguments: stage 2 finds both names in the environment.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/machine.h"
#include "programs/probe_terminal.h"

using namespace glrate::platform;

namespace {

constexpr const char* kStageEnvironment = "GLRATE_PROBE_STAGE";
constexpr const char* kLogEnvironment = "GLRATE_PROBE_LOG";
constexpr const char* kGoEnvironment = "GLRATE_PROBE_GO";

bool Exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* stage = std::getenv(kStageEnvironment);
  const bool second = stage != nullptr && std::string(stage) == "2";
  if (!second) {
    if (argc != 3) return 64;
    ::setenv(kLogEnvironment, argv[1], 1);
    ::setenv(kGoEnvironment, argv[2], 1);
  }
  Machine machine("glrate_type_ahead_probe", second ? HandOverNeed::kRequired : HandOverNeed::kNone);
  int log = ::open(std::getenv(kLogEnvironment), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) return 3;
  if (!second) {
    probe::Line(log, "ready 1");
    probe::Line(log, probe::Hex(machine.keyboard().WaitKey()));
    ::setenv(kStageEnvironment, "2", 1);
    std::string self(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0) return 4;
    self.resize(static_cast<std::size_t>(n));
    ::close(log);
    machine.StartInPlace(self, "block", "");
    return 5;
  }
  machine.keyboard().SetSoftKey(2, "|2\r");
  probe::Line(log, "ready 2");
  while (!Exists(std::getenv(kGoEnvironment))) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (;;) {
    std::string key = machine.keyboard().WaitKey();
    if (key == "q") break;
    probe::Line(log, probe::Hex(key));
  }
  ::close(log);
  return 0;
}
