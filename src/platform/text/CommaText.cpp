#include "platform/text/CommaText.h"

namespace text {
namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';

bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

bool NeedsQuotes(const QString &item)
{
    for (QChar c : item)
        if (c.unicode() <= u' ' || c == kQuote || c == kComma)
            return true;
    return false;
}

// Reads a quoted item starting at the opening quote; `pos` ends after the
// closing quote (or at the end of the text when the quote is never closed).
QString ReadQuoted(const QString &s, qsizetype &pos)
{
    QString item;
    ++pos;
    while (pos < s.size()) {
        if (s[pos] == kQuote) {
            if (pos + 1 < s.size() && s[pos + 1] == kQuote) {
                item += kQuote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        item += s[pos++];
    }
    return item;
}

} // namespace

QStringList ParseCommaText(const QString &s)
{
    QStringList items;
    qsizetype pos = 0;
    const qsizetype n = s.size();
    while (pos < n && IsBlank(s[pos]))
        ++pos;
    while (pos < n) {
        if (s[pos] == kQuote) {
            items << ReadQuoted(s, pos);
        } else {
            const qsizetype start = pos;
            while (pos < n && s[pos].unicode() > u' ' && s[pos] != kComma)
                ++pos;
            items << s.mid(start, pos - start);
        }
        while (pos < n && IsBlank(s[pos]))
            ++pos;
        if (pos < n && s[pos] == kComma) {
            // A comma at the very end still ends an (empty) item.
            if (pos + 1 == n)
                items << QString();
            do
                ++pos;
            while (pos < n && IsBlank(s[pos]));
        }
    }
    return items;
}

QString MakeCommaText(const QStringList &items)
{
    // A single empty item must not read back as no item at all.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += kComma;
        const QString &item = items[i];
        if (NeedsQuotes(item)) {
            QString quoted = item;
            quoted.replace(kQuote, QStringLiteral("\"\""));
            out += kQuote + quoted + kQuote;
        } else {
            out += item;
        }
    }
    return out;
}

QString CommaTextValue(const QStringList &items, const QString &name)
{
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq >= 0 && QStringView(item).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return {};
}

} // namespace text
