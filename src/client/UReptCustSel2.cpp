/*
 * Shows a maximised, read-only grid of members for a reporting item or a range of years, fed by an
 * ADO data driver. Its select, re-read and update commands call stored procedures, and their
 * parameters are filled before each open. Clicking the 已选 column flips a row's Checked field and
 * posts it through MMMain_. The filter action asks TFrmReptCustSel2Filter for field names and
 * shows only rows where each of them is True. Grid columns are rebuilt from the returned fields on
 * every open. On OK, Run collects the codes of checked rows, or of every row First/Next reach when
 * 全选 closed the form.
 */
#include "client/UReptCustSel2.h"

#include "client/UData.h"
#include "client/UReptCustSel2Filter.h"
#include "grid/DBGridEh.h"
#include "platform/ado/TADODataDriverEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/text/CommaText.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "support/MSADO.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmReptCustSel2 *FrmReptCustSel2 = nullptr;

namespace {

// The select and the re-read command get the same procedure and parameters. Values stay empty here
// and are set in MMMain_BeforeOpen.
void DeclareSelect(TADOCommandEh &command)
{
    command.SetCommandText({QStringLiteral("[dbo].[XH_Rept_Cust_SumDB_Sel_By_Year]"), QStringLiteral(":SelfID,"),
                            QStringLiteral(":DoInit,"), QStringLiteral(":MinYear,"), QStringLiteral(":MaxYear,"),
                            QStringLiteral(":ReptCode,"), QStringLiteral(":RegCode;")});
    TParameters &p = command.Parameters();
    p.CreateParameter(QStringLiteral("SelfID"), ftInteger, pdInput, 0, QVariant());
    p.CreateParameter(QStringLiteral("DoInit"), ftBoolean, pdInput, 0, QVariant());
    p.CreateParameter(QStringLiteral("MinYear"), ftInteger, pdInput, 0, QVariant());
    p.CreateParameter(QStringLiteral("MaxYear"), ftInteger, pdInput, 0, QVariant());
    p.CreateParameter(QStringLiteral("ReptCode"), ftInteger, pdInput, 0, QVariant());
    p.CreateParameter(QStringLiteral("RegCode"), ftString, pdInput, 8, QVariant());
}

bool Named(const TColumnEh *column, const char *name)
{
    // The name is compared without regard to case, so "checked" matches "Checked".
    return column->FieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A yes/no column: centred, a tick for True and nothing for False.
void ShowAsTick(TColumnEh *column)
{
    column->Alignment = taCenter;
    column->AlignmentSet = true;
    column->Checkboxes = false;
    // KeyList and PickList pair by position: the text True shows as √ and False as an empty cell.
    column->KeyList = QStringList{QStringLiteral("True"), QStringLiteral("False")};
    column->PickList = QStringList{QStringLiteral("√"), QString()};
}

} // namespace

TFrmReptCustSel2::TFrmReptCustSel2(QWidget *owner) : TFrmSignFormModul(owner)
{
    SetName(QStringLiteral("FrmReptCustSel2"));
    SetClientSize(860, 529);

    ADODataDriverEh1 = std::make_unique<TADODataDriverEh>(QStringLiteral("ADODataDriverEh1"));
    ADODataDriverEh1->SetADOConnection(DM->MSADO1.get());
    // SelfID is the driver's key field, and the update procedure takes it as an input-output
    // parameter.
    ADODataDriverEh1->SetKeyFields(QStringLiteral("SelfID"));
    DeclareSelect(ADODataDriverEh1->SelectCommand());
    DeclareSelect(ADODataDriverEh1->GetrecCommand());
    TADOCommandEh &update = ADODataDriverEh1->UpdateCommand();
    // The update procedure takes SelfID in and out, together with CustCode, the Checked value and
    // RegCode.
    update.SetCommandText({QStringLiteral("[dbo].[XH_Rept_Cust_SumDB_Sel_By_Year_ReSet]"),
                           QStringLiteral(":SelfID OUT,"), QStringLiteral(":CustCode,"), QStringLiteral(":Checked,"),
                           QStringLiteral(":RegCode;")});
    update.Parameters().CreateParameter(QStringLiteral("SelfID"), ftInteger, pdInputOutput, 0, QVariant());
    update.Parameters().CreateParameter(QStringLiteral("CustCode"), ftString, pdInput, 8, QVariant());
    update.Parameters().CreateParameter(QStringLiteral("Checked"), ftBoolean, pdInput, 0, QVariant());
    update.Parameters().CreateParameter(QStringLiteral("RegCode"), ftString, pdInput, 8, QVariant());
    MMMain_->SetDataDriver(ADODataDriverEh1.get());

    SF_Filter = ActionListMain->Add(QStringLiteral("SF_Filter"), QStringLiteral("SF"), QStringLiteral("刷选数据"),
                                    QStringLiteral("刷选数据"), 46);
    SF_SelAll = ActionListMain->Add(QStringLiteral("SF_SelAll"), QStringLiteral("SF"), QStringLiteral("全选"),
                                    QStringLiteral("全选"), 25);
    SF_Save = ActionListMain->Add(QStringLiteral("SF_Save"), QStringLiteral("SF"), QStringLiteral("确定"),
                                  QStringLiteral("确定"), 6);
    SF_Filter->OnExecute = [this](TAction &) { SF_FilterExecute(); };
    // 全选 and 确定 both close with mrOk. FSelAll decides in GetCustList whether every row or only the
    // checked ones are returned.
    SF_SelAll->OnExecute = [this](TAction &) {
        FSelAll = true;
        SetModalResult(mrOk);
    };
    SF_Save->OnExecute = [this](TAction &) {
        FSelAll = false;
        SetModalResult(mrOk);
    };

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    // A null entry stands for a separator; each button gets a minimum size of 55 by 37.
    for (TAction *a : {OP_Fresh, SF_Filter, static_cast<TAction *>(nullptr), SF_SelAll, SF_Save,
                       static_cast<TAction *>(nullptr), FM_Quit}) {
        if (!a) {
            ToolBar1->addSeparator();
            continue;
        }
        ToolBar1->addAction(a->QtAction());
        if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a->QtAction())))
            button->setMinimumSize(55, 37);
    }

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->SetName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(DSMain_.get());
    // The grid is read-only, so the only change a user can make is the Checked toggle in
    // DBGridEh1CellClick.
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowHeight(26);
    DBGridEh1->SortLocal = true;
    DBGridEh1->SetAutoSaveGridlayout(true);
    DBGridEh1->OnCellClick = [this](TBaseDBGridEh *, TColumnEh *column) { DBGridEh1CellClick(column); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGridEh1, 1);
}

