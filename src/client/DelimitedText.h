// A string list as one line with a chosen delimiter, as the status titles use it with "|": an item
// holding a blank (or any character at or below it), the quote character or the delimiter is written
// in quotes with inner quotes doubled; reading undoes that, and outside quotes a blank also ends an item.
#pragma once

#include <QString>
#include <QStringList>

namespace delimited {

QString MakeDelimitedText(const QStringList &items, QChar delimiter, QChar quote = u'"');
QStringList ParseDelimitedText(const QString &text, QChar delimiter, QChar quote = u'"');

} // namespace delimited
