#pragma once
// The grid's record-selection options: the Boolean operation-flag field and its key field,
// and how clicks and the Ctrl key select and flag records. The grid holds one by value.
#include "grid/GridFUN.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TCustomDBGridEh;
class TDataSource;
class TDataSet;
class QKeyEvent;
struct TGridCellHitEh;

class TDBGridEhSelectOptions
{
public:
    explicit TDBGridEhSelectOptions(TCustomDBGridEh *aGrid);
    TDBGridEhSelectOptions(const TDBGridEhSelectOptions &) = delete;
    // Copies the published properties; the grid stays this object's own.
    TDBGridEhSelectOptions &operator=(const TDBGridEhSelectOptions &other);

    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &value) { FFieldName = value; }
    const QString &FieldKey() const { return FFieldKey; }
    void SetFieldKey(const QString &value) { FFieldKey = value; }
    bool ShowMenu() const { return FShowMenu; }
    void SetShowMenu(bool value) { FShowMenu = value; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    bool AutoCancel() const { return FAutoCancel; }
    void SetAutoCancel(bool value) { FAutoCancel = value; }
    bool MultiSelCtrl() const { return FMultiSelCtrl; }
    void SetMultiSelCtrl(bool value) { FMultiSelCtrl = value; }
    bool SingleSupport() const { return FSingleSupport; }
    void SetSingleSupport(bool value) { FSingleSupport = value; }
    bool SelectAllAllow() const { return FSelectAllAllow; }
    void SetSelectAllAllow(bool value) { FSelectAllAllow = value; }
    int SelectAllLimit() const { return FSelectAllLimit; }
    void SetSelectAllLimit(int value) { FSelectAllLimit = value; }

    std::function<void(TDBGridEhSelectOptions *sender)> OnChange;
    TDataSource *GetDataSource() const;
    TCustomDBGridEh *Grid() const { return FGrid; }

    // Steps the grid runs: a left-button release over a cell, and a key going down or up
    // in the grid (true when the key was used).
    void CellClick(const TGridCellHitEh &hit);
    bool KeyEvent(QKeyEvent *event);

    // The grid's selection methods (EX_SelValue and its kin).
    int SelCount();
    bool SelValue(const QString &KeyFieldName, QStringList *Values, bool RunEvent, const QString &Order1, bool DESC1,
                  const QString &Order2, bool DESC2, const QString &Order3, bool DESC3,
                  const std::function<void(TDataSet *)> &onSelected = {});
    // Goes to each listed key's record in turn and fires the handler there; false at the first
    // key no longer found (or without items or handler).
    bool RunSelectedEvents(const QString &KeyFieldName, std::vector<RSelData> &items,
                           const std::function<void(TDataSet *)> &onSelected);

    // Visits the selected records in selection order, the dataset positioned on each; the
    // visitor returns false to stop. False when nothing is selected. The caller brackets it.
    bool VisitSelection(const std::function<bool()> &visit);

private:
    TCustomDBGridEh *FGrid;
    QString FFieldName;
    bool FShowMenu = false;
    bool FAutoSelect = true;
    bool FAutoCancel = true;
    bool FMultiSelCtrl = false;
    bool FSingleSupport = false;
    QString FFieldKey;
    bool FSelectAllAllow = true;
    int FSelectAllLimit = 0;
};
