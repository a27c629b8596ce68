#pragma once
// Ordering records by a sort text such as "[A], B DESC": the memory table's local sort and a
// recordset's client-side sort share it, so a grid orders the same rows the same way over either.
#include "platform/data/RecordStore.h"

#include <QString>

#include <vector>

class TDataSet;

namespace data {

struct SortKey
{
    int field;
    bool descending;
};

// Items separated by ',' or ';', each a field name (optionally in square brackets) and optionally
// ASC or DESC. Raises when a name is not a field of the dataset.
std::vector<SortKey> ParseSortText(const TDataSet &set, const QString &text);

// Stable: records with equal values keep their order. Texts compare in pinyin order, Nulls first.
void SortSlots(const RecordStore &store, std::vector<RecordStore::Slot> &records, const std::vector<SortKey> &keys);

} // namespace data
