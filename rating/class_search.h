// Reading classes out of the classification file: the binary search by
// class code, and the copy of a found class into the current class entry.
//
// A class is one ClassRecord (bytes 1-2 its own record number, 3-6 the code,
// 7 its continuation count) followed by 0, 1 or 2 continuation records
// (bytes 1-2 negative, 3-6 the same code, 7-128 more description). Its
// joined text, the ClassRecordData, is the whole class record, bytes 7-128
// of the first continuation and bytes 7-56 of the second: at most 300
// characters, the description from character 51 on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handover/image.h"
#include "platform/channels.h"
#include "platform/console.h"

namespace glrate::rating {

inline constexpr int kClassDescriptionStart = 51;
// Bytes of a class record (1-based), and where a continuation's text starts.
inline constexpr int kCodeByte = 3;
inline constexpr int kContinuationCountByte = 7;
inline constexpr int kContinuationTextByte = 7;
inline constexpr int kPremisesLimitTableByte = 10;  // subline 0 (and 2)
inline constexpr int kProductsLimitTableByte = 12;  // subline 1
inline constexpr int kClassBitsByte = 14;
inline constexpr int kFirstContinuationLength = 122;   // bytes 7-128
inline constexpr int kSecondContinuationLength = 50;   // bytes 7-56
inline constexpr int kClassRecordDataLength = 300;

// Whether the search joins the continuation texts to the class record (the
// class-entry program) or gives the 128-byte record alone (the worksheet,
// which joins them in its refresh).
enum class ContinuationRead { kJoined, kRecordOnly };

struct ClassLookup {
  std::int16_t classFound = 0;  // 1 found, 0 not in the file
  long long record = 0;         // the class record's number when found
  std::string data;             // the ClassRecordData when found
  std::int16_t word19 = 0;      // bytes 32-33: which sublines take transition ratios
  std::int16_t word26 = 0;      // bytes 34-35: the ratios are always asked
};

// Binary search of the open classification file (channel 1) over records 2
// to lastClassRecord. A probe on a continuation record steps back to its
// class record, at most twice. Reads only records 2 to lastClassRecord, plus
// the continuations that the class record's count names; a file whose
// header counts fewer than 2 records holds no class. A continuation without
// its class record (still a continuation after two steps back or at record
// 2, or a class record of another code in front of it) is taken as not in
// the file.
ClassLookup FindClassByCode(platform::Channels& channels, int lastClassRecord, float classCode,
                            ContinuationRead read = ContinuationRead::kJoined);

// What the class-entry program shows while it reads the file for a code: an
// empty line, the heading in colour screenColors (5) on a line of its own,
// and then colour screenColors (1) for what follows. The heading stays up
// until the search is over, so the user sees that the file is being read.
void ShowClassSearchHeading(platform::Console& console, const handover::Image& block, std::string_view headingText);

// The class-entry program's search: classCode from workingReals (0), the
// range from lastClassRecord; when found, entryWords (entryIndex, 19) and
// (entryIndex, 26) take bytes 32-33 and 34-35. The heading the program shows
// while the file is read is the caller's to print, and the hit goes to the
// caller's classHits (1).
ClassLookup FindClassByCode(handover::Image& block, platform::Channels& channels,
                            ContinuationRead read = ContinuationRead::kJoined);

// The hit text d of a found class (a ClassRecordData) into the working set
// and the tables of the entry in slot entryIndex: the premium-base index,
// the limit tables and class bits, word 19 (and 26 from the slot), the four
// basic-limits rates, the rate-lookup status 1, the class code, the
// description and the premium-base text. A hit too short for its numbers is
// error 5.
void UnpackClassRecord(handover::Image& block, std::string_view d);

}  // namespace glrate::rating
