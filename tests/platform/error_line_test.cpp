// Every platform call that can fail raises its error at the caller's
// statement, however deep in the platform the failure is found: the error
// screen names the line of the program, never one of the platform's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "platform/mbf.h"
#include "platform/print_using.h"
#include "platform/program_start.h"
#include "platform/runtime_error.h"

namespace glrate::platform {
namespace {

namespace fs = std::filesystem;

// Each statement stands on the line that __LINE__ gives beside it.
struct Statement {
  int line;
  int error;
  std::function<void()> run;
};

void ExpectRaisedAt(const Statement& s) {
  try {
    s.run();
    ADD_FAILURE() << "line " << s.line << ": nothing raised";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), s.error) << "line " << s.line;
    EXPECT_EQ(error.Line(), s.line) << "error " << error.Number();
    EXPECT_EQ(fs::path(error.File()).filename(), "error_line_test.cpp") << "line " << s.line;
  }
}

class ErrorLineTest : public ::testing::Test {
 protected:
  ErrorLineTest() {
    dir_ = fs::temp_directory_path() / ("glrate-error-line-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "DATA") << std::string(20, 'd');
  }
  ~ErrorLineTest() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(ErrorLineTest, ChannelErrorsNameTheCallersLine) {
  Channels ch;
  ch.OpenRandom(1, Path("DATA"), 10, Access::kReadOnly);
  ch.OpenOutput(2, Path("OUT"));
  ch.OpenRandom(4, Path("DATA"), 10, Access::kReadWrite);
  ChannelEntry screen;
  screen.number = 5;
  screen.kind = ChannelKind::kScreen;
  const Statement statements[] = {
      {__LINE__, err::kBadFileNumber, [&] { ch.Get(9, 1); }},  // found by the channel lookup
      {__LINE__, err::kBadRecordNumber, [&] { ch.Get(1, 0); }},
      {__LINE__, err::kBadFileMode, [&] { ch.Get(2, 1); }},
      {__LINE__, err::kPathFileAccessError, [&] { ch.Put(1, 1, "x"); }},
      {__LINE__, err::kFieldOverflow, [&] { ch.Put(4, 1, std::string(11, 'x')); }},
      {__LINE__, err::kFileNotFound, [&] { ch.OpenRandom(3, Path("NONE"), 10, Access::kReadOnly); }},  // errno
      {__LINE__, err::kFileAlreadyOpen, [&] { ch.OpenRandom(1, Path("DATA"), 10, Access::kReadOnly); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { ch.OpenRandom(3, Path("DATA"), 0, Access::kReadOnly); }},
      {__LINE__, err::kBadFileNumber, [&] { ch.OpenOutput(0, Path("OUT2")); }},
      {__LINE__, err::kPathNotFound, [&] { ch.OpenAppend(3, Path("NODIR/OUT")); }},
      {__LINE__, err::kDeviceUnavailable, [&] { ch.OpenOutput(3, kScreenDevice); }},  // the screen's slot
      {__LINE__, err::kBadFileNumber, [&] { ch.Length(9); }},
      {__LINE__, err::kBadFileMode, [&] { ch.Print(1, "x"); }},
      {__LINE__, err::kBadFileNumber, [&] { ch.PrintLine(9, "x"); }},
      {__LINE__, err::kBadFileMode, [&] { ch.Tab(1, 5); }},       // through Column
      {__LINE__, err::kBadFileNumber, [&] { ch.NextZone(9); }},  // through Column
      {__LINE__, err::kBadFileNumber, [&] { ch.Close(9); }},
      {__LINE__, err::kFileNotFound, [&] { ch.Delete(Path("NONE")); }},
      {__LINE__, err::kFileAlreadyOpen, [&] { ch.Delete(Path("DATA")); }},
      {__LINE__, err::kBadFileMode, [&] { ch.Adopt(screen); }},
  };
  for (const Statement& s : statements) ExpectRaisedAt(s);
}

TEST_F(ErrorLineTest, InjectedFaultsNameTheCallersLine) {
  Channels ch;
  ch.OpenRandom(1, Path("DATA"), 10, Access::kReadWrite);
  ch.OpenOutput(2, Path("OUT"));
  FaultInjector& faults = ch.Faults();
  faults.Arm(FaultKind::kRead, 1, err::kDiskNotReady);
  faults.Arm(FaultKind::kWrite, 1, err::kDiskFull, true);
  faults.Arm(FaultKind::kOpen, 1, err::kPermissionDenied, true);
  FaultInjector own;
  own.Arm(FaultKind::kPrinter, 1, err::kDeviceFault);
  const Statement statements[] = {
      {__LINE__, err::kDiskNotReady, [&] { ch.Get(1, 1); }},
      {__LINE__, err::kDiskFull, [&] { ch.Put(1, 1, "x"); }},
      {__LINE__, err::kDiskFull, [&] { ch.Print(2, "x"); }},       // the output's write
      {__LINE__, err::kDiskFull, [&] { ch.PrintLine(2, "x"); }},   // the same, with its line end
      {__LINE__, err::kDiskFull, [&] { ch.Tab(2, 5); }},           // the blanks it writes
      {__LINE__, err::kPermissionDenied, [&] { ch.OpenRandom(3, Path("DATA"), 10, Access::kReadOnly); }},
      {__LINE__, err::kPermissionDenied, [&] { ch.OpenAppend(3, Path("OUT")); }},
      {__LINE__, err::kDeviceFault, [&] { own.Check(FaultKind::kPrinter); }},
  };
  for (const Statement& s : statements) ExpectRaisedAt(s);
}

TEST_F(ErrorLineTest, ScreenAndKeyboardErrorsNameTheCallersLine) {
  Console console;
  Keyboard keyboard;  // no key source
  const Statement statements[] = {
      {__LINE__, err::kIllegalFunctionCall, [&] { console.Locate(26, 1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { console.Color(32); }},  // through the two-colour form
      {__LINE__, err::kIllegalFunctionCall, [&] { console.Color(7, 8); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { console.At(0, 1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { console.SetCell(1, 81, Cell{}); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { keyboard.SetSoftKey(11, "x"); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { keyboard.SoftKey(0); }},
      {__LINE__, err::kDeviceUnavailable, [&] { keyboard.WaitKey(); }},
      {__LINE__, err::kDeviceUnavailable, [&] { keyboard.ReadLine(console); }},
  };
  for (const Statement& s : statements) ExpectRaisedAt(s);
}

TEST_F(ErrorLineTest, NumberAndTextErrorsNameTheCallersLine) {
  const float inf = std::numeric_limits<float>::infinity();
  unsigned char four[4];
  const Statement statements[] = {
      {__LINE__, err::kOverflow, [&] { RoundToInteger(40000); }},
      {__LINE__, err::kOverflow, [&] { IntegerDivide(40000, 1); }},  // through RoundToInteger
      {__LINE__, err::kDivisionByZero, [&] { IntegerDivide(1, 0); }},
      {__LINE__, err::kOverflow, [&] { IntegerDivide(-32768, -1); }},  // through CheckedInt16
      {__LINE__, err::kDivisionByZero, [&] { Mod(1, 0.4); }},
      {__LINE__, err::kDivisionByZero, [&] { Divide(1.0, 0.0); }},
      {__LINE__, err::kOverflow, [&] { Divide(3e38f, 0.1f); }},
      {__LINE__, err::kOverflow, [&] { CheckedInt16(32768); }},
      {__LINE__, err::kOverflow, [&] { NumberText(inf); }},
      {__LINE__, err::kOverflow, [&] { DoubleNumberText(-inf); }},
      {__LINE__, err::kOverflow, [&] { PrintedNumber(inf); }},      // through NumberText
      {__LINE__, err::kOverflow, [&] { NumberTextTrimmed(inf); }},  // through NumberText
      {__LINE__, err::kOverflow, [&] { Val("1E400"); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Left("abc", -1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Right("abc", -1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Mid("abc", 0, 1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Mid("abc", 1, -1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Mid("abc", 0); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Instr(0, "abc", "b"); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { PadRight("abc", -1); }},  // through Space and String
      {__LINE__, err::kIllegalFunctionCall, [&] { PadLeft("abc", -1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { Space(-1); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { String(-1, 'x'); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { MbfToFloat(std::string_view("abc")); }},
      {__LINE__, err::kOverflow, [&] { FloatToMbf(inf); }},
      {__LINE__, err::kOverflow, [&] { FloatToMbf(inf, four); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { ReadLe16(std::string_view("a")); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { PrintUsing("", {UsingItem(1)}); }},
      {__LINE__, err::kIllegalFunctionCall, [&] { PrintUsing("abc", {UsingItem(1)}); }},
      {__LINE__, err::kTypeMismatch, [&] { FormatUsing("##", UsingItem(std::string("x"))); }},
  };
  for (const Statement& s : statements) ExpectRaisedAt(s);
}

TEST_F(ErrorLineTest, ProgramStartErrorsNameTheCallersLine) {
  const Statement statements[] = {
      {__LINE__, err::kFileNotFound, [&] { ResolveProgram("  "); }},
      {__LINE__, err::kFileNotFound, [&] { ResolveProgram(Path("NONE")); }},
      {__LINE__, err::kPermissionDenied, [&] { ResolveProgram(Path("DATA")); }},  // not executable
      {__LINE__, err::kFileNotFound, [&] { ExecFresh(Path("NONE")); }},
      {__LINE__, err::kFileNotFound, [&] { ExecInPlace(Path("NONE"), StartImage{}); }},
  };
  for (const Statement& s : statements) ExpectRaisedAt(s);
}

}  // namespace
}  // namespace glrate::platform
