// Pieces of a printed worksheet as the expected files of the tests write
// them: lines ended by CR LF and the page header line with its empty line.
#ifndef GLRATE_TESTS_SUPPORT_WORKSHEET_PAGES_H
#define GLRATE_TESTS_SUPPORT_WORKSHEET_PAGES_H

#include <initializer_list>
#include <string>

namespace glrate::test_support {

inline constexpr const char* kCrLf = "\r\n";

inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

// The page header: the four texts in fields of 22, 14, 2 and 9 (cut or
// padded), the date MM-DD-YY, the time HH:MM, then "  Page GL-" and the page
// number in two places; one empty line follows.
inline std::string PageHeader(const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, const std::string& date, const std::string& time, int page) {
  const auto field = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  };
  return field(text1, 22) + " " + field(text2, 14) + " " + field(text3, 2) + " " + field(text4, 9) + "  " + date +
         " " + time + "  Page GL-" + (page < 10 ? " " : "") + std::to_string(page) + kCrLf + kCrLf;
}

}  // namespace glrate::test_support

#endif  // GLRATE_TESTS_SUPPORT_WORKSHEET_PAGES_H
