#pragma once
// The data grid of the client's forms. TCustomDBGridEh is where the grid additions live;
// they act in the five steps of a grid's life, which the platform base runs as hooks:
// construction (this constructor), Loaded, CreateWnd, LinkActive and destruction (this
// destructor, which runs before the base's). The five option objects are held by value; their
// property setters copy.
#include "grid/TDBGridEhColorOptions.h"
#include "grid/TDBGridEhExcelOptions.h"
#include "grid/TDBGridEhSelectOptions.h"
#include "grid/TDBGridEhSortOptions.h"
#include "grid/TDBGridEhStyleOptions.h"
#include "platform/gridpack/TBaseDBGridEh.h"

#include <QStringList>
#include <QVariant>

#include <functional>

class TDataSet;

class TCustomDBGridEh : public TBaseDBGridEh
{
    Q_OBJECT
public:
    using TDBGridEhClickEvent = std::function<void(TColumnEh *Column)>;
    using TDBGridEhClickEventEx = std::function<void(TColumnEh *Column, TCellRectInfo &CellRectInfo)>;
    using TDBGridEhClickEventEx2 =
        std::function<void(TColumnEh *Column, QRect &CellRect, int CellRectLeft, int TreeAreaWidth, int X, int Y)>;
    using TEX_OnSelectionInfo =
        std::function<void(QObject *Sender, const QString &FInfoText, const QString &FFieldName, bool FOnlyCount,
                           int FCount, double FSUM, double FMAX, double FMIN, double FAVG, QString &FStatusInfo)>;
    using TEX_DBGridEhSelectEvent = std::function<void(TDataSet *DataSet)>;
    using TEX_DBGridEhMultiSelCtrl = std::function<void(bool MultiSelCtrl)>;
    using TEX_DBGridEhBoolFieldChange = std::function<void(QVariant &KeyValue, bool Checked)>;
    using TEX_DBGridEhSearchEvent = std::function<void(TDataSet *DataSet)>;

    explicit TCustomDBGridEh(QWidget *parent = nullptr);
    ~TCustomDBGridEh() override;

    // ---- published additions ------------------------------------------------------------------
    TDBGridEhClickEvent OnCellDblClick;
    TDBGridEhClickEventEx OnCellDblClickEX;
    TDBGridEhClickEventEx OnCellClickEX;
    TDBGridEhClickEventEx2 OnCellClickEX2;
    TDBGridEhClickEventEx2 OnCellDbClickEX2;
    // Taken into the hide-zeros list by the after-load step.
    const QString &OptionsEhHideZerosFields() const { return FOptionsEhHideZerosFields; }
    void SetOptionsEhHideZerosFields(const QString &value) { FOptionsEhHideZerosFields = value; }
    const QStringList &HideZerosFields() const { return FHideZerosFields; }
    // Takes effect at the next window creation and at destruction.
    bool AutoSaveGridlayout() const { return FAutoSaveGridlayout; }
    void SetAutoSaveGridlayout(bool value) { FAutoSaveGridlayout = value; }
    bool AutoFillFindText() const { return FAutoFillFindText; }
    void SetAutoFillFindText(bool value) { FAutoFillFindText = value; }
    QString SelectionInfoGoto;
    TEX_OnSelectionInfo EX_OnSelectionInfo;
    TEX_DBGridEhSelectEvent EX_OnSelected;
    TEX_DBGridEhMultiSelCtrl EX_OnMultiSelCtrl;
    TEX_DBGridEhBoolFieldChange EX_OnBoolFieldChange;
    TEX_DBGridEhSearchEvent EX_OnSearchBegin;
    TEX_DBGridEhSearchEvent EX_OnSearchEnd;

