#pragma once
// The grid's record-selection options: the Boolean operation-flag field and its key field,
// and how clicks and the Ctrl key select and flag records. The grid holds one by value.
#include <QString>

#include <functional>

class TCustomDBGridEh;
class TDataSource;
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
