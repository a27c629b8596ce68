#pragma once
// Display formats of columns and footers: number masks such as "#,##0.###", "0.00",
// "#,##0.##%" or "￥0,000.00", and date masks such as "yyyy-MM-dd".
#include <QString>
#include <QVariant>

namespace gridpack {

// A number by a mask: '0' a digit always shown, '#' a digit shown when needed, ',' thousands
// separators, '.' the decimal point, a trailing '%' multiplies by 100; other characters are
// copied. Halves round away from zero. An empty mask gives the shortest exact text.
QString FormatNumber(const QString &mask, double value);
// A value by a mask: numbers with FormatNumber, dates and times with the date mask.
// Null gives the empty text.
QString FormatValue(const QString &mask, const QVariant &value);

} // namespace gridpack
