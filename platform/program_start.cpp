#include "platform/program_start.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_name.h"
#include "platform/headless.h"
#include "platform/runtime_error.h"

extern char** environ;

namespace glrate::platform {

namespace {

constexpr std::string_view kMagic = "GLRATEIMG1";

void PutWord(std::string& out, std::uint32_t n) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, std::string_view text) {
  PutWord(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

bool TakeWord(std::string_view& in, std::uint32_t& n) {
  if (in.size() < 4) return false;
  n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(4);
  return true;
}

bool TakeText(std::string_view& in, std::string& text) {
  std::uint32_t n;
  if (!TakeWord(in, n) || in.size() < n) return false;
  text.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

int StartError(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return err::kFileNotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ETXTBSY:
      return err::kPermissionDenied;
    default:
      return err::kPathFileAccessError;
  }
}

void SetCloseOnExec(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC));
}

// Nothing but what is handed on may reach the next program: every other
// descriptor, whoever opened it, is closed by the start.
void CloseOthersOnExec(const std::vector<int>& kept) {
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  for (int fd : kept) SetCloseOnExec(fd, false);
}

// The key script and screen log of a headless session go on in every program.
std::vector<int> SessionDescriptors() {
  std::vector<int> kept;
  for (const char* variable : {kKeysDescriptorEnvironment, kScreenLogDescriptorEnvironment}) {
    if (const char* fd = std::getenv(variable)) kept.push_back(std::atoi(fd));
  }
  return kept;
}

[[noreturn]] void Exec(const std::string& path, std::source_location where) {
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execve(path.c_str(), argv, environ);
  Raise(StartError(errno), where);
}

}  // namespace

std::string EncodeStartImage(const StartImage& image) {
  std::string out(kMagic);
  PutText(out, image.block);
  PutText(out, image.textPool);
  PutText(out, image.console);
  PutText(out, image.keyboard);
  PutWord(out, static_cast<std::uint32_t>(image.channels.size()));
  for (const ChannelEntry& ch : image.channels) {
    PutWord(out, static_cast<std::uint32_t>(ch.number));
    PutWord(out, static_cast<std::uint32_t>(ch.kind));
    PutWord(out, static_cast<std::uint32_t>(ch.descriptor));
    PutWord(out, static_cast<std::uint32_t>(ch.recordLength));
    PutWord(out, static_cast<std::uint32_t>(ch.access));
    PutText(out, ch.path);
  }
  return out;
}

std::optional<StartImage> DecodeStartImage(std::string_view in) {
  if (in.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  in.remove_prefix(kMagic.size());
  StartImage image;
  std::uint32_t count;
  if (!TakeText(in, image.block) || !TakeText(in, image.textPool) || !TakeText(in, image.console) ||
      !TakeText(in, image.keyboard) || !TakeWord(in, count)) {
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    ChannelEntry ch;
    std::uint32_t number, kind, descriptor, length, access;
    if (!TakeWord(in, number) || !TakeWord(in, kind) || !TakeWord(in, descriptor) ||
        !TakeWord(in, length) || !TakeWord(in, access) || !TakeText(in, ch.path)) {
      return std::nullopt;
    }
    if (kind > static_cast<std::uint32_t>(ChannelKind::kPrinter) ||
        access > static_cast<std::uint32_t>(Access::kReadWrite)) {
      return std::nullopt;
    }
    ch.number = static_cast<int>(number);
    ch.kind = static_cast<ChannelKind>(kind);
    ch.descriptor = static_cast<int>(descriptor);
    ch.recordLength = static_cast<int>(length);
    ch.access = static_cast<Access>(access);
    image.channels.push_back(std::move(ch));
  }
  if (!in.empty()) return std::nullopt;
  return image;
}

std::string ResolveProgram(std::string_view name, std::source_location where) {
  std::size_t end = name.find_last_not_of(' ');
  std::size_t begin = name.find_first_not_of(' ');
  std::string_view trimmed = end == std::string_view::npos ? std::string_view{} : name.substr(begin, end - begin + 1);
  constexpr std::string_view kExe = ".EXE";
  if (trimmed.size() > kExe.size() && EqualsIgnoringCase(trimmed.substr(trimmed.size() - kExe.size()), kExe)) {
    trimmed.remove_suffix(kExe.size());
  }
  if (trimmed.empty()) Raise(err::kFileNotFound, where);
  std::string path = ResolveDosName(trimmed);
  // A bare name is a program of the current directory, never one found on PATH.
  if (path.find('/') == std::string::npos) path = "./" + path;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) Raise(StartError(errno), where);
  if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) Raise(err::kPermissionDenied, where);
  return path;
}

void ExecInPlace(const std::string& path, const StartImage& image, std::source_location where) {
  std::string bytes = EncodeStartImage(image);
  int fd = ::memfd_create("glrate-handover", 0);
  if (fd < 0) Raise(err::kTooManyFiles, where);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      Raise(err::kDiskFull, where);
    }
    done += static_cast<std::size_t>(n);
  }
  std::vector<int> kept = SessionDescriptors();
  kept.push_back(fd);
  for (const ChannelEntry& ch : image.channels) kept.push_back(ch.descriptor);
  CloseOthersOnExec(kept);
  ::setenv(kHandOverEnvironment, std::to_string(fd).c_str(), 1);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execve(path.c_str(), argv, environ);
  int failure = errno;
  ::unsetenv(kHandOverEnvironment);
  for (const ChannelEntry& ch : image.channels) SetCloseOnExec(ch.descriptor, true);
  ::close(fd);
  Raise(StartError(failure), where);
}

void ExecFresh(const std::string& path, std::source_location where) {
  ::unsetenv(kHandOverEnvironment);
  CloseOthersOnExec(SessionDescriptors());
  Exec(path, where);
}

std::optional<StartImage> ReceiveStartImage() {
  const char* text = std::getenv(kHandOverEnvironment);
  if (text == nullptr) return std::nullopt;
  int fd = std::atoi(text);
  ::unsetenv(kHandOverEnvironment);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != bytes.size()) return std::nullopt;
  return DecodeStartImage(bytes);
}

}  // namespace glrate::platform
