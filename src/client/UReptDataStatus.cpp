/*
 * Shows the 其它重大事项 entries of one status category as a pivot: each row is one StatusIndex and each
 * column one status code's text, loaded by a SELECT the data module builds for the chosen
 * category. Picking a category in DBRootCode reloads the list, and MMMain_AfterOpen labels and
 * rebuilds the columns and records listRootCode_ as the category actually listed. Inserting or
 * editing a row opens TFrmReptDataStatusMdf; saving writes each text as its own Rept_Status_Data
 * row in one transaction, then drops the pivot row's edit and reloads. Deleting runs a statement
 * the data module builds for one entry or the whole category.
 */
#include "client/UData.h"

#include "client/UReptDataStatus.h"

#include "client/FormLayout.h"
#include "client/PackageQuery.h"
#include "client/UData_App.h"
#include "client/UReptDataStatusMdf.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TDBLookupComboboxEh.h"

#include <QFrame>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include <QVBoxLayout>
#include <algorithm>

TFrmReptDataStatus *FrmReptDataStatus = nullptr;

namespace {

// Runs one statement, split by StatementLines and rejoined with newlines, on the SQLITE connection
// with named values; SaveEntry takes the result as the count of rows changed.
int ExecBound(QStringView statement, const client::BoundValues &values)
{
    return client::ExecPackageStatement(DM->SQLITE.get(), client::StatementLines(statement).join(u'\n'), values);
}

} // namespace

TFrmReptDataStatus::TFrmReptDataStatus(QWidget *owner) : TFrmSignFormModul(owner)
{
    using namespace formlayout;
    FixedWindow(this, QStringLiteral("FrmReptDataStatus"), 1000, 700);

    // The query starts with no SQL and no key field; DBRootCodeKeyValueChanged assigns the
    // category's SELECT before each load.
    ADQuery1 = PackageQuery(QStringLiteral("ADQuery1"), {});
    DataSetDriverEh1 = FeedMainTable(*this, ADQuery1.get(), QString());

    QVBoxLayout *stack = StackPanels(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(37);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));

    Panel_Sel = Panel(ToolBar1, QStringLiteral("Panel_Sel"));
    Panel_Sel->setFixedSize(249, 37);
    auto *selCaption = new QLabel(QStringLiteral("  类别"), Panel_Sel);
    selCaption->setGeometry(0, 0, 50, 37);
    DBRootCode = new TDBLookupComboboxEh(Panel_Sel);
    DBRootCode->SetName(QStringLiteral("DBRootCode"));
    DBRootCode->setGeometry(50, 7, 192, 24);
    // Categories come from DS_HY_Status_Root_, which ReptDataStatus loads before showing the form.
    DBRootCode->SetListSource(DM->DS_HY_Status_Root_.get());
    DBRootCode->KeyField = QStringLiteral("StatusCode");
    DBRootCode->ListField = QStringLiteral("StatusName");
    DBRootCode->DropDownBox.Width = 230;
    DBRootCode->DropDownBox.Columns = {{QStringLiteral("StatusName"), 0, 0, 0}};
    DBRootCode->OnKeyValueChanged = [this](TDBLookupComboboxEh *) { DBRootCodeKeyValueChanged(); };

    auto addButton = [this](TAction *action) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QStringLiteral("Btn_") + action->Name());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ui::BindAction(button, action);
        // The designed size, or what icon and caption in the font actually used need.
        const QSize hint = button->sizeHint();
        button->setFixedSize(std::max(59, hint.width()), std::max(37, hint.height()));
        ToolBar1->addWidget(button);
    };
    ToolBar1->addWidget(Panel_Sel);
    ToolBar1->addSeparator();
    addButton(OP_Fresh);
    ToolBar1->addSeparator();
    for (TAction *action : {OP_New, OP_Mdf, OP_Del, OP_CLS})
        addButton(action);
    ToolBar1->addSeparator();
    addButton(OP_Excel);
    ToolBar1->addSeparator();
    addButton(FM_Quit);
    // The toolbar is at least 37 high, taller if its buttons need more.
    ToolBar1->setFixedHeight(std::max(37, ToolBar1->sizeHint().height()));

    DBGrid_Status_Data = new TDBGridEh(this);
    DBGrid_Status_Data->SetName(QStringLiteral("DBGrid_Status_Data"));
    DBGrid_Status_Data->SetDataSource(DSMain_.get());
    stack->addWidget(ToolBar1);
    stack->addWidget(DBGrid_Status_Data, 1);
}

