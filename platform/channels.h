// Numbered channels as BASIC's file numbers: random files of fixed-length
// records, sequential output files, and the devices "SCRN:" and "LPT1:".
// Every file operation of the system goes through here, so that the rest of
// the code reads like the original and tests can fail any operation. An
// operation that fails raises its error at `where`, the caller's statement,
// so that the error screen names the line of the program that failed.
#pragma once

#include <array>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/faults.h"

namespace glrate::platform {

// Where "SCRN:" output goes: printing at the cursor in the current colour,
// exactly as the program's own screen output does.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void Print(std::string_view bytes) = 0;
  virtual void NewLine() = 0;
  // The cursor column, 1-based.
  virtual int Column() const = 0;
};

enum class Access { kReadOnly, kReadWrite };
// What an open does when the file is not there: error 53, create it, or
// create it and refuse a file that is there already (error 58), so that a
// new file never replaces one somebody else made in the meantime.
enum class Missing { kError, kCreate, kCreateNew };
enum class ChannelKind { kRandom, kOutput, kScreen, kPrinter };

inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 255;
inline constexpr const char* kScreenDevice = "SCRN:";
inline constexpr const char* kPrinterDevice = "LPT1:";
// The print command behind "LPT1:", run by the shell; "lp" when unset.
inline constexpr const char* kPrinterEnvironment = "GLRATE_PRINTER";

// One open channel as a program start hands it on.
struct ChannelEntry {
  int number = 0;
  ChannelKind kind = ChannelKind::kRandom;
  int descriptor = -1;
  std::string path;
  int recordLength = 0;
  Access access = Access::kReadOnly;
};

class Channels {
 public:
  Channels();
  ~Channels();  // closes every channel, reporting nothing
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // OPEN name FOR RANDOM: an existing file, or a new empty one where the
  // caller asks for it; a missing file is error 53 otherwise.
  void OpenRandom(int channel, std::string_view name, int recordLength, Access access,
                  Missing missing = Missing::kError, std::source_location where = std::source_location::current());
  // OPEN name FOR OUTPUT / FOR APPEND; the device names open the devices.
  void OpenOutput(int channel, std::string_view name, std::source_location where = std::source_location::current());
  void OpenAppend(int channel, std::string_view name, std::source_location where = std::source_location::current());

  // GET: the record's bytes; at or past the end of the file the record reads
  // as NUL bytes, and a partial last record is NUL-padded.
  std::string Get(int channel, long long record, std::source_location where = std::source_location::current());
  // PUT: the bytes NUL-padded to the record length (more bytes than the
  // record holds is error 50, as a field overflow); past the end the file
  // grows.
  void Put(int channel, long long record, std::string_view bytes,
           std::source_location where = std::source_location::current());
  // LOF: the file's length in bytes.
  long long Length(int channel, std::source_location where = std::source_location::current());

  // PRINT #: bytes as they are, and a line end (CR LF) after PrintLine.
  void Print(int channel, std::string_view bytes, std::source_location where = std::source_location::current());
  void PrintLine(int channel, std::string_view bytes = {},
                 std::source_location where = std::source_location::current());
  // TAB(n) and the comma's move to the next 14-column print zone.
  void Tab(int channel, int column, std::source_location where = std::source_location::current());
  void NextZone(int channel, std::source_location where = std::source_location::current());
  int Column(int channel, std::source_location where = std::source_location::current());

  void Close(int channel, std::source_location where = std::source_location::current());
  // Closes every channel; failures of the close itself are not reported, as
  // these run when the program gives up on what it was doing.
  void CloseAll();
  void CloseAllExcept(std::initializer_list<int> kept);

  // KILL: deletes a file that no channel holds open.
  void Delete(std::string_view name, std::source_location where = std::source_location::current());

  // FREEFILE: the lowest free channel number.
  int FreeChannel(std::source_location where = std::source_location::current()) const;
  bool IsOpen(int channel) const;

  // The open channels, for a start in place, and taking them over after one.
  std::vector<ChannelEntry> Table() const;
  void Adopt(const ChannelEntry& entry, std::source_location where = std::source_location::current());

  void SetConsole(ConsoleSink* console) { console_ = console; }
  FaultInjector& Faults() { return faults_; }

 private:
  struct Channel;
  Channel& Slot(int channel, std::source_location where);
  Channel& OpenSlot(int channel, std::source_location where);
  void OpenSequential(int channel, std::string_view name, bool append, std::source_location where);
  void Emit(Channel& ch, std::string_view bytes, std::source_location where);
  void CloseChannel(Channel& ch, bool report, std::source_location where);

  std::array<std::unique_ptr<Channel>, kLastChannel + 1> table_;
  ConsoleSink* console_ = nullptr;
  FaultInjector faults_;
};

// BASIC's error number for an operating-system failure on the named file.
int ErrorFromErrno(int error_number, std::string_view path);

}  // namespace glrate::platform
