// The screen tables that a test's own block gives every program: what the
// titles, the prompts and the error screen read before anything else.
#pragma once

#include <cstdint>

#include "handover/image.h"

namespace glrate::test_support {

// Colours 0-5, the frame pieces, the three reply codes, the text slot
// offset, the first row of the work area and the standby text.
inline void SetScreenBasics(handover::Image& block) {
  const int colours[] = {7, 15, 11, 14, 10, 12};
  for (int i = 0; i < 6; ++i) block.SetInt("screenColors", {i}, static_cast<std::int16_t>(colours[i]));
  const char* frame[] = {"-", "|", "+", "+", "+", "+"};
  for (int i = 0; i < 6; ++i) block.SetText("framePieces", {i}, frame[i]);
  block.SetText("replyCodeF1", {}, "|1");
  block.SetText("replyCodeF2", {}, "|2");
  block.SetText("replyCodeF3", {}, "|3");
  block.SetInt("descriptorPointerOffset", {}, 2);
  block.SetInt("firstRow", {}, 6);
  block.SetText("substText", {16}, "Please Stand By");
}

}  // namespace glrate::test_support
