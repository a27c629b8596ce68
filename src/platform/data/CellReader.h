#pragma once
// One row of a source (an engine statement) read column by column in the source's own storage
// classes, so that the record storage can turn each cell into its field's type without a detour
// through a variant per cell.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace data {

class CellReader
{
public:
    enum class Kind { Null, Integer, Float, Text, Blob };
    virtual ~CellReader() = default;
    virtual Kind CellKind(int column) const = 0;
    virtual std::int64_t CellInt(int column) const = 0;
    virtual double CellFloat(int column) const = 0;
    virtual QString CellText(int column) const = 0;
    virtual QByteArray CellBlob(int column) const = 0;
};

} // namespace data
