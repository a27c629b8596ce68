#pragma once
// Multi-level column titles: a caption "a|b|c" stacks three title rows. Equal leading
// parts of neighbouring columns merge into one cell; a column with fewer parts than
// the deepest caption lets its last part reach down to the bottom row.
#include <QList>
#include <QString>
#include <QStringList>

namespace gridpack {

// One drawn title cell, in visible-column and title-row coordinates.
struct TitleCell
{
    int firstCol = 0; // first visible column it covers
    int lastCol = 0;  // last visible column it covers
    int firstRow = 0; // top title row (0 = top)
    int lastRow = 0;  // bottom title row
    QString text;
    bool leaf = false; // the column's own (last) part: carries the sort marker
};

// The parts of one caption, unquoted as the export reads them; without multi-titles the
// caption is a single part.
QStringList SplitTitle(const QString &caption, bool multiTitle);

struct TitleLayout
{
    int rows = 1;           // number of title rows
    QList<TitleCell> cells; // ordered by row, then by column
};

// Lays out the titles of the visible columns, given in visual order.
TitleLayout LayoutTitles(const QStringList &captions, bool multiTitle);

} // namespace gridpack
