// Numbers read out of a record or a hit text by 1-based byte position, as
// CVI, CVS and ASC of a MID$ read them: a field that does not lie wholly in
// the text is error 5.
#pragma once

#include <cstdint>
#include <string_view>

namespace glrate::rating {

std::int16_t WordAt(std::string_view text, long long position);
float SingleAt(std::string_view text, long long position);
unsigned char ByteAt(std::string_view text, long long position);

}  // namespace glrate::rating
