// The DOS text screen as the programs see it: 80 columns by 25 rows of a code
// page 437 byte and an attribute (background * 16 + foreground), a cursor and a
// current colour, printed on with BASIC's rules. Back ends paint this model;
// they never hold screen contents of their own.
#pragma once

#include <array>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/channels.h"

namespace glrate::platform {

struct Cell {
  unsigned char character = ' ';
  unsigned char attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// What paints the model: told when the screen must be up to date for a
// person (before every wait for a key) and when to sound the bell.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Paint(const class Console& console) = 0;
  virtual void Beep() = 0;
};

class Console : public ConsoleSink {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Rows 1 to 24 scroll; row 25 stands apart, as under KEY OFF.
  static constexpr int kScrollRows = 24;

  Console();

  // LOCATE: 1-based; outside the screen is error 5, raised at `where` (the
  // caller's statement), as every error of the screen is.
  void Locate(int row, int column, std::source_location where = std::source_location::current());
  int Row() const { return row_; }
  int Column() const override { return column_; }

  // COLOR: foreground 0-15 (16-31 blink), background 0-7; the one-argument
  // form keeps the background.
  void Color(int foreground, std::source_location where = std::source_location::current());
  void Color(int foreground, int background, std::source_location where = std::source_location::current());
  unsigned char Attribute() const { return attribute_; }

  // PRINT: bytes at the cursor in the current colour. The 80th character of
  // a row leaves the cursor there; the next character (not a line end) goes
  // to the next row. A line end on row 24 scrolls rows 1 to 24; on row 25 it
  // returns to column 1 of row 25, which never scrolls. In the text, CR ends
  // the line, FF clears the screen, BEL sounds the bell, and every other byte
  // shows its code page 437 glyph.
  void Print(std::string_view bytes) override;
  void NewLine() override;
  // CLS: the whole screen in the current colour, the cursor at 1,1.
  void Cls();

  const Cell& At(int row, int column, std::source_location where = std::source_location::current()) const;
  // Writes one cell as video memory would take it: the cursor stays.
  void SetCell(int row, int column, Cell cell, std::source_location where = std::source_location::current());
  void ShowCursor(bool shown) { cursorShown_ = shown; }
  bool CursorShown() const { return cursorShown_; }

  void SetDisplay(Display* display) { display_ = display; }
  // Brings the display up to date; a console without one does nothing.
  void Paint();
  void Beep();

  // The whole model as bytes, for a program start, and back.
  std::string Save() const;
  // False when the bytes are not a console image; the model is then unchanged.
  bool Restore(std::string_view image);

  // The screen as 25 lines of UTF-8 text, trailing blanks kept.
  std::string Text() const;

 private:
  void PutCharacter(unsigned char c);
  void LineFeed();
  void ScrollUp();

  std::array<std::array<Cell, kColumns>, kRows> cells_;
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  unsigned char attribute_ = 0x07;
  bool cursorShown_ = false;
  Display* display_ = nullptr;
};

}  // namespace glrate::platform
