// Reading pasted text the way the spreadsheet does: tab-separated cells, one line per
// row, and a cell that reads as a plain number becomes a number unless its cell is
// formatted as text ("@").
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace excel {

// A number as typed: optional sign, digits (optionally grouped by commas in threes),
// optional decimals and exponent, blanks around it. Digit runs with more than 15
// significant digits stay text: a double cannot hold them and codes of that length
// (credit codes, account numbers) must not lose their tail. Percentages, currency
// and dates stay text too.
std::optional<double> ReadTypedNumber(const QString &text);

// Rows of cells from clipboard-style text; trailing NUL characters are ignored, rows
// end at CR LF, LF or CR, cells at tabs.
QList<QStringList> SplitPastedText(QString text);

} // namespace excel
