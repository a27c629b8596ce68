#pragma once
// The hand-over of rows from a source (an engine statement) to a dataset's storage: the columns as the
// source describes them, then each row cell by cell.

#include "platform/data/CellReader.h"
#include "platform/data/FieldType.h"

#include <QString>

#include <vector>

namespace data {

struct FieldDef
{
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};

class RowSink
{
public:
    virtual ~RowSink() = default;
    // The columns, once before the rows; the answer gives each column's field index or -1.
    virtual std::vector<int> Columns(const std::vector<FieldDef> &columns) = 0;
    virtual void Row(const CellReader &row) = 0;
};

// What happens to one record on its way to where it is stored.
enum class RecordAction { Insert, Modify, Delete, Fetch };

} // namespace data
