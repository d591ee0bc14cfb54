// glrate-suite: the calling program of the insurance suite, as far as the
// rating programs need one. It shows what the policy file says of the lines
// rated so far, and rates the policy of its suite file: it opens the policy
// work file and the loss cost multiplier file and starts the class-entry
// program in place with the block the suite file describes, or, for a line
// rated before, with the block rebuilt from the work file's records.
#pragma once

#include <string>

#include "platform/machine.h"
#include "rating/build_rules.h"
#include "suite/policy_file.h"
#include "suite/suite_file.h"

namespace glrate::suite {

inline constexpr int kWorkFileRecordLength = 640;
inline constexpr int kMultiplierRecordLength = 384;

class StandIn {
 public:
  StandIn(platform::Machine& machine, const SuiteFile& suite, const rating::BuildRules& rules)
      : machine_(machine), suite_(suite), rules_(rules) {}

  // The menu, until the user quits; the exit status.
  int Run();

 private:
  // The policy file as the screen and a rating see it.
  struct PolicyFile {
    enum Problem { kNone, kMissing, kNotAFile, kUnreadable } problem = kNone;
    std::string name;
    policy::PolicyOutcome outcome;
    std::string what;  // for kNotAFile: "is a folder", ...
    int error = 0;     // for kUnreadable
  };

  void Draw();
  PolicyFile ReadPolicyFile();
  void DrawPolicyFile(int row, const PolicyFile& file);
  // Whether the work file holds anything: a line rated before.
  bool KeptWorkFile();
  // The line's status bytes in the policy file, beside the offer to rate again.
  std::string LineStatusText(const PolicyFile& file);
  void ShowMessage(const std::string& message);
  // Returns only when the class-entry program could not be started, with
  // what to tell the user.
  std::string Rate();

  platform::Machine& machine_;
  const SuiteFile& suite_;
  const rating::BuildRules& rules_;
};

}  // namespace glrate::suite
