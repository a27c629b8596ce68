#pragma once
// A driverless memory table filled as a user's edits would fill it: each row appended and posted.
#include "platform/data/TField.h"
#include "platform/data/TMemTableEh.h"

#include <QVariant>

#include <vector>

// Opens `table`, its fields already added, posts every row (values in field order) and goes
// back to the first record.
inline void OpenWithRows(TMemTableEh &table, const std::vector<QVariantList> &rows)
{
    table.Open();
    for (const QVariantList &row : rows) {
        table.Append();
        for (int i = 0; i < row.size(); ++i)
            table.Fields(i)->SetValue(row[i]);
        table.Post();
    }
    table.First();
}
