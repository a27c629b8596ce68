#pragma once
// Display formats of columns and footers ("#,##0.###", "#,##0.##%", "yyyy-MM-dd", ...),
// applied to any value a cell or a footer holds, in the dataset's own format language.
#include <QString>
#include <QVariant>

namespace gridpack {

// A value by a mask: decimals exactly, other numbers, dates and times; Null gives the empty
// text, an empty mask the value's plain text.
QString FormatValue(const QString &mask, const QVariant &value);

} // namespace gridpack
