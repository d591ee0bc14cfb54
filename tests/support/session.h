// Whole sessions for the tests: a real program of the suite run headless from
// a folder, on a key script, for a bounded time, with the screens it waited
// on and its standard error kept.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "handover/image.h"
#include "handover/layout.h"
#include "support/test_support.h"

namespace glrate::test_support {

inline constexpr auto kSessionLimit = std::chrono::seconds(30);

inline void Spit(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The screen's words with every run of blanks and line ends as one blank, so
// that a message reads the same however its rows were broken.
inline std::string Words(const std::string& screen) {
  std::string words;
  for (char c : screen) {
    bool blank = c == ' ' || c == '\n';
    if (!blank) words += c;
    else if (!words.empty() && words.back() != ' ') words += ' ';
  }
  return words;
}

struct Session {
  int status = -1;
  std::string screens;  // every screen the session waited on, in order
  std::string errors;   // standard error
  // The last screen shown before the session ended.
  std::string LastScreen() const {
    constexpr std::string_view kMark = "----- cursor";
    std::size_t end = screens.rfind(kMark);
    if (end == std::string::npos) return {};
    std::size_t previous = end == 0 ? std::string::npos : screens.rfind(kMark, end - 1);
    std::size_t begin = previous == std::string::npos ? 0 : screens.find('\n', previous) + 1;
    return screens.substr(begin, end - begin);
  }
};

// Waits for the child a bounded time; its exit status, or 128 + its signal.
inline int WaitBounded(pid_t pid) {
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + kSessionLimit;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the session did not end in time";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program from dir on the key script dir/keys, its screens logged to
// dir/screens and its standard error to dir/stderr. The environment keeps
// nothing of the test process's own session; env adds to it.
inline Session RunSession(const std::filesystem::path& dir, const std::string& program,
                          std::vector<std::string> args, const std::string& keys,
                          const std::map<std::string, std::string>& env = {}) {
  Spit(dir / "keys", keys);
  std::filesystem::remove(dir / "screens");
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    for (const char* name : {"GLRATE_KEYS_FD", "GLRATE_SCREEN_LOG_FD", "GLRATE_HANDOVER", "GLRATE_SUITE",
                             "GLRATE_FAULT", "GLRATE_PROBE_BUILD", "DEBUGVQ"}) {
      ::unsetenv(name);
    }
    ::setenv("GLRATE_KEYS", (dir / "keys").c_str(), 1);
    ::setenv("GLRATE_SCREEN_LOG", (dir / "screens").c_str(), 1);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  Session session;
  session.status = WaitBounded(pid);
  session.screens = Slurp(dir / "screens");
  session.errors = Slurp(dir / "stderr");
  return session;
}

// Replaces the one occurrence of from in text; a text with none or more
// than one is a failure of the test.
inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The sample suite's text for another build: its build line, the class-entry
// program it names, no secondColumnFlag where the build's block has none,
// and no worksheet where the sample's (ws18la) cannot take the build's block.
inline void UseSampleBuild(std::string& text, const std::string& build) {
  ReplaceOnce(text, "\nbuild = \"ce18la\"\n", "\nbuild = \"" + build + "\"\n");
  ReplaceOnce(text, "\n\"fileNames(2)\" = \"ce18la\"\n", "\n\"fileNames(2)\" = \"" + build + "\"\n");
  const handover::Layout* layout = handover::Layout::ForBuild(build);
  ASSERT_NE(layout, nullptr) << build;
  const auto drop = [&](const std::string& member) {
    const std::size_t at = text.find(member);
    ASSERT_NE(at, std::string::npos) << member;
    text.erase(at + 1, text.find('\n', at + 1) - at);
  };
  if (!layout->Find("secondColumnFlag")) drop("\nsecondColumnFlag = ");
  if (!handover::TakesBlockOf(*handover::Layout::ForBuild("ws18la"), *layout)) drop("\n\"fileNames(3)\" = ");
}

// Lays the sample data set out in dir with the glrate-sample program given;
// its exit status (0 when all went well).
inline int LayOutSample(const std::string& sample_program, const std::filesystem::path& dir) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open("/dev/null", O_WRONLY);
    if (out >= 0) ::dup2(out, 1);
    char* argv[] = {const_cast<char*>(sample_program.c_str()), const_cast<char*>(dir.c_str()), nullptr};
    ::execv(sample_program.c_str(), argv);
    ::_exit(121);
  }
  return WaitBounded(pid);
}

}  // namespace glrate::test_support
