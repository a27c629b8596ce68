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

} // namespace data
