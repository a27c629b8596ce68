#pragma once
// The one rule for putting a name into SQL text. Inside brackets ("USE [%s]") a "]" is doubled; inside a
// string literal ('%s', N'%s') a "'" is doubled; a name used bare (as "BACKUP DATABASE %s") must be a
// regular identifier, otherwise the operation is refused. Ordinary names come out unchanged.

#include <QString>

namespace ado {

QString InBrackets(const QString &name);
QString InLiteral(const QString &text);
// Letters, digits, "_", "@", "#", "$", not starting with a digit, not empty.
bool IsRegularIdentifier(const QString &name);
// Returns the name; raises EDatabaseError with a message when it is not a regular identifier.
QString BareName(const QString &name);

} // namespace ado
