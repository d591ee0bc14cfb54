// The date and time as the programs print them on worksheets and in file
// headers: DATE$ and TIME$ texts in local time.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace glrate::platform {

// The environment variable that sets the date and time for a whole run:
// "YYYY-MM-DD HH:MM:SS" (a malformed value lets the clock run).
inline constexpr const char* kClockEnvironment = "GLRATE_CLOCK";

class Clock {
 public:
  // DATE$: "MM-DD-YYYY".
  static std::string DateText();
  // TIME$: "HH:MM:SS", 24-hour.
  static std::string TimeText();

  // Stops the clock at a given moment so that printed output can be compared
  // byte for byte; nullopt lets it run again.
  static void SetForTesting(std::optional<std::time_t> fixed);
};

}  // namespace glrate::platform
