#include "platform/gridpack/TitleLayoutEh.h"

#include "platform/text/DelimitedText.h"

#include <algorithm>

namespace gridpack {

QStringList SplitTitle(const QString &caption, bool multiTitle)
{
    if (!multiTitle)
        return {caption};
    // A blank caption still has its one (empty) title cell.
    const QStringList levels = text::SplitTitleLevels(caption);
    return levels.isEmpty() ? QStringList{QString()} : levels;
}

namespace {

// True when columns a and b agree on parts 0..level, so they can share a cell there.
bool SamePrefix(const QStringList &a, const QStringList &b, int level)
{
    for (int i = 0; i <= level; ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}

} // namespace

TitleLayout LayoutTitles(const QStringList &captions, bool multiTitle)
{
    TitleLayout layout;
    QList<QStringList> parts;
    parts.reserve(captions.size());
    for (const QString &c : captions) {
        parts.append(SplitTitle(c, multiTitle));
        layout.rows = std::max(layout.rows, int(parts.last().size()));
    }
    const int n = int(parts.size());
    for (int level = 0; level < layout.rows; ++level) {
        int col = 0;
        while (col < n) {
            const QStringList &p = parts.at(col);
            const int count = int(p.size());
            if (level >= count) { // covered by this column's leaf above
                ++col;
                continue;
            }
            TitleCell cell;
            cell.firstCol = col;
            cell.lastCol = col;
            cell.firstRow = level;
            cell.text = p.at(level);
            cell.leaf = level == count - 1;
            cell.lastRow = cell.leaf ? layout.rows - 1 : level;
            if (!cell.leaf) {
                // Group cells merge across neighbours that share every part down to here
                // and are themselves deeper than this level.
                while (cell.lastCol + 1 < n) {
                    const QStringList &q = parts.at(cell.lastCol + 1);
                    if (int(q.size()) - 1 <= level || !SamePrefix(p, q, level))
                        break;
                    ++cell.lastCol;
                }
            }
            layout.cells.append(cell);
            col = cell.lastCol + 1;
        }
    }
    return layout;
}

} // namespace gridpack
