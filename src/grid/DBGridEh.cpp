#include "grid/DBGridEh.h"

TCustomDBGridEh::TCustomDBGridEh(QWidget *parent) : TBaseDBGridEh(parent) {}

TCustomDBGridEh::~TCustomDBGridEh()
{
    // Flag the grid first: the base's detaching of its data must not reach the additions.
    BeginDestroy();
}

void TCustomDBGridEh::Loaded()
{
    TBaseDBGridEh::Loaded();
}

void TCustomDBGridEh::CreateWnd()
{
    TBaseDBGridEh::CreateWnd();
}

void TCustomDBGridEh::LinkActive(bool active)
{
    TBaseDBGridEh::LinkActive(active);
}
