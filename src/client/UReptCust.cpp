/*
 * Builds a fixed-size modal form that edits rows of Rept_Cust_Info, with a hidden grid, data-bound
 * edits and a button row of modify, save, undo and quit. The constructor declares the query, the
 * fields of MMMain_ and the widgets. FormCreate then hands the edit panel, grid and focus edit to
 * the inherited form through FMEditPN, FMGridEH and FMDBEDit. Each overridden handler runs the
 * base handler first and then the matching DM call on MMMain_ with FMDBEDit, so FormCreate must
 * run before the timer or any button does.
 */
#include "client/UData.h"

#include "client/UReptCust.h"

#include "client/FormLayout.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADQuery.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBMemoEh.h"

#include <QFrame>
#include <QVBoxLayout>

// Global instance pointer that ReptCust passes to ui::ShowModalForm; this file only sets it to
// null.
TFrmReptCust *FrmReptCust = nullptr;

TFrmReptCust::TFrmReptCust(QWidget *owner) : TFrmSignFormModul(owner)
{
    using namespace formlayout;
    FixedWindow(this, QStringLiteral("FrmReptCust"), 810, 610);

    // The query has no WHERE clause and reads every row of Rept_Cust_Info; its nine columns are
    // the nine fields added to MMMain_ below, by the same names.
    ADQuery1 = PackageQuery(QStringLiteral("ADQuery1"), client::StatementLines(uR"(
        SELECT CustCode, CustName, CustAddress, PostCode, PhoneNumber, FaxNumber, WebAddress,
               MajorProduct, BusinessScope
        FROM   Rept_Cust_Info;
    )"));
    // Posted changes go to Rept_Cust_Info by table name; unlike the contact form, no update object
    // with its own SQL is attached.
    ADQuery1->UpdateOptions().UpdateTableName = QStringLiteral("Rept_Cust_Info");
    // CustCode is the field given to FeedMainTable, matching the pfInWhere | pfInKey flags set on
    // that field below.
    DataSetDriverEh1 = FeedMainTable(*this, ADQuery1.get(), QStringLiteral("CustCode"));

    // The code finds the row and the name is the association's: neither is written.
    MMMain_->AddField(QStringLiteral("CustCode"), ftWideString, 8)->SetProviderFlags(pfInWhere | pfInKey);
    MMMain_->AddField(QStringLiteral("CustName"), ftWideString, 256)->SetProviderFlags(0);
    // Unlike CustCode and CustName, the fields from here on get no SetProviderFlags call.
    MMMain_->AddField(QStringLiteral("CustAddress"), ftWideString, 512);
    MMMain_->AddField(QStringLiteral("PostCode"), ftWideString, 8);
    MMMain_->AddField(QStringLiteral("PhoneNumber"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("FaxNumber"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("WebAddress"), ftWideString, 256);
    MMMain_->AddField(QStringLiteral("MajorProduct"), ftWideString, 512);
    MMMain_->AddField(QStringLiteral("BusinessScope"), ftWideString, 512);

    // Panel_Edit is added with stretch 1 and takes the spare height; Panel_Buts is made with 80
    // and gets no stretch.
    QVBoxLayout *stack = StackPanels(this);
    Panel_Edit = Panel(this, QStringLiteral("Panel_Edit"));
    Panel_Buts = Panel(this, QStringLiteral("Panel_Buts"), 80);
    stack->addWidget(Panel_Edit, 1);
    stack->addWidget(Panel_Buts);

    DBGridEh1 = new TDBGridEh(Panel_Edit);
    DBGridEh1->SetName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(DSMain_.get());
    // Bound to DSMain_ but hidden; FormCreate still hands it to the base form as FMGridEH.
    DBGridEh1->setVisible(false);

    TDataSource *ds = DSMain_.get();
    DBEditEh1 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh1"), ds, QStringLiteral("CustName"),
                                    QRect(88, 56, 600, 22));
    // The read-only name edit gets the InfoBk background, which sets it apart from the editable
    // fields.
    SetBase(DBEditEh1, InfoBk());
    DBEditEh1->SetReadOnly(true);
    DBEditEh2 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh2"), ds, QStringLiteral("CustAddress"),
                                    QRect(88, 110, 600, 22));
    DBEditEh3 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh3"), ds, QStringLiteral("PhoneNumber"),
                                    QRect(88, 165, 180, 22));
    DBEditEh4 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh4"), ds, QStringLiteral("FaxNumber"),
                                    QRect(298, 165, 180, 22));
    DBEditEh5 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh5"), ds, QStringLiteral("PostCode"),
                                    QRect(508, 165, 180, 22));
    DBEditEh6 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh6"), ds, QStringLiteral("WebAddress"),
                                    QRect(88, 220, 600, 22));
    DBMemo1 = DataEdit<TDBMemoEh>(Panel_Edit, QStringLiteral("DBMemo1"), ds, QStringLiteral("MajorProduct"),
                                  QRect(88, 275, 600, 100));
    DBMemo2 = DataEdit<TDBMemoEh>(Panel_Edit, QStringLiteral("DBMemo2"), ds, QStringLiteral("BusinessScope"),
                                  QRect(88, 404, 600, 100));
    // Each memo is 100 pixels high for a field of up to 512 characters, so both keep a vertical
    // scroll bar at all times.
    for (TDBMemoEh *memo : {DBMemo1, DBMemo2})
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // No new or delete action is placed, so the form can only change existing rows.
    ButtonRow(Panel_Buts, {OP_Mdf, OP_Save, OP_Undo, FM_Quit}, 17, 688, QSize(70, 45));
}

TFrmReptCust::~TFrmReptCust() = default;

void TFrmReptCust::ReptCust()
{
    ui::ShowModalForm(FrmReptCust);
}

// FMDBEDit is DBEditEh2, the address edit, and every DM call in this form receives it.
void TFrmReptCust::FormCreate()
{
    TFrmSignFormModul::FormCreate();
    SetCaption(QStringLiteral("会员信息编辑"));
    FMEditPN = Panel_Edit;
    FMGridEH = DBGridEh1;
    FMDBEDit = DBEditEh2;
    // Only the address is required.
    for (TDBEditEh *optional : {DBEditEh3, DBEditEh4, DBEditEh5, DBEditEh6})
        optional->Tag = 2;
    // Each memo's edit label is the DisplayLabel of the field it is bound to, looked up through
    // its DataField.
    for (TDBMemoEh *memo : {DBMemo1, DBMemo2})
        DM->SetEditLabel(memo, nullptr, true, MMMain_->FieldByName(memo->DataField())->DisplayLabel());
}

// Each tick of the base timer is followed by DS_DO_DBLoad on MMMain_.
void TFrmReptCust::TimerMainTimer()
{
    TFrmSignFormModul::TimerMainTimer();
    DM->DS_DO_DBLoad(MMMain_.get(), FMDBEDit);
}

void TFrmReptCust::OP_MdfExecute()
{
    TFrmSignFormModul::OP_MdfExecute();
    DM->DS_DO_Modify(MMMain_.get(), FMDBEDit);
}

void TFrmReptCust::OP_SaveExecute()
{
    TFrmSignFormModul::OP_SaveExecute();
    DM->DS_DO_PostDB(MMMain_.get(), true, FMDBEDit);
}

void TFrmReptCust::OP_UndoExecute()
{
    TFrmSignFormModul::OP_UndoExecute();
    DM->DS_DO_Cancel(MMMain_.get(), FMDBEDit);
}
