#pragma once
// A record source held in memory for tests and benchmarks: a memory table's data driver reads
// its rows on open and writes each post through it, as it does with a query on the package.
// Every applied change is kept, and a change can be made to fail.
#include "platform/data/CellReader.h"
#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/RecordProvider.h"
#include "platform/data/TDataSet.h"

#include <QVariant>

#include <vector>

class RowsProvider : public TDataSet, public data::RecordProvider
{
public:
    std::vector<data::FieldDef> columns;
    std::vector<std::vector<QVariant>> rows;
    std::vector<data::RecordUpdate> applied;
    QString failMessage; // non-empty: the next change is refused with it
    bool failOpen = false;

    data::RecordProvider *AsRecordProvider() override { return this; }

    void ReadRows(data::RowSink &sink) override
    {
        if (failOpen)
            throw EDatabaseError(QStringLiteral("无法打开数据"));
        sink.Columns(columns);
        for (const auto &row : rows)
            sink.Row(Reader(row));
    }
    void ApplyRecord(data::RecordUpdate &update) override
    {
        if (!failMessage.isEmpty()) {
            const QString m = failMessage;
            failMessage.clear();
            throw EDatabaseError(m);
        }
        applied.push_back(update);
        // Keep the rows in step, so a reload shows what was saved.
        const int key = update.fieldNames.isEmpty() ? -1 : 0;
        if (key < 0)
            return;
        if (update.action == data::RecordAction::Insert) {
            rows.push_back(RowOf(update.newValues, update));
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!data::SameValue(rows[i][0], update.oldValues[FieldOf(update, 0)]))
                continue;
            if (update.action == data::RecordAction::Delete)
                rows.erase(rows.begin() + long(i));
            else
                rows[i] = RowOf(update.newValues, update);
            return;
        }
    }
    bool FetchRecord(data::RecordUpdate &) override { return false; }

private:
    // The update's values in the order of this source's columns (the first column is the key).
    int FieldOf(const data::RecordUpdate &u, size_t column) const { return u.FieldIndex(columns[column].name); }
    std::vector<QVariant> RowOf(const std::vector<QVariant> &values, const data::RecordUpdate &u) const
    {
        std::vector<QVariant> row;
        for (size_t c = 0; c < columns.size(); ++c) {
            const int f = FieldOf(u, c);
            row.push_back(f >= 0 ? values[size_t(f)] : QVariant());
        }
        return row;
    }

    class Reader : public data::CellReader
    {
    public:
        explicit Reader(const std::vector<QVariant> &row) : row_(row) {}
        Kind CellKind(int c) const override
        {
            const QVariant &v = row_[size_t(c)];
            if (data::IsNullValue(v))
                return Kind::Null;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool: return Kind::Integer;
            case QMetaType::Double: return Kind::Float;
            default: return Kind::Text;
            }
        }
        std::int64_t CellInt(int c) const override { return row_[size_t(c)].toLongLong(); }
        double CellFloat(int c) const override { return row_[size_t(c)].toDouble(); }
        QString CellText(int c) const override { return row_[size_t(c)].toString(); }
        QByteArray CellBlob(int c) const override { return row_[size_t(c)].toByteArray(); }

    private:
        const std::vector<QVariant> &row_;
    };
};
