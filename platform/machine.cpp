#include "platform/machine.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"

extern char** environ;

namespace glrate::platform {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Machine::Machine(std::string_view program, HandOverNeed need) {
  channels_.Faults().LoadFromEnvironment();
  channels_.SetConsole(&console_);
  keyboard_.SetConsole(&console_);

  handOver_ = ReceiveStartImage();
  if (need == HandOverNeed::kRequired && !handOver_) {
    std::fprintf(stderr,
                 "%.*s: started without a hand-over; the suite's calling program starts it\n",
                 static_cast<int>(program.size()), program.data());
    std::exit(kExitCannotRun);
  }
  if (handOver_) {
    console_.Restore(handOver_->console);
    keyboard_.Restore(handOver_->keyboard);
    for (const ChannelEntry& entry : handOver_->channels) channels_.Adopt(entry);
  }

  headless_ = HeadlessKeys::FromEnvironment();
  if (headless_) {
    headless_->SetConsole(&console_);
    keyboard_.SetSource(headless_.get());
    return;
  }
  std::string why;
  terminal_ = Terminal::Open(&why);
  if (!terminal_) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(kExitCannotRun);
  }
  console_.SetDisplay(terminal_.get());
  keyboard_.SetSource(terminal_.get());
  console_.Paint();
}

Machine::~Machine() {
  channels_.CloseAll();
  console_.SetDisplay(nullptr);
  keyboard_.SetSource(nullptr);
}

void Machine::Suspend() {
  if (terminal_) terminal_->Suspend();
}

void Machine::Resume() {
  if (terminal_) terminal_->Resume();
  console_.Paint();
}

void Machine::StartInPlace(std::string_view program, std::string block, std::string text_pool,
                           std::source_location where) {
  std::string path = ResolveProgram(program, where);
  keyboard_.TakeTypeAhead();
  StartImage image;
  image.block = std::move(block);
  image.textPool = std::move(text_pool);
  image.console = console_.Save();
  image.keyboard = keyboard_.Save();
  for (const ChannelEntry& entry : channels_.Table()) {
    if (entry.kind == ChannelKind::kRandom || entry.kind == ChannelKind::kOutput) {
      image.channels.push_back(entry);
    }
  }
  console_.Paint();
  Suspend();
  try {
    ExecInPlace(path, image, where);
  } catch (const RuntimeError&) {
    Resume();
    keyboard_.GiveBackUnfinished();
    throw;
  }
}

void Machine::FreshStart(std::string_view program, std::source_location where) {
  std::string path = ResolveProgram(program, where);
  channels_.CloseAll();
  console_.Paint();
  Suspend();
  try {
    ExecFresh(path, where);
  } catch (const RuntimeError&) {
    Resume();
    throw;
  }
}

void Machine::RunInteractive(const std::string& path) {
  Suspend();
  pid_t pid = ::fork();
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execve(path.c_str(), argv, environ);
    ::_exit(127);
  }
  if (pid > 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  Resume();
}

void Machine::Shell() {
  std::optional<std::string> shell = Environment("SHELL");
  RunInteractive(shell && !shell->empty() ? *shell : "/bin/sh");
}

bool Machine::KeyboardHelperPresent() const {
  std::optional<std::string> helper = Environment(kKeyboardHelperEnvironment);
  if (!helper || helper->empty()) return false;
  struct stat st;
  return ::stat(helper->c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(helper->c_str(), X_OK) == 0;
}

void Machine::CallKeyboardHelper() {
  if (!KeyboardHelperPresent()) return;
  RunInteractive(*Environment(kKeyboardHelperEnvironment));
}

}  // namespace glrate::platform
