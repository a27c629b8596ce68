/*
 * Serves as the base form of the editing windows. It creates the shared actions on one list, each
 * with its caption, image index and key. It owns a main and a detail memory table, each behind its
 * own data source. Every table event is routed to an overridable MMMain_ or MMSub_ handler, and
 * the actions are enabled from the data module's DS_Can_ checks whenever a source changes state or
 * a cursor moves. Before a close or insert, the value of the key field (FMOrders or FSOrders) is
 * remembered; after a reopen or cancel, that record is located again. FormCreate resets the panel,
 * grid and edit pointers that subclasses then fill, and marks the form created, which FormDestroy
 * reads to decide whether to save the layout.
 */
#include "client/USignFormModul.h"

#include "client/UData.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/ado/TADODataDriverEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TTimer.h"
#include "support/MSADO.h"

#include <QDateTime>
#include <QMenu>
#include <QPainter>

#include <stdexcept>

TFrmSignFormModul::TFrmSignFormModul(QWidget *owner) : TForm(owner)
{
    SetClientSize(800, 600);
    SetBorderIcons(biSystemMenu | biMaximize);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);

    ActionListMain = new TActionList(this, QStringLiteral("ActionListMain"));
    // Images are attached only if the data module exists when the form is built.
    if (DM)
        ActionListMain->SetImages(DM->ImageList1);
    AddComponent(ActionListMain);
    using F = TFrmSignFormModul;
    const QKeySequence none;
    using ui::ShortCut;
    // The integer after the hint is the index into the data module's image list. Enter saves,
    // Space modifies, Ins adds and Esc quits.
    FM_Quit = MakeAction("FM_Quit", "FM", "退出", "退出", 5, ShortCut(QStringLiteral("Esc")), &F::FM_QuitExecute);
    OP_New = MakeAction("OP_New", "OP", "新增", "新增", 0, ShortCut(QStringLiteral("Ins")), &F::OP_NewExecute);
    OP_Mdf = MakeAction("OP_Mdf", "OP", "修改", "修改", 1, ShortCut(QStringLiteral("Space")), &F::OP_MdfExecute);
    OP_Del = MakeAction("OP_Del", "OP", "删除", "删除", 2, ShortCut(QStringLiteral("Del")), &F::OP_DelExecute);
    OP_CLS =
        MakeAction("OP_CLS", "OP", "全部删除", "全部删除", 2, ShortCut(QStringLiteral("Ctrl+Del")), &F::OP_CLSExecute);
    OP_Def = MakeAction("OP_Def", "OP", "默认值", "默认值", 25, none, &F::OP_DefExecute);
    OP_Set = MakeAction("OP_Set", "OP", "设置", "设置", 21, ShortCut(QStringLiteral("F2")), &F::OP_SetExecute);
    OP_Save = MakeAction("OP_Save", "OP", "保存", "保存", 6, ShortCut(QStringLiteral("Enter")), &F::OP_SaveExecute);
    OP_Undo = MakeAction("OP_Undo", "OP", "取消", "取消", 7, ShortCut(QStringLiteral("Ctrl+Z")), &F::OP_UndoExecute);
    OP_Find = MakeAction("OP_Find", "OP", "查找", "查找", 3, none, &F::OP_FindExecute);
    OP_Fresh =
        MakeAction("OP_Fresh", "OP", "刷新数据", "刷新数据", 4, ShortCut(QStringLiteral("F5")), &F::OP_FreshExecute);
    OP_Print =
        MakeAction("OP_Print", "OP", "打印", "打印", 20, ShortCut(QStringLiteral("Ctrl+P")), &F::OP_PrintExecute);
    OP_Query = MakeAction("OP_Query", "OP", "查询记录", "查询记录", 3, none, &F::OP_QueryExecute);
    OP_Query_EX = MakeAction("OP_Query_EX", "OP", "选择查询", "选择查询", 3, none, &F::OP_Query_EXExecute);
    OP_Query_EX1 = MakeAction("OP_Query_EX1", "OP", "高级查询", "高级查询", 3, none, &F::OP_Query_EX1Execute);
    OP_Query_EX2 = MakeAction("OP_Query_EX2", "OP", "高级查询", "高级查询", 3, none, &F::OP_Query_EX2Execute);
    OP_SumDB = MakeAction("OP_SumDB", "OP", "数据汇总", "数据汇总", 46, none, &F::OP_SumDBExecute);
    OP_Export = MakeAction("OP_Export", "OP", "导出数据", "导出数据为文件...", 35, none, &F::OP_ExportExecute);
    SB_New = MakeAction("SB_New", "SB", "新增", "新增", 0, none, &F::SB_NewExecute);
    SB_Mdf = MakeAction("SB_Mdf", "SB", "修改", "修改", 1, none, &F::SB_MdfExecute);
    SB_Del = MakeAction("SB_Del", "SB", "删除", "删除", 2, none, &F::SB_DelExecute);
    SB_CLS = MakeAction("SB_CLS", "SB", "全部删除", "全部删除", 2, none, &F::SB_CLSExecute);
    SB_Fresh = MakeAction("SB_Fresh", "SB", "刷新", "刷新", 4, none, &F::SB_FreshExecute);
    SB_Save = MakeAction("SB_Save", "SB", "保存", "保存", 6, none, &F::SB_SaveExecute);
    SB_Undo = MakeAction("SB_Undo", "SB", "取消", "取消", 7, none, &F::SB_UndoExecute);
    SB_Set = MakeAction("SB_Set", "SB", "设置", "设置", 21, none, &F::SB_SetExecute);
    OP_Excel = MakeAction("OP_Excel", "OP", "导出Excel", "导出数据到Excel", 9, none, &F::OP_ExcelExecute);
    FM_IMG_SET = MakeAction("FM_IMG_SET", "FM", "图表设置", "图表设置", 21, none, &F::FM_IMG_SETExecute);

    // TimerMainTimer only switches the timer off, so unless a subclass does more, the timer ticks
    // once after FormCreate enables it.
    TimerMain = new TTimer(this, 500, false);
    TimerMain->setObjectName(QStringLiteral("TimerMain"));
    TimerMain->OnTimer = [this](TTimer &) { TimerMainTimer(); };
    AddComponent(TimerMain);

    // Both tables are owned here and each is bound to its own data source. BindTableEvents sends
    // their events to the handlers below.
    MMMain_ = std::make_unique<TMemTableEh>(QStringLiteral("MMMain_"));
    DSMain_ = std::make_unique<TDataSource>(QStringLiteral("DSMain_"));
    DSMain_->SetDataSet(MMMain_.get());
    MMSub_ = std::make_unique<TMemTableEh>(QStringLiteral("MMSub_"));
    DSSub_ = std::make_unique<TDataSource>(QStringLiteral("DSSub_"));
    DSSub_->SetDataSet(MMSub_.get());
    BindTableEvents(MMMain_.get(), true);
    BindTableEvents(MMSub_.get(), false);
    DSMain_->OnStateChange = [this](TDataSource *) { DSMain_StateChange(); };
    DSSub_->OnStateChange = [this](TDataSource *) { DSSub_StateChange(); };
    // Registered so FormDestroy cancels their pending edits.
    AddDataSet(MMMain_.get());
    AddDataSet(MMSub_.get());

    PMMain_ = new QMenu(this);
    PMMain_->setObjectName(QStringLiteral("PMMain_"));
    PMSub_ = new QMenu(this);
    PMSub_->setObjectName(QStringLiteral("PMSub_"));
}

