/*
 * Keeps the colour options of one grid and reads a few grid settings through the grid pointer it
 * was built with. The key colour and font setters mirror each value into FkeyColorLast. Copy
 * assignment goes through those setters, so the mirror matches the copied values; the grid pointer
 * itself is not copied.
 */
#include "grid/DBGridEhColorOptions.h"

#include "grid/DBGridEh.h"

TDBGridEhColorOptions::TDBGridEhColorOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid)
{
    // Seeds the mirror from the defaults, so it matches the key colour and font from the start.
    FkeyColorLast.Color = FKeyColorSet;
    FkeyColorLast.Font = FKeyColorFont;
}

TDBGridEhColorOptions::~TDBGridEhColorOptions() = default;

TDBGridEhColorOptions &TDBGridEhColorOptions::operator=(const TDBGridEhColorOptions &other)
{
    // Self-assignment returns at once.
    if (this == &other)
        return *this;
    FKeyColorView = other.FKeyColorView;
    SetKeyColorFont(other.FKeyColorFont);
    SetKeyColorSet(other.FKeyColorSet);
    FKeyColorField = other.FKeyColorField;
    FPartColorView = other.FPartColorView;
    FPartColorField = other.FPartColorField;
    SetPartColorSet(other.FPartColorSet);
    FPartColorSort = other.FPartColorSort;
    FSelColorView = other.FSelColorView;
    FSelColorFont = other.FSelColorFont;
    FSelColorSet = other.FSelColorSet;
    FFocusColorView = other.FFocusColorView;
    FFocusColorFont = other.FFocusColorFont;
    FFocusColorSet = other.FFocusColorSet;
    FMultiSortByFirst = other.FMultiSortByFirst;
    return *this;
}

void TDBGridEhColorOptions::SetKeyColorFont(const RRowFont &value)
{
    FKeyColorFont = value;
    FkeyColorLast.Font = value;
}

void TDBGridEhColorOptions::SetKeyColorSet(TColor value)
{
    FKeyColorSet = value;
    FkeyColorLast.Color = value;
}

void TDBGridEhColorOptions::SetPartColorSet(const QString &value)
{
    FPartColorSet = value;
}

bool TDBGridEhColorOptions::DoubleBuffer() const
{
    // Without a grid the value is false, and the setter below does nothing.
    return FGrid && FGrid->DoubleBuffered;
}

void TDBGridEhColorOptions::SetDoubleBuffer(bool value)
{
    if (FGrid)
        FGrid->DoubleBuffered = value;
}

TDataSource *TDBGridEhColorOptions::GetDataSource() const
{
    // nullptr when no grid was given.
    return FGrid ? FGrid->DataSource() : nullptr;
}

void TDBGridEhColorOptions::DrawColumnCellColors(int, int, TColumnEh *, TGridDrawStateEh, TCellPaintEh &) {}

void TDBGridEhColorOptions::ResetPartColor() {}

void TDBGridEhColorOptions::LoadKeyColorCnfg() {}

void TDBGridEhColorOptions::SaveKeyColorCnfg() {}

bool TDBGridEhColorOptions::UserRowStyleAdd()
{
    return false;
}

bool TDBGridEhColorOptions::UserRowStyleDel()
{
    return false;
}

bool TDBGridEhColorOptions::UserRowStyleCls()
{
    return false;
}
