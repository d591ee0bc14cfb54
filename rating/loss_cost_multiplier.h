// The loss cost multiplier file and its lookups. The calling program opens
// the file on channel 4 for both programs; a loss cost times the multiplier
// of the class's column for the entry's territory is the entry's rate.
//
// The file: 384-byte records, read only. Record 1 is the header: the first
// record of each line of business (int at 13 + 2 x line; 0 = the line has
// none), the line's effective date (8 characters at 108 + 8 x line) and the
// rate development option (int at 212). Records 2 on hold one line and
// territory each (int at 1, territory digits at 3-5, "000" or blanks for
// every territory); a line's records lie together from its first record. At
// 16 + 24 x group lie six multipliers per group (subline 0 and 1 occurrence,
// subline 0 and 1 claims-made, subline 2 occurrence and claims-made); at
// 256 and 268 the increased-limits multipliers of limit tables 1 to 3.
//
// Both programs read the file through one MultiplierFile each: its buffer
// and the scan are shared, and what each program stores from a lookup is its
// own (RateWithLossCostMultiplier below is the class-entry program's).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "rating/build_rules.h"

namespace glrate::rating {

inline constexpr int kMultiplierRecordLength = 384;

namespace multiplier_record {

inline constexpr int kLineByte = 1;
inline constexpr int kTerritoryByte = 3;
inline constexpr int kTerritoryLength = 3;
inline constexpr int kFirstGroupByte = 16;
inline constexpr int kGroupLength = 24;
// Increased-limits multipliers of limit table n (1..3) at + 4 x (n - 1).
inline constexpr int kPremisesLimitsByte = 256;  // sublines 0 and 2
inline constexpr int kProductsLimitsByte = 268;  // subline 1

// The header.
inline constexpr int kFirstRecordBase = 13;     // + 2 x line
inline constexpr int kEffectiveDateBase = 108;  // + 8 x line
inline constexpr int kEffectiveDateLength = 8;
inline constexpr int kRateDevelopmentByte = 212;

}  // namespace multiplier_record

// Lines of business the header has slots for.
inline constexpr int kFirstLineOfBusiness = 1;
inline constexpr int kLastLineOfBusiness = 11;

// What the header says of one line. firstRecord is 0 when the line has no
// multipliers, and also when the header names itself or a record before it
// as the line's first, which no scan could start from.
struct MultiplierHeader {
  int firstRecord = 0;
  std::string effectiveDate;
  int rateDevelopmentOption = 0;
};

// The header's items of lineOfBusiness. A line outside 1..11 is error 5: the
// header holds no slot for it.
MultiplierHeader ParseMultiplierHeader(std::string_view header, int lineOfBusiness);

// A record's line (bytes 1-2) and territory (the number bytes 3-5 read as, 0
// for "000" or blanks).
int MultiplierRecordLine(std::string_view record);
int MultiplierRecordTerritory(std::string_view record);
// A record territory of 0 serves every territory, and territory 0 takes any.
bool TerritoryMatches(int recordTerritory, int territoryNumber);

// The multiplier at byte position column (1-based) of a record. A position
// whose four bytes lie outside the record is error 5.
float MultiplierAt(std::string_view record, int column);

// The multiplier of a class in a record: the byte position of its group and
// column (16 to 135), the rule both programs share. Sublines 0 and 1 count the
// thresholds 39999, 49999, 59999, 89999 that classCode exceeds, subline 2 the
// thresholds 19999, 29999; claims-made (coverageForm 2) adds 8 on sublines 0
// and 1 when the claims-made rates were read (their file name is not blank,
// or always in the builds with ClaimsMadeColumnAlways), and 4 on subline 2;
// products adds 4. A subline outside 0..2 or a form outside 1..2 is error 5.
int ChooseMultiplierColumn(float classCode, int subline, int coverageForm, bool claimsMadeRatesRead,
                           const BuildRules& rules);

// The file's one record buffer, and the key of the lookup that read the
// record it holds. A record is reused only for the line and territory of
// the lookup that read it: a catch-all record found for one territory may
// lie before another territory's own record, and the header never counts.
class MultiplierFile {
 public:
  explicit MultiplierFile(platform::Channels& channels, int channel);

