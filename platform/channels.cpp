#include "platform/channels.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/dos_name.h"
#include "platform/runtime_error.h"

extern char** environ;

namespace glrate::platform {

namespace {

constexpr int kMaxRecordLength = 32767;
constexpr long long kMaxRecordNumber = INT_MAX;
constexpr int kPrintZoneWidth = 14;
constexpr int kPrinterWidth = 80;
constexpr std::string_view kLineEnd = "\r\n";

bool IsDevice(std::string_view name, const char* device) { return EqualsIgnoringCase(name, device); }

bool ParentMissing(std::string_view path) {
  std::filesystem::path parent = std::filesystem::path(std::string(path)).parent_path();
  if (parent.empty()) return false;
  std::error_code ec;
  return !std::filesystem::is_directory(parent, ec);
}

[[noreturn]] void RaiseErrno(int error_number, std::string_view path,
                             std::source_location where = std::source_location::current()) {
  throw RuntimeError(ErrorFromErrno(error_number, path), where);
}

}  // namespace

int ErrorFromErrno(int error_number, std::string_view path) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return err::kPermissionDenied;
    case ENOMEDIUM:
    case ENXIO:
    case ESTALE:
    case EHOSTDOWN:
    case ETIMEDOUT:
      return err::kDiskNotReady;
    case EIO:
      return err::kDiskMediaError;
    case ENOENT:
      return ParentMissing(path) ? err::kPathNotFound : err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
      return err::kBadFileName;
    case EMFILE:
    case ENFILE:
      return err::kTooManyFiles;
    case EISDIR:
      return err::kPathFileAccessError;
    case EBADF:
      return err::kBadFileNumber;
    case EEXIST:
      return err::kFileAlreadyExists;
    default:
      return err::kDeviceIoError;
  }
}

struct Channels::Channel {
  int number = 0;
  ChannelKind kind = ChannelKind::kRandom;
  int fd = -1;
  std::string path;
  int recordLength = 0;
  Access access = Access::kReadOnly;
  pid_t printer = -1;
  int column = 1;  // where the next byte prints, for files and the printer
};

Channels::Channels() = default;

Channels::~Channels() { CloseAll(); }

Channels::Channel& Channels::Slot(int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) Raise(err::kBadFileNumber);
  if (!table_[channel]) Raise(err::kBadFileNumber);
  return *table_[channel];
}

Channels::Channel& Channels::OpenSlot(int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) Raise(err::kBadFileNumber);
  if (table_[channel]) Raise(err::kFileAlreadyOpen);
  faults_.Check(FaultKind::kOpen);
  table_[channel] = std::make_unique<Channel>();
  table_[channel]->number = channel;
  return *table_[channel];
}

void Channels::OpenRandom(int channel, std::string_view name, int recordLength, Access access,
                          Missing missing) {
  if (recordLength < 1 || recordLength > kMaxRecordLength) Raise(err::kIllegalFunctionCall);
  if (IsDevice(name, kScreenDevice) || IsDevice(name, kPrinterDevice)) Raise(err::kBadFileMode);
  if (channel < kFirstChannel || channel > kLastChannel) Raise(err::kBadFileNumber);
  if (table_[channel]) Raise(err::kFileAlreadyOpen);
  faults_.Check(FaultKind::kOpen);

  int flags = (access == Access::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  if (missing == Missing::kCreate) flags |= O_CREAT;
  if (missing == Missing::kCreateNew) flags |= O_CREAT | O_EXCL;
  std::string path;
  int fd = -1;
  if ((flags & O_CREAT) == 0) {
    // The exact name, when it exists, is the one ResolveDosName would give:
    // try it first, and look for another case only when it is missing. The
    // rate lookups open their files once per entry.
    const std::size_t end = name.find_last_not_of(' ');
    path.assign(end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1));
    fd = path.empty() ? -1 : ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno != ENOENT) RaiseErrno(errno, path);
  }
  if (fd < 0) {
    path = ResolveDosName(name);
    fd = ::open(path.c_str(), flags, 0666);
  }
  if (fd < 0) RaiseErrno(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    Raise(err::kPathFileAccessError);
  }
  auto slot = std::make_unique<Channel>();
  slot->number = channel;
  slot->kind = ChannelKind::kRandom;
  slot->fd = fd;
  slot->path = std::move(path);
  slot->recordLength = recordLength;
  slot->access = access;
  table_[channel] = std::move(slot);
}

void Channels::OpenOutput(int channel, std::string_view name) { OpenSequential(channel, name, false); }

void Channels::OpenAppend(int channel, std::string_view name) { OpenSequential(channel, name, true); }

