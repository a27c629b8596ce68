// Where a grid's titles and tree paths go on an exported sheet, before any cell is written:
// the stacked title levels of the columns and the path columns of a tree, each as a list of
// areas (one text each, merged when larger than one cell). Areas never overlap: a merged
// title spans only neighbours under the same upper title, a merged path cell only the rows
// below the same tree node, so the file opens without a repair prompt.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace client {

// A block of the sheet, 0-based from the block's own corner, holding one text.
struct SheetArea
{
    int row = 0;
    int col = 0;
    int rows = 1;
    int cols = 1;
    QString text;
    friend bool operator==(const SheetArea &, const SheetArea &) = default;
};

struct HeaderLayout
{
    int levels = 0;
    std::vector<SheetArea> areas; // by level, then by column
};

// Lays out the title levels of the exported columns (in sheet order) over `levels` rows
// (at least the deepest caption). A caption with fewer levels keeps its first level on top
// and, when it has more than one, its last level in the bottom row; each level reaches down
// over the empty levels below it. Neighbouring cells with the same text (ignoring case) and
// the same levels above them merge into one: of the same height, or cut to the lowest one's
// height when each column has a lower level, which then reaches up to just below it.
HeaderLayout LayoutHeader(const std::vector<QStringList> &columnLevels, int levels = 0);

// One level of an exported record's path. Parts with the same key in neighbouring rows
// are one tree node and share a cell; a record's own part has a key no other row has.
struct PathPart
{
    QString key;
    QString text;
};
using PathRow = std::vector<PathPart>;

struct PathLayout
{
    int depth = 0; // path columns: the longest path
    std::vector<SheetArea> areas;
};

// One sheet row per path row, one column per level. A node spans the rows of the records
// below it; a path shorter than the deepest ends in a cell reaching to the last path
// column. A row without parts gets one empty cell across all path columns.
PathLayout LayoutPaths(const std::vector<PathRow> &rows);

} // namespace client
