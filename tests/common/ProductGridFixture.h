#pragma once
// A grid over the product tree: the name and the two figures, as the grid tests lay them out.
#include "common/ProductTreeFixture.h"

#include <QString>

// `eachColumn` gets every column after its field and width are set, for what a test adds.
template <class Grid, class EachColumn>
void SetUpProductColumns(Grid &grid, ProductTree &data, int width, EachColumn eachColumn)
{
    grid.resize(700, 300);
    grid.SetDataSource(&data.ds);
    for (const char *name : {"ProductName", "SalesCount", "SalesValue"}) {
        auto *c = grid.Columns().Add();
        c->FieldName = QString::fromLatin1(name);
        c->Width = width;
        eachColumn(*c);
    }
}
