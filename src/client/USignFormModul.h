// TFrmSignFormModul: the base window of every editing form. It fixes the action list (captions,
// images, shortcuts), a main and a detail memory table with their data sources, the enabling of
// the actions from the tables' states, the deferred first load, the remembering and re-finding
// of the current record across reloads, the required-field check before a post and the question
// about unsaved changes on closing. A descendant adds its grid, edit panel, queries and handlers;
// each of its handlers calls the base's first.
#pragma once

#include "platform/ui/TForm.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct MemberDialogs;
class QMenu;
class TTimer;
class TAction;
class TActionList;
class TDataSet;
class TDataSource;
class TMemTableEh;
class TDBGridEh;

class TFrmSignFormModul : public TForm
{
    Q_OBJECT
public:
    explicit TFrmSignFormModul(QWidget *owner = nullptr);
    ~TFrmSignFormModul() override;

    // ---- state the descendants set ------------------------------------------------------------
    qint32 FMReptCode = -1;
    qint32 FMINReptYear = 0;
    qint32 FMAXReptYear = 0;
    QString FMCustList;
    bool FMCustSele = false;
    bool FMCustSeleNeetReptCode = false;
    QString FMOrders; // key field of the main table for re-finding; empty = none
    QString FSOrders; // the same for the detail table
    TDBGridEh *FMGridEH = nullptr;
    TDBGridEh *FSGridEH = nullptr;
    QWidget *FMEditPN = nullptr;
    QWidget *FSEditPN = nullptr;
    QWidget *FMDBEDit = nullptr;
    QWidget *FSDBEDit = nullptr;

    // ---- components ----------------------------------------------------------------------------
    TActionList *ActionListMain = nullptr;
    TTimer *TimerMain = nullptr;
    std::unique_ptr<TMemTableEh> MMMain_;
    std::unique_ptr<TDataSource> DSMain_;
    std::unique_ptr<TMemTableEh> MMSub_;
    std::unique_ptr<TDataSource> DSSub_;
    QMenu *PMMain_ = nullptr;
    QMenu *PMSub_ = nullptr;

    TAction *FM_Quit, *OP_New, *OP_Mdf, *OP_Del, *OP_CLS, *OP_Def, *OP_Set, *OP_Save, *OP_Undo, *OP_Find, *OP_Fresh,
        *OP_Print, *OP_Query, *OP_Query_EX, *OP_Query_EX1, *OP_Query_EX2, *OP_SumDB, *OP_Export, *SB_New, *SB_Mdf,
        *SB_Del, *SB_CLS, *SB_Fresh, *SB_Save, *SB_Undo, *SB_Set, *OP_Excel, *FM_IMG_SET;

    // Datasets the form owns beyond its two tables (queries, lookup tables): the set-up closes
    // them on creation and on destruction.
    void AddDataSet(TDataSet *dataSet);
    const std::vector<TDataSet *> &DataSets() const { return dataSets_; }

    // The required-field check of an edit panel: the first data edit placed directly on it that
    // is enabled, writable, not optional (Tag 2) and empty gets the focus, and the post is vetoed
    // with the silent abort. A nil panel passes.
    void CheckRequiredFields(QWidget *panel);

protected:
    // ---- form events -------------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    virtual void FormPaint() {}
    virtual void TimerMainTimer();
    virtual void DSMain_StateChange();
    virtual void DSSub_StateChange();

    // ---- main table events ---------------------------------------------------------------------------
    virtual void MMMain_BeforeOpen(TDataSet *) {}
    virtual void MMMain_AfterOpen(TDataSet *DataSet);
    virtual void MMMain_BeforeClose(TDataSet *DataSet);
    virtual void MMMain_AfterClose(TDataSet *DataSet);
    virtual void MMMain_BeforeInsert(TDataSet *DataSet);
    virtual void MMMain_AfterInsert(TDataSet *) {}
    virtual void MMMain_BeforeEdit(TDataSet *) {}
    virtual void MMMain_AfterEdit(TDataSet *) {}
    virtual void MMMain_BeforePost(TDataSet *DataSet);
    virtual void MMMain_AfterPost(TDataSet *DataSet);
    virtual void MMMain_BeforeCancel(TDataSet *) {}
    virtual void MMMain_AfterCancel(TDataSet *DataSet);
    virtual void MMMain_BeforeDelete(TDataSet *DataSet);
    virtual void MMMain_AfterDelete(TDataSet *DataSet);
    virtual void MMMain_BeforeScroll(TDataSet *) {}
    virtual void MMMain_AfterScroll(TDataSet *DataSet);
    virtual void MMMain_BeforeRefresh(TDataSet *) {}
    virtual void MMMain_AfterRefresh(TDataSet *) {}
    virtual void MMMain_NewRecord(TDataSet *DataSet);