void Channels::OpenSequential(int channel, std::string_view name, bool append) {
  if (channel < kFirstChannel || channel > kLastChannel) Raise(err::kBadFileNumber);
  if (table_[channel]) Raise(err::kFileAlreadyOpen);

  if (IsDevice(name, kScreenDevice)) {
    if (console_ == nullptr) Raise(err::kDeviceUnavailable);
    Channel& ch = OpenSlot(channel);
    ch.kind = ChannelKind::kScreen;
    ch.path = kScreenDevice;
    return;
  }

  if (IsDevice(name, kPrinterDevice)) {
    faults_.Check(FaultKind::kPrinter);
    const char* command = std::getenv(kPrinterEnvironment);
    if (command == nullptr || *command == '\0') command = "lp";
    // A printer that went away must be "not ready", not the end of the program.
    ::signal(SIGPIPE, SIG_IGN);
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) Raise(err::kDeviceFault);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    // The print command's own chatter ("request id is ...") must not land on
    // the user's screen.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    if (rc != 0) {
      ::close(pipe_fds[1]);
      Raise(err::kDeviceFault);
    }
    auto slot = std::make_unique<Channel>();
    slot->number = channel;
    slot->kind = ChannelKind::kPrinter;
    slot->fd = pipe_fds[1];
    slot->path = kPrinterDevice;
    slot->access = Access::kReadWrite;
    slot->printer = pid;
    table_[channel] = std::move(slot);
    return;
  }

  faults_.Check(FaultKind::kOpen);
  std::string path = ResolveDosName(name);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) RaiseErrno(errno, path);
  auto slot = std::make_unique<Channel>();
  slot->number = channel;
  slot->kind = ChannelKind::kOutput;
  slot->fd = fd;
  slot->path = std::move(path);
  slot->access = Access::kReadWrite;
  table_[channel] = std::move(slot);
}

std::string Channels::Get(int channel, long long record) {
  Channel& ch = Slot(channel);
  if (ch.kind != ChannelKind::kRandom) Raise(err::kBadFileMode);
  if (record < 1 || record > kMaxRecordNumber) Raise(err::kBadRecordNumber);
  faults_.Check(FaultKind::kRead);
  std::string buffer(ch.recordLength, '\0');
  off_t offset = static_cast<off_t>(record - 1) * ch.recordLength;
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::pread(ch.fd, buffer.data() + done, buffer.size() - done, offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno, ch.path);
    }
    if (n == 0) break;  // the rest of the record lies past the end: NUL bytes
    done += static_cast<std::size_t>(n);
  }
  return buffer;
}

void Channels::Put(int channel, long long record, std::string_view bytes) {
  Channel& ch = Slot(channel);
  if (ch.kind != ChannelKind::kRandom) Raise(err::kBadFileMode);
  if (ch.access == Access::kReadOnly) Raise(err::kPathFileAccessError);
  if (record < 1 || record > kMaxRecordNumber) Raise(err::kBadRecordNumber);
  if (bytes.size() > static_cast<std::size_t>(ch.recordLength)) Raise(err::kFieldOverflow);
  faults_.Check(FaultKind::kWrite);
  std::string padded;
  if (bytes.size() < static_cast<std::size_t>(ch.recordLength)) {
    padded.assign(bytes);
    padded.resize(ch.recordLength, '\0');
    bytes = padded;
  }
  off_t offset = static_cast<off_t>(record - 1) * ch.recordLength;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(ch.fd, bytes.data() + done, bytes.size() - done, offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno, ch.path);
    }
    done += static_cast<std::size_t>(n);
  }
}

long long Channels::Length(int channel) {
  Channel& ch = Slot(channel);
  if (ch.kind == ChannelKind::kScreen || ch.kind == ChannelKind::kPrinter) Raise(err::kBadFileMode);
  struct stat st;
  if (::fstat(ch.fd, &st) != 0) RaiseErrno(errno, ch.path);
  return st.st_size;
}

void Channels::Emit(Channel& ch, std::string_view bytes) {
  if (ch.kind == ChannelKind::kScreen) {
    console_->Print(bytes);
    return;
  }
  std::string wrapped;
  if (ch.kind == ChannelKind::kPrinter) {
    // The printer breaks a line that runs past its width by itself.
    for (char c : bytes) {
      if (c != '\r' && c != '\n' && ch.column > kPrinterWidth) {
        wrapped += kLineEnd;
        ch.column = 1;
      }
      wrapped += c;
      ch.column = c == '\r' ? 1 : (c == '\n' ? ch.column : ch.column + 1);
    }
    bytes = wrapped;
    faults_.Check(FaultKind::kPrinter);
  } else {
    for (char c : bytes) ch.column = c == '\r' ? 1 : (c == '\n' ? ch.column : ch.column + 1);
    faults_.Check(FaultKind::kWrite);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(ch.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (ch.kind == ChannelKind::kPrinter) Raise(err::kDeviceFault);
      RaiseErrno(errno, ch.path);
    }
    done += static_cast<std::size_t>(n);
  }
}

void Channels::Print(int channel, std::string_view bytes) {
  Channel& ch = Slot(channel);
  if (ch.kind == ChannelKind::kRandom) Raise(err::kBadFileMode);
  Emit(ch, bytes);
}

