#pragma once
// Comma text: the one-line form of a string list used by settings and options.
// Items are separated by commas; outside double quotes a blank or control
// character also ends an item. An item holding a comma, a blank, a control
// character or a double quote is written in double quotes, with a double
// quote inside doubled: the delimited text of DelimitedText.h with a comma.
#include <QString>
#include <QStringList>

namespace text {

QStringList ParseCommaText(const QString &commaText);
QString MakeCommaText(const QStringList &items);

// The value of the first item "name=value" whose name equals `name` without
// regard to case; empty when there is none.
QString CommaTextValue(const QStringList &items, const QString &name);

// The two sides of an item "name=value": the whole item is its name when it has no '='.
QString ItemName(const QString &item);
QString ItemValue(const QString &item);

} // namespace text