  // Reads record 1 into the buffer, which then serves no lookup.
  MultiplierHeader ReadHeader(int lineOfBusiness);

  // The record of lineOfBusiness that serves territoryNumber: the buffer's
  // when its key is the same, else the first match of a scan from
  // firstRecord up to the end of the file that stops at the first record of
  // another line. Null when none serves it; the buffer then holds the last
  // record read and serves no lookup.
  const std::string* FindRecord(int firstRecord, int lineOfBusiness, int territoryNumber);

  const std::string& buffer() const { return buffer_; }
  // Records read since the file was taken up (for the benchmarks and tests).
  long long recordsRead() const { return recordsRead_; }

 private:
  platform::Channels& channels_;
  int channel_;
  std::string buffer_;
  bool keyed_ = false;
  int keyLine_ = 0;
  int keyTerritory_ = 0;
  long long recordsRead_ = 0;
};

// The texts of the two messages.
inline constexpr std::string_view kRecordNotFoundText = "LOSS COST MULTIPLIER RECORD NOT FOUND FOR TERRITORY ";
inline constexpr std::string_view kPressReturnText = "PRESS RETURN TO CONTINUE";
// "LOSS COST MULTIPLIER FILE DOES NOT CONTAIN " + the line's name + " MULTIPLIERS".
std::string NoMultipliersText(std::string_view lineName);

// What a message needs of its program: the screen, the keys, the block (the
// title, the colours, the line typed) and the program's screen title.
struct MultiplierScreen {
  handover::Image& block;
  platform::Console& console;
  platform::Keyboard& keyboard;
  std::function<void()> ShowScreenTitle;
};

// The start-up message of a line without multipliers: the screen title, at
// row 6 in colour screenColors (5) the text, an empty line, in colour
// screenColors (0) "PRESS RETURN TO CONTINUE", and the line typed into
// scratchText.
void ShowNoMultipliers(const MultiplierScreen& screen, std::string_view lineName);

// The message of a territory without a record: the title "Rating" drawn, at
// row 5 the text and the territory number in print form, an empty line,
// "PRESS RETURN TO CONTINUE", the line typed into scratchText, and the
// title drawn again. trailingBlank false drops the blank at the end of the
// text (the CW release-1 worksheet).
void ShowMultiplierNotFound(const MultiplierScreen& screen, int territoryNumber, bool trailingBlank = true);

// The start-up header use of either program, when multiplierInUse is set:
// the header of controlWords (3), and for a line without multipliers the
// flag cleared, the channel closed and ShowNoMultipliers. The header read
// is returned (firstRecord 0 for a line without multipliers); nothing when
// multiplierInUse was 0 and the file was not read.
std::optional<MultiplierHeader> CheckMultiplierHeader(MultiplierFile& file, platform::Channels& channels, int channel,
                                       const MultiplierScreen& screen, std::string_view lineName);

// One lookup of the class-entry program for the slot of entryIndex.
struct MultiplierRequest {
  float lossCost = 0.0f;
  int multiplierColumn = 0;
  int columnSet = 0;  // 0 or 2
  int territoryNumber = 0;
  int lineOfBusiness = 0;
  int firstRecord = 0;
};

// The class-entry program's lookup: the rated value of the loss cost.
// Multipliers off: the loss cost, with L and M of the cells 0. No record for
// the territory: ShowMultiplierNotFound, the loss cost, L and M 0. Found:
// RoundByMagnitude (L x M) by the build's basis. The loss cost and the
// multiplier then go into LossCostMatrix (slot, columnSet, 1, 0) and (.., 1)
// through PickOverride, so an entered cell survives unless OverrideLock is 1.
float RateWithLossCostMultiplier(MultiplierFile& file, const MultiplierScreen& screen, const BuildRules& rules,
                                 const MultiplierRequest& request);

}  // namespace glrate::rating