TFrmSignFormModul::~TFrmSignFormModul()
{
    // Controls go before the tables and data sources they show.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    // Close handlers are cleared so that any later close of these tables, for example while the
    // members are destroyed after this body, runs no handler of this form.
    for (TDataSet *ds : {static_cast<TDataSet *>(MMMain_.get()), static_cast<TDataSet *>(MMSub_.get())}) {
        ds->BeforeClose = nullptr;
        ds->AfterClose = nullptr;
    }
    DSMain_->OnStateChange = nullptr;
    DSSub_->OnStateChange = nullptr;
}

TAction *TFrmSignFormModul::MakeAction(const char *name, const char *category, const char *caption, const char *hint,
                                       int image, const QKeySequence &shortcut, void (TFrmSignFormModul::*handler)())
{
    // Names and categories are plain ASCII; captions and hints are Chinese literals, so they are
    // decoded as UTF-8.
    TAction *a = ActionListMain->Add(QString::fromLatin1(name), QString::fromLatin1(category),
                                     QString::fromUtf8(caption), QString::fromUtf8(hint), image, shortcut);
    // Calling through the member pointer on this dispatches virtually, so a subclass override of
    // the handler is the one that runs.
    a->OnExecute = [this, handler](TAction &) { (this->*handler)(); };
    AddComponent(a);
    return a;
}

