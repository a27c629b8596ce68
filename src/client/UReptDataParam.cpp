/*
 * The 经济运行参数 form lists every parameter with its data row in a grid that DM styles as a tree on
 * ParamName. Below the grid are a read-only memo for ParamMark and number edits for last year's
 * and this year's values. Posts go through ADUpdateSQL1 to Rept_Params_Data, keyed by ReptCode,
 * ParamCode and CustCode. After a post the grid is refreshed. If the checkbox is ticked, a timer
 * then moves to the next parameter with an empty value and starts editing it. DataCheck runs
 * RunParamDataCheck and moves the grid to the parameter it reports.
 */
#include "client/UData.h"

#include "client/UReptDataParam.h"

#include "client/FormLayout.h"
#include "client/ParamDataCheck.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADQuery.h"
#include "platform/db/TADUpdateSQL.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TDBMemoEh.h"
#include "platform/ui/TDBNumberEditEh.h"
#include "platform/ui/TTimer.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TFrmReptDataParam *FrmReptDataParam = nullptr;

TFrmReptDataParam::TFrmReptDataParam(QWidget *owner) : TFrmReptDataChecked(owner)
{
    using namespace formlayout;
    FixedWindow(this, QStringLiteral("FrmReptDataParam"), 1000, 700);

    // The LEFT JOIN keeps parameters that have no data row, with null values, ReptCode and
    // CustCode. Rows are ordered by TypeName, then ParamOrder.
    ADQuery1 = PackageQuery(QStringLiteral("ADQuery1"), client::StatementLines(uR"(
        SELECT A.ParamName, A.TypeName, B.ParamValue, B.LastParamValue, B.ReptCode, B.CustCode,
               A.ParamCode, A.ParamMark
        FROM   Rept_Params A
               LEFT JOIN Rept_Params_Data B ON A.ParamCode = B.ParamCode
        Order By A.TypeName,A.ParamOrder;
    )"));
    ADQuery1->UpdateOptions().UpdateTableName = QStringLiteral("Rept_Params_Data");
    ADQuery1->UpdateOptions().KeyFields = QStringLiteral("ParamCode");
    ADUpdateSQL1 = std::make_unique<TADUpdateSQL>(QStringLiteral("ADUpdateSQL1"));
    // A parameter shown without a data row has no ReptCode and CustCode: the update then changes no
    // row, which the data layer refuses with a message instead of reporting a save.
    ADUpdateSQL1->ModifySQL().Assign(client::StatementLines(uR"(
        UPDATE REPT_PARAMS_DATA
        SET LASTPARAMVALUE = :NEW_LASTPARAMVALUE, PARAMVALUE = :NEW_PARAMVALUE
        WHERE REPTCODE = :OLD_REPTCODE AND PARAMCODE = :OLD_PARAMCODE AND
          CUSTCODE = :OLD_CUSTCODE;
        SELECT LASTPARAMVALUE, PARAMVALUE
        FROM REPT_PARAMS_DATA
        WHERE REPTCODE = :NEW_REPTCODE AND PARAMCODE = :NEW_PARAMCODE AND
          CUSTCODE = :NEW_CUSTCODE
    )"));
    ADUpdateSQL1->FetchRowSQL().Assign(client::StatementLines(uR"(
        SELECT REPTCODE, PARAMCODE, CUSTCODE, LASTPARAMVALUE, PARAMVALUE
        FROM REPT_PARAMS_DATA
        WHERE REPTCODE = :REPTCODE AND PARAMCODE = :PARAMCODE AND CUSTCODE = :CUSTCODE
    )"));
    ADQuery1->SetUpdateObject(ADUpdateSQL1.get());
    // The main memory table takes its rows from ADQuery1, with ParamCode given as the key field.
    DataSetDriverEh1 = FeedMainTable(*this, ADQuery1.get(), QStringLiteral("ParamCode"));

    // ParamName has no provider flags, while ParamCode is both a where and a key field.
    MMMain_->AddField(QStringLiteral("ParamName"), ftWideString, 256)->SetProviderFlags(0);
    MMMain_->AddField(QStringLiteral("TypeName"), ftWideString, 64);
    MMMain_->AddField(QStringLiteral("ParamValue"), ftBCD);
    MMMain_->AddField(QStringLiteral("LastParamValue"), ftBCD);
    MMMain_->AddField(QStringLiteral("ReptCode"), ftInteger);
    MMMain_->AddField(QStringLiteral("CustCode"), ftWideString, 8);
    MMMain_->AddField(QStringLiteral("ParamCode"), ftInteger)->SetProviderFlags(pfInWhere | pfInKey);
    MMMain_->AddField(QStringLiteral("ParamMark"), ftWideString, 2048);

    QVBoxLayout *stack = StackPanels(this);
    Panel_Tit = TitlePanel(this);

    DBGrid_Param_Data = new TDBGridEh(this);
    DBGrid_Param_Data->SetName(QStringLiteral("DBGrid_Param_Data"));
    DBGrid_Param_Data->SetAutoSaveGridlayout(true);
    DBGrid_Param_Data->SetDataSource(DSMain_.get());
    // Four columns start 132 pixels wide with word wrap, and then auto-fit stretches them to the
    // grid's width.
    for (const char *field : {"ParamName", "TypeName", "LastParamValue", "ParamValue"}) {
        TColumnEh *column = DBGrid_Param_Data->Columns().Add();
        column->FieldName = QString::fromLatin1(field);
        column->Width = 132;
        column->WordWrap = true;
    }
    DBGrid_Param_Data->SetAutoFitColWidths(true);

    DBMemo1 = new TDBMemoEh(this);
    DBMemo1->SetName(QStringLiteral("DBMemo1"));
    DBMemo1->SetDataSource(DSMain_.get());
    DBMemo1->SetDataField(QStringLiteral("ParamMark"));
    DBMemo1->SetReadOnly(true);
    DBMemo1->setFixedHeight(89);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(19);
    DBMemo1->setFont(memoFont);
    QPalette memoPalette = DBMemo1->palette();
    memoPalette.setColor(QPalette::Text, Navy());
    DBMemo1->setPalette(memoPalette);

    Panel_Edit = Panel(this, QStringLiteral("Panel_Edit"), 150);
    stack->addWidget(Panel_Tit);
    stack->addWidget(DBGrid_Param_Data, 1);
    stack->addWidget(DBMemo1);
    stack->addWidget(Panel_Edit);

    // Last year's value gets a sky-blue base. Both edits show three decimals.
    DBNumberEditEh2 = DataEdit<TDBNumberEditEh>(Panel_Edit, QStringLiteral("DBNumberEditEh2"), DSMain_.get(),
                                                QStringLiteral("LastParamValue"), QRect(30, 36, 220, 26));
    DBNumberEditEh2->SetDecimalPlaces(3);
    SetBase(DBNumberEditEh2, SkyBlue());
    DBNumberEditEh1 = DataEdit<TDBNumberEditEh>(Panel_Edit, QStringLiteral("DBNumberEditEh1"), DSMain_.get(),
                                                QStringLiteral("ParamValue"), QRect(280, 36, 220, 26));
    DBNumberEditEh1->SetDecimalPlaces(3);
    CheckBox1 = new QCheckBox(QStringLiteral("保存后跳转到下一记录。"), Panel_Edit);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(530, 38, 240, 22);

    OP_Fresh->SetCaption(QStringLiteral("刷新"));
    ButtonRow(Panel_Edit, {OP_Mdf, OP_Save, OP_Undo, OP_Del, OP_Fresh, SF_Data_Check, OP_Excel, FM_Quit}, 86, 990,
              QSize(70, 45));

    // The timer is enabled only in MMMain_AfterPost and disabled on its first tick, so it acts as
    // a 500 ms one-shot delay.
    MdfNextTimer = new TTimer(this, 500, false);
    MdfNextTimer->setObjectName(QStringLiteral("MdfNextTimer"));
    MdfNextTimer->OnTimer = [this](TTimer &) { MdfNextTimerTimer(); };
    AddComponent(MdfNextTimer);
}

TFrmReptDataParam::~TFrmReptDataParam() = default;

void TFrmReptDataParam::ReptDataParam()
{
    ui::ShowModalForm(FrmReptDataParam);
}

void TFrmReptDataParam::FormCreate()
{
    TFrmReptDataChecked::FormCreate();
    SetCaption(QStringLiteral("经济运行参数--%1--%2").arg(DM->FDB3CustName, DM->FDB3ReptName));
    // These fields tell the base which grid, panel and edit to pass to the DM helpers. FMDBEDit is
    // the edit for this year's value.
    FMOrders = QStringLiteral("ParamCode");
    FMGridEH = DBGrid_Param_Data;
    FMEditPN = Panel_Edit;
    FMDBEDit = DBNumberEditEh1;
    DM->DBGridEH_TreeView_Style(DBGrid_Param_Data, QStringLiteral("ParamName"));
    DBNumberEditEh2->Tag = 2; // last year's value is optional
}

void TFrmReptDataParam::OP_DelExecute()
{
    // The base handler runs first; nothing changes unless the question is answered Yes and the row
    // enters edit.
    TFrmReptDataChecked::OP_DelExecute();
    // "删除" clears this year's value; the parameter and last year's value stay.
    if (!AskToClearRow())
        return;
    // Only for this clearing post may the required value stay empty.
    DBNumberEditEh1->Tag = 2;
    // Tag returns to 0 when the function leaves, even if the post throws, so later posts require
    // the value again.
    struct RestoreTag
    {
        TDBNumberEditEh *edit;
        ~RestoreTag() { edit->Tag = 0; }
    } restore{DBNumberEditEh1};
    MMMain_->FieldByName(QStringLiteral("ParamValue"))->Clear();
    DM->DS_DO_PostDB(MMMain_.get(), true, FMGridEH);
}

void TFrmReptDataParam::ShowTitle()
{
    // The title is the ParamName node path joined with backslashes. It is empty when there is no
    // current record.
    formlayout::ShowTitle(Panel_Tit,
                          MMMain_->HasCurrentRecord()
                              ? DM->DS_Get_NodePath(MMMain_.get(), QStringLiteral("ParamName"), u'\\')
                              : QString(),
                          palette().color(QPalette::WindowText));
}

void TFrmReptDataParam::MMMain_AfterScroll(TDataSet *DataSet)
{
    TFrmReptDataChecked::MMMain_AfterScroll(DataSet);
    ShowTitle();
}

void TFrmReptDataParam::MMMain_AfterPost(TDataSet *DataSet)
{
    TFrmReptDataChecked::MMMain_AfterPost(DataSet);
    // The jump to the next empty value is not made here. It runs from the timer 500 ms later,
    // after this refresh.
    OP_Fresh->Execute();
    if (CheckBox1->isChecked()) {
        MdfNextTimer->SetInterval(500);
        MdfNextTimer->SetEnabled(true);
    }
}

void TFrmReptDataParam::MdfNextTimerTimer()
{
    MdfNextTimer->SetEnabled(false);
    MdfNextEmpty();
}

void TFrmReptDataParam::MdfNextEmpty()
{
    TMemTableEh *table = MMMain_.get();
    // An inactive or empty table leaves the position unchanged.
    if (!DM->DS_IS_Active(table) || table->IsEmpty())
        return;
    const TBookmark bookmark = table->GetBookmark();
    TField *value = table->FieldByName(QStringLiteral("ParamValue"));
    // Stops on the first row whose ParamValue text is empty, starting with the current row itself.
    // So after "删除" clears a row with the box ticked, the search stops on that same row.
    auto seekEmpty = [&] {
        for (; !table->Eof(); table->Next())
            if (value->AsString().isEmpty())
                return true;
        return false;
    };
    // Controls are disabled so the grid does not follow each step of the scan.
    table->DisableControls();
    bool found = false;
    // Enabling the controls runs the grid's and the edits' handlers, which may raise: a catch block, not a
    // guard, lets that error reach the caller.
    try {
        // From the current parameter to the end, then once more from the top.
        found = seekEmpty();
        if (!found) {
            table->First();
            found = seekEmpty();
        }
        // When no value is empty, the grid returns to the saved row if its bookmark is still
        // valid. Otherwise it stays at the end of the table.
        if (!found && table->BookmarkValid(bookmark))
            table->GotoBookmark(bookmark);
    } catch (...) {
        table->EnableControls();
        throw;
    }
    table->EnableControls();
    if (found) {
        // A found row is put into edit with the focus on this year's value.
        OP_Mdf->Execute();
        DBNumberEditEh1->setFocus();
    }
}

bool TFrmReptDataParam::LocateParamName(const QString &name)
{
    // The title is redrawn only when the name is found.
    const bool found = MMMain_->Locate(QStringLiteral("ParamName"), name);
    if (found)
        ShowTitle();
    return found;
}

QString TFrmReptDataParam::LocateParamCode(int code)
{
    // Returns an empty string when no row has the code, otherwise the row's ParamName. It serves
    // as the lookup that RunParamDataCheck calls.
    if (!MMMain_->Locate(QStringLiteral("ParamCode"), code))
        return QString();
    ShowTitle();
    return MMMain_->FieldByName(QStringLiteral("ParamName"))->AsString();
}

bool TFrmReptDataParam::DataCheck(bool ShowPass)
{
    // Returns false with no message when the table cannot be changed as a whole.
    if (!DM->DS_Can_DelAll(MMMain_.get()))
        return false;
    // The check reads its data through DM->SQLITE.
    PackageParamCheckSource source(DM->SQLITE.get());
    const ParamCheckOutcome outcome = RunParamDataCheck(source, [this](int code) { return LocateParamCode(code); });
    using Notice = ParamCheckOutcome::Notice;
    switch (outcome.notice) {
    case Notice::None: break;
    case Notice::Info:
        // An Info notice is shown when the check failed, or on a pass only with ShowPass. Report
        // and Error notices are always shown.
        if (!outcome.passed() || ShowPass)
            DM->App->ShowInf(outcome.text);
        break;
    case Notice::Report: DM->ShowErrMsg(outcome.text); break;
    case Notice::Error: DM->App->ShowErr(outcome.text); break;
    }
    // After any message, the grid moves to the parameter named by the outcome.
    if (!outcome.locateName.isEmpty())
        LocateParamName(outcome.locateName);
    return outcome.passed();
}