    // ---- settings files -------------------------------------------------------------------------
    // The full path of the grid settings file of a kind ("GRIDSTYLE", "GRIDCOLOR", "LASTSORT",
    // "FINDLIST"); CheckDir creates the temp folder when missing.
    QString GetCnfgFileName(const QString &aFlag, bool CheckDir);
    // The form's class name followed by the grid's owners below it and the grid's name. Kept
    // from while the form was whole: a form being destroyed is only a plain widget to its children.
    QString GridSection();
    bool GridlayoutCnfgLoaded() const { return FGridlayoutCnfgLoad; }

    // ---- state the other additions share ---------------------------------------------------------
    TDBGridOptions EX_Options_Old() const { return FEX_Options_Old; }
    TDBGridEhOptions EX_OptionsEH_Old() const { return FEX_OptionsEH_Old; }
    const QString &StatusInfo() const { return FStatusInfo; }
    void SetStatusInfo(const QString &value) { FStatusInfo = value; }

    // ---- search ------------------------------------------------------------------------------------
    // With EX_OnSearchBegin set, the dataset's AfterScroll is held back during the search and
    // called once afterwards, between EX_OnSearchBegin and EX_OnSearchEnd.
    bool LocateText(TBaseDBGridEh *aGrid, const QString &FieldName, const QString &Text, TLocateTextOptionsEh Options,
                    TLocateTextDirectionEh Direction, TLocateTextMatchingEh Matching,
                    TLocateTextTreeFindRangeEh TreeFindRange, int TimeOut) override;

    // ---- dataset tests and actions ------------------------------------------------------------------
    // The application's message box with the caption "系统提示" and the given box flags.
    int AppShowMSG(const QString &aMsg, int aTag);
    // A batch over the dataset: its controls stop following, the record position is saved and the
    // layout waits; UpdateEnd undoes exactly what UpdateBegin did and goes back to the position.
    void UpdateBegin();
    void UpdateEnd();
    // Closes and reopens the dataset at the same record; errors reach the caller.
    bool EX_ReFresh();
    bool DSInLoading() const { return FDSInLoading; }
    bool DSIsNotNull() const;
    bool DSIsOpen() const;
    bool DSIsClosed() const;
    bool DSIsEmpty() const;
    bool DSIsNotEmpty() const;
    bool DSInIns() const;
    bool DSInMdf() const;
    bool DSInInsOrMdf() const;
    bool DSInNotInsAndMdf() const;
    bool DSCanSel() const;
    bool DSCanDel() const;
    bool DSCanMdf() const;
    bool DSCanIns() const;
    bool DSCanPost() const;
    bool DSCanUndo() const;
    bool DSCanFresh() const;
    // Actions show an error in the message box (never the silent abort) and return False.
    bool DSDoIns();
    bool DSDoMdf();
    bool DSDoDel(bool ShowMsg);
    bool DSDoPost();
    bool DSDoUndo(bool MoveBak);
    bool DSDoClose();
    bool DSDoGoto(const QString &KeyFields, const QVariant &KeyValues);
    bool DSDoOpen(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus);
    bool DSDoOpen(bool DoFocus) { return DSDoOpen(QString(), QVariant(), DoFocus); }
    bool DSReFresh(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus);
    bool DSReFresh(bool DoFocus) { return DSReFresh(QString(), QVariant(), DoFocus); }
    bool DSReLoad(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus);
    bool DSReLoad(bool DoFocus) { return DSReLoad(QString(), QVariant(), DoFocus); }

    // ---- find dialog ---------------------------------------------------------------------------------
    // Opens the find dialog for this grid (Ctrl+F does when OptionsEh hold dghDialogFind).
    bool EX_FindData(const QString &UserCode = QString());

