#include "rating/factor_tables.h"

#include "handover/views.h"

namespace glrate::rating {

namespace {

constexpr int kCountColumn = 0;
constexpr int kFirstIndexBaseColumn = 6;
constexpr int kSecondIndexBaseColumn = 7;

}  // namespace

std::int16_t FactorTableValue(handover::Image& block, int t, int i, int j) {
  handover::IntTable tables(block, "factorTables");
  const int row = handover::IntTable(block, "factorTableMap")[t];
  const int first_base = tables(row, kFirstIndexBaseColumn);
  const int second_base = tables(row, kSecondIndexBaseColumn);
  return tables(first_base + i, second_base + j);
}

std::int16_t FactorTableCount(handover::Image& block, int t) {
  handover::IntTable tables(block, "factorTables");
  return tables(handover::IntTable(block, "factorTableMap")[t], kCountColumn);
}

}  // namespace glrate::rating
