/*
 * Keeps a statement's text as a list of lines and calls the owner's OnChange hook after every
 * change, since Add appends and then notifies and every other setter goes through Set.
 * ParameterNames walks a statement text once, character by character. It steps over quoted runs
 * and comments and collects each :name in order of first appearance.
 */
#include "platform/db/SqlLines.h"

namespace db {

void SqlLines::Add(const QString &line)
{
    lines_.append(line);
    if (OnChange)
        OnChange();
}

void SqlLines::SetText(const QString &text)
{
    // An empty text becomes no lines rather than one empty line, so Count is 0.
    Set(text.isEmpty() ? QStringList() : text.split(u'\n'));
}

void SqlLines::Set(const QStringList &lines)
{
    lines_ = lines;
    if (OnChange)
        OnChange();
}

QStringList ParameterNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A bracket run ends at ']'; a quote run ends at the same quote character.
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < n; ++i) {
                if (sql[i] == close) {
                    // A doubled quote, as in 'it''s', stays inside the run; bracketed names have
                    // no doubling.
                    if (close != u']' && i + 1 < n && sql[i + 1] == close)
                        ++i; // doubled quote inside
                    else
                        break;
                }
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(sql[i] == u'*' && sql[i + 1] == u'/'))
                ++i;
            // Leaves i on the closing '/' so the loop's ++i steps past it; an unterminated comment
            // runs to the end of the text.
            ++i;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1]) && !(i > 0 && sql[i - 1] == u':')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const QString &known : names)
                seen = seen || known.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                names.append(name);
            // Resumes after the name: for ":a,:b", j stops at ',' and the loop's ++i lands there.
            i = j - 1;
        }
    }
    return names;
}

} // namespace db
