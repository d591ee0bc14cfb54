// A block of a worksheet build's layout with the group's first slot as the
// current entry, and the calling program's factor tables placed by hand.
#pragma once

#include <initializer_list>
#include <vector>

#include "handover/image.h"
#include "handover/layout.h"
#include "platform/channels.h"
#include "rating/build_rules.h"
#include "worksheet/rating_context.h"

namespace glrate::worksheet::test {

class InMemoryBlock {
 public:
  explicit InMemoryBlock(const rating::BuildRules& rules = rating::kWs18la)
      : block(*handover::Layout::ForBuild(rules.ProgramName)),
        ctx(block, channels, rules) {}

  // Factor table t at map row t, its values from factorTables (b1, b2) on:
  // rows[i][j] is FactorTableValue (t, i, j); count goes to column 0 of the
  // map row.
  void PlaceTable(int t, int b1, int b2, std::initializer_list<std::vector<int>> rows, int count = 0) {
    block.SetInt("factorTableMap", {t}, static_cast<std::int16_t>(t));
    block.SetInt("factorTables", {t, 0}, static_cast<std::int16_t>(count));
    block.SetInt("factorTables", {t, 6}, static_cast<std::int16_t>(b1));
    block.SetInt("factorTables", {t, 7}, static_cast<std::int16_t>(b2));
    int i = 0;
    for (const std::vector<int>& row : rows) {
      for (std::size_t j = 0; j < row.size(); ++j) {
        block.SetInt("factorTables", {b1 + i, b2 + static_cast<int>(j)}, static_cast<std::int16_t>(row[j]));
      }
      ++i;
    }
  }

  // The current entry: slot 0 on subline b, entry number e of status s.
  void Entry(int b, int e = 1, int status = 1) {
    block.SetInt("entryIndex", {}, 0);
    block.SetInt("sublineIndex", {}, static_cast<std::int16_t>(b));
    block.SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
    block.SetInt("entryWords", {0, 1}, static_cast<std::int16_t>(b));
    block.SetInt("entryRecordTable", {e, 2}, static_cast<std::int16_t>(status));
  }

  // Column c of the current slot's factor matrix, rows 0.. from values.
  void Column(int c, const std::vector<float>& values) {
    int r = 0;
    for (float v : values) block.SetReal("FactorMatrix", {0, c, r++}, v);
  }
  float F(int r, int c) { return block.Real("FactorMatrix", {0, c, r}); }

  platform::Channels channels;
  handover::Image block;
  RatingContext ctx;
};

}  // namespace glrate::worksheet::test
