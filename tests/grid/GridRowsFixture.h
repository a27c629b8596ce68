#pragma once
// A small flat memory table for the grid's selection and colour tests: a key, a group text,
// a decimal amount, a Boolean flag and a name, one row per entry.
#include "common/RowsProvider.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"

#include <QVariant>

#include <vector>

struct GridRows
{
    struct Row
    {
        int code;
        const char *grp;    // nullptr: Null
        const char *amount; // decimal text, nullptr: Null
        QVariant chk;       // bool or Null
    };

    RowsProvider source;
    TDataSetDriverEh driver{QStringLiteral("DataSetDriverEh1")};
    TMemTableEh table{QStringLiteral("MMMain_")};
    TDataSource ds{QStringLiteral("DSMain_")};

    explicit GridRows(const std::vector<Row> &rows)
    {
        source.columns = {{QStringLiteral("Code"), ftInteger, 0},
                          {QStringLiteral("Grp"), ftWideString, 40},
                          {QStringLiteral("Amount"), ftBCD, 0},
                          {QStringLiteral("Chk"), ftBoolean, 0}};
        for (const Row &r : rows)
            source.rows.push_back({QVariant(qlonglong(r.code)), r.grp ? QVariant(QString::fromUtf8(r.grp)) : QVariant(),
                                   r.amount ? QVariant(QString::fromLatin1(r.amount)) : QVariant(), r.chk});
        driver.SetProviderDataSet(&source);
        driver.SetKeyFields(QStringLiteral("Code"));
        table.SetDataDriver(&driver);
        ds.SetDataSet(&table);
    }
};

// A grid of the given height over the rows' code, group and amount, each column as wide as given.
template <class Grid>
void SetUpRowColumns(Grid &grid, GridRows &data, int height, int width)
{
    grid.resize(500, height);
    grid.SetDataSource(&data.ds);
    for (const char *name : {"Code", "Grp", "Amount"}) {
        auto *c = grid.Columns().Add();
        c->FieldName = QString::fromLatin1(name);
        c->Width = width;
    }
}

// The same rows in a plain dataset that is no memory table: it reads its rows itself and keeps
// posted changes in memory.
class PlainRows : public RowsProvider
{
protected:
    void DoOpenCursor() override
    {
        RowLoader loader(*this);
        ReadRows(loader);
    }
};

struct PlainGridRows
{
    PlainRows set;
    TDataSource ds{QStringLiteral("DSPlain")};

    explicit PlainGridRows(const std::vector<GridRows::Row> &rows)
    {
        GridRows shape(rows);
        set.columns = shape.source.columns;
        set.rows = shape.source.rows;
        ds.SetDataSet(&set);
    }
};
