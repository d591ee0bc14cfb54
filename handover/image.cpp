/*
 * Holds a program's data as one block of bytes laid out by a Layout, with the strings kept in a
 * separate pool. A text member is a four-byte slot in the block, its length and then a handle,
 * which is the pool position counted from 1, or 0 for a text never set. Access by name goes
 * through Position, which turns member and indices into a byte position. Adopt rebuilds an image
 * from raw bytes and an encoded pool after checking that the two agree; EncodePool writes the form
 * it reads.
 */
#include "handover/image.h"

#include <cstring>
#include <span>
#include <set>

#include "platform/runtime_error.h"

namespace glrate::handover {

namespace {

using platform::Raise;
namespace err = platform::err;

// The largest signed 16-bit number, so a length always fits its slot word.
constexpr std::size_t kTextLimit = 32767;
constexpr int kHandleOffset = 2;

// Low byte first: 0x34 0x12 gives 0x1234. The casts to unsigned char keep a byte such as 0xFF from
// spreading its sign into the high byte. The position is not checked here, so callers do that
// first.
std::uint16_t Word(const std::string& bytes, int position) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[position]) |
                                    (static_cast<unsigned char>(bytes[position + 1]) << 8));
}

void PutWord(std::string& bytes, int position, std::uint16_t value) {
  bytes[position] = static_cast<char>(value & 0xFF);
  bytes[position + 1] = static_cast<char>(value >> 8);
}

// Static, because TextAt returns a reference that must outlive the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// The layout that extends this one by members at its end only, of the given
// size: a block of it may reach a program of the shorter layout.
bool ExtendsByTrailingMembers(const Layout& shorter, const Layout& longer) {
  // Equal sizes are no extension; TakesBlockOf accepts the same layout by its address instead.
  if (longer.Size() <= shorter.Size()) return false;
  for (const Member& member : shorter.Members()) {
    const Member* same = longer.Find(member.name);
    if (same == nullptr || same->position != member.position || same->Size() != member.Size()) return false;
  }
  // An added member must start at or after the old end: with a shorter layout of 100 bytes,
  // position 100 passes and 96 fails.
  for (const Member& member : longer.Members()) {
    if (shorter.Find(member.name) == nullptr && member.position < shorter.Size()) return false;
  }
  return true;
}

}  // namespace

// Works one way only: a program of the shorter layout takes the longer block, not the reverse.
bool TakesBlockOf(const Layout& program, const Layout& block) {
  return &program == &block || ExtendsByTrailingMembers(program, block);
}

// With all bytes zero, numbers start at 0 and each text slot has handle 0, which reads as empty.
Image::Image(const Layout& layout) : layout_(&layout), bytes_(layout.Size(), '\0') {}

std::optional<Image> Image::Adopt(const Layout& layout, std::string bytes, std::string_view pool,
                                  std::string* why) {
  auto refuse = [&](std::string reason) -> std::optional<Image> {
    if (why != nullptr) *why = std::move(reason);
    return std::nullopt;
  };
  // A block of another size passes only if a known layout of exactly that size extends this one.
  // It is therefore never shorter than this layout, which the slot reads below rely on.
  if (static_cast<int>(bytes.size()) != layout.Size()) {
    bool extended = false;
    for (const Layout* other : Layout::All()) {
      extended = extended || (other->Size() == static_cast<int>(bytes.size()) && ExtendsByTrailingMembers(layout, *other));
    }
    if (!extended) {
      return refuse("a block of " + std::to_string(bytes.size()) + " bytes is not of the " +
                    std::string(layout.Name()) + " layout (" + std::to_string(layout.Size()) + " bytes)");
    }
  }

  std::vector<std::string> texts;
  std::string_view in = pool;
  // Reads four bytes, low byte first, and moves past them. The pool is a count, then a length and
  // the bytes of each text, so one text AB takes 4 + 4 + 2 = 10 bytes.
  auto take_word = [&](std::uint32_t& n) {
    if (in.size() < 4) return false;
    n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(4);
    return true;
  };
  std::uint32_t count;
  if (!take_word(count)) return refuse("the text pool is damaged");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length;
    // The remaining size is compared before the text is cut out, so a false length is refused
    // rather than giving a shortened text.
    if (!take_word(length) || in.size() < length || length > kTextLimit) return refuse("the text pool is damaged");
    texts.emplace_back(in.substr(0, length));
    in.remove_prefix(length);
  }
  if (!in.empty()) return refuse("the text pool is damaged");

  std::set<std::uint16_t> used;
  for (const Member& member : layout.Members()) {
    if (member.kind != Kind::kText) continue;
    for (int e = 0; e < member.Elements(); ++e) {
      int slot = member.position + e * ElementSize(Kind::kText);
      std::uint16_t length = Word(bytes, slot);
      std::uint16_t handle = Word(bytes, slot + kHandleOffset);
      // Handle 0 must have length 0. Any other must lie in the pool, match its text's length and
      // be used once: with a shared handle, setting one text would change the other and leave its
      // length word stale. The range test has to come before the pool is indexed.
      bool sound = handle == 0 ? length == 0
                               : handle <= texts.size() && texts[handle - 1].size() == length &&
                                     used.insert(handle).second;
      if (!sound) {
        return refuse("the text " + std::string(member.name) + " (element " + std::to_string(e) +
                      ") does not match the text pool");
      }
    }
  }
  Image image(layout);
  image.bytes_ = std::move(bytes);
  image.pool_ = std::move(texts);
  return image;
}

