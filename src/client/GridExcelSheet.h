// The client's grid export as a sheet: the form's caption across the first row, the
// stacked column titles below it, then one row per record. A grid over a tree (the
// products form) gets the tree path of each leaf record as leading columns in place of
// its first column. Numbers are written as numbers (a zero as an empty cell), texts as
// text cells formatted as text, so codes, telephone numbers and post codes stay as typed.
#pragma once

#include "client/GridExportLayout.h"
#include "platform/data/TDataSet.h"

#include <QString>

#include <vector>

class TBaseDBGridEh;
class TColumnEh;
class TField;
class TMemTableEh;

namespace excel {
class Worksheet;
}

namespace client {

// The leaf records of a memory table's whole tree, collapsed branches included; 0 when its
// tree list is not active.
int CountLeafNodes(const TMemTableEh &table);

// The path of a record from the top of its tree down to itself, one part per tree node, each
// the node's value of the field as text (a value holding "|" or blanks stays one part). Each
// part's key is its node, so equal names under different parents stay apart. Outside a tree
// list the record's own value is the only part.
PathRow BuildLeafPath(const TMemTableEh &table, TDataSet::Slot slot, const TField &field);

// What an export writes: its records in order and, when the grid shows a tree (or its Tag is
// 99: paths written into the first column's text, "a|b|c"), the path of each. Read without
// moving the dataset's cursor, so the grid keeps its position.
struct ExportRecords
{
    std::vector<TDataSet::Slot> recordSlots;
    std::vector<PathRow> paths; // empty, or one per record
};
ExportRecords CollectExportRecords(const TBaseDBGridEh &grid);

// Writes the grid's export into an empty sheet. Raises the dataset's error when a visible
// column names a field the dataset lacks.
void WriteGridSheet(excel::Worksheet &sheet, const TBaseDBGridEh &grid, const QString &caption);

} // namespace client
