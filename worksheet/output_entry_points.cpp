#include "worksheet/output_entry_points.h"

#include "rating/state_surcharge.h"
#include "worksheet/rating_pass.h"
#include "worksheet/worksheet_output.h"

namespace glrate::worksheet {
namespace {
constexpr int kSurchargeAppliesWord = 40;  // policyWords (40)
}  // namespace

void PrintClassEntries(RatingContext& ctx, WorksheetStorage& storage) {
  WorksheetOutput out(ctx, &storage);
  PrintClassEntries(out);
}

void StateSurcharge(RatingContext& ctx) {
  handover::Image& b = ctx.block;
  handover::RealTable amounts(b, "coverageAmounts");
  rating::surcharge::SurchargeLine line;
  line.applies = b.Int("policyWords", {kSurchargeAppliesWord});
  line.premiumA = ctx.totals[32];
  line.premiumB = ctx.totals[33];
  line.premiumC = ctx.totals[34];
  line.rate = rating::StateSurchargeRate(ctx.rules.StateSurchargeLine);
  // The change amount goes both ways: element (1, 0) is read here and overwritten from the same
  // field after the call.
  line.change = amounts(1, 0);
  line.prior = b.Real("priorSurcharge");
  line.added = b.Real("surchargeAddition");
  line.termFactor = TermFactor(ctx);
  line.policyKind = b.Int("policyKind");
  line.addFlag = line.policyKind == 1 && b.Int("surchargeSwitch") == 0;
  line.runMode = ctx.controlWords[5];
  line.lineCount = b.Int("coverageLineCount");
  rating::surcharge::StateSurcharge(ctx.rules.StateSurchargeLine, line);
  b.SetText("coverageNames", {0}, line.label);
  amounts(0, 0) = line.amount;
  amounts(1, 0) = line.change;
  amounts(2, 0) = line.third;
  b.SetInt("coverageLineCount", {}, static_cast<std::int16_t>(line.lineCount));
}

}  // namespace glrate::worksheet
