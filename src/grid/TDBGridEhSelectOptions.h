#pragma once
// The grid's record-selection options: the Boolean operation-flag field and its key field,
// and how clicks and the Ctrl key select and flag records; with them the grid's selection
// methods (counting, listing and sorting selected or flagged keys, selecting by key, copying)
// and the summary of the selected cells. The grid holds one by value.
#include "grid/GridFUN.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TCustomDBGridEh;
class TDataSource;
class TDataSet;
class QKeyEvent;
class QMenu;
class QAction;
struct TGridCellHitEh;

class TDBGridEhSelectOptions
{
public:
    explicit TDBGridEhSelectOptions(TCustomDBGridEh *aGrid);
    TDBGridEhSelectOptions(const TDBGridEhSelectOptions &) = delete;
    // Copies the published properties; the grid stays this object's own.
    TDBGridEhSelectOptions &operator=(const TDBGridEhSelectOptions &other);
    ~TDBGridEhSelectOptions();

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

    // The menu the object builds (never popped up by the grid): "选中" (tag 1, the tick) and
    // "取消" (tag 0, the cross); an item sets or clears the flags of the selection.
    QMenu *PopupMenu() const { return FPopupMenu.get(); }
    void MenuItemClick(QAction *item);

    // Steps the grid runs: a left-button release over a cell (the flag protocol), a key going
    // down or up in the grid (a released Ctrl toggles; true when the key was used), and a
    // change of its selection (the summary).
    void CellClick(const TGridCellHitEh &hit);
    bool KeyEvent(QKeyEvent *event);
    void KeyUp(QKeyEvent *event);
    void SelectionChanged();
    bool CtrlDown() const { return FCtrlDown; }

    // The grid's selection methods.
    int SelCount();
    bool SelValue(const QString &KeyFieldName, QStringList *Values, bool RunEvent, const QString &Order1, bool DESC1,
                  const QString &Order2, bool DESC2, const QString &Order3, bool DESC3);
    int ChkCount(const QString &ChkFieldName, const QVariant &ChkFieldValue);
    bool ChkValue(const QString &ChkFieldName, const QVariant &ChkFieldValue, const QString &KeyFieldName,
                  QStringList *Values, bool RunEvent, const QString &Order1, bool DESC1, const QString &Order2,
                  bool DESC2, const QString &Order3, bool DESC3);
    bool SetRowSelect(const QString &FieldName, const QVariant &FieldValue);
    bool SetRowSelMul(const QString &FieldName, const QStringList &FieldValueList);
    bool CopyData(bool IsCopyAllGrid);

    // The flag protocol's steps.
    bool SetOperationFlag(const QString &FieldName, bool Checked, const QString &KeyFieldName);
    bool GetOperationFlagState(const QString &FieldName, bool &Uniform, bool &State);
    // Goes to each item's key in turn and fires EX_OnSelected there; false at the first key no
    // longer found, and without items or handler. Items are taken from the front.
    bool RunSelectedEvents(const QString &KeyFieldName, std::vector<RSelData> &items);

    // The summary of the selected cells of one column.
    struct SelectionInfo
    {
        QString fieldName;
        bool onlyCount = true;
        int count = 0;
        double sum = 0, max = 0, min = 0, avg = 0;
        QString infoText;
    };
    SelectionInfo CalcSelectionInfo();

    // Visits the selected records in selection order, the dataset positioned on each; the
    // visitor returns false to stop. False for an empty selection. The caller brackets it.
    bool VisitSelection(const std::function<bool()> &visit);

private:
    bool Selectable(TDataSet *&ds) const;
    bool BuildValues(std::vector<RSelData> &items, const QString &KeyFieldName, QStringList *Values, bool RunEvent,
                     const QString (&orders)[3], bool result);
    // The part SelValue and ChkValue share: `visit` calls its argument on each record to take
    // and returns whether the run counts as a selection.
    bool CollectValues(const QString &KeyFieldName, QStringList *Values, bool RunEvent, const QString (&orders)[3],
                       const bool (&descs)[3], const std::function<bool(const std::function<void()> &)> &visit);
    bool SelectByKeys(const QString &FieldName, const QVariantList &values);

    TCustomDBGridEh *FGrid;
    QString FFieldName;
    bool FShowMenu = false;
    bool FAutoSelect = true;
    bool FAutoCancel = true;
    bool FMultiSelCtrl = false;
    bool FCtrlDown = false;
    bool FSingleSupport = false;
    std::unique_ptr<QMenu> FPopupMenu;
    QAction *FMenuItem1 = nullptr;
    QAction *FMenuItem2 = nullptr;
    QString FFieldKey;
    bool FSelectAllAllow = true;
    int FSelectAllLimit = 0;
};
