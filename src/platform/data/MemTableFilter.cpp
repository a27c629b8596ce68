/*
 * Turns a filter text into a list of field-index and value conditions, and tests records against
 * them. ParseFilter splits the text on AND, reads each "[Field]=Value" item and finds the field
 * through the dataset. PassesFilter then gets a record's values through a reader callback and
 * requires every condition to hold.
 */
#include "platform/data/MemTableFilter.h"

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <QRegularExpression>

namespace data {

std::vector<FilterCondition> ParseFilter(const QString &text, const TDataSet &set)
{
    // AND splits only when whitespace stands on its inner side or it sits at the text's start or
    // end, so a word such as "Brand" is not split.
    static const QRegularExpression andWord(QStringLiteral(R"(\s+AND\s+|^\s*AND\s+|\s+AND\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression condition(QStringLiteral(R"(^\(*\s*\[([^\]]+)\]\s*=\s*(.*?)\s*\)*$)"));
    std::vector<FilterCondition> out;
    QString all = text;
    all.replace(u'\r', u' ').replace(u'\n', u' ');
    for (const QString &part : all.split(andWord, Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch m = condition.match(item);
        if (!m.hasMatch())
            throw EDatabaseError(QStringLiteral("无法识别的过滤条件：%1").arg(item));
        TField *field = set.FieldByName(m.captured(1));
        const QString raw = m.captured(2);
        QVariant value;
        // True and False match ignoring case. A text in single quotes has its doubled quotes
        // undone, so 'it''s' reads as it's. Anything else is read as a number.
        if (raw.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            value = true;
        else if (raw.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            value = false;
        else if (raw.size() >= 2 && raw.startsWith(u'\'') && raw.endsWith(u'\''))
            value = raw.mid(1, raw.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        else
            value = raw.toDouble();
        // FieldByName raises for an unknown name, so the field is one of the set's and this search
        // ends.
        int index = 0;
        while (set.Fields(index) != field)
            ++index;
        out.push_back({index, value});
    }
    return out;
}

bool PassesFilter(const std::vector<FilterCondition> &conditions, const std::function<QVariant(int field)> &valueOf)
{
    for (const FilterCondition &c : conditions) {
        const QVariant v = valueOf(c.field);
        // A Null value fails the condition whatever its value, so a record with a Null in any
        // filtered field never passes.
        if (IsNullValue(v))
            return false;
        bool same = false;
        switch (c.value.typeId()) {
        case QMetaType::Bool: same = v.toBool() == c.value.toBool(); break;
        case QMetaType::Double: same = v.toDouble() == c.value.toDouble(); break;
        // Texts compare exactly, case included.
        default: same = v.toString() == c.value.toString(); break;
        }
        if (!same)
            return false;
    }
    return true;
}

} // namespace data