TFrmReptCustSel2::~TFrmReptCustSel2() = default;

void TFrmReptCustSel2::FormCreate()
{
    TFrmSignFormModul::FormCreate();
    SetCaption(QStringLiteral("会员选择"));
    FMGridEH = DBGridEh1;
    DBGridEh1->SetMultiTitle(true);
    FFilter.clear();
}

void TFrmReptCustSel2::TimerMainTimer()
{
    TFrmSignFormModul::TimerMainTimer();
    DM->DS_DO_DBLoad(MMMain_.get());
}

void TFrmReptCustSel2::MMMain_BeforeOpen(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_BeforeOpen(DataSet);
    // The select command gets DoInit true and the re-read command false, each with the same
    // report, years and user code. SelfID stays unset here.
    auto fill = [this](TADOCommandEh &command, bool doInit) {
        TParameters &p = command.Parameters();
        p.ParamByName(QStringLiteral("ReptCode"))->Value = FReptCode;
        p.ParamByName(QStringLiteral("DoInit"))->Value = doInit;
        p.ParamByName(QStringLiteral("MinYear"))->Value = FMinYear;
        p.ParamByName(QStringLiteral("MaxYear"))->Value = FMaxYear;
        p.ParamByName(QStringLiteral("RegCode"))->Value = DM->UserCode();
    };
    fill(ADODataDriverEh1->SelectCommand(), true);
    fill(ADODataDriverEh1->GetrecCommand(), false);
    // The rows may carry a DoInit column; reading one record again must never start afresh.
    ADODataDriverEh1->GetrecCommand().KeptParameters() = QStringList{QStringLiteral("DoInit")};
}

void TFrmReptCustSel2::MMMain_AfterOpen(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_AfterOpen(DataSet);
    // Columns are rebuilt from the fields the procedure returned. SelfID becomes FMOrders, and
    // Checked, CustCode and CustName get titles and widths. Every other column is 36 wide, and
    // boolean ones show as ticks.
    DBGridEh1->BeginLayout();
    TColumnsEh &columns = DBGridEh1->Columns();
    columns.Clear();
    for (int i = 0; i < MMMain_->FieldCount(); ++i)
        columns.Add()->FieldName = MMMain_->Fields(i)->FieldName();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnEh *column = columns[i];
        if (Named(column, "SelfID")) {
            FMOrders = column->FieldName;
        } else if (Named(column, "Checked")) {
            column->Width = 40;
            column->Title.Caption = QStringLiteral("已选");
            // The grid shows no check boxes: a tick, as in the attribute columns.
            ShowAsTick(column);
        } else if (Named(column, "CustCode")) {
            column->Width = 80;
            column->Title.Caption = QStringLiteral("会员编号");
        } else if (Named(column, "CustName")) {
            column->Width = 200;
            column->Title.Caption = QStringLiteral("会员名称");
        } else {
            column->Width = 36;
            TField *field = MMMain_->FindField(column->FieldName);
            if (field && field->DataType() == ftBoolean)
                ShowAsTick(column);
        }
    }
    // With more than four columns the first four are removed whatever their names, and with more
    // than two left the first three are frozen. For 12 fields, 8 columns remain and 3 of them are
    // frozen.
    if (columns.Count() > 4)
        for (int i = 0; i < 4; ++i)
            columns.Delete(0);
    if (columns.Count() > 2)
        DBGridEh1->SetFrozenCols(3);
    DBGridEh1->EndLayout();
}

