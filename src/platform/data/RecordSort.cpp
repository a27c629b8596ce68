/*
 * Reads a sort text into field indexes with directions, and orders a list of store slots by those
 * keys. The first key decides, and later keys only break ties.
 */
#include "platform/data/RecordSort.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TextCollation.h"

#include <QStringList>

#include <algorithm>

namespace data {

std::vector<SortKey> ParseSortText(const TDataSet &set, const QString &text)
{
    std::vector<SortKey> keys;
    QString normalized = text;
    normalized.replace(u';', u',');
    for (const QString &item : normalized.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        // The last word is a direction only when a name comes before it. "[Unit Price] DESC" gives
        // the name "Unit Price", descending, while a lone "DESC" is read as a field name. A last
        // word that is neither ASC nor DESC stays part of the name.
        if (words.size() > 1) {
            const QString direction = words.takeLast();
            if (direction.compare(u"DESC", Qt::CaseInsensitive) == 0)
                descending = true;
            else if (direction.compare(u"ASC", Qt::CaseInsensitive) != 0)
                words.append(direction);
        }
        QString name = words.join(u' ');
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        keys.push_back({set.FieldByName(name)->Index(), descending});
    }
    return keys;
}

void SortSlots(const RecordStore &store, std::vector<RecordStore::Slot> &records, const std::vector<SortKey> &keys)
{
    std::stable_sort(records.begin(), records.end(), [&](RecordStore::Slot a, RecordStore::Slot b) {
        for (const SortKey &k : keys) {
            const TFieldType type = store.ColumnType(k.field);
            const bool text =
                (type == ftWideString || type == ftWideMemo) && !store.IsNull(a, k.field) && !store.IsNull(b, k.field);
            const int c = text ? CompareTextCollated(store.Get(a, k.field).toString(), store.Get(b, k.field).toString())
                               : store.Compare(a, b, k.field, true);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
}

} // namespace data
