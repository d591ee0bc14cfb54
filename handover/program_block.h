// The block as a program of the system receives it and hands it on.
#pragma once

#include <functional>
#include <string_view>

#include "handover/image.h"
#include "platform/machine.h"

namespace glrate::handover {

// The block the previous program left, in this build's layout. A block the
// program cannot trust (no block, another layout, a damaged text pool) is
// refused with a message on standard error and exit status 2, before
// anything is read or written.
Image TakeBlock(platform::Machine& machine, const Layout& layout, std::string_view program);

// Starts the program in place with the block, the open files and the screen;
// returns only by raising the error of a start that failed.
void StartInPlace(platform::Machine& machine, std::string_view program, const Image& block);

// A build's main: the machine (a hand-over required), the block in the
// build's layout, then the program's run on them. A session that cannot
// start and a program's end come back as the exit status; the files still
// open are closed at an end.
int RunBuild(std::string_view program, const std::function<int(platform::Machine&, Image&)>& run);

}  // namespace glrate::handover