// Closing clears the filter and the columns, so the next open starts unfiltered with new columns.
void TFrmReptCustSel2::MMMain_AfterClose(TDataSet *DataSet)
{
    TFrmSignFormModul::MMMain_AfterClose(DataSet);
    FFilter.clear();
    MMMain_->SetFilter(QString());
    DBGridEh1->BeginLayout();
    DBGridEh1->Columns().Clear();
    DBGridEh1->EndLayout();
}

void TFrmReptCustSel2::OP_FreshExecute()
{
    TFrmSignFormModul::OP_FreshExecute();
    DM->DS_DO_ReLoad(MMMain_.get(), DBGridEh1);
}

void TFrmReptCustSel2::DBGridEh1CellClick(TColumnEh *Column)
{
    // Only clicks on the Checked column act; the click toggles MMMain_'s current record.
    if (!Column || !Named(Column, "Checked"))
        return;
    try {
        MMMain_->Edit();
        TField *checked = MMMain_->FieldByName(QStringLiteral("Checked"));
        // The value is flipped and posted at once, with no separate save step.
        checked->SetAsBoolean(!checked->AsBoolean());
        MMMain_->Post();
    } catch (const std::exception &error) {
        // The record must not stay in edit behind the message: the grid shows what the server holds.
        if (MMMain_->State() == dsEdit)
            MMMain_->Cancel();
        ui::Application().HandleException(error);
    }
}

void TFrmReptCustSel2::SF_FilterExecute()
{
    // Nothing happens unless MMMain_ is active.
    if (!DM->DS_IS_Active(MMMain_.get()))
        return;
    // The current list goes to the dialog as comma text, so it opens with the previous choice.
    QString filter = text::MakeCommaText(FFilter).trimmed();
    if (TFrmReptCustSel2Filter::ReptCustSel2Filter(filter)) {
        FFilter = text::ParseCommaText(filter);
        ApplyFilter();
    }
}

void TFrmReptCustSel2::ApplyFilter()
{
    QStringList lines;
    for (const QString &entry : FFilter) {
        // Names with no matching field are skipped. Entries A and B give "([A]=True)", "AND" and
        // "([B]=True)" on separate lines, and an empty list gives an empty filter text while
        // Filtered is still set.
        if (!MMMain_->FindField(entry))
            continue;
        if (!lines.isEmpty())
            lines << QStringLiteral("AND");
        lines << QStringLiteral("([%1]=True)").arg(entry);
    }
    MMMain_->SetFilter(lines.join(u'\n').trimmed());
    MMMain_->SetFiltered(true);
}

QString TFrmReptCustSel2::GetCustList()
{
    QStringList codes;
    // The bookmark and DisableControls keep the grid from following the walk over every row. The
    // old position comes back only if its bookmark is still valid.
    const TBookmark mark = MMMain_->GetBookmark();
    MMMain_->DisableControls();
    for (MMMain_->First(); !MMMain_->Eof(); MMMain_->Next())
        if (FSelAll || MMMain_->FieldByName(QStringLiteral("Checked"))->AsBoolean())
            codes << MMMain_->FieldByName(QStringLiteral("CustCode"))->AsString();
    MMMain_->EnableControls();
    if (MMMain_->BookmarkValid(mark))
        MMMain_->GotoBookmark(mark);
    // Codes are joined with MakeCommaText, without the single quotes that TFrmReptCustSel adds.
    return text::MakeCommaText(codes).trimmed();
}

bool TFrmReptCustSel2::Run(QWidget *Sender, QString &CustList, int ReptCode, int MinYear, int MaxYear)
{
    ui::FormPtr<TFrmReptCustSel2> form(new TFrmReptCustSel2(Sender));
    FrmReptCustSel2 = form.get();
    // The guard clears FrmReptCustSel2 on return or on an exception, before form is destroyed.
    struct Clear
    {
        ~Clear() { FrmReptCustSel2 = nullptr; }
    } clear;
    form->RunCreate();
    // The report code and years are stored before ShowModal, so they are in place when
    // MMMain_BeforeOpen copies them into the commands.
    form->FReptCode = ReptCode;
    form->FMinYear = MinYear;
    form->FMaxYear = MaxYear;
    form->SetWindowState(wsMaximized);
    const bool ok = form->ShowModal() == mrOk;
    if (ok)
        CustList = form->GetCustList();
    return ok;
}

bool TFrmReptCustSel2::ReptCustSel(QWidget *Sender, QString &CustList, int ReptCode)
{
    // Selects by report, with both years passed as 0.
    return Run(Sender, CustList, ReptCode, 0, 0);
}

bool TFrmReptCustSel2::ReptCustSel(QWidget *Sender, QString &CustList, int MinYear, int MaxYear)
{
    // Selects by year range, with ReptCode passed as 0.
    return Run(Sender, CustList, 0, MinYear, MaxYear);
}
