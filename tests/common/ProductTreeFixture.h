#pragma once
// A product catalogue as the products form shows it: a memory table fed through a data driver,
// shown as a tree (ProductCode / ProductRoot), with decimal figures.
#include "common/RowsProvider.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"

#include <memory>

struct ProductTree
{
    RowsProvider source;
    TDataSetDriverEh driver{QStringLiteral("DataSetDriverEh1")};
    TMemTableEh table{QStringLiteral("MMMain_")};
    TDataSource ds{QStringLiteral("DSMain_")};

    // rows: code, root, name, heading flag, sales count (decimal text or empty), sales value
    struct Product
    {
        int code;
        int root;
        const char *name;
        bool heading;
        const char *salesCount;
        const char *salesValue;
    };

    explicit ProductTree(const std::vector<Product> &products, bool tree = true)
    {
        source.columns = {
            {QStringLiteral("ProductCode"), ftInteger, 0},      {QStringLiteral("ProductRoot"), ftInteger, 0},
            {QStringLiteral("ProductName"), ftWideString, 256}, {QStringLiteral("IsReadOnly"), ftBoolean, 0},
            {QStringLiteral("SalesCount"), ftBCD, 0},           {QStringLiteral("SalesValue"), ftBCD, 0}};
        for (const Product &p : products)
            source.rows.push_back(
                {QVariant(qlonglong(p.code)), QVariant(qlonglong(p.root)), QVariant(QString::fromUtf8(p.name)),
                 QVariant(p.heading),
                 p.salesCount && *p.salesCount ? QVariant(QString::fromLatin1(p.salesCount)) : QVariant(),
                 p.salesValue && *p.salesValue ? QVariant(QString::fromLatin1(p.salesValue)) : QVariant()});
        driver.SetProviderDataSet(&source);
        driver.SetKeyFields(QStringLiteral("ProductCode"));
        // Persistent fields, in the form's order.
        table.AddField(QStringLiteral("ProductName"), ftWideString, 256);
        table.AddField(QStringLiteral("IsReadOnly"), ftBoolean);
        table.AddField(QStringLiteral("SalesCount"), ftBCD);
        table.AddField(QStringLiteral("SalesValue"), ftBCD);
        table.AddField(QStringLiteral("ProductRoot"), ftInteger);
        table.AddField(QStringLiteral("ProductCode"), ftInteger);
        table.SetDataDriver(&driver);
        if (tree) {
            table.TreeList().Active = true;
            table.TreeList().KeyFieldName = QStringLiteral("ProductCode");
            table.TreeList().RefParentFieldName = QStringLiteral("ProductRoot");
            table.TreeList().DefaultNodeExpanded = true;
        }
        ds.SetDataSet(&table);
    }

    // Three levels: 电焊机 > 弧焊机 > two products; 切割机 > one product.
    static std::vector<Product> Sample()
    {
        return {{1, 0, "电焊机", true, "", ""},           {2, 1, "弧焊机", true, "", ""},
                {3, 2, "手工弧焊机", false, "10", "1.5"}, {4, 2, "埋弧焊机", false, "2.25", "0.125"},
                {5, 0, "切割机", true, "", ""},           {6, 5, "等离子切割机", false, "7", "3"}};
    }
};
