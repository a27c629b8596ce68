#include "client/GridExportLayout.h"

#include <algorithm>

namespace client {

namespace {

// One title cell of one column: the levels top..bottom.
struct Segment
{
    int top = 0;
    int bottom = 0;
    QString text;
    QString folded; // for comparing without regard to case
};

std::vector<Segment> ColumnSegments(const QStringList &parts, int levels)
{
    std::vector<QString> at(static_cast<size_t>(levels));
    for (int s = 0; s < parts.size() && s < levels; ++s)
        at[static_cast<size_t>(s)] = parts[s];
    // Bottom alignment: a caption shorter than the header keeps its first level on top
    // and moves its last level down to the bottom row.
    if (levels > 1 && !at.front().isEmpty() && at.back().isEmpty()) {
        for (int s = levels - 2; s >= 1; --s) {
            if (!at[static_cast<size_t>(s)].isEmpty()) {
                std::swap(at[static_cast<size_t>(s)], at.back());
                break;
            }
        }
    }
    // Each level with a text reaches down over the empty levels below it; empty levels at
    // the top form one empty cell.
    std::vector<Segment> segments;
    for (int s = 0; s < levels; ++s) {
        const QString &t = at[static_cast<size_t>(s)];
        if (!t.isEmpty() || segments.empty())
            segments.push_back({s, s, t, t.toCaseFolded()});
        else
            segments.back().bottom = s;
    }
    return segments;
}

// Whether two columns' cells agree above segment `index` and in its top and text.
bool SameUpTo(const std::vector<Segment> &a, const std::vector<Segment> &b, size_t index)
{
    if (a.size() <= index || b.size() <= index)
        return false;
    for (size_t i = 0; i < index; ++i)
        if (a[i].top != b[i].top || a[i].bottom != b[i].bottom || a[i].folded != b[i].folded)
            return false;
    return a[index].top == b[index].top && a[index].folded == b[index].folded;
}

// Equal titles of different reach merge into one row when every column has a lower title to
// take the rows given up (as the grid draws them: one upper title, the lower ones reaching
// down); else only titles of the same reach merge, so merged cells never overlap.
bool CanShareRow(const std::vector<std::vector<Segment>> &columns, int first, int last, size_t index)
{
    const int bottom = columns[size_t(first)][index].bottom;
    bool sameReach = true;
    bool allHaveLower = true;
    for (int c = first; c <= last; ++c) {
        sameReach = sameReach && columns[size_t(c)][index].bottom == bottom;
        allHaveLower = allHaveLower && columns[size_t(c)].size() > index + 1;
    }
    return sameReach || allHaveLower;
}

// Cuts the run's titles at `index` to the shortest reach; the title below each moves up.
void ShareRow(std::vector<std::vector<Segment>> &columns, int first, int last, size_t index)
{
    int bottom = columns[size_t(first)][index].bottom;
    for (int c = first; c <= last; ++c)
        bottom = std::min(bottom, columns[size_t(c)][index].bottom);
    for (int c = first; c <= last; ++c) {
        std::vector<Segment> &segs = columns[size_t(c)];
        if (segs[index].bottom > bottom) {
            segs[index].bottom = bottom;
            segs[index + 1].top = bottom + 1;
        }
    }
}

} // namespace

HeaderLayout LayoutHeader(const std::vector<QStringList> &columnLevels, int levels)
{
    HeaderLayout layout;
    layout.levels = levels;
    for (const QStringList &parts : columnLevels)
        layout.levels = std::max(layout.levels, int(parts.size()));
    if (layout.levels == 0)
        return layout;

    std::vector<std::vector<Segment>> columns;
    columns.reserve(columnLevels.size());
    for (const QStringList &parts : columnLevels)
        columns.push_back(ColumnSegments(parts, layout.levels));

    const int n = int(columns.size());
    for (int level = 0; level < layout.levels; ++level) {
        for (int c = 0; c < n;) {
            const std::vector<Segment> &segs = columns[size_t(c)];
            const auto it =
                std::find_if(segs.begin(), segs.end(), [level](const Segment &s) { return s.top == level; });
            if (it == segs.end()) {
                ++c;
                continue;
            }
            const size_t index = size_t(it - segs.begin());
            int end = c;
            if (!it->text.isEmpty())
                while (end + 1 < n && SameUpTo(segs, columns[size_t(end + 1)], index)
                       && CanShareRow(columns, c, end + 1, index))
                    ++end;
            ShareRow(columns, c, end, index);
            layout.areas.push_back({level, c, it->bottom - it->top + 1, end - c + 1, it->text});
            c = end + 1;
        }
    }
    return layout;
}

namespace {

// Rows i and i + 1 share the node at level j: the same keys from the top down to j, and it is
// the record's own part in neither of them.
bool SameNode(const PathRow &a, const PathRow &b, size_t j)
{
    if (a.size() <= j + 1 || b.size() <= j + 1)
        return false;
    for (size_t k = 0; k <= j; ++k)
        if (a[k].key != b[k].key)
            return false;
    return true;
}

} // namespace

PathLayout LayoutPaths(const std::vector<PathRow> &rows)
{
    PathLayout layout;
    for (const PathRow &r : rows)
        layout.depth = std::max(layout.depth, int(r.size()));
    if (layout.depth == 0)
        return layout;

    const int count = int(rows.size());
    for (int j = 0; j < layout.depth; ++j) {
        for (int i = 0; i < count;) {
            const PathRow &row = rows[size_t(i)];
            const int length = int(row.size());
            if (j >= length) {
                if (length == 0 && j == 0)
                    layout.areas.push_back({i, 0, 1, layout.depth, QString()});
                ++i;
                continue;
            }
            int end = i;
            while (end + 1 < count && SameNode(row, rows[size_t(end + 1)], size_t(j)))
                ++end;
            // A path's last part reaches over the levels it does not have.
            const int cols = j == length - 1 ? layout.depth - j : 1;
            layout.areas.push_back({i, j, end - i + 1, cols, row[size_t(j)].text});
            i = end + 1;
        }
    }
    return layout;
}

} // namespace client
