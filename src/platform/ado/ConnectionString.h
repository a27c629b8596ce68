#pragma once
// Connection strings as the ODBC driver reads them: KEY=value pairs separated by ";", a value in braces
// ending at the first "}" that is followed by ";" or the end ("}}" stays two characters). We always
// brace values, so ";", "=" and "}" inside a user's password arrive intact; only "};" cannot be carried.

#include <QString>

#include <utility>
#include <vector>

namespace ado {

using ConnectionItems = std::vector<std::pair<QString, QString>>;

// "KEY={value};" for each item. Raises EDatabaseError (naming the key, never the value) when a value
// holds "};", which would end it early.
QString BuildConnectionString(const ConnectionItems &items);
ConnectionItems ParseConnectionString(const QString &text);
// The value of the first item whose key equals `key` without regard to case; empty when missing.
QString ConnectionValue(const ConnectionItems &items, const QString &key);

} // namespace ado
