#pragma once
// A dataset whose rows the server (or its recordset) orders by a sort text such as
// "[A], [B] DESC", instead of the memory table's local sort. The grid's sort step hands such
// a dataset its sort text.
#include <QString>

class TServerSortedDataSet
{
public:
    virtual ~TServerSortedDataSet() = default;
    virtual QString Sort() const = 0;
    // Orders the rows by the text; raises when a name is not a field.
    virtual void SetSort(const QString &sortText) = 0;
};
