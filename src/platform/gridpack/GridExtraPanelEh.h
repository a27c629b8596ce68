#pragma once
// The panel beside the grid's horizontal scroll bar: First/Prior/Next/Last buttons and
// the search box.
#include "platform/gridpack/GridOptionsEh.h"

#include <QWidget>

class QLineEdit;
class QToolButton;
class TBaseDBGridEh;

class GridExtraPanelEh : public QWidget
{
    Q_OBJECT
public:
    explicit GridExtraPanelEh(TBaseDBGridEh *grid);
    void Apply(bool navigatorVisible, TNavButtonsEh buttons, bool searchVisible);
    QLineEdit *SearchEdit() const { return search_; }
    QToolButton *Button(TNavButtonEh which) const;

private:
    TBaseDBGridEh *grid_;
    QToolButton *buttons_[4];
    QLineEdit *search_;
};