    // ---- save as (text, CSV, HTML, RTF, workbook) -------------------------------------------------
    // True when a file was written. Without IsSaveAll only the selection is written; the workbook
    // always holds every record and tells, when asked, the name it was saved under.
    bool EX_SaveToFile(bool IsSaveAll, const QString &aFileName, bool ShowFile);
    bool EX_SaveToFile_TXT(const QString &aFileName, bool IsSaveAll, bool ShowFile);
    bool EX_SaveToFile_CSV(const QString &aFileName, bool IsSaveAll, bool ShowFile);
    bool EX_SaveToFile_HTM(const QString &aFileName, bool IsSaveAll, bool ShowFile);
    bool EX_SaveToFile_RTF(const QString &aFileName, bool IsSaveAll, bool ShowFile);
    bool EX_SaveToFile_XLS(const QString &aFileName, bool IsSaveAll, bool ShowFile, QString *savedFileName = nullptr);
    bool EX_SaveToFile_XLSX(const QString &aFileName, bool ShowFile, QString *savedFileName = nullptr);

    // ---- sorting, selection and row colours (behaviour in the option objects) ----------------------
    bool EX_Sort_Clear();
    bool EX_Sort_Exec(const QString &SortCommandList);
    bool EX_UserRowStyle_Add() { return FOptionsEhColor.UserRowStyleAdd(); }
    bool EX_UserRowStyle_Del() { return FOptionsEhColor.UserRowStyleDel(); }
    bool EX_UserRowStyle_Cls() { return FOptionsEhColor.UserRowStyleCls(); }

    // ---- record selection (behaviour in the select options) ---------------------------------------
    int EX_SelCount() { return FOptionsEHSelect.SelCount(); }
    bool EX_SelValue(const QString &KeyFieldName, QStringList *Values, bool RunEvent = false,
                     const QString &Order1 = {}, bool DESC1 = false, const QString &Order2 = {}, bool DESC2 = false,
                     const QString &Order3 = {}, bool DESC3 = false)
    {
        return FOptionsEHSelect.SelValue(KeyFieldName, Values, RunEvent, Order1, DESC1, Order2, DESC2, Order3, DESC3);
    }
    int EX_ChkCount(const QString &ChkFieldName, const QVariant &ChkFieldValue)
    {
        return FOptionsEHSelect.ChkCount(ChkFieldName, ChkFieldValue);
    }
    bool EX_ChkValue(const QString &ChkFieldName, const QVariant &ChkFieldValue, const QString &KeyFieldName,
                     QStringList *Values, bool RunEvent = false, const QString &Order1 = {}, bool DESC1 = false,
                     const QString &Order2 = {}, bool DESC2 = false, const QString &Order3 = {}, bool DESC3 = false)
    {
        return FOptionsEHSelect.ChkValue(ChkFieldName, ChkFieldValue, KeyFieldName, Values, RunEvent, Order1, DESC1,
                                         Order2, DESC2, Order3, DESC3);
    }
    bool EX_SetRowSelect(const QString &FieldName, const QVariant &FieldValue)
    {
        return FOptionsEHSelect.SetRowSelect(FieldName, FieldValue);
    }
    bool EX_SetRowSelMul(const QString &FieldName, const QStringList &FieldValueList)
    {
        return FOptionsEHSelect.SetRowSelMul(FieldName, FieldValueList);
    }
    bool EX_CopyData(bool IsCopyAllGrid) { return FOptionsEHSelect.CopyData(IsCopyAllGrid); }

    // ---- option objects ---------------------------------------------------------------------
    TDBGridEhSelectOptions &OptionsEHSelect() { return FOptionsEHSelect; }
    void SetOptionsEHSelect(const TDBGridEhSelectOptions &value) { FOptionsEHSelect = value; }
    TDBGridEhColorOptions &OptionsEhColor() { return FOptionsEhColor; }
    void SetOptionsEhColor(const TDBGridEhColorOptions &value) { FOptionsEhColor = value; }
    TDBGridEhExcelOptions &OptionsEhExcel() { return FOptionsEhExcel; }
    void SetOptionsEhExcel(const TDBGridEhExcelOptions &value) { FOptionsEhExcel = value; }
    TDBGridEhSortOptions &OptionsEhSort() { return FOptionsEhSort; }
    void SetOptionsEhSort(const TDBGridEhSortOptions &value) { FOptionsEhSort = value; }
    TDBGridEhStyleOptions &OptionsEhStyle() { return FOptionsEhStyle; }
    void SetOptionsEhStyle(const TDBGridEhStyleOptions &value) { FOptionsEhStyle = value; }

