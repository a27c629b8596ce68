#include "platform/text/DelimitedText.h"

namespace text {

namespace {

// A NUL counts as a blank too: a reader that stopped at it without skipping it would never end.
bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

// The item in quotes starting at `p`: up to the closing quote, a doubled quote standing for
// one; without a closing quote, to the end. Leaves `p` just after what it read.
QString ReadQuoted(const QString &text, qsizetype &p, QChar quote)
{
    QString item;
    const qsizetype n = text.size();
    ++p;
    while (p < n) {
        if (text[p] == quote) {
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
    return item;
}

} // namespace

QString MakeDelimitedText(const QStringList &items, QChar delimiter, QChar quote)
{
    if (items.size() == 1 && items.front().isEmpty())
        return QString(2, quote);
    QStringList out;
    out.reserve(items.size());
    for (const QString &item : items) {
        bool needsQuotes = false;
        for (QChar c : item) {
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
            item = ReadQuoted(text, p, quote);
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > u' ' && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlanks();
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

QStringList SplitTitleLevels(const QString &caption)
{
    QStringList levels;
    if (caption.trimmed().isEmpty())
        return levels;
    const qsizetype n = caption.size();
    qsizetype p = 0;
    while (true) {
        while (p < n && caption[p] != u'|' && caption[p].isSpace())
            ++p;
        QString level;
        if (p < n && caption[p] == u'"') {
            // What follows the closing quote up to the next "|" is kept as written.
            level = ReadQuoted(caption, p, u'"');
            const qsizetype rest = p;
            while (p < n && caption[p] != u'|')
                ++p;
            level += caption.mid(rest, p - rest).trimmed();
        } else {
            const qsizetype start = p;
            while (p < n && caption[p] != u'|')
                ++p;
            level = caption.mid(start, p - start).trimmed();
        }
        levels << level;
        if (p >= n)
            break;
        ++p; // the "|"; one at the very end gives a last, empty level
    }
    return levels;
}

} // namespace text