TFrmReptDataStatus::~TFrmReptDataStatus() = default;

void TFrmReptDataStatus::ReptDataStatus()
{
    // Loads the category list into MM_HY_Status_Root_ as the preparation step before the modal
    // show, so DBRootCode has entries when it appears.
    ui::ShowPreparedModalForm(ui::FormPtr<TFrmReptDataStatus>(new TFrmReptDataStatus()), FrmReptDataStatus,
                              [](TFrmReptDataStatus &) { DM->DS_DO_DBLoad(DM->MM_HY_Status_Root_.get()); });
}

void TFrmReptDataStatus::FormCreate()
{
    TFrmSignFormModul::FormCreate();
    SetCaption(QStringLiteral("其它重大事项--%1--%2").arg(DM->FDB3CustName, DM->FDB3ReptName));
    FMGridEH = DBGrid_Status_Data;
    // Rows are ordered by entry number.
    FMOrders = QStringLiteral("StatusIndex");
    DBGrid_Status_Data->SetMultiTitle(true);
    FStatusTitle.clear();
}

void TFrmReptDataStatus::FormDestroy()
{
    TFrmSignFormModul::FormDestroy();
    FStatusTitle.clear();
}

void TFrmReptDataStatus::DBRootCodeKeyValueChanged()
{
    const QVariant key = DBRootCode->KeyValue();
    // listRootCode_ is reset first and set again only in MMMain_AfterOpen, so it names a category
    // only while that category's list is open; saving and deleting both check it.
    listRootCode_ = -1;
    if (!key.isValid() || key.isNull()) {
        FRootCode = -1;
        // No category, no list: what it showed must not be taken for another category's entries.
        DM->DS_DO_Closed(MMMain_.get());
        return;
    }
    FRootCode = key.toInt();
    QStringList select;
    DM->DB3GetStatusViewSQLSelect(FRootCode, select);
    ADQuery1->SQL().Assign(select);
    DM->DS_DO_DBLoad(MMMain_.get(), FMGridEH);
}

void TFrmReptDataStatus::MMMain_AfterOpen(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_AfterOpen(DataSet);
    listRootCode_ = FRootCode;
    SetCaption(QStringLiteral("其它重大事项--%1--%2--%3").arg(DM->FDB3CustName, DM->FDB3ReptName, DBRootCode->text()));
    // The titles of this category only: what an earlier category left must not name these columns.
    FStatusTitle.clear();
    DM->DB3GetStatusTitles(FRootCode, FStatusTitle);
    // Each field takes the label of the first "name=label" entry whose name matches it ignoring
    // case; a used entry is removed, so two fields never share one entry. Example: entry "X=Y"
    // labels field X as Y.
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *field = DataSet->Fields(i);
        for (qsizetype t = 0; t < FStatusTitle.size(); ++t) {
            const QString &entry = FStatusTitle[t];
            const qsizetype eq = entry.indexOf(u'=');
            if (eq >= 0 && entry.left(eq).compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
                field->SetDisplayLabel(entry.mid(eq + 1));
                FStatusTitle.removeAt(t);
                break;
            }
        }
    }
    TDBGridEh *grid = DBGrid_Status_Data;
    grid->BeginLayout();
    // Columns are rebuilt from the fields on every open, since each category has its own set of
    // status fields.
    grid->Columns().Clear();
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        grid->Columns().Add()->FieldName = DataSet->Fields(i)->FieldName();
    if (grid->Columns().Count() > 0)
        grid->Columns().Delete(0); // StatusIndex
    for (TColumnEh *column : grid->Columns())
        column->Width = 150;
    grid->EndLayout();
}

