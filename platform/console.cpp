#include "platform/console.h"

#include <cstring>
#include <type_traits>

#include "platform/cp437.h"
#include "platform/runtime_error.h"

namespace glrate::platform {

namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kBell = 7;
constexpr unsigned char kBlinkBit = 0x80;
constexpr std::string_view kImageTag = "CONS1";

}  // namespace

Console::Console() {
  for (auto& row : cells_) row.fill(Cell{});
}

void Console::Locate(int row, int column, std::source_location where) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) Raise(err::kIllegalFunctionCall, where);
  row_ = row;
  column_ = column;
  wrapPending_ = false;
}

void Console::Color(int foreground, std::source_location where) {
  Color(foreground, (attribute_ >> 4) & 0x07, where);
}

void Console::Color(int foreground, int background, std::source_location where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 7) {
    Raise(err::kIllegalFunctionCall, where);
  }
  unsigned char blink = foreground > 15 ? kBlinkBit : 0;
  attribute_ = static_cast<unsigned char>(blink | (background << 4) | (foreground & 0x0F));
}

void Console::ScrollUp() {
  static_assert(std::is_trivially_copyable_v<Cell>);
  std::memmove(cells_[0].data(), cells_[1].data(), sizeof(cells_[0]) * (kScrollRows - 1));
  cells_[kScrollRows - 1].fill(Cell{' ', attribute_});
}

void Console::LineFeed() {
  wrapPending_ = false;
  column_ = 1;
  if (row_ == kRows) return;  // the last row stands apart and never scrolls
  if (row_ == kScrollRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::PutCharacter(unsigned char c) {
  if (wrapPending_) LineFeed();
  cells_[row_ - 1][column_ - 1] = Cell{c, attribute_};
  if (column_ == kColumns) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void Console::Print(std::string_view bytes) {
  const auto acts = [](unsigned char c) { return c == kCarriageReturn || c == kFormFeed || c == kBell; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A run of plain bytes short of the row's last column goes straight
    // into the row; the listings print thousands of them.
    if (!wrapPending_) {
      Cell* row = cells_[row_ - 1].data();
      int column = column_;
      while (i < bytes.size() && column < kColumns && !acts(static_cast<unsigned char>(bytes[i]))) {
        row[column - 1] = Cell{static_cast<unsigned char>(bytes[i]), attribute_};
        ++column;
        ++i;
      }
      column_ = column;
      if (i == bytes.size()) break;
    }
    const auto c = static_cast<unsigned char>(bytes[i++]);
    if (c == kCarriageReturn) {
      LineFeed();
    } else if (c == kFormFeed) {
      Cls();
    } else if (c == kBell) {
      Beep();
    } else {
      PutCharacter(c);
    }
  }
}

void Console::NewLine() { LineFeed(); }

void Console::Cls() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
  wrapPending_ = false;
}

const Cell& Console::At(int row, int column, std::source_location where) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) Raise(err::kIllegalFunctionCall, where);
  return cells_[row - 1][column - 1];
}

void Console::SetCell(int row, int column, Cell cell, std::source_location where) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) Raise(err::kIllegalFunctionCall, where);
  cells_[row - 1][column - 1] = cell;
}

void Console::Paint() {
  if (display_ != nullptr) display_->Paint(*this);
}

void Console::Beep() {
  if (display_ != nullptr) display_->Beep();
}

std::string Console::Save() const {
  std::string image(kImageTag);
  for (const auto& row : cells_) {
    for (const Cell& cell : row) {
      image += static_cast<char>(cell.character);
      image += static_cast<char>(cell.attribute);
    }
  }
  image += static_cast<char>(row_);
  image += static_cast<char>(column_);
  image += static_cast<char>(wrapPending_);
  image += static_cast<char>(attribute_);
  image += static_cast<char>(cursorShown_);
  return image;
}

bool Console::Restore(std::string_view image) {
  constexpr std::size_t kSize = kImageTag.size() + kRows * kColumns * 2 + 5;
  if (image.size() != kSize || image.substr(0, kImageTag.size()) != kImageTag) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(image.data()) + kImageTag.size();
  const unsigned char* tail = p + kRows * kColumns * 2;
  if (tail[0] < 1 || tail[0] > kRows || tail[1] < 1 || tail[1] > kColumns) return false;
  for (auto& row : cells_) {
    for (Cell& cell : row) {
      cell = Cell{p[0], p[1]};
      p += 2;
    }
  }
  row_ = tail[0];
  column_ = tail[1];
  wrapPending_ = tail[2] != 0;
  attribute_ = tail[3];
  cursorShown_ = tail[4] != 0;
  return true;
}

std::string Console::Text() const {
  std::string text;
  for (const auto& row : cells_) {
    std::string line;
    for (const Cell& cell : row) line += static_cast<char>(cell.character);
    text += Cp437ToUtf8(line);
    text += '\n';
  }
  return text;
}

}  // namespace glrate::platform