// The texts go out in pool order, since the handles in the block are positions in it.
std::string Image::EncodePool() const {
  std::string out;
  auto put_word = [&](std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  };
  put_word(static_cast<std::uint32_t>(pool_.size()));
  for (const std::string& text : pool_) {
    put_word(static_cast<std::uint32_t>(text.size()));
    out += text;
  }
  return out;
}

// The reference points into the pool, so it should not be kept across a SetTextAt, which may add a
// text and move the others.
const std::string& Image::TextAt(int position) const {
  Check(position, 4);
  std::uint16_t handle = Word(bytes_, position + kHandleOffset);
  if (handle == 0) return EmptyText();
  // A place that holds no text slot (a damaged table of places) must not
  // reach outside the pool.
  if (handle > pool_.size()) Raise(err::kSubscriptOutOfRange);
  return pool_[handle - 1];
}

void Image::SetTextAt(int position, std::string_view text) {
  Check(position, 4);
  if (text.size() > kTextLimit) Raise(err::kStringTooLong);
  std::uint16_t handle = Word(bytes_, position + kHandleOffset);
  if (handle > pool_.size()) Raise(err::kSubscriptOutOfRange);
  // The first text set in a slot gets a new pool place, and the handle is the pool size after
  // adding, so it starts at 1. Later texts reuse the place, even an empty one. Handles are 16-bit,
  // hence the limit of 0xFFFF.
  if (handle == 0) {
    if (pool_.size() >= 0xFFFF) Raise(err::kOutOfStringSpace);
    pool_.emplace_back(text);
    handle = static_cast<std::uint16_t>(pool_.size());
    PutWord(bytes_, position + kHandleOffset, handle);
  } else {
    pool_[handle - 1].assign(text);
  }
  // Updated on both paths, because Adopt refuses a block whose length words differ from the pool.
  PutWord(bytes_, position, static_cast<std::uint16_t>(text.size()));
}

void Image::RaiseOutOfRange() { Raise(err::kSubscriptOutOfRange); }

// The kind must match exactly, so a real cannot be read as an integer. A text member at position
// 20 has its element 3 at 20 + 3 * 4 = 32.
int Image::Position(std::string_view member, std::initializer_list<int> indices, Kind kind) const {
  const Member& m = layout_->At(member);
  if (m.kind != kind) Raise(err::kTypeMismatch);
  const int element = m.ElementNumber(std::span<const int>(indices.begin(), indices.size()));
  if (element < 0) Raise(err::kSubscriptOutOfRange);
  return m.position + element * ElementSize(m.kind);
}

std::int16_t Image::Int(std::string_view member, std::initializer_list<int> indices) const {
  return IntAt(Position(member, indices, Kind::kInteger));
}

void Image::SetInt(std::string_view member, std::initializer_list<int> indices, std::int16_t value) {
  SetIntAt(Position(member, indices, Kind::kInteger), value);
}

float Image::Real(std::string_view member, std::initializer_list<int> indices) const {
  return RealAt(Position(member, indices, Kind::kReal));
}

void Image::SetReal(std::string_view member, std::initializer_list<int> indices, float value) {
  SetRealAt(Position(member, indices, Kind::kReal), value);
}

const std::string& Image::Text(std::string_view member, std::initializer_list<int> indices) const {
  return TextAt(Position(member, indices, Kind::kText));
}

void Image::SetText(std::string_view member, std::initializer_list<int> indices, std::string_view text) {
  SetTextAt(Position(member, indices, Kind::kText), text);
}

}  // namespace glrate::handover