void TFrmReptDataStatus::OpenEditWindow()
{
    if (FrmReptDataStatusMdf)
        return; // "新增" from the open window: it edits the new entry itself
    TField *index = MMMain_->FindField(QStringLiteral("StatusIndex"));
    FStatusIndex = index ? index->AsInteger() : 0;
    TFrmReptDataStatusMdf::ReptDataStatusMdf(FRootCode, FStatusIndex, DBRootCode->text());
}

// Both inserting and editing a row, started by OP_NewExecute and OP_MdfExecute, open the edit
// window.
void TFrmReptDataStatus::MMMain_AfterInsert(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_AfterInsert(DataSet);
    OpenEditWindow();
}

void TFrmReptDataStatus::MMMain_AfterEdit(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_AfterEdit(DataSet);
    OpenEditWindow();
}

void TFrmReptDataStatus::OP_NewExecute()
{
    TFrmSignFormModul::OP_NewExecute();
    DM->DS_DO_Insert(MMMain_.get(), FMDBEDit);
}

void TFrmReptDataStatus::OP_MdfExecute()
{
    TFrmSignFormModul::OP_MdfExecute();
    DM->DS_DO_Modify(MMMain_.get(), FMDBEDit);
}

void TFrmReptDataStatus::OP_UndoExecute()
{
    TFrmSignFormModul::OP_UndoExecute();
    DM->DS_DO_Cancel(MMMain_.get());
}

void TFrmReptDataStatus::OP_FreshExecute()
{
    TFrmSignFormModul::OP_FreshExecute();
    DM->DS_DO_ReLoad(MMMain_.get(), FMGridEH);
}

int TFrmReptDataStatus::NewEntryIndex()
{
    // One more than the highest number any item of the category has, read-only items included, so
    // that a new entry never joins the texts of an existing one.
    QStringList childs;
    // Takes the listed category's child codes and runs MAX over all of them as a comma list;
    // example: highest number 7 gives 8, and std::max keeps the result at least 1.
    DM->DB3GetStatusChilds(listRootCode_, childs);
    auto query = client::OpenPackageQuery(DM->SQLITE.get(),
                                          {QStringLiteral("SELECT MAX(StatusIndex) FROM %1 WHERE (StatusCode IN (%2));")
                                               .arg(QStringLiteral("Rept_Status_Data"), childs.join(u','))});
    return std::max(1, TDM::VarToInt(query->IsEmpty() ? QVariant() : query->Fields(0)->Value()) + 1);
}

