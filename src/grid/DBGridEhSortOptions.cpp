/*
 * Holds the grid's sort settings and reaches the grid's data source through the owning grid.
 * Assignment copies only the four settings, so the target keeps its own grid. ExecSortCommand
 * reports false for any command text.
 */
#include "grid/DBGridEhSortOptions.h"

#include "grid/DBGridEh.h"

TDBGridEhSortOptions::TDBGridEhSortOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid) {}

TDBGridEhSortOptions &TDBGridEhSortOptions::operator=(const TDBGridEhSortOptions &other)
{
    if (this == &other)
        return *this;
    FDefaultSort = other.FDefaultSort;
    FReplaceSort = other.FReplaceSort;
    FSaveLastSort = other.FSaveLastSort;
    FGotoFirstAfterSort = other.FGotoFirstAfterSort;
    return *this;
}

TDataSource *TDBGridEhSortOptions::GetDataSource() const
{
    // A null grid gives a null data source instead of a dereference.
    return FGrid ? FGrid->DataSource() : nullptr;
}

void TDBGridEhSortOptions::DoLoadFirstSort() {}

void TDBGridEhSortOptions::DoSaveLastSort(const QString &) {}

void TDBGridEhSortOptions::BeforeApplySorting() {}

bool TDBGridEhSortOptions::ExecSortCommand(const QString &)
{
    return false;
}
