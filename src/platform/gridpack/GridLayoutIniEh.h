#pragma once
// The grid's layout file: an INI file with one section per grid, holding the columns
// (field name, width, visibility, order) and the row height. Other sections of the file
// are left as they are.
#include "platform/gridpack/GridOptionsEh.h"

#include <QList>
#include <QString>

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
    int rowHeight = 0;
};

// Writes the section (false when the path is not a regular file); with deleteSection the section is emptied first, else
// its keys are overwritten.
bool WriteGridLayout(const QString &fileName, const QString &section, const GridLayout &layout, bool deleteSection);
// Reads the section; false when the file or the section is missing (or the path is not a regular
// file). A stored column width beyond any screen comes back clamped.
bool ReadGridLayout(const QString &fileName, const QString &section, GridLayout &layout);

} // namespace gridpack
