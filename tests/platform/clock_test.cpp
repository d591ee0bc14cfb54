#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace glrate::platform {
namespace {

class ClockTest : public testing::Test {
 protected:
  void TearDown() override { Clock::SetForTesting(std::nullopt); }
};

// Built from local calendar fields, so the texts do not depend on the zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

TEST_F(ClockTest, FixedTimeGivesBasicTexts) {
  const struct {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  } kCases[] = {
      {2024, 2, 29, 7, 5, 9, "02-29-2024", "07:05:09"},
      {1999, 12, 31, 23, 59, 59, "12-31-1999", "23:59:59"},
      {2000, 1, 1, 12, 0, 0, "01-01-2000", "12:00:00"},
      {2031, 10, 17, 16, 42, 30, "10-17-2031", "16:42:30"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    Clock::SetForTesting(LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second));
    EXPECT_EQ(Clock::DateText(), c.date);
    EXPECT_EQ(Clock::TimeText(), c.time);
  }
}

std::string Format(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

TEST_F(ClockTest, UnsetClockReadsTheSystemTime) {
  Clock::SetForTesting(LocalTime(2000, 1, 1, 12, 0, 0));
  Clock::SetForTesting(std::nullopt);
  const std::time_t before = std::time(nullptr);
  const std::string date = Clock::DateText();
  const std::string time = Clock::TimeText();
  const std::time_t after = std::time(nullptr);
  std::vector<std::string> dates, times;
  for (std::time_t t = before; t <= after; ++t) {
    dates.push_back(Format(t, "%m-%d-%Y"));
    times.push_back(Format(t, "%H:%M:%S"));
  }
  EXPECT_THAT(dates, testing::Contains(date));
  EXPECT_THAT(times, testing::Contains(time));
}

}  // namespace
}  // namespace glrate::platform

namespace glrate::platform {
namespace {

// A whole run's clock from the environment: the texts are the set ones; a
// malformed value lets the clock run (the system's year is not 1901).
TEST(ClockEnvironmentTest, TheEnvironmentSetsTheDateAndTime) {
  ::setenv(kClockEnvironment, "1995-06-15 09:30:05", 1);
  EXPECT_EQ(Clock::DateText(), "06-15-1995");
  EXPECT_EQ(Clock::TimeText(), "09:30:05");
  ::setenv(kClockEnvironment, "1901-06-15", 1);
  EXPECT_NE(Clock::DateText().substr(6), "1901");
  ::unsetenv(kClockEnvironment);
}

}  // namespace
}  // namespace glrate::platform
