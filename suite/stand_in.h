// glrate-suite: the calling program of the insurance suite, as far as the
// rating programs need one. It shows what the policy file says of the lines
// rated so far, and rates the policy of its suite file: it opens the policy
// work file and the loss cost multiplier file and starts the class-entry
// program in place with the block the suite file describes.
#pragma once

#include <string>

#include "platform/machine.h"
#include "suite/policy_file.h"
#include "suite/suite_file.h"

namespace glrate::suite {

inline constexpr int kWorkFileRecordLength = 640;
inline constexpr int kMultiplierRecordLength = 384;

class StandIn {
 public:
  StandIn(platform::Machine& machine, const SuiteFile& suite) : machine_(machine), suite_(suite) {}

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
  void DrawPolicyFile(int row);
  void ShowMessage(const std::string& message);
  // Returns only when the class-entry program could not be started, with
  // what to tell the user.
  std::string Rate();

  platform::Machine& machine_;
  const SuiteFile& suite_;
};

}  // namespace glrate::suite
