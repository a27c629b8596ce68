/*
 * Escapes names and texts for SQL by doubling "]" or "'", and checks names used bare, raising when
 * one is not a regular identifier.
 */
#include "platform/ado/SqlNames.h"

#include "platform/data/DataErrors.h"

namespace ado {

QString InBrackets(const QString &name)
{
    QString out = name;
    // For example a]b gives a]]b; a name without "]" comes out unchanged.
    return out.replace(QLatin1String("]"), QLatin1String("]]"));
}

QString InLiteral(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1String("'"), QLatin1String("''"));
}

bool IsRegularIdentifier(const QString &name)
{
    // QChar's letter and digit tests follow Unicode, so names in Chinese or any other script pass.
    if (name.isEmpty() || name[0].isDigit())
        return false;
    for (const QChar c : name) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')
                        || c == QLatin1Char('$');
        if (!ok)
            return false;
    }
    return true;
}

QString BareName(const QString &name)
{
    if (!IsRegularIdentifier(name))
        throw EDatabaseError(QStringLiteral("名称“%1”含有不允许的字符，不能执行此操作！").arg(name));
    return name;
}

} // namespace ado
