/*
 * Comma-text parsing and writing pass straight to the delimited-text functions with a comma. The
 * remaining helpers split "name=value" items at their first '='.
 */
#include "platform/text/CommaText.h"

#include "platform/text/DelimitedText.h"

namespace text {

QStringList ParseCommaText(const QString &s)
{
    return ParseDelimitedText(s, u',');
}

QString MakeCommaText(const QStringList &items)
{
    return MakeDelimitedText(items, u',');
}

QString CommaTextValue(const QStringList &items, const QString &name)
{
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        // Only the first '=' splits the item, so "a=b=c" has the name "a" and the value "b=c". An
        // item without '=' never matches.
        if (eq >= 0 && QStringView(item).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return {};
}

QString ItemName(const QString &item)
{
    const qsizetype eq = item.indexOf(u'=');
    return eq < 0 ? item : item.left(eq);
}

QString ItemValue(const QString &item)
{
    const qsizetype eq = item.indexOf(u'=');
    return eq < 0 ? QString() : item.mid(eq + 1);
}

} // namespace text
