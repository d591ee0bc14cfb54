// Program starts. A start in place replaces the running program by another
// that goes on with the same hand-over block, the same open files, the same
// screen and the same typed-ahead keys; a fresh start begins the next program
// with nothing but the environment.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channels.h"

namespace glrate::platform {

// Names the descriptor of the image a start in place leaves for the next
// program; unset after that program has taken it.
inline constexpr const char* kHandOverEnvironment = "GLRATE_HANDOVER";

// What travels with a start in place. The block and its text pool are bytes
// to this layer; the console and keyboard are their own saved images.
struct StartImage {
  std::string block;
  std::string textPool;
  std::string console;
  std::string keyboard;
  std::vector<ChannelEntry> channels;
};

std::string EncodeStartImage(const StartImage& image);
// Nothing when the bytes are not a whole image.
std::optional<StartImage> DecodeStartImage(std::string_view bytes);

// The executable a program name stands for: trimmed of blanks, a trailing
// ".EXE" dropped, matched in its directory without regard to case. A
// missing program is error 53, one that cannot be run error 70. Errors of
// starts are raised at `where`, the caller's statement.
std::string ResolveProgram(std::string_view name, std::source_location where = std::source_location::current());

// Replaces the process by the program with the image; the channels in the
// image stay open across it. Returns only by raising the error of a failed
// start, with every descriptor as it was.
void ExecInPlace(const std::string& path, const StartImage& image,
                 std::source_location where = std::source_location::current());
// Replaces the process by the program with no image.
void ExecFresh(const std::string& path, std::source_location where = std::source_location::current());

// Takes the image a start in place left, if there is one, and closes it.
std::optional<StartImage> ReceiveStartImage();

}  // namespace glrate::platform
