#pragma once
// The data grid of the client's forms. TCustomDBGridEh is where the grid additions live;
// they act in the five steps of a grid's life, which the platform base runs as hooks:
// construction (this constructor), Loaded, CreateWnd, LinkActive and destruction (this
// destructor, which runs before the base's).
#include "platform/gridpack/BaseDBGridEh.h"

class TCustomDBGridEh : public TBaseDBGridEh
{
    Q_OBJECT
public:
    explicit TCustomDBGridEh(QWidget *parent = nullptr);
    ~TCustomDBGridEh() override;

protected:
    void Loaded() override;
    void CreateWnd() override;
    void LinkActive(bool active) override;
};

class TDBGridEh : public TCustomDBGridEh
{
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr) : TCustomDBGridEh(parent) {}
};
