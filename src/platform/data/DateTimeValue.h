#pragma once
// Date-times in a dataset are wall-clock values without a time zone, as the package stores them.
// They are held as milliseconds since the start of the Julian day count, which sorts and compares
// exactly and needs no zone rules.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace data {

std::int64_t DateTimeToMs(const QDateTime &value);
QDateTime MsToDateTime(std::int64_t ms);
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]", with 'T' or a blank between date and time.
std::optional<QDateTime> ParseDateTime(QStringView text);
// The text the engine is given: "yyyy-MM-dd HH:mm:ss", with ".zzz" when there are milliseconds.
QString DateTimeToSqlText(const QDateTime &value);

} // namespace data
