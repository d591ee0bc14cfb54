// The elements of policyWords (and the one controlWords element) that the
// programs, the rating modules and the stand-in read and write by name.
#pragma once

namespace glrate::rating {

inline constexpr int kSublinesChosenWord = 3;    // policyWords: the sublines picked at the policy level
inline constexpr int kLastRecordNumberWord = 9;  // policyWords: the work file's last record
inline constexpr int kPolicyStatusWord = 11;     // policyWords: the policy's status, as a power of two
inline constexpr int kCoverageFormWord = 21;     // policyWords: 1 occurrence, 2 claims-made
inline constexpr int kEntryCountWord = 33;       // policyWords: the highest entry number handed out
inline constexpr int kActiveEntryCountWord = 34; // policyWords: the entries in use
inline constexpr int kEntryGroupSizeWord = 35;   // policyWords: the last slot of a group

inline constexpr int kLineOfBusinessWord = 3;    // controlWords: the line being rated

}  // namespace glrate::rating
