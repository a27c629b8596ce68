/*
 * Builds a modal form that lists the contact persons in Rept_Cust_Link, joined to Rept_Cust_Duty
 * for the duty name, with a grid above an edit panel carrying new, modify, save, undo, refresh,
 * delete and quit. Changes are written through ADUpdateSQL1's own insert, update and delete
 * statements, all keyed on CustCode and LinkCode. A new record gets DM->FDB3CustCode and the next
 * LinkCode read from the database. After each post the rows are refreshed, so the joined DutyName
 * follows the chosen duty. Every handler runs the base handler first and then the matching DM call
 * on MMMain_.
 */
#include "client/UData.h"

#include "client/UReptCustLink.h"

#include "client/FormLayout.h"
#include "client/PackageQuery.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADQuery.h"
#include "platform/db/TADUpdateSQL.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"

#include <QFrame>
#include <QVBoxLayout>

TFrmReptCustLink *FrmReptCustLink = nullptr;

namespace {

// The next contact number; unlike the data module's lookup it lets a failure through, so that a
// contact is never stored under a number that was not read.
int ReadNewLinkCode()
{
    // The maximum is taken over all rows and not only the current member's, so with codes 3, 7 and
    // 5 stored by any members the result is 8. An empty result set passes an empty QVariant to
    // VarToInt.
    auto query =
        client::OpenPackageQuery(DM->SQLITE.get(), {QStringLiteral("SELECT MAX(LinkCode) FROM Rept_Cust_Link;")});
    return TDM::VarToInt(query->IsEmpty() ? QVariant() : query->Fields(0)->Value()) + 1;
}

} // namespace

