#pragma once
// The display formats the client gives fields and grid footers, in the platform's format language:
// numbers "#,##0.###", "#,##0.000", "#,##0.##%", "￥0,000.00" (sections "positive;negative;zero",
// '0' a digit always shown, '#' a digit shown when needed, ',' thousands separators, '%' ×100, quoted
// and other characters literal, rounding half away from zero), and dates "yyyy-MM-dd" (m after h and n
// are minutes).

#include "platform/data/Decimal.h"

#include <QDateTime>
#include <QString>

namespace data {

QString FormatNumber(const QString &format, Decimal value);
// Through Decimal when the value fits, else the plain number.
QString FormatNumber(const QString &format, double value);
QString FormatDateTime(const QString &format, const QDateTime &value);

} // namespace data
