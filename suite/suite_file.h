// The suite file: what the calling program of the suite would have put into
// the hand-over block before starting a program of the system, written down
// by name so that no one ever types a block position.
//
// It is TOML. Texts are UTF-8 in the file and code page 437 in the block.
//
//   build = "ce18la"                 # the class-entry build; it chooses the layout
//   multiplierFile = "/abs/LCM.DAT"  # the loss cost multiplier file, opened as
//                                    # channel 4 when multiplierInUse is not 0;
//                                    # a relative name counts from the suite file
//   [block]                          # hand-over members by name
//   multiplierInUse = 0              # a scalar
//   directories = ["/abs/prog/", "/abs/data/"]   # a table from element 0
//   "programNames(5)" = "glrate-suite"           # one element
//   "lineStatus(2,1)" = 1
//   "factorTables(30,0)" = [3, 600, 1000, 2000]  # an array fills along the last
//                                                # index: (30,0), (30,1), ...
//   termFactorText = { mbf = 1.0 }   # a text of the 4 MBF bytes of a single
//   itemNineRuleText = { le16 = 1 }  # a text of a 2-byte little-endian integer
//   someText = { bytes = [0, 129] }  # a text of raw bytes
//   [[prompt]]
//   number = 120                     # a row of promptText and fieldAttr
//   text = '\E \1\C \N\0 or \1Search Key'  # literal strings keep the backslashes
//   bound = "workingTexts(5)"        # fieldAttr(p,0): the element's address
//   choices = "sublineNames(0)"      # fieldAttr(p,1)
//   maximum = -3                     # fieldAttr(p,2)
//   positions = "territoryPositions(0)"    # fieldAttr(p,3)
//   type = "integer"                 # fieldAttr(p,4): integer, zero-based, single,
//                                    # text, prompt, key (0..5)
//   flags = ["rangeCheck", "markChoices"]  # fieldAttr(p,5): rangeCheck,
//                                    # displayOnly, noCurrentValue, markChoices,
//                                    # singleSpacing (bits 0..4)
//
// Integers are -32768..32767 (hexadecimal literals such as 0x03FF are fine);
// reals are singles, and an integer serves as one. The [block] entries are
// taken in the order of the file, so a later entry overrides an earlier one;
// the prompts come after the whole [block]. A name without indices on a table
// starts at its first element. Anything the file gets wrong ends the reading
// with one SuiteFileError, "FILE:LINE: MEMBER: REASON".
#pragma once

#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "handover/layout.h"
#include "screen/screen_call_block.h"

namespace glrate::suite {

class SuiteFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fieldAttr columns of a prompt row, as the screen driver reads them.
namespace field {
inline constexpr int kBound = screen::field_attr::boundAddress;
inline constexpr int kChoices = screen::field_attr::choiceList;
inline constexpr int kMaximum = screen::field_attr::maximum;
inline constexpr int kPositions = screen::field_attr::positionTable;
inline constexpr int kType = screen::field_attr::fieldType;
inline constexpr int kFlags = screen::field_attr::fieldFlags;
}  // namespace field

class SuiteFile {
 public:
  // Reads and checks the whole file; the path is kept as given.
  static SuiteFile Read(const std::string& path);
  // The same from text already in hand, reported under the given name; a
  // relative multiplier file then counts from the current directory.
  static SuiteFile Parse(std::string_view text, const std::string& name);

  const std::string& Path() const { return path_; }
  const std::string& Build() const { return build_; }
  const handover::Layout& Layout() const { return block_.layout(); }
  // The block as the file fills it; every member it leaves alone is 0 or empty.
  const handover::Image& Block() const { return block_; }
  // Empty when the file names none.
  const std::string& MultiplierFile() const { return multiplierFile_; }

  // Whether the file itself wrote the element (directly, by an array or by a
  // prompt), so that defaults never override what someone asked for.
  bool Sets(std::string_view member, std::initializer_list<int> indices = {}) const;

 private:
  SuiteFile(std::string path, std::string build, const handover::Layout& layout);
  friend class SuiteFileReader;

  std::string path_;
  std::string build_;
  handover::Image block_;
  std::string multiplierFile_;
  std::set<int> written_;  // block positions of the elements the file wrote
};

}  // namespace glrate::suite