TFrmReptCustLink::TFrmReptCustLink(QWidget *owner) : TFrmSignFormModul(owner)
{
    using namespace formlayout;
    FixedWindow(this, QStringLiteral("FrmReptCustLink"), 1000, 700);

    // The LEFT JOIN keeps contacts whose DutyCode has no row in Rept_Cust_Duty; their DutyName
    // comes back null.
    ADQuery1 = PackageQuery(QStringLiteral("ADQuery1"), client::StatementLines(uR"(
        SELECT A.CustCode, A.LinkCode, A.LinkName, A.DutyCode, B.DutyName, A.PhoneNumber, A.FaxNumber,
               A.Email, A.QQNumber
        FROM   Rept_Cust_Link A
        LEFT JOIN Rept_Cust_Duty B ON A.DutyCode=B.DutyCode;
    )"));
    ADQuery1->UpdateOptions().UpdateTableName = QStringLiteral("Rept_Cust_Link");
    // CustCode and LinkCode together form the key, the same pair that every WHERE below uses.
    ADQuery1->UpdateOptions().KeyFields = QStringLiteral("CustCode;LinkCode");
    ADUpdateSQL1 = std::make_unique<TADUpdateSQL>(QStringLiteral("ADUpdateSQL1"));
    // NEW_ parameters take the record's current values and OLD_ ones its values before the edit.
    // DutyName is not inserted because it belongs to Rept_Cust_Duty.
    ADUpdateSQL1->InsertSQL().Assign(client::StatementLines(uR"(
        INSERT INTO REPT_CUST_LINK
          (CUSTCODE, LINKCODE, LINKNAME, DUTYCODE, PHONENUMBER, FAXNUMBER, EMAIL, QQNUMBER)
        VALUES
          (:NEW_CUSTCODE, :NEW_LINKCODE, :NEW_LINKNAME, :NEW_DUTYCODE, :NEW_PHONENUMBER, :NEW_FAXNUMBER,
           :NEW_EMAIL, :NEW_QQNUMBER)
    )"));
    // After the update a SELECT keyed on the NEW_ values reads the changed row back.
    ADUpdateSQL1->ModifySQL().Assign(client::StatementLines(uR"(
        UPDATE REPT_CUST_LINK
        SET LINKNAME = :NEW_LINKNAME, DUTYCODE = :NEW_DUTYCODE, PHONENUMBER = :NEW_PHONENUMBER,
            FAXNUMBER = :NEW_FAXNUMBER, EMAIL = :NEW_EMAIL, QQNUMBER = :NEW_QQNUMBER
        WHERE CUSTCODE = :OLD_CUSTCODE AND LINKCODE = :OLD_LINKCODE;
        SELECT CUSTCODE, LINKCODE, LINKNAME, DUTYCODE, PHONENUMBER, FAXNUMBER, EMAIL, QQNUMBER
        FROM REPT_CUST_LINK
        WHERE CUSTCODE = :NEW_CUSTCODE AND LINKCODE = :NEW_LINKCODE
    )"));
    ADUpdateSQL1->DeleteSQL().Assign(client::StatementLines(uR"(
        DELETE FROM REPT_CUST_LINK
        WHERE CUSTCODE = :OLD_CUSTCODE AND LINKCODE = :OLD_LINKCODE
    )"));
    // Reads one row again by its key pair.
    ADUpdateSQL1->FetchRowSQL().Assign(client::StatementLines(uR"(
        SELECT CUSTCODE, LINKCODE, LINKNAME, DUTYCODE, PHONENUMBER, FAXNUMBER, EMAIL, QQNUMBER
        FROM REPT_CUST_LINK
        WHERE CUSTCODE = :CUSTCODE AND LINKCODE = :LINKCODE
    )"));
    ADQuery1->SetUpdateObject(ADUpdateSQL1.get());
    // FeedMainTable is given LinkCode alone, while the update statements key on CustCode and
    // LinkCode together.
    DataSetDriverEh1 = FeedMainTable(*this, ADQuery1.get(), QStringLiteral("LinkCode"));

    MMMain_->AddField(QStringLiteral("CustCode"), ftWideString, 8);
    MMMain_->AddField(QStringLiteral("LinkCode"), ftInteger);
    MMMain_->AddField(QStringLiteral("LinkName"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("DutyCode"), ftInteger);
    MMMain_->AddField(QStringLiteral("DutyName"), ftWideString, 64)->SetProviderFlags(0); // from the join
    MMMain_->AddField(QStringLiteral("PhoneNumber"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("FaxNumber"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("Email"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("QQNumber"), ftWideString, 64);

    QVBoxLayout *stack = StackPanels(this);
    DBGrid_Link_Data = new TDBGridEh(this);
    DBGrid_Link_Data->SetName(QStringLiteral("DBGrid_Link_Data"));
    DBGrid_Link_Data->SetDataSource(DSMain_.get());
    // Six columns start at width 80 and are then auto-fitted; CustCode, LinkCode and DutyCode get
    // no column.
    for (const char *field : {"LinkName", "DutyName", "PhoneNumber", "FaxNumber", "Email", "QQNumber"}) {
        TColumnEh *column = DBGrid_Link_Data->Columns().Add();
        column->FieldName = QString::fromLatin1(field);
        column->Width = 80;
    }
    DBGrid_Link_Data->SetAutoFitColWidths(true);
    // The edit panel is 200 high with no stretch, and its palette fills it with InfoBk behind the
    // edits.
    Panel_Edit = Panel(this, QStringLiteral("Panel_Edit"), 200);
    Panel_Edit->setAutoFillBackground(true);
    QPalette palette = Panel_Edit->palette();
    palette.setColor(QPalette::Window, InfoBk());
    Panel_Edit->setPalette(palette);
    stack->addWidget(DBGrid_Link_Data, 1);
    stack->addWidget(Panel_Edit);

    TDataSource *ds = DSMain_.get();
    DBEditEh1 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh1"), ds, QStringLiteral("LinkName"),
                                    QRect(51, 40, 152, 26));
    DBLookupComboboxEh1 = DataEdit<TDBLookupComboboxEh>(Panel_Edit, QStringLiteral("DBLookupComboboxEh1"), ds,
                                                        QStringLiteral("DutyCode"), QRect(216, 40, 153, 26));
    // The combo writes DutyCode into the record and lists DutyName from DM->DS_HY_Duty_SP_. The
    // grid's DutyName only changes after the refresh in MMMain_AfterPost.
    DBLookupComboboxEh1->SetListSource(DM->DS_HY_Duty_SP_.get());
    DBLookupComboboxEh1->KeyField = QStringLiteral("DutyCode");
    DBLookupComboboxEh1->ListField = QStringLiteral("DutyName");
    DBEditEh2 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh2"), ds, QStringLiteral("PhoneNumber"),
                                    QRect(382, 40, 236, 26));
    DBEditEh3 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh3"), ds, QStringLiteral("FaxNumber"),
                                    QRect(51, 91, 152, 26));
    DBEditEh4 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh4"), ds, QStringLiteral("QQNumber"),
                                    QRect(216, 91, 153, 26));
    DBEditEh5 = DataEdit<TDBEditEh>(Panel_Edit, QStringLiteral("DBEditEh5"), ds, QStringLiteral("Email"),
                                    QRect(382, 91, 236, 26));
    QFont editFont(QStringLiteral("Tahoma"));
    editFont.setPixelSize(15);
    for (QWidget *edit :
         std::initializer_list<QWidget *>{DBEditEh1, DBLookupComboboxEh1, DBEditEh2, DBEditEh3, DBEditEh4, DBEditEh5})
        edit->setFont(editFont);
    // The three optional edits get SkyBlue, the same three that FormCreate gives Tag 2.
    for (QWidget *edit : {DBEditEh3, DBEditEh4, DBEditEh5})
        SetBase(edit, SkyBlue());

    OP_Fresh->SetCaption(QStringLiteral("刷新"));
    ButtonRow(Panel_Edit, {OP_New, OP_Mdf, OP_Save, OP_Undo, OP_Fresh, OP_Del, FM_Quit}, 140, 990, QSize(70, 45));
}

TFrmReptCustLink::~TFrmReptCustLink() = default;

void TFrmReptCustLink::ReptCustLink()
{
    ui::ShowModalForm(FrmReptCustLink);
}

// FMOrders names LinkCode for the base form. FMDBEDit is the name edit, which OP_NewExecute and
// OP_MdfExecute pass to DM.
void TFrmReptCustLink::FormCreate()
{
    TFrmSignFormModul::FormCreate();
    SetCaption(QStringLiteral("联系人信息"));
    FMGridEH = DBGrid_Link_Data;
    FMEditPN = Panel_Edit;
    FMOrders = QStringLiteral("LinkCode");
    FMDBEDit = DBEditEh1;
    // Name, duty and telephone are required.
    for (TDBEditEh *optional : {DBEditEh3, DBEditEh4, DBEditEh5})
        optional->Tag = 2;
}

void TFrmReptCustLink::TimerMainTimer()
{
    TFrmSignFormModul::TimerMainTimer();
    DM->DS_DO_DBLoad(MMMain_.get(), FMGridEH);
}

void TFrmReptCustLink::OP_NewExecute()
{
    TFrmSignFormModul::OP_NewExecute();
    DM->DS_DO_Insert(MMMain_.get(), FMDBEDit);
}

void TFrmReptCustLink::OP_MdfExecute()
{
    TFrmSignFormModul::OP_MdfExecute();
    DM->DS_DO_Modify(MMMain_.get(), FMDBEDit);
}

// Save, undo and refresh pass the grid to DM, not the name edit.
void TFrmReptCustLink::OP_SaveExecute()
{
    TFrmSignFormModul::OP_SaveExecute();
    DM->DS_DO_PostDB(MMMain_.get(), true, FMGridEH);
}

void TFrmReptCustLink::OP_UndoExecute()
{
    TFrmSignFormModul::OP_UndoExecute();
    DM->DS_DO_Cancel(MMMain_.get(), FMGridEH);
}

void TFrmReptCustLink::OP_FreshExecute()
{
    TFrmSignFormModul::OP_FreshExecute();
    DM->DS_DO_ReLoad(MMMain_.get(), FMGridEH);
}

void TFrmReptCustLink::OP_DelExecute()
{
    TFrmSignFormModul::OP_DelExecute();
    DM->DS_DO_Delete(MMMain_.get(), true, nullptr, true);
}

// The refresh runs after the base handler, so every successful post is followed by a reload of all
// rows.
void TFrmReptCustLink::MMMain_AfterPost(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_AfterPost(DataSet);
    // The duty's name comes from the join: read the rows again.
    OP_Fresh->Execute();
}

void TFrmReptCustLink::MMMain_NewRecord(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_NewRecord(DataSet);
    // The code is read before any field is set. If it cannot be read, the error is shown and
    // data::Abort is called.
    int linkCode = 0;
    try {
        linkCode = ReadNewLinkCode();
    } catch (const std::exception &error) {
        DM->App->ShowErr(QStringLiteral("无法读取新联系人的编号，不能新增：%1").arg(data::ErrorMessage(error)));
        data::Abort();
    }
    // Each new contact is stored under DM->FDB3CustCode.
    DataSet->FieldByName(QStringLiteral("CustCode"))->SetAsString(DM->FDB3CustCode);
    DataSet->FieldByName(QStringLiteral("LinkCode"))->SetAsInteger(linkCode);
}