int TFrmReptDataStatus::SaveEntry()
{
    TMemTableEh *table = MMMain_.get();
    TADConnection *package = DM->SQLITE.get();
    // All texts of the entry are written together or not at all.
    db::TransactionGuard transaction(package);
    // Only a new row gets a number, and it gets it inside the transaction; an edited row keeps its
    // StatusIndex.
    if (table->State() == dsInsert)
        table->FieldByName(QStringLiteral("StatusIndex"))->SetAsInteger(NewEntryIndex());
    const int statusIndex = table->FieldByName(QStringLiteral("StatusIndex"))->AsInteger();
    for (int i = 0; i < table->FieldCount(); ++i) {
        TField *field = table->Fields(i);
        int statusCode = 0;
        // Fields whose names give no status code are skipped.
        if (!TDM::GetStatusCodeFromFieldName(field->FieldName(), statusCode))
            continue;
        const QString text = field->AsString();
        const client::BoundValues key{{QStringLiteral("StatusCode"), statusCode},
                                      {QStringLiteral("StatusIndex"), statusIndex}};
        if (text.trimmed().isEmpty()) {
            // An emptied text goes; otherwise the old one would come back after the reload.
            ExecBound(uR"(
                DELETE FROM Rept_Status_Data
                WHERE (StatusCode=:StatusCode) AND (StatusIndex=:StatusIndex);
            )",
                      key);
            continue;
        }
        client::BoundValues values = key;
        values.append({QStringLiteral("StatusData"), text});
        // Update first and insert only when nothing matched: a text typed for a code that has no
        // row yet updates 0 rows and is then inserted with the report and customer codes.
        const int updated = ExecBound(uR"(
            UPDATE Rept_Status_Data SET StatusData=:StatusData
            WHERE (StatusCode=:StatusCode) AND (StatusIndex=:StatusIndex);
        )",
                                      values);
        if (updated == 0) {
            values.append({QStringLiteral("ReptCode"), DM->FDB3ReptCode});
            values.append({QStringLiteral("CustCode"), DM->FDB3CustCode});
            ExecBound(uR"(
                INSERT INTO Rept_Status_Data (ReptCode,CustCode,StatusCode,StatusIndex,StatusData)
                VALUES (:ReptCode,:CustCode,:StatusCode,:StatusIndex,:StatusData);
            )",
                      values);
        }
    }
    // Commit is reached only after every field has been written.
    transaction.Commit();
    return statusIndex;
}

void TFrmReptDataStatus::OP_SaveExecute()
{
    TFrmSignFormModul::OP_SaveExecute();
    // Without the edit window (FMEditPN nil) there is nothing to save; with it, at least one text.
    if (!DM->CheckDBEditPanInPutOnlyOne(FMEditPN))
        return;
    TMemTableEh *table = MMMain_.get();
    if (listRootCode_ < 0 || !DM->DS_IS_InEdit(table))
        return; // no category's list in edit: nothing to save under

    // Fills the table's defaults before the texts are written.
    DM->DS_Set_Default(table);
    // A failed save has been rolled back and reaches the default error display; the row stays in
    // edit with every text the member typed, to retry or to cancel.
    FStatusIndex = SaveEntry();
    // The pivot row itself is never posted: it is read again from what was written.
    DM->DS_DO_Cancel(table);
    // Locates the saved entry by its number so the grid stays on it; skipped when the reload left
    // the table closed.
    DM->DS_DO_ReLoad(table, FMGridEH);
    if (table->Active())
        table->Locate(QStringLiteral("StatusIndex"), FStatusIndex);
}

void TFrmReptDataStatus::DeleteEntries(bool DelAll)
{
    // The current row's entry, or with DelAll every entry of the category; after asking.
    TMemTableEh *table = MMMain_.get();
    // With DelAll, DS_Can_DelAll decides; for one entry, DS_Can_Delete; a refusal returns before
    // any question.
    if (!(DelAll ? DM->DS_Can_DelAll(table) : DM->DS_Can_Delete(table)))
        return;
    const QString question =
        DelAll ? QStringLiteral("确定要删除【全部】的记录？") : QStringLiteral("确定要删除选中的记录？");
    if (DM->App->ShowMsg(question, ui::MB_ICONWARNING | ui::MB_YESNO) == ui::IDNO)
        return;
    // The current row's number, passed to the statement builder in both modes.
    FStatusIndex = table->FieldByName(QStringLiteral("StatusIndex"))->AsInteger();
    QStringList statement;
    if (listRootCode_ < 0)
        return;
    DM->DB3GetStatusViewSQLDelete(listRootCode_, FStatusIndex, DelAll, statement);
    // Runs the built delete on SQLITE, then the refresh reloads the list.
    client::PackageQuery(DM->SQLITE.get(), statement)->ExecSQL();
    OP_Fresh->Execute();
}

void TFrmReptDataStatus::OP_DelExecute()
{
    TFrmSignFormModul::OP_DelExecute();
    DeleteEntries(false);
}

void TFrmReptDataStatus::OP_CLSExecute()
{
    // Unlike OP_DelExecute, this does not call the base action first.
    DeleteEntries(true);
}
