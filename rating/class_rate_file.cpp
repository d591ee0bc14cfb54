#include "rating/class_rate_file.h"

#include <cmath>

#include "platform/mbf.h"
#include "platform/runtime_error.h"
#include "rating/record_fields.h"
#include "rating/table_helpers.h"

namespace glrate::rating {

namespace {

constexpr int kOccurrenceName = 5;
constexpr int kClaimsMadeName = 6;
constexpr int kProtectiveName = 7;
constexpr int kSource2Name = 8;
constexpr int kSource3Name = 9;
constexpr int kSource4Name = 14;
constexpr int kFirstClassRecord = 2;
constexpr float kRateScale = 1000.0f;

float ColumnValue(std::string_view record, int column) {
  return SingleAt(record, 4LL * column + 1) / kRateScale;
}

// Closes the lookup's channel however the search ends, so that a read error
// sent to the trap does not leave the channel taken.
class ChannelGuard {
 public:
  ChannelGuard(platform::Channels& channels, int channel) : channels_(channels), channel_(channel) {}
  ~ChannelGuard() {
    try {
      if (channels_.IsOpen(channel_)) channels_.Close(channel_);
    } catch (...) {
    }
  }
  ChannelGuard(const ChannelGuard&) = delete;
  ChannelGuard& operator=(const ChannelGuard&) = delete;

 private:
  platform::Channels& channels_;
  int channel_;
};

}  // namespace

RateTableRule RateTableRuleOf(const BuildRules& rules) { return rules.ClassRateTable; }

float ClassRateAt(std::string_view record, long long position) {
  return SingleAt(record, position) / kRateScale;
}

std::string ChooseClassRateFile(int& table, int source, int subline, const handover::Image& block,
                                int coverageForm, bool claimsMadeNameBlank, RateTableRule rule) {
  const auto name = [&](int element) { return block.Text("fileNames", {element}); };
  switch (source) {
    case 1:
      if (subline == 2) {
        table = 2;
        return name(kProtectiveName);
      } else {
        const bool occurrence = coverageForm == 1 || (coverageForm == 2 && claimsMadeNameBlank);
        if (rule == RateTableRule::kByFile) {
          table = occurrence ? 0 : 1;
        } else {
          table = subline;
        }
        return name(occurrence ? kOccurrenceName : kClaimsMadeName);
      }
    case 2:
      table = 3;
      return name(kSource2Name);
    case 3:
      table = 4;
      return name(kSource3Name);
    case 4:
      table = 5;
      return name(kSource4Name);
    default:
      return {};
  }
}

RateTableSize RateTableSizeOf(const handover::Image& block, int table) {
  return {block.Int("rateFileSizes", {table, 0}), block.Int("rateFileSizes", {table, 1})};
}

int FindClassRateRecord(platform::Channels& channels, std::string_view directory, std::string_view name,
                        RateTableSize size, std::string& record, float classCode, std::int16_t& status,
                        std::int16_t& found) {
  const int channel = channels.FreeChannel();
  std::string path(directory);
  path += name;
  // A negative count of values gives no record length: error 5 from the open.
  channels.OpenRandom(channel, path, 4 * size.values + 4, platform::Access::kReadOnly);
  ChannelGuard guard(channels, channel);

  long long lo = kFirstClassRecord;
  long long hi = static_cast<long long>(size.records) + kFirstClassRecord;
  // Every probe either ends the search or narrows the range, and a range
  // that has become empty ends it without another read: so a damaged file
  // (codes out of order, NUL records past its end) ends as not found, and
  // neither record 1 nor a record before it is ever read.
  while (hi >= lo) {
    const long long mid = (hi + lo) / 2;
    const std::string probe = channels.Get(channel, mid);
    const float code = SingleAt(probe, 1);
    if (code == classCode) {
      status = kRateFound;
      found = 1;
      record = probe;
      return 1;
    }
    if (hi <= lo) break;
    if (classCode > code) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  status = kRateNotFound;
  return 0;
}

float ClassRateValue(std::string_view record, int mode, int firstColumn, float& rate, int secondColumn,
                     float classCode, float exposure, float& secondRate) {
  switch (mode) {
    case 0:
    case 1:
      rate = ColumnValue(record, firstColumn);
      break;
    case 2:
      if (rate >= 0.0f) rate = ColumnValue(record, secondColumn);
      if (IsSpecialClass(classCode)) {
        if (exposure > 0.0f) secondRate = ColumnValue(record, secondColumn);
        if (secondRate == 0.0f) secondRate = std::fabs(rate);
      }
      break;
    default:
      break;
  }
  return rate;
}

void ClassRatePair(float& first, float& second, std::string_view record, int t, int subline) {
  const long long start = (subline == 1 ? 13LL : 5LL) + 16LL * (static_cast<long long>(t) - 1);
  first = SingleAt(record, start) / kRateScale;
  second = SingleAt(record, start + 4) / kRateScale;
}

}  // namespace glrate::rating