    // ---- cell-style markup (behaviour in the style options) -------------------------------
    // Draws a data cell's markup: the column parses its text of the row being drawn, the grid's
    // stock drawing is switched off, the parts of the current record's cell are kept for clicks.
    void DrawDataCellStyle(QPainter *Canvas, TColumnEh *DrawColumn, const QRect &CellRect, TGridDrawStateEh AState,
                           bool DrawFlash);
    // Splits a title written "left \ right" (only with ShowStyle): the halves' rectangles and
    // texts and the diagonal's rectangle, ARect moved in by the offsets; false leaves it whole.
    bool DrawTitleCellStyle(QPainter *ACanvas, const QRect &ARect, int XOffs, int YOffs, const QString &AText,
                            QRect &LRect, QRect &RRect, QRect &CRect, QString &LText, QString &RText);

    bool DrawTitleCell(QPainter *p, const QRect &textRect, int dataCol, TColumnEh *column,
                       const QString &text) override;

protected:
    void Loaded() override;
    void CreateWnd() override;
    void LinkActivating(bool active) override;
    void LinkActive(bool active) override;
    void CellClick(const TGridCellHitEh &hit) override;
    void CellDblClick(const TGridCellHitEh &hit) override;
    void DefaultApplySorting() override;
    void GetCellColors(int row, int dataCol, TColumnEh *column, TGridDrawStateEh state, TCellPaintEh &paint) override;
    bool DrawCellParts(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column, TGridDrawStateEh state,
                       const TCellPaintEh &paint) override;
    bool HideCellZero(int row, int dataCol, TColumnEh *column) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void SelectionChanged() override { FOptionsEHSelect.SelectionChanged(); }

private:
    bool LoadGridlayoutCnfg();
    bool SaveGridlayoutCnfg();
    QString ComputeGridSection() const;
    // Runs a handler of the click events: an ordinary error it raises is dropped.
    template <class F>
    static void RunClickHandler(F &&f);
    // The two extended handlers of a click or a double click on a data cell.
    void RunCellHandlers(const TGridCellHitEh &hit, const TDBGridEhClickEventEx &ex, const TDBGridEhClickEventEx2 &ex2);

    QString FStatusInfo;
    bool FDSInLoading = false;
    bool FAutoSaveGridlayout = false;
    bool FGridlayoutCnfgLoad = false;
    QString FOptionsEhHideZerosFields;
    QStringList FHideZerosFields;
    bool FAutoFillFindText = true;
    TDBGridOptions FEX_Options_Old;
    TDBGridEhOptions FEX_OptionsEH_Old;
    QString section_;
    QString searchTextAside_;
    // What each open UpdateBegin did, undone by its UpdateEnd.
    struct UpdateStep
    {
        TDataSet *dataSet = nullptr;
        bool controlsDisabled = false;
        bool layoutBegun = false;
    };
    QList<UpdateStep> updateSteps_;
    // Runs an action: ordinary errors are shown (not the silent abort) and give False.
    template <class F>
    bool RunAction(F &&f);
    // Runs an opening action with DSInLoading set; on success AfterScroll runs once more.
    template <class F>
    bool RunLoading(F &&open);
    void GotoAndFocus(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus);
    bool Reopen(bool allowed, const QString &KeyFields, const QVariant &KeyValues, bool DoFocus);

    TDBGridEhSelectOptions FOptionsEHSelect{this};
    TDBGridEhColorOptions FOptionsEhColor{this};
    TDBGridEhExcelOptions FOptionsEhExcel;
    TDBGridEhSortOptions FOptionsEhSort{this};
    TDBGridEhStyleOptions FOptionsEhStyle{this};
};

class TDBGridEh : public TCustomDBGridEh
{
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr) : TCustomDBGridEh(parent) {}
};
