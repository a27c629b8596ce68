#include "platform/ui/DBEditLengthLimit.h"

#include "platform/data/TField.h"

#include <algorithm>

namespace ui {

int TextLimitOf(const TField *field)
{
    return field && field->DataType() == ftWideString && field->Size() > 0 ? field->Size() : 0;
}

QString ClampInsertion(const QString &before, const QString &after, int &cursor, int limit)
{
    const qsizetype allowed = std::max<qsizetype>(limit, before.size());
    if (limit <= 0 || after.size() <= allowed)
        return after;
    qsizetype excess = after.size() - allowed;
    qsizetype end = std::clamp<qsizetype>(cursor, 0, after.size());
    qsizetype start = std::max<qsizetype>(0, end - excess);
    // Never half a character: a surrogate pair goes whole.
    if (start > 0 && after[start].isLowSurrogate())
        --start;
    excess = end - start;
    if (after.size() - excess > allowed) {
        // The insertion was not all before the cursor: cut from the end instead.
        cursor = int(std::min<qsizetype>(cursor, allowed));
        return after.left(allowed);
    }
    cursor = int(start);
    return after.left(start) + after.mid(end);
}

QValidator::State TextLimitValidator::validate(QString &input, int &pos) const
{
    if (!showing_)
        input = ClampInsertion(accepted_, input, pos, limit_);
    return Acceptable;
}

} // namespace ui
