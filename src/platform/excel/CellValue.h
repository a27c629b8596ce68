// The value of one cell: empty, a number, a text or a truth value. Text stays text and
// numbers stay numbers; nothing is re-read on the way to the file.
#pragma once

#include <QString>
#include <QVariant>
#include <variant>

namespace excel {

using CellValue = std::variant<std::monostate, double, QString, bool>;

inline bool IsEmptyValue(const CellValue &v)
{
    return std::holds_alternative<std::monostate>(v)
           || (std::holds_alternative<QString>(v) && std::get<QString>(v).isEmpty());
}

// From an automation-style variant: strings to text, integers and floats to numbers,
// booleans to truth values, dates and times to day numbers since 1899-12-30 (the
// spreadsheet's own), null to empty. `isDate` / `isTime` tell the caller that a date
// format suits the cell.
CellValue CellValueFromVariant(const QVariant &value, bool *isDate = nullptr, bool *isTime = nullptr);
QVariant CellValueToVariant(const CellValue &value);
// The text a cell shows without a number format.
QString CellValueText(const CellValue &value);

} // namespace excel
