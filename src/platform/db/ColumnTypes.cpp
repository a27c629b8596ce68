/*
 * Maps a declared column type to a field type by looking for words in the upper-cased declaration,
 * and maps a value's storage kind to a field type when nothing is declared.
 */
#include "platform/db/ColumnTypes.h"

#include <QRegularExpression>

namespace db {

ColumnType TypeFromDeclaration(const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return {};
    auto has = [&](const char *word) { return t.contains(QLatin1String(word)); };
    // The checks run in this order and the first word found decides: "DATETIME" matches DATE, and
    // "BIGINT" matches INT before the BIGINT test picks the large integer.
    if (has("BOOL") || t == u"BIT" || t.startsWith(u"BIT("))
        return {ftBoolean, 0};
    if (has("DATE") || has("TIME"))
        return {ftDateTime, 0};
    if (has("INT"))
        return {has("BIGINT") || has("INT64") ? ftLargeint : ftInteger, 0};
    if (has("DEC") || has("NUMERIC") || has("REAL") || has("FLOA") || has("DOUB") || has("MONEY") || has("CURRENCY"))
        return {ftBCD, 0};
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("STRING")) {
        static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const auto m = length.match(t);
        // "VARCHAR(50)" gives wide text of size 50; "TEXT" or a length of 0 gives long text.
        const int size = m.hasMatch() ? m.captured(1).toInt() : 0;
        return {size > 0 ? ftWideString : ftWideMemo, size};
    }
    if (has("BLOB") || has("BINARY"))
        return {ftBlob, 0};
    return {ftWideMemo, 0};
}

ColumnType TypeFromValue(data::CellReader::Kind kind)
{
    switch (kind) {
    case data::CellReader::Kind::Integer: return {ftLargeint, 0};
    case data::CellReader::Kind::Float: return {ftFloat, 0};
    case data::CellReader::Kind::Blob: return {ftBlob, 0};
    default: return {ftWideMemo, 0};
    }
}

} // namespace db