void TFrmSignFormModul::BindTableEvents(TMemTableEh *t, bool main)
{
    using F = TFrmSignFormModul;
    // Each event goes to the handler of its table; every one of them is overridable.
    auto bind = [this](TDataSetNotifyEvent &event, void (F::*handler)(TDataSet *)) {
        // The same virtual dispatch applies here, so a subclass's MMMain_ or MMSub_ override
        // receives the event.
        event = [this, handler](TDataSet *ds) { (this->*handler)(ds); };
    };
    bind(t->BeforeOpen, main ? &F::MMMain_BeforeOpen : &F::MMSub_BeforeOpen);
    bind(t->AfterOpen, main ? &F::MMMain_AfterOpen : &F::MMSub_AfterOpen);
    bind(t->BeforeClose, main ? &F::MMMain_BeforeClose : &F::MMSub_BeforeClose);
    bind(t->AfterClose, main ? &F::MMMain_AfterClose : &F::MMSub_AfterClose);
    bind(t->BeforeInsert, main ? &F::MMMain_BeforeInsert : &F::MMSub_BeforeInsert);
    bind(t->AfterInsert, main ? &F::MMMain_AfterInsert : &F::MMSub_AfterInsert);
    bind(t->BeforeEdit, main ? &F::MMMain_BeforeEdit : &F::MMSub_BeforeEdit);
    bind(t->AfterEdit, main ? &F::MMMain_AfterEdit : &F::MMSub_AfterEdit);
    bind(t->BeforePost, main ? &F::MMMain_BeforePost : &F::MMSub_BeforePost);
    bind(t->AfterPost, main ? &F::MMMain_AfterPost : &F::MMSub_AfterPost);
    bind(t->BeforeCancel, main ? &F::MMMain_BeforeCancel : &F::MMSub_BeforeCancel);
    bind(t->AfterCancel, main ? &F::MMMain_AfterCancel : &F::MMSub_AfterCancel);
    bind(t->BeforeDelete, main ? &F::MMMain_BeforeDelete : &F::MMSub_BeforeDelete);
    bind(t->AfterDelete, main ? &F::MMMain_AfterDelete : &F::MMSub_AfterDelete);
    bind(t->BeforeScroll, main ? &F::MMMain_BeforeScroll : &F::MMSub_BeforeScroll);
    bind(t->AfterScroll, main ? &F::MMMain_AfterScroll : &F::MMSub_AfterScroll);
    bind(t->BeforeRefresh, main ? &F::MMMain_BeforeRefresh : &F::MMSub_BeforeRefresh);
    bind(t->AfterRefresh, main ? &F::MMMain_AfterRefresh : &F::MMSub_AfterRefresh);
    bind(t->OnNewRecord, main ? &F::MMMain_NewRecord : &F::MMSub_NewRecord);
}

