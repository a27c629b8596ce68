// A block of cells, 0-based and inclusive on both ends.
#pragma once

#include <algorithm>

namespace excel {

// Row and column counts of a sheet; the last valid index is one less than each.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct CellRect
{
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;

    bool IsSingleCell() const { return r1 == r2 && c1 == c2; }
    bool Contains(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
    // Inclusive ranges overlap when each starts no later than the other ends, so blocks sharing a
    // single edge row or column overlap.
    bool Overlaps(const CellRect &o) const { return r1 <= o.r2 && o.r1 <= r2 && c1 <= o.c2 && o.c1 <= c2; }
    CellRect United(const CellRect &o) const
    {
        // The smallest block holding both, which can include cells that are in neither.
        return {std::min(r1, o.r1), std::min(c1, o.c1), std::max(r2, o.r2), std::max(c2, o.c2)};
    }
    // True only for a block spanning row 0 through the sheet's last row.
    bool AllRows() const { return r1 == 0 && r2 == kMaxRows - 1; }
    bool AllColumns() const { return c1 == 0 && c2 == kMaxColumns - 1; }
    friend bool operator==(const CellRect &, const CellRect &) = default;
};

} // namespace excel
