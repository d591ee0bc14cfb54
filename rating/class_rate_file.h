// The class-rate files: one small sorted random file per rate table, of
// records of 4 x (n + 1) bytes. Bytes 1-4 of a record hold the class code as
// an MBF single, then come n singles, each a rate (or ratio) times 1000.
// Record 1 is not a class record; the classes follow from record 2 on in
// ascending order of code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "platform/channels.h"
#include "rating/build_rules.h"

namespace glrate::rating {

inline constexpr int kRateTableCount = 6;  // rate tables 0..5
// What the lookup reports in its status word.
inline constexpr std::int16_t kRateFound = 1;
inline constexpr std::int16_t kRateNotFound = 2;

// The build's rule for the rate table of source 1 (RateTableRule, in the
// build rules).
RateTableRule RateTableRuleOf(const BuildRules& rules);

// The file of a class entry's rates, from the fileNames table of the block,
// and in table the rate table index (left as it was for an unknown source,
// whose file name is empty). claimsMadeNameBlank tells that fileNames (6)
// is blank; a claims-made entry then reads the occurrence file.
std::string ChooseClassRateFile(int& table, int source, int subline, const handover::Image& block,
                                int coverageForm, bool claimsMadeNameBlank, RateTableRule rule);

// Row table of rateFileSizes: the number of class records and the number of
// values per record.
struct RateTableSize {
  int records = 0;
  int values = 0;
};
RateTableSize RateTableSizeOf(const handover::Image& block, int table);

// Binary search of directory + name for the class code, over records 2 to
// size.records + 2 (the file's length is not consulted; a read past its end
// is a record of NUL bytes, code 0). Found: status 1, found 1, record = the
// whole record, result 1. Not found: status 2, result 0, found and record
// unchanged. The file is opened on a free channel without creating it (a
// missing file is error 53) and closed again.
int FindClassRateRecord(platform::Channels& channels, std::string_view directory, std::string_view name,
                        RateTableSize size, std::string& record, float classCode, std::int16_t& status,
                        std::int16_t& found);

// The value of the single at 1-based byte position of a found record,
// divided by 1000 (the files hold rates and ratios times 1000). A single that
// does not lie wholly in the record is error 5.
float ClassRateAt(std::string_view record, long long position);

// The rate of an entry from its found record, by mode (the subline):
//  0, 1: the value of column firstColumn;
//  2: the value of column secondColumn unless rate is negative (an entered
//     rate, which stays); for a special class (16291, 16292, 27111,
//     27112) the second rate takes that column's value when the exposure
//     is above 0, and ABS(rate) when it is then 0;
//  any other mode: rate unchanged.
// A column whose value lies outside the record is error 5.
float ClassRateValue(std::string_view record, int mode, int firstColumn, float& rate, int secondColumn,
                     float classCode, float exposure, float& secondRate);

// The minimum and maximum ratio of transition year (group) t: subline 1
// reads the pair at byte 13 + 16 (t - 1), every other subline the pair at
// 5 + 16 (t - 1). A pair outside the record is error 5.
void ClassRatePair(float& first, float& second, std::string_view record, int t, int subline);

}  // namespace glrate::rating
