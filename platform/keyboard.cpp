#include "platform/keyboard.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"
#include "platform/runtime_error.h"

namespace glrate::platform {

namespace key {
std::string Extended(unsigned char scan) { return std::string(1, '\0') + static_cast<char>(scan); }
}  // namespace key

namespace {

constexpr std::string_view kImageTag = "KEYS2";

bool IsExtended(const std::string& k) { return k.size() == 2 && k[0] == '\0'; }

unsigned char Scan(const std::string& k) { return static_cast<unsigned char>(k[1]); }

void PutLength(std::string& out, std::size_t n) {
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
}

bool TakeText(std::string_view& in, std::string& out) {
  if (in.size() < 2) return false;
  std::size_t n = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
  if (in.size() < 2 + n) return false;
  out.assign(in.substr(2, n));
  in.remove_prefix(2 + n);
  return true;
}

}  // namespace

void Keyboard::SetSource(KeySource* source) {
  source_ = source;
  GiveBackUnfinished();
}

void Keyboard::GiveBackUnfinished() {
  if (source_ != nullptr && !unfinished_.empty()) {
    source_->TakeUnfinished(unfinished_);
    unfinished_.clear();
  }
}

// A bound function key becomes its text at the front of the queue; an
// unbound one types nothing.
bool Keyboard::TypeOut() {
  const std::string& k = queue_.front();
  if (!IsExtended(k) || Scan(k) < key::kF1 || Scan(k) >= key::kF1 + kSoftKeys) return false;
  const std::string text = softKeys_[Scan(k) - key::kF1];
  queue_.pop_front();
  for (auto c = text.rbegin(); c != text.rend(); ++c) queue_.emplace_front(1, *c);
  return true;
}

std::string Keyboard::NextKey(std::source_location where) {
  for (;;) {
    if (queue_.empty()) {
      if (source_ == nullptr) Raise(err::kDeviceUnavailable, where);
      if (console_ != nullptr) console_->Paint();
      queue_.push_back(source_->WaitKey());
    }
    if (TypeOut()) continue;
    std::string k = std::move(queue_.front());
    queue_.pop_front();
    return k;
  }
}

std::string Keyboard::WaitKey(std::source_location where) { return NextKey(where); }

std::string Keyboard::PollKey() {
  for (;;) {
    if (queue_.empty()) {
      std::optional<std::string> typed = source_ != nullptr ? source_->PollKey() : std::nullopt;
      if (!typed) return {};
      queue_.push_back(std::move(*typed));
    }
    if (TypeOut()) continue;
    std::string k = std::move(queue_.front());
    queue_.pop_front();
    return k;
  }
}

void Keyboard::Discard() {
  queue_.clear();
  while (source_ != nullptr && source_->PollKey()) {
  }
}

void Keyboard::TakeTypeAhead() {
  while (source_ != nullptr && unfinished_.empty()) {
    std::optional<std::string> typed = source_->PollKeyBeforeStart(&unfinished_);
    if (!typed) break;
    queue_.push_back(std::move(*typed));
  }
}

std::string Keyboard::ReadLine(Console& console, std::source_location where) {
  const int start_row = console.Row();
  const int start_column = console.Column();
  // Room from the cursor to the end of row 24: the reply never scrolls.
  const int room_rows = start_row <= Console::kScrollRows ? Console::kScrollRows - start_row + 1 : 1;
  const std::size_t room = static_cast<std::size_t>(room_rows * Console::kColumns - (start_column - 1));
  const std::size_t limit = std::min(kLineLimit, room);

  auto place = [&](std::size_t i, int& row, int& column) {
    std::size_t offset = static_cast<std::size_t>(start_column - 1) + i;
    row = start_row + static_cast<int>(offset / Console::kColumns);
    column = static_cast<int>(offset % Console::kColumns) + 1;
  };
  // What was on the screen under the reply, shown again where the reply
  // shrinks, so the screen always reads as the reply over what was there.
  std::vector<Cell> under(limit);
  for (std::size_t i = 0; i < limit; ++i) {
    int r, c;
    place(i, r, c);
    under[i] = console.At(r, c, where);
  }
  auto show = [&](const std::string& reply, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < limit; ++i) {
      int r, c;
      place(i, r, c);
      if (i < reply.size()) {
        console.SetCell(r, c, Cell{static_cast<unsigned char>(reply[i]), console.Attribute()}, where);
      } else {
        console.SetCell(r, c, under[i], where);
      }
    }
  };
  auto park = [&](std::size_t pos) {
    int r, c;
    place(std::min(pos, limit - 1), r, c);
    console.Locate(r, c, where);
  };

