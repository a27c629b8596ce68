#include "grid/DBGridEhSelectOptions.h"

#include "grid/DBGridEh.h"

TDBGridEhSelectOptions::TDBGridEhSelectOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid) {}

TDBGridEhSelectOptions &TDBGridEhSelectOptions::operator=(const TDBGridEhSelectOptions &other)
{
    if (this == &other)
        return *this;
    FFieldName = other.FFieldName;
    FFieldKey = other.FFieldKey;
    FShowMenu = other.FShowMenu;
    FAutoSelect = other.FAutoSelect;
    FAutoCancel = other.FAutoCancel;
    FMultiSelCtrl = other.FMultiSelCtrl;
    FSingleSupport = other.FSingleSupport;
    FSelectAllAllow = other.FSelectAllAllow;
    FSelectAllLimit = other.FSelectAllLimit;
    return *this;
}

TDataSource *TDBGridEhSelectOptions::GetDataSource() const
{
    return FGrid ? FGrid->DataSource() : nullptr;
}

void TDBGridEhSelectOptions::CellClick(const TGridCellHitEh &) {}

bool TDBGridEhSelectOptions::KeyEvent(QKeyEvent *)
{
    return false;
}
