#include "platform/data/RecordProvider.h"

#include "platform/data/Decimal.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

namespace data {

int RecordUpdate::FieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        if (fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

RecordUpdate MakeRecordUpdate(const TDataSet &set, RecordAction action, const std::vector<QVariant> &oldValues,
                              const std::vector<QVariant> &newValues, const std::vector<bool> &changed)
{
    RecordUpdate update;
    update.action = action;
    for (int i = 0; i < set.FieldCount(); ++i) {
        update.fieldNames.append(set.Fields(i)->FieldName());
        update.flags.push_back(set.Fields(i)->ProviderFlags());
    }
    // A decimal field holds a plain real only for a figure the package held beyond the range; what
    // the member changed into such a figure is refused here, before anything is written.
    if (action == RecordAction::Insert || action == RecordAction::Modify) {
        for (int i = 0; i < set.FieldCount() && size_t(i) < newValues.size(); ++i) {
            const QVariant &value = newValues[size_t(i)];
            const bool written = action == RecordAction::Insert || (size_t(i) < changed.size() && changed[size_t(i)]);
            if (written && set.Fields(i)->DataType() == ftBCD && !IsNullValue(value) && !DecimalFromVariant(value))
                ThrowOutOfRange(QStringLiteral("[%1] %2").arg(set.Fields(i)->DisplayName(), ValueToText(ftBCD, value)));
        }
    }
    update.oldValues = oldValues;
    update.newValues = newValues;
    update.changed = changed;
    return update;
}

} // namespace data
