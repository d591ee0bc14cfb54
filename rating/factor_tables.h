// The calling program's loaded factor tables, read by table number.
#pragma once

#include <cstdint>

#include "handover/image.h"

namespace glrate::rating {

// The value at row i, column j of factor table t. factorTableMap(t) is the
// table's row m in factorTables; columns 6 and 7 of that row hold the bases
// of its first and second index, so the value is factorTables(b1 + i, b2 + j).
// An index that leaves factorTables is error 9.
std::int16_t FactorTableValue(handover::Image& block, int t, int i, int j);

// The number of entries of factor table t: column 0 of its row m.
std::int16_t FactorTableCount(handover::Image& block, int t);

}  // namespace glrate::rating
