#include "platform/data/RecordProvider.h"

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
    update.oldValues = oldValues;
    update.newValues = newValues;
    update.changed = changed;
    return update;
}

} // namespace data
