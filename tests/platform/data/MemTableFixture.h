#pragma once
// A memory table without a driver holding a few records: Code (integer), Name (text), Value (decimal).

#include "platform/data/TMemTableEh.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

struct Row
{
    int code;
    QString name;
    const char *value; // decimal text, nullptr for Null
};

inline std::unique_ptr<TMemTableEh> MakeTable(const std::vector<Row> &rows)
{
    auto table = std::make_unique<TMemTableEh>(QStringLiteral("MM"));
    table->AddField(QStringLiteral("Code"), ftInteger);
    table->AddField(QStringLiteral("Name"), ftWideString, 20);
    table->AddField(QStringLiteral("Value"), ftBCD);
    table->Open();
    for (const Row &r : rows) {
        table->Append();
        table->FieldByName(QStringLiteral("Code"))->SetAsInteger(r.code);
        table->FieldByName(QStringLiteral("Name"))->SetAsString(r.name);
        if (r.value)
            table->FieldByName(QStringLiteral("Value"))->SetAsString(QString::fromLatin1(r.value));
        table->Post();
    }
    table->First();
    return table;
}

// The values of one field over the visible records, in order.
inline QStringList Column(TDataSet &set, int field)
{
    QStringList out;
    for (int row = 0; row < set.ViewRowCount(); ++row)
        out.append(set.ViewValue(row, field).toString());
    return out;
}
