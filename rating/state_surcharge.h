// The state surcharge two worksheet builds add as coverage-name line 0: its
// label, its amount and its change amount. The rate comes from the caller.
#pragma once

#include <string>

#include "rating/build_rules.h"

namespace glrate::rating::surcharge {

inline constexpr std::string_view kWestVirginiaText = "West Virginia Policy Surcharge - 1%";
inline constexpr std::string_view kWestVirginiaNotApplying = "West Virginia Policy Surcharge - N/A";
inline constexpr std::string_view kNewJerseyText = "N.J. Guar. Assoc. Surcharge - 1/3 of 1%";
inline constexpr std::string_view kNewJerseyNotApplying = "N.J. Guar. Assoc. Surcharge - N/A";

inline constexpr int kApplies = 1;
inline constexpr int kFullTermPolicy = 3;   // policyKind: no change amount
inline constexpr int kNoChangeRunMode = 3;  // runMode: the change is kept as it is

// The routine's arguments, all passed by reference in and out.
struct SurchargeLine {
  int applies = 0;
  float premiumA = 0, premiumB = 0, premiumC = 0;
  float rate = 0;
  std::string label;  // out
  float amount = 0;   // out
  float change = 0;   // in and out
  float third = 0;    // out
  float prior = 0;
  float added = 0;
  float termFactor = 0;
  int policyKind = 0;
  int addFlag = 0;
  int runMode = 0;
  int lineCount = 0;  // in and out
};

// Fills the line by the build's surcharge (kNone fills it as West Virginia
// does; no build without a surcharge calls it).
void StateSurcharge(rating::StateSurcharge build, SurchargeLine& line);
float SurchargeAmount(rating::StateSurcharge build, float a, float b, float c, float rate);
float SurchargeChange(rating::StateSurcharge build, int policyKind, float newAmount, float prior, float termFactor);

}  // namespace glrate::rating::surcharge
