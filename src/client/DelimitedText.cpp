/*
 * Writes and reads one-line delimited lists. MakeDelimitedText quotes only the items that need it
 * and joins them; ParseDelimitedText scans the text once with one index, skipping blanks between
 * items and undoing the quoting.
 */
#include "client/DelimitedText.h"

namespace delimited {

namespace {

bool IsBlank(QChar c)
{
    // Characters from 1 up to the space count as blanks between items.
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

} // namespace

QString MakeDelimitedText(const QStringList &items, QChar delimiter, QChar quote)
{
    // One empty item becomes two quotes, so it reads back as one empty item and not as an empty
    // text that gives no items.
    if (items.size() == 1 && items.front().isEmpty())
        return QString(2, quote);
    QStringList out;
    out.reserve(items.size());
    for (const QString &item : items) {
        bool needsQuotes = false;
        for (QChar c : item) {
            // Other empty items need no quotes: they are written as nothing between two delimiters
            // and read back empty.
            if (c.unicode() <= u' ' || c == quote || c == delimiter) {
                needsQuotes = true;
                break;
            }
        }
        if (!needsQuotes) {
            out << item;
            continue;
        }
        QString quoted = item;
        quoted.replace(quote, QString(2, quote));
        out << quote + quoted + quote;
    }
    return out.join(delimiter);
}

QStringList ParseDelimitedText(const QString &text, QChar delimiter, QChar quote)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && IsBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == quote) {
            // Up to the closing quote, a doubled quote standing for one; without one, to the end.
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    // A doubled quote inside quotes stands for one quote: "a""b" reads as a"b.
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > u' ' && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        // A delimiter that is the text's last character adds an empty last item ("a|" gives a and
        // an empty item); with blanks after it, none is added.
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n)
                items << QString();
            do
                ++p;
            while (p < n && IsBlank(text[p]));
        }
    }
    return items;
}

} // namespace delimited
