// The reopening of a kept policy: the calling program rebuilds the hand-over
// block of a line rated before from the records of its policy work file, as
// the suite's own calling program did, so that the class-entry program takes
// its path for a finished line.
//
// From the records: the policy header (record 1), the extra, coverage names
// and memo records and their record numbers, and every class entry's row of
// entryRecordTable. Everything else comes from the suite file, as for a new
// policy. A file that cannot be trusted is never reopened, and no block is
// ever built from part of one.
#pragma once

#include <optional>
#include <string>

#include "handover/image.h"
#include "platform/channels.h"
#include "rating/build_rules.h"

namespace glrate::suite {

// Why a work file is not reopened: the record that shows it and what is
// wrong with it, as a phrase that follows "record N of the policy work file
// NAME".
struct ReopenRefusal {
  long long record = 0;
  std::string why;
  // No header in record 1: what a first visit leaves that ended before the
  // worksheet saved.
  bool noHeader = false;
};

struct ReopenedPolicy {
  std::optional<handover::Image> block;  // present when the policy was reopened
  ReopenRefusal refusal;                  // otherwise
  int entries = 0;                        // class entry records found
};

// Rebuilds the block from the suite file's block and the work file open on
// the channel (640-byte records); the file is only read. The line of
// business is controlWords(3) of the suite block.
ReopenedPolicy RebuildBlock(const handover::Image& suite_block, platform::Channels& channels, int channel,
                            const rating::BuildRules& rules);

// The whole message for a refusal, naming the file.
std::string RefusalMessage(const ReopenRefusal& refusal, const std::string& work_file);

}  // namespace glrate::suite
