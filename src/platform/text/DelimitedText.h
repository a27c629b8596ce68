// A string list as one line with a chosen delimiter, as the status titles use it with "|": an item
// holding a blank (or any character at or below it), the quote character or the delimiter is written
// in quotes with inner quotes doubled; reading undoes that, and outside quotes a blank also ends an item.
#pragma once

#include <QString>
#include <QStringList>

namespace text {

QString MakeDelimitedText(const QStringList &items, QChar delimiter, QChar quote = u'"');
QStringList ParseDelimitedText(const QString &text, QChar delimiter, QChar quote = u'"');

// The title levels of a multi-level caption, outermost first, as the grid shows them and the
// export writes them: the parts between "|" with blanks around them removed. A part in double
// quotes is taken as written inside them (two quotes stand for one), so a level may hold "|" or
// blanks. An empty or blank caption has no level; "a|" has an empty second level.
QStringList SplitTitleLevels(const QString &caption);

} // namespace text
