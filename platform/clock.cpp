#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>

namespace glrate::platform {

namespace {

std::optional<std::time_t> fixed_time;

// A date and time set for a whole run, "YYYY-MM-DD HH:MM:SS", so that the
// pages a chain of program starts prints can be compared byte for byte.
bool SetTime(std::tm* out) {
  const char* text = std::getenv(kClockEnvironment);
  if (text == nullptr) return false;
  std::tm set{};
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &set.tm_year, &set.tm_mon, &set.tm_mday, &set.tm_hour, &set.tm_min,
                  &set.tm_sec) != 6) {
    return false;
  }
  set.tm_year -= 1900;
  set.tm_mon -= 1;
  *out = set;
  return true;
}

std::tm LocalNow() {
  if (std::tm set{}; !fixed_time && SetTime(&set)) return set;
  const std::time_t now = fixed_time ? *fixed_time : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::string Clock::DateText() {
  const std::tm now = LocalNow();
  char text[40];  // room for any int, to keep -Wformat-truncation quiet
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.tm_mon + 1, now.tm_mday,
                now.tm_year + 1900);
  return text;
}

std::string Clock::TimeText() {
  const std::tm now = LocalNow();
  char text[40];  // room for any int, to keep -Wformat-truncation quiet
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  return text;
}

void Clock::SetForTesting(std::optional<std::time_t> fixed) { fixed_time = fixed; }

}  // namespace glrate::platform