    // ---- detail table events -------------------------------------------------------------------------
    virtual void MMSub_BeforeOpen(TDataSet *DataSet);
    virtual void MMSub_AfterOpen(TDataSet *DataSet);
    virtual void MMSub_BeforeClose(TDataSet *DataSet);
    virtual void MMSub_AfterClose(TDataSet *DataSet);
    virtual void MMSub_BeforeInsert(TDataSet *DataSet);
    virtual void MMSub_AfterInsert(TDataSet *) {}
    virtual void MMSub_BeforeEdit(TDataSet *) {}
    virtual void MMSub_AfterEdit(TDataSet *) {}
    virtual void MMSub_BeforePost(TDataSet *DataSet);
    virtual void MMSub_AfterPost(TDataSet *DataSet);
    virtual void MMSub_BeforeCancel(TDataSet *) {}
    virtual void MMSub_AfterCancel(TDataSet *DataSet);
    virtual void MMSub_BeforeDelete(TDataSet *) {}
    virtual void MMSub_AfterDelete(TDataSet *DataSet);
    virtual void MMSub_BeforeScroll(TDataSet *) {}
    virtual void MMSub_AfterScroll(TDataSet *DataSet);
    virtual void MMSub_BeforeRefresh(TDataSet *) {}
    virtual void MMSub_AfterRefresh(TDataSet *) {}
    virtual void MMSub_NewRecord(TDataSet *) {}

    // ---- actions ---------------------------------------------------------------------------------------
    virtual void FM_QuitExecute();
    virtual void OP_NewExecute() {}
    virtual void OP_MdfExecute() {}
    virtual void OP_DelExecute() {}
    virtual void OP_CLSExecute() {}
    virtual void OP_DefExecute() {}
    virtual void OP_SetExecute() {}
    virtual void OP_SaveExecute() {}
    virtual void OP_UndoExecute() {}
    virtual void OP_FindExecute() {}
    virtual void OP_FreshExecute() {}
    virtual void OP_PrintExecute() {}
    virtual void OP_QueryExecute() {}
    virtual void OP_Query_EXExecute();
    virtual void OP_Query_EX1Execute();
    virtual void OP_Query_EX2Execute();
    virtual void OP_SumDBExecute() {}
    virtual void OP_ExportExecute() {}
    virtual void SB_NewExecute() {}
    virtual void SB_MdfExecute() {}
    virtual void SB_DelExecute() {}
    virtual void SB_CLSExecute() {}
    virtual void SB_FreshExecute() {}
    virtual void SB_SaveExecute() {}
    virtual void SB_UndoExecute() {}
    virtual void SB_SetExecute() {}
    virtual void OP_ExcelExecute();
    virtual void FM_IMG_SETExecute() {}

    void paintEvent(QPaintEvent *event) override;

    // Enables the record actions (new, modify, delete, delete all, settings, save, cancel, reload)
    // from what a table allows now.
    void EnableRecordActions(TDataSet *table);

private:
    TAction *MakeAction(const char *name, const char *category, const char *caption, const char *hint, int image,
                        const QKeySequence &shortcut, void (TFrmSignFormModul::*handler)());
    void BindTableEvents(TMemTableEh *table, bool main);
    // Which of the two tables a dataset is, by its component name.
    bool IsMain(TDataSet *DataSet) const;
    bool IsSub(TDataSet *DataSet) const;
    void RememberRecord(TDataSet *DataSet);
    void RefindRecord(TDataSet *DataSet);
    void SetActionEnabled(TAction *action, bool enabled);
    void EnableDetailActions();
    void BeforePostOf(TDataSet *DataSet, QWidget *panel);
    void AfterPostOf(TDataSet *DataSet, QWidget *panel, TDBGridEh *grid);
    void AfterCancelOf(TDataSet *DataSet, TDBGridEh *grid);
    void AfterMemberSelection(bool chosen);
    // The member-selection dialogs the data module was handed; raises a wiring error when it has none,
    // so that a selection never silently does nothing.
    static const MemberDialogs &WiredMemberDialogs();
    static void FocusGrid(TDBGridEh *grid);

    QVariant FMOldRecordCode;
    QVariant FSOldRecordCode;
    QString FDBTreeEditCode;
    std::vector<TDataSet *> dataSets_;
    bool created_ = false;
};
