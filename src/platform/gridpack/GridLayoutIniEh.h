#pragma once
// The grid's layout file: an INI file with one section per grid, holding the columns
// (field name, width, visibility, order) and the row height. Other sections of the file
// are left as they are.
#include "platform/gridpack/GridOptionsEh.h"

#include <QList>
#include <QString>

#include <optional>

namespace gridpack {

struct ColumnLayout
{
    QString fieldName;
    int width = 0;
    bool visible = true;
};

struct GridLayout
{
    QList<ColumnLayout> columns;
    std::optional<int> rowHeight; // none: the file holds no row height that is a number
};

// The tallest row the grids are drawn with, and the widest column: a larger stored value is a
// damaged file, and taken as it stands it would fill the grid with one row or push every other
// column out of reach (and be written back at the next save).
inline constexpr int kMaxRowHeight = 88;
inline constexpr int kMaxColumnWidth = 2000;

// Writes the section (false when the path is not a regular file); with deleteSection the section is emptied first, else
// its keys are overwritten.
bool WriteGridLayout(const QString &fileName, const QString &section, const GridLayout &layout, bool deleteSection);
// Reads the section; false when the file or the section is missing (or the path is not a regular
// file). A stored row height or column width beyond the largest comes back held at it; one that
// is not a whole number comes back as none (row height) or 0 (width, which a restore passes over).
bool ReadGridLayout(const QString &fileName, const QString &section, GridLayout &layout);

} // namespace gridpack
