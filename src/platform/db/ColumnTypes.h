#pragma once
// The field type of a result column from the type its table declares: INT → integer;
// DECIMAL/NUMERIC/REAL/FLOAT/DOUBLE/MONEY/CURRENCY → decimal(18,3); CHAR/VARCHAR/NVARCHAR/TEXT/CLOB with a
// length → text of that length, without → long text; BIT/BOOL → Boolean; DATE/TIME → date-time; BLOB →
// bytes. Without a declared type (an expression) the value's storage class decides.

#include "platform/data/CellReader.h"
#include "platform/data/FieldType.h"

#include <QString>

namespace db {

struct ColumnType
{
    TFieldType type = ftUnknown;
    int size = 0;
};

// Unknown for an empty declaration.
ColumnType TypeFromDeclaration(const QString &declared);
ColumnType TypeFromValue(data::CellReader::Kind kind);

} // namespace db
