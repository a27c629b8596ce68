#include "platform/ui/DBEditLengthLimit.h"

#include "platform/data/TField.h"
#include "platform/ui/OneLineText.h"

#include <algorithm>

namespace ui {

int TextLimitOf(const TField *field)
{
    return field && field->DataType() == ftWideString && field->Size() > 0 ? field->Size() : 0;
}

QString ClampInsertion(const QString &before, const QString &after, int &cursor, int limit)
{
    if (limit <= 0 || after.size() <= limit)
        return after;
    // What was inserted lies between what the two texts share at their start and at their end.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // What stays of the old text may stay, however long; new characters only up to the limit.
    const qsizetype allowed = std::max<qsizetype>(limit, prefix + suffix);
    if (after.size() <= allowed)
        return after;
    const qsizetype insertedEnd = after.size() - suffix;
    qsizetype cutStart = insertedEnd - (after.size() - allowed);
    // Never half a character: a surrogate pair goes whole.
    if (cutStart > prefix && after[cutStart].isLowSurrogate())
        --cutStart;
    cursor = int(cutStart);
    return after.left(cutStart) + after.mid(insertedEnd);
}

QValidator::State TextLimitValidator::validate(QString &input, int &pos) const
{
    if (!showing_) {
        int acceptedCursor = 0;
        input = ClampInsertion(OneLineText(accepted_, acceptedCursor), OneLineText(input, pos), pos, limit_);
    }
    return Acceptable;
}

} // namespace ui
