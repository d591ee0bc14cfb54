// The keyboard as the BASIC run-time gave it: one queue of DOS key codes
// (a byte, or NUL plus a scan code for an extended key) behind four reads.
// The function keys F1-F10 type their bound texts when a read takes them
// from the queue, so soft-key reply codes reach every read alike, and a key
// typed ahead of a program start types what the started program binds.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace glrate::platform {

class Console;

// DOS key codes the system names.
namespace key {
inline constexpr char kCtrlC = 3;
inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
// Scan codes that follow a NUL byte.
inline constexpr unsigned char kF1 = 59;   // F1..F10 are 59..68
inline constexpr unsigned char kHome = 71;
inline constexpr unsigned char kUp = 72;
inline constexpr unsigned char kLeft = 75;
inline constexpr unsigned char kRight = 77;
inline constexpr unsigned char kEnd = 79;
inline constexpr unsigned char kDown = 80;
inline constexpr unsigned char kInsert = 82;
inline constexpr unsigned char kDelete = 83;
std::string Extended(unsigned char scan);
}  // namespace key

// Where keys come from: the terminal, or a key script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks until the next key; the program is waiting for the user.
  virtual std::string WaitKey() = 0;
  // A key already typed, without waiting; nothing when none is there.
  virtual std::optional<std::string> PollKey() = 0;
  // PollKey before a program start: where only the first bytes of a key
  // have come, they are left in *unfinished, for the started program to
  // complete, and nothing is returned.
  virtual std::optional<std::string> PollKeyBeforeStart(std::string* unfinished) {
    (void)unfinished;
    return PollKey();
  }
  // The first bytes of a key that the program before left unfinished; they
  // are read before anything typed since.
  virtual void TakeUnfinished(std::string_view bytes) { (void)bytes; }
};

class Keyboard {
 public:
  static constexpr int kSoftKeys = 10;
  static constexpr std::size_t kLineLimit = 255;

  explicit Keyboard(KeySource* source = nullptr) : source_(source) {}
  // A key left unfinished by the program before goes to the new source.
  void SetSource(KeySource* source);
  // A key TakeTypeAhead left unfinished goes back to the source, when the
  // program start it was taken for has failed.
  void GiveBackUnfinished();
  // The screen brought up to date before every wait for a key.
  void SetConsole(Console* console) { console_ = console; }

  // INPUT$(1)-like: waits; an extended key comes back as its two bytes.
  // Errors of the keyboard are raised at `where`, the caller's statement.
  std::string WaitKey(std::source_location where = std::source_location::current());
  // INKEY$: a key when one is waiting, else the empty text.
  std::string PollKey();
  // Drops every key already typed.
  void Discard();
  // Moves every key already typed into the queue, as the BIOS buffer holds
  // them across a program start; a key only partly come is kept unfinished.
  void TakeTypeAhead();
  // LINE INPUT at the console's cursor. The reply starts empty whatever is
  // shown there, and typing overwrites what is shown: a "2" typed over a
  // shown "1500" leaves "2500" on the screen and returns "2"; what the reply
  // gives back shows again as it was. Backspace, Left, Right, Home, End and
  // Del edit, Esc clears the reply, Enter ends it, Ctrl-C ends the read with
  // the reply made of character 3. The reply holds at most 255 characters and
  // never runs past the end of row 24.
  std::string ReadLine(Console& console, std::source_location where = std::source_location::current());

  // KEY n, text: bound texts are typed into the queue when the key is pressed;
  // an unbound key types nothing.
  void SetSoftKey(int n, std::string_view text, std::source_location where = std::source_location::current());
  const std::string& SoftKey(int n, std::source_location where = std::source_location::current()) const;
  // KEY ON / KEY OFF.
  void ShowSoftKeyLine(bool shown) { softKeyLineShown_ = shown; }
  bool SoftKeyLineShown() const { return softKeyLineShown_; }

  // Keys released but not yet read, and the bindings, for a program start.
  std::string Save() const;
  bool Restore(std::string_view image);

 private:
  bool TypeOut();
  std::string NextKey(std::source_location where);

  KeySource* source_;
  Console* console_ = nullptr;
  // Keys as typed: a function key is typed out when a read reaches it.
  std::deque<std::string> queue_;
  std::string unfinished_;
  std::array<std::string, kSoftKeys> softKeys_{};
  bool softKeyLineShown_ = true;
};

}  // namespace glrate::platform