  const bool cursor_was_shown = console.CursorShown();
  console.ShowCursor(true);
  std::string reply;
  std::size_t pos = 0;
  for (;;) {
    park(pos);
    std::string k = NextKey(where);
    if (k.size() == 1) {
      unsigned char c = static_cast<unsigned char>(k[0]);
      if (c == key::kEnter) break;
      if (c == static_cast<unsigned char>(key::kCtrlC)) {
        reply.assign(1, key::kCtrlC);
        break;
      }
      if (c == key::kEscape) {
        std::size_t old = reply.size();
        reply.clear();
        pos = 0;
        show(reply, 0, old);
      } else if (c == key::kBackspace) {
        if (pos > 0) {
          reply.erase(--pos, 1);
          show(reply, pos, reply.size() + 1);
        }
      } else if (c >= ' ' && c != 127 && reply.size() < limit) {
        reply.insert(reply.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<char>(c));
        show(reply, pos, reply.size());
        ++pos;
      }
    } else if (IsExtended(k)) {
      switch (Scan(k)) {
        case key::kLeft:
          if (pos > 0) --pos;
          break;
        case key::kRight:
          if (pos < reply.size()) ++pos;
          break;
        case key::kHome:
          pos = 0;
          break;
        case key::kEnd:
          pos = reply.size();
          break;
        case key::kDelete:
          if (pos < reply.size()) {
            reply.erase(pos, 1);
            show(reply, pos, reply.size() + 1);
          }
          break;
        default:
          break;
      }
    }
  }
  console.ShowCursor(cursor_was_shown);
  return reply;
}

void Keyboard::SetSoftKey(int n, std::string_view text, std::source_location where) {
  if (n < 1 || n > kSoftKeys) Raise(err::kIllegalFunctionCall, where);
  softKeys_[n - 1].assign(text);
}

const std::string& Keyboard::SoftKey(int n, std::source_location where) const {
  if (n < 1 || n > kSoftKeys) Raise(err::kIllegalFunctionCall, where);
  return softKeys_[n - 1];
}

std::string Keyboard::Save() const {
  std::string image(kImageTag);
  for (const std::string& text : softKeys_) {
    PutLength(image, text.size());
    image += text;
  }
  PutLength(image, queue_.size());
  for (const std::string& k : queue_) {
    PutLength(image, k.size());
    image += k;
  }
  image += static_cast<char>(softKeyLineShown_);
  PutLength(image, unfinished_.size());
  image += unfinished_;
  return image;
}

bool Keyboard::Restore(std::string_view image) {
  if (image.substr(0, kImageTag.size()) != kImageTag) return false;
  image.remove_prefix(kImageTag.size());
  std::array<std::string, kSoftKeys> keys;
  for (std::string& text : keys) {
    if (!TakeText(image, text)) return false;
  }
  if (image.size() < 2) return false;
  std::size_t count = static_cast<unsigned char>(image[0]) | (static_cast<unsigned char>(image[1]) << 8);
  image.remove_prefix(2);
  std::deque<std::string> queue;
  for (std::size_t i = 0; i < count; ++i) {
    std::string k;
    if (!TakeText(image, k)) return false;
    queue.push_back(std::move(k));
  }
  if (image.empty()) return false;
  const bool shown = image[0] != 0;
  image.remove_prefix(1);
  std::string unfinished;
  if (!TakeText(image, unfinished) || !image.empty()) return false;
  softKeys_ = std::move(keys);
  queue_ = std::move(queue);
  softKeyLineShown_ = shown;
  unfinished_ = std::move(unfinished);
  return true;
}

}  // namespace glrate::platform