void TFrmSignFormModul::AddDataSet(TDataSet *dataSet)
{
    // Null tables and duplicates are ignored, so each table is cancelled or closed once in
    // FormDestroy.
    if (dataSet && std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

// ---- form events -------------------------------------------------------------------------------------

void TFrmSignFormModul::FormCreate()
{
    SetCaption(QString());
    // The saved layout is loaded before the pointers below are reset. Subclasses that set
    // FMGridEH, FMEditPN and the like must do so after calling this.
    DM->LoadCnfg(this);
    TimerMain->SetEnabled(true);
    // -1 means no report chosen; the member-selection actions refuse any value of 0 or less when a
    // report is required.
    FMReptCode = -1;
    FMOrders.clear();
    FSOrders.clear();
    FMGridEH = FSGridEH = nullptr;
    FMEditPN = FSEditPN = nullptr;
    FMDBEDit = FSDBEDit = nullptr;
    FMOldRecordCode = QVariant();
    FSOldRecordCode = QVariant();
    // Set last, so an exception from an earlier step leaves the flag as it was, and FormDestroy
    // takes the failed-creation branch.
    created_ = true;
}

void TFrmSignFormModul::FormDestroy()
{
    // Each registered table still in edit or insert has its buffer cancelled before the layout is
    // saved or the tables are closed.
    TimerMain->SetEnabled(false);
    // A form never leaves with a record in edit: what was not saved is dropped.
    for (TDataSet *ds : dataSets_) {
        try {
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Cancel();
        } catch (const std::exception &) {
            // Cancelling only discards the edit buffer; a handler's complaint changes nothing.
        }
    }
    if (created_) {
        DM->SaveCnfg(this);
    } else {
        // A form whose creation failed half way writes no layout: its grids were never set up.
        for (TDataSet *ds : dataSets_)
            ds->Close();
    }
}

void TFrmSignFormModul::FormShow() {}

void TFrmSignFormModul::paintEvent(QPaintEvent *event)
{
    // FormPaint runs after the form's own painting, so it draws on top.
    TForm::paintEvent(event);
    FormPaint();
}

bool TFrmSignFormModul::FormCloseQuery()
{
    // Only the main table is checked; DS_DO_QuitDB decides whether a close with a pending edit may
    // go ahead.
    if (DM->DS_IS_InEdit(MMMain_.get()))
        return DM->DS_DO_QuitDB(MMMain_.get());
    return true;
}

void TFrmSignFormModul::TimerMainTimer()
{
    TimerMain->SetEnabled(false);
}

// ---- enabling the actions ----------------------------------------------------------------------------

void TFrmSignFormModul::SetActionEnabled(TAction *action, bool enabled)
{
    // The action is written only when its state differs.
    if (action->Enabled() != enabled)
        action->SetEnabled(enabled);
}

void TFrmSignFormModul::EnableDetailActions()
{
    TMemTableEh *m = MMMain_.get();
    TMemTableEh *s = MMSub_.get();
    // Every detail action also requires the main table to be modifiable, so the detail can be
    // changed only under a main record the data module allows to be edited.
    const bool M = DM->DS_Can_Modify(m);
    SetActionEnabled(SB_New, M && DM->DS_Can_Insert(s));
    SetActionEnabled(SB_Mdf, M && DM->DS_Can_Modify(s));
    SetActionEnabled(SB_Del, M && DM->DS_Can_Delete(s));
    SetActionEnabled(SB_CLS, M && DM->DS_Can_DelAll(s));
    SetActionEnabled(SB_Fresh, M && DM->DS_Can_ReLoad(s));
    SetActionEnabled(SB_Save, M && DM->DS_Can_SaveDB(s));
    SetActionEnabled(SB_Undo, M && DM->DS_Can_Cancel(s));
}

// Takes any table, so a form edit window can enable the same actions from another form's table.
void TFrmSignFormModul::EnableRecordActions(TDataSet *m)
{
    SetActionEnabled(OP_New, DM->DS_Can_Insert(m));
    SetActionEnabled(OP_Mdf, DM->DS_Can_Modify(m));
    SetActionEnabled(OP_Del, DM->DS_Can_Delete(m));
    SetActionEnabled(OP_CLS, DM->DS_Can_DelAll(m));
    // OP_Set follows the same rule as modify.
    SetActionEnabled(OP_Set, DM->DS_Can_Modify(m));
    SetActionEnabled(OP_Save, DM->DS_Can_SaveDB(m));
    SetActionEnabled(OP_Undo, DM->DS_Can_Cancel(m));
    SetActionEnabled(OP_Fresh, DM->DS_Can_ReLoad(m));
}

void TFrmSignFormModul::DSMain_StateChange()
{
    TMemTableEh *m = MMMain_.get();
    EnableRecordActions(m);
    SetActionEnabled(OP_Query, DM->DS_Can_DBLoad(m));
    SetActionEnabled(OP_SumDB, DM->DS_Can_Modify(m));
    EnableDetailActions();
}

void TFrmSignFormModul::DSSub_StateChange()
{
    EnableDetailActions();
    // While the detail is in edit, the main record actions and export are switched off. Otherwise
    // they are switched on from this alone, without the DS_Can_ checks.
    const bool free = !DM->DS_IS_InEdit(MMSub_.get());
    for (TAction *a : {OP_New, OP_Mdf, OP_Del, OP_CLS, OP_Fresh, OP_Export})
        SetActionEnabled(a, free);
}

// ---- remembering and re-finding the current record ---------------------------------------------------

bool TFrmSignFormModul::IsMain(TDataSet *DataSet) const
{
    // Tables are matched by name, ignoring case, not by pointer, so any table named like MMMain_
    // counts as the main one.
    return DataSet && DataSet->Name().compare(MMMain_->Name(), Qt::CaseInsensitive) == 0;
}

bool TFrmSignFormModul::IsSub(TDataSet *DataSet) const
{
    return DataSet && DataSet->Name().compare(MMSub_->Name(), Qt::CaseInsensitive) == 0;
}

void TFrmSignFormModul::RememberRecord(TDataSet *DataSet)
{
    // Example: with FMOrders "ID" and the current record's ID 7, FMOldRecordCode becomes 7 and
    // RefindRecord later moves to ID 7. Nothing is stored for an unknown table, an empty key name,
    // a missing field or an empty table, so any earlier value stays.
    const bool main = IsMain(DataSet);
    if (!main && !IsSub(DataSet))
        return;
    const QString &key = main ? FMOrders : FSOrders;
    TField *f = key.isEmpty() ? nullptr : DataSet->FindField(key);
    if (!f || !DataSet->HasCurrentRecord())
        return;
    (main ? FMOldRecordCode : FSOldRecordCode) = f->Value();
}

void TFrmSignFormModul::RefindRecord(TDataSet *DataSet)
{
    const bool main = IsMain(DataSet);
    if (!main && !IsSub(DataSet))
        return;
    const QString &key = main ? FMOrders : FSOrders;
    QVariant &old = main ? FMOldRecordCode : FSOldRecordCode;
    if (!key.isEmpty() && old.isValid() && !old.isNull() && DataSet->FindField(key))
        DataSet->Locate(key, old); // exact and case-sensitive; a gone record leaves the cursor
    // Cleared whether or not the record was found, so a remembered value is used at most once.
    old = QVariant();
}

void TFrmSignFormModul::FocusGrid(TDBGridEh *grid)
{
    // Hidden grids are skipped, since a hidden widget cannot take focus.
    if (grid && grid->isVisible())
        grid->setFocus();
}

// ---- the required-field check ---------------------------------------------------------------------------

void TFrmSignFormModul::CheckRequiredFields(QWidget *panel)
{
    if (!panel)
        return;
    // Only controls placed directly on the panel, in the panel's order.
    if (TCustomDBEditEh *empty = TDM::DS_Find_EmptyRequired(panel->children())) {
        empty->setFocus();
        data::Abort();
    }
}

// ---- main table events ----------------------------------------------------------------------------------

namespace {

// The edit code a tree list of the server hands out and wants back: only for a table fed by an ADO
// data driver of the server connection.
TADODataDriverEh *ServerDriver(TDataSet *DataSet)
{
    // Tables that are not memory tables, or that are fed by another driver or connection, give
    // nullptr; so does a missing data module.
    auto *table = dynamic_cast<TMemTableEh *>(DataSet);
    auto *driver = table ? dynamic_cast<TADODataDriverEh *>(table->DataDriver()) : nullptr;
    return driver && DM && driver->ADOConnection() == DM->MSADO1.get() ? driver : nullptr;
}

void TakeEditCode(TADOCommandEh &command, QString &editCode)
{
    // When the command has no EditCode parameter, editCode keeps its earlier value.
    if (TParameter *p = command.Parameters().FindParam(QStringLiteral("EditCode")))
        editCode = p->Value.toString();
}

// The code round-trips: it is taken from the select command on open, given to the insert or update
// command before a post, taken back from the record-fetch command after it, given to the delete
// command with DoDel true, and taken back after the delete.
void GiveEditCode(TADOCommandEh &command, const QString &editCode, bool doDel)
{
    if (TParameter *p = command.Parameters().FindParam(QStringLiteral("EditCode")))
        p->Value = editCode;
    if (TParameter *p = command.Parameters().FindParam(QStringLiteral("DoDel")))
        p->Value = doDel;
}

} // namespace

void TFrmSignFormModul::MMMain_AfterOpen(TDataSet *DataSet)
{
    // The panel's lookup boxes are reloaded for the current report before the cursor is moved back
    // to the remembered record.
    DM->DS_DO_DBLoad_LookupBox(FMEditPN, FMReptCode);
    RefindRecord(DataSet);
    if (TADODataDriverEh *driver = ServerDriver(DataSet))
        TakeEditCode(driver->SelectCommand(), FDBTreeEditCode);
    if (FMGridEH && FMGridEH->isVisible()) {
        // After a reopen the grid's sort markers are cleared and the grid takes focus, but only
        // while it is visible.
        DM->DBGridEH_SortMarker_Clear(FMGridEH);
        FMGridEH->setFocus();
    }
}

void TFrmSignFormModul::MMMain_BeforeClose(TDataSet *DataSet)
{
    RememberRecord(DataSet);
}

void TFrmSignFormModul::MMMain_AfterClose(TDataSet *)
{
    DM->DS_DO_Closed_LookupBox(FMEditPN);
    // Closing the main table also closes the detail, which shows rows of the main record.
    DM->DS_DO_Closed(MMSub_.get());
}

void TFrmSignFormModul::MMMain_BeforeInsert(TDataSet *DataSet)
{
    // Remembered so that cancelling the insert returns, through AfterCancelOf, to the record that
    // was current before.
    RememberRecord(DataSet);
}

// Steps the main and the detail table share, each with its own panel and grid.
void TFrmSignFormModul::BeforePostOf(TDataSet *DataSet, QWidget *panel)
{
    // The required check comes first, so defaults are filled only on a post that passed it.
    CheckRequiredFields(panel);
    DM->DS_Set_Default(DataSet);
}

void TFrmSignFormModul::AfterPostOf(TDataSet *DataSet, QWidget *panel, TDBGridEh *grid)
{
    DM->DS_DO_DBLoad_LookupBox(panel, FMReptCode);
    // The posted row is re-read from its source before the actions are re-enabled for the table
    // that posted.
    DataSet->RefreshRecord();
    if (IsMain(DataSet))
        DSMain_StateChange();
    else
        DSSub_StateChange();
    FocusGrid(grid);
}

void TFrmSignFormModul::AfterCancelOf(TDataSet *DataSet, TDBGridEh *grid)
{
    RefindRecord(DataSet);
    FocusGrid(grid);
}

void TFrmSignFormModul::MMMain_BeforePost(TDataSet *DataSet)
{
    BeforePostOf(DataSet, FMEditPN);
    // An insert hands the code to the insert command and an edit hands it to the update command,
    // always with DoDel false.
    if (TADODataDriverEh *driver = ServerDriver(DataSet))
        GiveEditCode(DataSet->State() == dsInsert ? driver->InsertCommand() : driver->UpdateCommand(), FDBTreeEditCode,
                     false);
}

void TFrmSignFormModul::MMMain_AfterPost(TDataSet *DataSet)
{
    AfterPostOf(DataSet, FMEditPN, FMGridEH);
    if (TADODataDriverEh *driver = ServerDriver(DataSet))
        TakeEditCode(driver->GetrecCommand(), FDBTreeEditCode);
}

void TFrmSignFormModul::MMMain_BeforeDelete(TDataSet *DataSet)
{
    if (TADODataDriverEh *driver = ServerDriver(DataSet))
        GiveEditCode(driver->DeleteCommand(), FDBTreeEditCode, true);
}

void TFrmSignFormModul::MMMain_AfterCancel(TDataSet *DataSet)
{
    AfterCancelOf(DataSet, FMGridEH);
}

void TFrmSignFormModul::MMMain_AfterDelete(TDataSet *DataSet)
{
    // After a delete the lookup boxes are reloaded, the code is taken back, and the actions are
    // re-enabled, since the cursor now stands on another record or none.
    DM->DS_DO_DBLoad_LookupBox(FMEditPN, FMReptCode);
    if (TADODataDriverEh *driver = ServerDriver(DataSet))
        TakeEditCode(driver->DeleteCommand(), FDBTreeEditCode);
    DSMain_StateChange();
}

void TFrmSignFormModul::MMMain_AfterScroll(TDataSet *)
{
    DSMain_StateChange();
}

void TFrmSignFormModul::MMMain_NewRecord(TDataSet *DataSet)
{
    // Each registration field is filled only when the table has it. RegCode takes the user code
    // set at login, and RegTime takes the local time of insertion.
    if (TField *f = DataSet->FindField(QStringLiteral("RegCode")))
        f->SetAsString(DM->UserCode());
    if (TField *f = DataSet->FindField(QStringLiteral("RegUser")))
        f->SetAsString(DM->UserName());
    if (TField *f = DataSet->FindField(QStringLiteral("RegTime")))
        f->SetAsDateTime(QDateTime::currentDateTime());
}

// ---- detail table events ---------------------------------------------------------------------------------

void TFrmSignFormModul::MMSub_BeforeOpen(TDataSet *)
{
    // The detail grid's markers are cleared both before and after the open.
    if (FSGridEH && FSGridEH->isVisible())
        DM->DBGridEH_SortMarker_Clear(FSGridEH);
}

void TFrmSignFormModul::MMSub_AfterOpen(TDataSet *DataSet)
{
    DM->DS_DO_DBLoad_LookupBox(FSEditPN, FMReptCode);
    RefindRecord(DataSet);
    if (FSGridEH && FSGridEH->isVisible())
        DM->DBGridEH_SortMarker_Clear(FSGridEH);
}

void TFrmSignFormModul::MMSub_BeforeClose(TDataSet *DataSet)
{
    RememberRecord(DataSet);
}

void TFrmSignFormModul::MMSub_AfterClose(TDataSet *)
{
    DM->DS_DO_Closed_LookupBox(FSEditPN);
}

void TFrmSignFormModul::MMSub_BeforeInsert(TDataSet *DataSet)
{
    RememberRecord(DataSet);
}

void TFrmSignFormModul::MMSub_BeforePost(TDataSet *DataSet)
{
    BeforePostOf(DataSet, FSEditPN);
}

void TFrmSignFormModul::MMSub_AfterPost(TDataSet *DataSet)
{
    AfterPostOf(DataSet, FSEditPN, FSGridEH);
}

void TFrmSignFormModul::MMSub_AfterCancel(TDataSet *DataSet)
{
    AfterCancelOf(DataSet, FSGridEH);
}

void TFrmSignFormModul::MMSub_AfterDelete(TDataSet *)
{
    // Only the lookup boxes are reloaded here; actions follow at the next scroll.
    DM->DS_DO_DBLoad_LookupBox(FSEditPN, FMReptCode);
}

void TFrmSignFormModul::MMSub_AfterScroll(TDataSet *)
{
    DSSub_StateChange();
}

// ---- actions ---------------------------------------------------------------------------------------------

void TFrmSignFormModul::FM_QuitExecute()
{
    // A pending main edit is cancelled without asking, so FormCloseQuery then finds nothing in
    // edit and lets the close proceed.
    if (DM->DS_IS_InEdit(MMMain_.get()))
        DM->DS_DO_Cancel(MMMain_.get(), nullptr);
    Close();
}

void TFrmSignFormModul::OP_ExcelExecute()
{
    // Export needs a grid bound to a source whose table is open and not in edit; otherwise nothing
    // happens.
    if (!FMGridEH || !FMGridEH->DataSource())
        return;
    TDataSet *ds = FMGridEH->DataSet();
    if (DM->DS_IS_Active(ds) && !DM->DS_IS_InEdit(ds))
        DM->DBGridEH_SaveAs_Excel(FMGridEH);
}

void TFrmSignFormModul::AfterMemberSelection(bool chosen)
{
    // FMCustSele is true only while OP_Query runs after a confirmed choice. A declined choice
    // clears the list and runs no query.
    FMCustSele = chosen;
    if (!chosen)
        FMCustList.clear();
    if (FMCustSele)
        OP_Query->Execute();
    FMCustSele = false;
}

const MemberDialogs &TFrmSignFormModul::WiredMemberDialogs()
{
    // A missing data module or an incomplete set of dialogs is a setup error and throws
    // std::logic_error.
    if (!DM || !DM->GetMemberDialogs().Complete())
        throw std::logic_error("member selection: the data module was handed no member-selection dialogs "
                               "(TDM::SetMemberDialogs with ServerMemberDialogs(), at the program start)");
    return DM->GetMemberDialogs();
}

void TFrmSignFormModul::OP_Query_EXExecute()
{
    // When a report is required, both 0 and the -1 set by FormCreate are refused with a message.
    if (FMCustSeleNeetReptCode && FMReptCode <= 0) {
        DM->App->ShowInf(QStringLiteral("请先选择报告项目！"));
        return;
    }
    FMCustList.clear();
    AfterMemberSelection(WiredMemberDialogs().ReptCustSel(this, FMCustList, FMReptCode));
}

void TFrmSignFormModul::OP_Query_EX1Execute()
{
    if (FMCustSeleNeetReptCode && FMReptCode <= 0) {
        DM->App->ShowInf(QStringLiteral("请先选择报告项目！"));
        return;
    }
    FMCustList.clear();
    AfterMemberSelection(WiredMemberDialogs().ReptCustSel2(this, FMCustList, FMReptCode));
}

void TFrmSignFormModul::OP_Query_EX2Execute()
{
    FMCustList.clear();
    // Selection here is by the year range FMINReptYear to FMAXReptYear, with no report code check.
    AfterMemberSelection(WiredMemberDialogs().ReptCustSel2Years(this, FMCustList, FMINReptYear, FMAXReptYear));
}
