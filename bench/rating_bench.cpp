// A full policy of 205 class entries rated in memory, six slots at a time as
// the rating pass moves them: every rating step that reads no file (2 to 14,
// the increased limits with the deductible, the minimum rate from the
// caller's tables) with its application, and the premium chain with the
// subline totals. This is the floor under a recompute, before any file is
// read or written.
#include <benchmark/benchmark.h>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "rating/build_rules.h"
#include "worksheet/entry_premium.h"
#include "worksheet/rating_context.h"
#include "worksheet/rating_steps.h"
#include "worksheet/step_factor.h"

namespace {

using namespace glrate;

constexpr int kEntries = 205;
constexpr int kGroupSlots = 6;

void FillPolicy(handover::Image& block) {
  block.SetInt("policyWords", {0}, 1);
  block.SetInt("policyWords", {1}, 1);
  block.SetInt("policyWords", {2}, 1);
  block.SetInt("policyWords", {12}, 1);
  block.SetInt("policyWords", {21}, 1);
  block.SetInt("exclusionFactors", {13}, 950);
  block.SetInt("exclusionFactors", {14}, 900);
  block.SetText("itemNineRuleText", {}, std::string(2, '\0'));
  block.SetText("itemNineYearText", {}, "1");
  block.SetText("policyDateText", {}, "06/15/98");
  block.SetText("policyTexts", {5}, "03/96");
  block.SetInt("transitionRowSwitch", {}, 1);
  block.SetInt("secondColumnFlag", {}, 1);
  block.SetInt("policyKind", {}, 3);
  block.SetReal("totals", {27}, 1.0f);
  block.SetReal("modificationFactors", {10}, 0.9f);
  for (int b = 0; b <= 2; ++b) {
    for (int i = 0; i <= 2; ++i) {
      block.SetReal("itemNineFactorTable", {b, i}, 1.0f);
      block.SetReal("limitFactorsKind1", {b, i}, 1.25f + 0.1f * static_cast<float>(i));
      block.SetReal("deductibleFactors", {b, i}, 0.05f);
    }
    block.SetInt("deductibleKind", {b}, 2);
  }
  // Table 16 and 17, the minimum premiums by limit table.
  for (int t : {16, 17}) {
    block.SetInt("factorTableMap", {t}, static_cast<std::int16_t>(t));
    block.SetInt("factorTables", {t, 6}, 60);
    block.SetInt("factorTables", {t, 7}, static_cast<std::int16_t>(2 * (t - 16)));
    for (int r = 0; r < 3; ++r) block.SetInt("factorTables", {60 + r, 2 * (t - 16) + 1}, 100);
  }
}

void FillSlot(handover::Image& block, int k, int e) {
  const int b = e % 3;
  block.SetInt("entryWords", {k, 0}, static_cast<std::int16_t>(e));
  block.SetInt("entryWords", {k, 1}, static_cast<std::int16_t>(b));
  for (int w : {6, 8, 9, 10, 16, 17}) block.SetInt("entryWords", {k, w}, 1);
  block.SetInt("entryWords", {k, 7}, static_cast<std::int16_t>(e % 5));
  block.SetInt("entryWords", {k, 10}, 5);
  block.SetInt("entryWords", {k, 21}, 0x3FFE);
  block.SetReal("entryReals", {k, 0}, 91111.0f + static_cast<float>(e));
  block.SetReal("entryReals", {k, 2}, 125000.0f + static_cast<float>(e));
  block.SetReal("FactorMatrix", {k, 0, 0}, 7.5f);
  block.SetReal("FactorMatrix", {k, 1, 0}, 100.0f);
  block.SetInt("entryRecordTable", {e, 2}, 1);
}

void BM_RateAPolicyInMemory(benchmark::State& state) {
  handover::Image block(handover::Layout::Get(handover::LayoutId::kEdition18));
  platform::Channels channels;
  worksheet::RatingContext ctx(block, channels, rating::kWs18la);
  FillPolicy(block);
  for (auto _ : state) {
    for (int first = 1; first <= kEntries; first += kGroupSlots) {
      for (int k = 0; k < kGroupSlots && first + k <= kEntries; ++k) FillSlot(block, k, first + k);
      for (int k = 0; k < kGroupSlots && first + k <= kEntries; ++k) {
        block.SetInt("entryIndex", {}, static_cast<std::int16_t>(k));
        block.SetInt("sublineIndex", {}, block.Int("entryWords", {k, 1}));
        const int mask = block.Int("entryWords", {k, 21});
        for (int n = 2; n <= 14; ++n) {
          if ((mask >> (n - 1)) & 1) {
            worksheet::RatingStepTable(ctx, n);
            worksheet::ApplyStepFactor(ctx);
          }
        }
        worksheet::ComputeEntryPremium(ctx);
      }
    }
    benchmark::DoNotOptimize(block.Real("totals", {0}));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_RateAPolicyInMemory)->Unit(benchmark::kMicrosecond);

// The premium chain alone, for the entries whose mask asks for no step.
void BM_PremiumChainOnly(benchmark::State& state) {
  handover::Image block(handover::Layout::Get(handover::LayoutId::kEdition18));
  platform::Channels channels;
  worksheet::RatingContext ctx(block, channels, rating::kWs18la);
  FillPolicy(block);
  for (int k = 0; k < kGroupSlots; ++k) {
    FillSlot(block, k, k + 1);
    for (int r : {1, 3, 4, 6, 7, 8, 10, 13, 15}) {
      for (int c = 0; c <= 2; ++c) block.SetReal("FactorMatrix", {k, c, r}, 1.0f);
    }
    block.SetReal("FactorMatrix", {k, 0, 12}, 125000.0f);
  }
  for (auto _ : state) {
    for (int first = 1; first <= kEntries; first += kGroupSlots) {
      for (int k = 0; k < kGroupSlots && first + k <= kEntries; ++k) {
        block.SetInt("entryIndex", {}, static_cast<std::int16_t>(k));
        block.SetInt("sublineIndex", {}, block.Int("entryWords", {k, 1}));
        worksheet::ComputeEntryPremium(ctx);
      }
    }
    benchmark::DoNotOptimize(block.Real("totals", {0}));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PremiumChainOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
