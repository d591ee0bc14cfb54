#include "rating/loss_cost_multiplier.h"

#include "handover/views.h"
#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/runtime_error.h"
#include "rating/overrides.h"
#include "rating/record_fields.h"
#include "rating/rounding.h"

namespace glrate::rating {

namespace {

namespace mr = multiplier_record;

constexpr long long kHeaderRecord = 1;
constexpr int kFirstDataRecord = 2;
constexpr int kMultiplierRow = 1;
constexpr int kLossCostPart = 0;
constexpr int kMultiplierPart = 1;
constexpr int kMessageColour = 5;
constexpr int kTextColour = 0;
constexpr int kHeaderMessageRow = 6;
constexpr int kNotFoundRow = 5;
constexpr std::string_view kRatingTitle = "Rating";

// The class-code thresholds of the multiplier groups.
constexpr float kPremisesThresholds[] = {39999.0f, 49999.0f, 59999.0f, 89999.0f};
constexpr float kProtectiveThresholds[] = {19999.0f, 29999.0f};
constexpr int kPremisesFirstColumn = 16;
constexpr int kProtectiveFirstColumn = 32;
constexpr int kPremisesClaimsMade = 8;
constexpr int kProtectiveClaimsMade = 4;
constexpr int kProductsOffset = 4;

template <std::size_t N>
int Exceeded(float classCode, const float (&thresholds)[N]) {
  int n = 0;
  for (float t : thresholds) n += classCode > t ? 1 : 0;
  return n;
}

}  // namespace

MultiplierHeader ParseMultiplierHeader(std::string_view header, int lineOfBusiness) {
  if (lineOfBusiness < kFirstLineOfBusiness || lineOfBusiness > kLastLineOfBusiness) {
    platform::Raise(platform::err::kIllegalFunctionCall);
  }
  MultiplierHeader h;
  h.firstRecord = WordAt(header, mr::kFirstRecordBase + 2 * lineOfBusiness);
  // The header is record 1: a line said to start there or before it has no
  // records a scan could take, so it counts as a line without multipliers.
  if (h.firstRecord < kFirstDataRecord) h.firstRecord = 0;
  const long long date = mr::kEffectiveDateBase + 8 * lineOfBusiness;
  if (date + mr::kEffectiveDateLength - 1 > static_cast<long long>(header.size())) {
    platform::Raise(platform::err::kIllegalFunctionCall);
  }
  h.effectiveDate = std::string(header.substr(date - 1, mr::kEffectiveDateLength));
  h.rateDevelopmentOption = WordAt(header, mr::kRateDevelopmentByte);
  return h;
}

int MultiplierRecordLine(std::string_view record) { return WordAt(record, mr::kLineByte); }

int MultiplierRecordTerritory(std::string_view record) {
  if (record.size() < static_cast<std::size_t>(mr::kTerritoryByte + mr::kTerritoryLength - 1)) {
    platform::Raise(platform::err::kIllegalFunctionCall);
  }
  // Three digits read as a number can only be 0 to 999; anything else in
  // them ends the number, as VAL reads it.
  return platform::RoundToInteger(platform::Val(record.substr(mr::kTerritoryByte - 1, mr::kTerritoryLength)));
}

bool TerritoryMatches(int recordTerritory, int territoryNumber) {
  return recordTerritory == territoryNumber || recordTerritory == 0 || territoryNumber == 0;
}

float MultiplierAt(std::string_view record, int column) { return SingleAt(record, column); }

int ChooseMultiplierColumn(float classCode, int subline, int coverageForm, bool claimsMadeRatesRead,
                           const BuildRules& rules) {
  if (coverageForm < 1 || coverageForm > 2) platform::Raise(platform::err::kIllegalFunctionCall);
  const bool claimsMade = coverageForm == 2;
  switch (subline) {
    case 0:
    case 1: {
      int column = kPremisesFirstColumn + mr::kGroupLength * Exceeded(classCode, kPremisesThresholds);
      if (claimsMade && (claimsMadeRatesRead || rules.ClaimsMadeColumnAlways)) column += kPremisesClaimsMade;
      if (subline == 1) column += kProductsOffset;
      return column;
    }
    case 2:
      return kProtectiveFirstColumn + mr::kGroupLength * Exceeded(classCode, kProtectiveThresholds) +
             (claimsMade ? kProtectiveClaimsMade : 0);
    default:
      platform::Raise(platform::err::kIllegalFunctionCall);
  }
}

MultiplierFile::MultiplierFile(platform::Channels& channels, int channel) : channels_(channels), channel_(channel) {}

MultiplierHeader MultiplierFile::ReadHeader(int lineOfBusiness) {
  keyed_ = false;
  buffer_ = channels_.Get(channel_, kHeaderRecord);
  ++recordsRead_;
  return ParseMultiplierHeader(buffer_, lineOfBusiness);
}

const std::string* MultiplierFile::FindRecord(int firstRecord, int lineOfBusiness, int territoryNumber) {
  if (keyed_ && keyLine_ == lineOfBusiness && keyTerritory_ == territoryNumber) return &buffer_;
  keyed_ = false;
  if (firstRecord < kFirstDataRecord) return nullptr;
  const long long last = channels_.Length(channel_) / kMultiplierRecordLength;
  for (long long r = firstRecord; r <= last; ++r) {
    buffer_ = channels_.Get(channel_, r);
    ++recordsRead_;
    if (MultiplierRecordLine(buffer_) != lineOfBusiness) return nullptr;
    if (TerritoryMatches(MultiplierRecordTerritory(buffer_), territoryNumber)) {
      keyed_ = true;
      keyLine_ = lineOfBusiness;
      keyTerritory_ = territoryNumber;
      return &buffer_;
    }
  }
  return nullptr;
}

std::string NoMultipliersText(std::string_view lineName) {
  return "LOSS COST MULTIPLIER FILE DOES NOT CONTAIN " + std::string(lineName) + " MULTIPLIERS";
}

void ShowNoMultipliers(const MultiplierScreen& screen, std::string_view lineName) {
  screen.ShowScreenTitle();
  platform::Console& console = screen.console;
  console.Locate(kHeaderMessageRow, 1);
  console.Color(screen.block.Int("screenColors", {kMessageColour}), 0);
  console.Print(NoMultipliersText(lineName));
  console.NewLine();
  console.NewLine();
  console.Color(screen.block.Int("screenColors", {kTextColour}), 0);
  console.Print(kPressReturnText);
  screen.block.SetText("scratchText", {}, screen.keyboard.ReadLine(console));
}

void ShowMultiplierNotFound(const MultiplierScreen& screen, int territoryNumber, bool trailingBlank) {
  screen.block.SetText("titleText", {}, std::string(kRatingTitle));
  screen.ShowScreenTitle();
  platform::Console& console = screen.console;
  console.Locate(kNotFoundRow, 1);
  std::string_view text = kRecordNotFoundText;
  if (!trailingBlank) text.remove_suffix(1);
  console.Print(std::string(text) + platform::NumberText(static_cast<float>(territoryNumber)));
  console.NewLine();
  console.NewLine();
  console.Print(kPressReturnText);
  screen.block.SetText("scratchText", {}, screen.keyboard.ReadLine(console));
  screen.block.SetText("titleText", {}, std::string(kRatingTitle));
  screen.ShowScreenTitle();
}

std::optional<MultiplierHeader> CheckMultiplierHeader(MultiplierFile& file, platform::Channels& channels, int channel,
                                       const MultiplierScreen& screen, std::string_view lineName) {
  handover::IntTable multiplierInUse(screen.block, "multiplierInUse");
  if (*multiplierInUse == 0) return std::nullopt;
  const MultiplierHeader header = file.ReadHeader(screen.block.Int("controlWords", {3}));
  if (header.firstRecord != 0) return header;
  *multiplierInUse = 0;
  channels.Close(channel);
  ShowNoMultipliers(screen, lineName);
  return header;
}

float RateWithLossCostMultiplier(MultiplierFile& file, const MultiplierScreen& screen, const BuildRules& rules,
                                 const MultiplierRequest& request) {
  handover::Image& block = screen.block;
  float lossCost = request.lossCost;
  float multiplier = 0.0f;
  float rated = lossCost;
  if (block.Int("multiplierInUse") == 0) {
    lossCost = 0.0f;
  } else if (const std::string* record =
                 file.FindRecord(request.firstRecord, request.lineOfBusiness, request.territoryNumber)) {
    multiplier = MultiplierAt(*record, request.multiplierColumn);
    rated = RoundByMagnitude(lossCost * multiplier, rules);
  } else {
    ShowMultiplierNotFound(screen, request.territoryNumber, rules.MultiplierNotFoundTrailingBlank);
    lossCost = 0.0f;
  }
  handover::RealTable LossCostMatrix(block, "LossCostMatrix");
  const int slot = block.Int("entryIndex");
  const int lock = block.Int("OverrideLock");
  auto l = LossCostMatrix(slot, request.columnSet, kMultiplierRow, kLossCostPart);
  l = PickOverride(l, lossCost, lock);
  auto m = LossCostMatrix(slot, request.columnSet, kMultiplierRow, kMultiplierPart);
  m = PickOverride(m, multiplier, lock);
  return rated;
}

}  // namespace glrate::rating