void Channels::PrintLine(int channel, std::string_view bytes) {
  Channel& ch = Slot(channel);
  if (ch.kind == ChannelKind::kRandom) Raise(err::kBadFileMode);
  if (ch.kind == ChannelKind::kScreen) {
    console_->Print(bytes);
    console_->NewLine();
    return;
  }
  std::string line(bytes);
  line += kLineEnd;
  Emit(ch, line);
}

int Channels::Column(int channel) {
  Channel& ch = Slot(channel);
  if (ch.kind == ChannelKind::kRandom) Raise(err::kBadFileMode);
  return ch.kind == ChannelKind::kScreen ? console_->Column() : ch.column;
}

void Channels::Tab(int channel, int column) {
  if (column < 1) column = 1;
  int now = Column(channel);
  if (now > column) {
    PrintLine(channel);
    now = 1;
  }
  if (column > now) Print(channel, std::string(column - now, ' '));
}

void Channels::NextZone(int channel) {
  int now = Column(channel);
  int next = ((now - 1) / kPrintZoneWidth + 1) * kPrintZoneWidth + 1;
  Channel& ch = Slot(channel);
  bool has_width = ch.kind == ChannelKind::kScreen || ch.kind == ChannelKind::kPrinter;
  if (has_width && next > kPrinterWidth) {
    PrintLine(channel);
    return;
  }
  Print(channel, std::string(next - now, ' '));
}

void Channels::CloseChannel(Channel& ch, bool report) {
  std::unique_ptr<Channel> owned = std::move(table_[ch.number]);
  if (owned->kind == ChannelKind::kScreen) return;
  int close_rc = ::close(owned->fd);
  int close_errno = errno;
  if (owned->kind == ChannelKind::kPrinter) {
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(owned->printer, &status, 0);
    } while (waited < 0 && errno == EINTR);
    bool printed = waited == owned->printer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (report) {
      faults_.Check(FaultKind::kPrinter);
      if (!printed || close_rc != 0) Raise(err::kDeviceFault);
    }
    return;
  }
  if (report && close_rc != 0 && close_errno != EINTR) RaiseErrno(close_errno, owned->path);
}

void Channels::Close(int channel) { CloseChannel(Slot(channel), true); }

void Channels::CloseAll() { CloseAllExcept({}); }

void Channels::CloseAllExcept(std::initializer_list<int> kept) {
  for (int n = kFirstChannel; n <= kLastChannel; ++n) {
    if (!table_[n]) continue;
    bool keep = false;
    for (int k : kept) keep = keep || k == n;
    if (!keep) CloseChannel(*table_[n], false);
  }
}

void Channels::Delete(std::string_view name) {
  std::string path = ResolveDosName(name);
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) RaiseErrno(errno, path);
  for (const auto& ch : table_) {
    struct stat held;
    if (ch && ch->fd >= 0 && ::fstat(ch->fd, &held) == 0 && held.st_dev == target.st_dev &&
        held.st_ino == target.st_ino) {
      Raise(err::kFileAlreadyOpen);
    }
  }
  if (S_ISDIR(target.st_mode)) Raise(err::kPathFileAccessError);
  if (::unlink(path.c_str()) != 0) RaiseErrno(errno, path);
}

int Channels::FreeChannel() const {
  for (int n = kFirstChannel; n <= kLastChannel; ++n) {
    if (!table_[n]) return n;
  }
  Raise(err::kTooManyFiles);
}

bool Channels::IsOpen(int channel) const {
  return channel >= kFirstChannel && channel <= kLastChannel && table_[channel] != nullptr;
}

std::vector<ChannelEntry> Channels::Table() const {
  std::vector<ChannelEntry> entries;
  for (const auto& ch : table_) {
    if (!ch) continue;
    entries.push_back({ch->number, ch->kind, ch->fd, ch->path, ch->recordLength, ch->access});
  }
  return entries;
}

void Channels::Adopt(const ChannelEntry& entry) {
  if (entry.kind != ChannelKind::kRandom && entry.kind != ChannelKind::kOutput) Raise(err::kBadFileMode);
  if (entry.number < kFirstChannel || entry.number > kLastChannel) Raise(err::kBadFileNumber);
  if (table_[entry.number]) Raise(err::kFileAlreadyOpen);
  int flags = ::fcntl(entry.descriptor, F_GETFD);
  if (flags < 0) Raise(err::kBadFileNumber);
  ::fcntl(entry.descriptor, F_SETFD, flags | FD_CLOEXEC);
  auto slot = std::make_unique<Channel>();
  slot->number = entry.number;
  slot->kind = entry.kind;
  slot->fd = entry.descriptor;
  slot->path = entry.path;
  slot->recordLength = entry.recordLength;
  slot->access = entry.access;
  table_[entry.number] = std::move(slot);
}

}  // namespace glrate::platform
