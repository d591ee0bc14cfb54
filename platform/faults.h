// Fault injection for tests: makes the Nth operation of a kind fail with a
// chosen BASIC error, once or from then on, so that every failure path of the
// file and printer code can be reached without a full disk or a real printer.
#pragma once

#include <array>
#include <source_location>
#include <string_view>

namespace glrate::platform {

enum class FaultKind { kOpen, kRead, kWrite, kPrinter };
inline constexpr int kFaultKinds = 4;

// The environment variable a whole-program test sets, read at program start:
// a comma-separated list of KIND:N:ERROR, with a trailing "+" on ERROR for a
// fault that stays once reached; e.g. "write:3:61" or "open:2:70+,printer:1:25".
inline constexpr const char* kFaultEnvironment = "GLRATE_FAULT";

class FaultInjector {
 public:
  void Arm(FaultKind kind, int nth, int error, bool persistent = false);
  void Clear();

  // Parses a list in the environment syntax and arms it; false (and nothing
  // armed) when the text is malformed.
  bool Load(std::string_view faults);
  // Loads GLRATE_FAULT when set; a malformed value is reported on standard
  // error and ignored, so a typing slip in a test setup is seen, not hidden.
  void LoadFromEnvironment();

  // Counts one operation of the kind; raises the armed error when it is due,
  // as raised at `where`, the statement that asked for the operation.
  void Check(FaultKind kind, std::source_location where = std::source_location::current());

 private:
  struct Plan {
    int nth = 0;  // 0: not armed
    int error = 0;
    bool persistent = false;
    int count = 0;
  };
  std::array<Plan, kFaultKinds> plans_{};
};

}  // namespace glrate::platform
