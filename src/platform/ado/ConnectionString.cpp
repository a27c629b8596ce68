/*
 * Builds and reads connection strings as ordered lists of key and value pairs, repeated keys
 * allowed. Building braces every value; reading accepts braced and bare values, so a value
 * BuildConnectionString accepts comes back unchanged.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/data/DataErrors.h"

namespace ado {

QString BuildConnectionString(const ConnectionItems &items)
{
    QString text;
    for (const auto &[key, value] : items) {
        if (value.contains(QLatin1String("};")))
            throw EDatabaseError(QStringLiteral("连接参数 %1 含有不能使用的字符组合“};”！").arg(key));
        // Key PWD with value a;b gives "PWD={a;b};".
        text += key + QLatin1String("={") + value + QLatin1String("};");
    }
    return text;
}

ConnectionItems ParseConnectionString(const QString &text)
{
    ConnectionItems items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Trailing text without an "=" is dropped.
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        QString value;
        if (j < n && text[j] == QLatin1Char('{')) {
            qsizetype k = j + 1;
            qsizetype end = -1;
            for (; k < n; ++k) {
                if (text[k] == QLatin1Char('}') && (k + 1 == n || text[k + 1] == QLatin1Char(';'))) {
                    end = k;
                    break;
                }
            }
            // An unclosed brace takes the rest of the text; i then passes n and the loop ends.
            if (end < 0)
                end = n;
            value = text.mid(j + 1, end - j - 1);
            i = end + 2;
        } else {
            qsizetype semi = text.indexOf(QLatin1Char(';'), j);
            if (semi < 0)
                semi = n;
            // Bare values end at the next ";" and are trimmed.
            value = text.mid(j, semi - j).trimmed();
            i = semi + 1;
        }
        // An empty key, as in "=x;", is dropped after its value is skipped.
        if (!key.isEmpty())
            items.emplace_back(key, value);
    }
    return items;
}

QString ConnectionValue(const ConnectionItems &items, const QString &key)
{
    // Linear search; the first match wins over later duplicates.
    for (const auto &[k, v] : items)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

} // namespace ado
