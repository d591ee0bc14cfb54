#include "rating/record_fields.h"

#include "platform/mbf.h"
#include "platform/runtime_error.h"

namespace glrate::rating {

namespace {

const unsigned char* Field(std::string_view text, long long position, long long width) {
  if (position < 1 || position + width - 1 > static_cast<long long>(text.size())) {
    platform::Raise(platform::err::kIllegalFunctionCall);
  }
  return reinterpret_cast<const unsigned char*>(text.data()) + static_cast<std::size_t>(position - 1);
}

}  // namespace

std::int16_t WordAt(std::string_view text, long long position) { return platform::ReadLe16(Field(text, position, 2)); }

float SingleAt(std::string_view text, long long position) { return platform::MbfToFloat(Field(text, position, 4)); }

unsigned char ByteAt(std::string_view text, long long position) { return *Field(text, position, 1); }

}  // namespace glrate::rating
