// A member's figures: product production, sales, export and inventory, export by country,
// and the economic parameters, made consistent with the parameter check of the client.
// Amounts are held in thousandths (the packages store three decimals).
#pragma once

#include "make-demo-package/DemoMembers.h"

#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace demo {

using Milli = std::optional<qint64>; // empty: NULL

// The figures in the column order of Rept_Product_Data.
enum ProductFigure {
    LastInventoryCount,
    LastInventoryValue,
    ProductionCount,
    ProductionValue,
    SalesCount,
    SalesValue,
    ExportCount,
    ExportValue,
    InventoryCount,
    InventoryValue,
    ProductFigureCount
};

struct ProductRow
{
    int productCode = 0;
    std::array<Milli, ProductFigureCount> figures{};
};

struct ExportRow
{
    int productCode = 0;
    int stateCode = 0;
    qint64 valueMilli = 0;
    qint64 countMilli = 0;
};

struct ParamRow
{
    int paramCode = 0;
    Milli lastValue;
    Milli value;
};

struct MemberFigures
{
    std::vector<ProductRow> products; // one per reported catalogue product
    std::vector<ExportRow> exports;
    std::vector<ParamRow> params; // one per catalogue parameter, in catalogue order
    QStringList mainProducts;     // the member's largest products, for its record
};

MemberFigures MakeFigures(const MemberRecord &member);

} // namespace demo
