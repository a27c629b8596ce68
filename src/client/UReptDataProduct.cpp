/*
 * Edits the current report's production, sales, export and inventory figures per product in a tree
 * grid fed from Rept_Product left-joined with Rept_Product_Data. The constructor builds the query
 * with its update and refetch statements, the memory table's tree and fields, the grid, and an
 * edit panel of five count/value pairs; FormCreate then wires the inherited frame and adds sum
 * footers. Every ordinary save passes MMMain_BeforePost, which refuses negative inputs and
 * computes closing inventory as last inventory plus production minus sales minus export. FIsDel
 * marks the clearing post of OP_DelExecute so that step is skipped, and every post ends in a full
 * refresh.
 */
#include "client/UData.h"

#include "client/UReptDataProduct.h"

#include "client/FormLayout.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADQuery.h"
#include "platform/db/TADUpdateSQL.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TDBNumberEditEh.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

TFrmReptDataProduct *FrmReptDataProduct = nullptr;

namespace {

// The ten figure fields in grid-column order; the same list creates the memory table's BCD fields
// and the figure columns, so a name added here gets both.
const char *const kFigures[] = {"LastInventoryCount", "LastInventoryValue", "ProductionCount", "ProductionValue",
                                "SalesCount",         "SalesValue",         "ExportCount",     "ExportValue",
                                "InventoryCount",     "InventoryValue"};

QString FieldText(const char *field)
{
    return QString::fromLatin1(field);
}

// A figure as an exact decimal; an empty figure counts as 0.
data::Decimal Figure(TDataSet *set, const char *field)
{
    // Read through the decimal accessor, not as a float, so the balance below stays exact to the
    // thousandth.
    return set->FieldByName(FieldText(field))->AsDecimal();
}

// Last year's stock + production - sales - export, exactly: each figure may be near the limit while the
// balance is not (four figures of at most 10^18 thousandths each fit in 64 bits). Nothing when the
// balance itself is out of range.
std::optional<data::Decimal> Balance(TDataSet *set, const char *last, const char *made, const char *sold,
                                     const char *exported)
{
    // Worked example: last 100, made 50, sold 30, exported 20 gives 100000 + 50000 - 30000 - 20000
    // = 100000 thousandths, that is 100.
    const std::int64_t t = Figure(set, last).Thousandths() + Figure(set, made).Thousandths()
                           - Figure(set, sold).Thousandths() - Figure(set, exported).Thousandths();
    // The range is checked on the raw 64-bit sum before FromThousandths, so a balance too large
    // for a Decimal yields nullopt instead of a value.
    if (t > data::Decimal::MaxThousandths || t < -data::Decimal::MaxThousandths)
        return std::nullopt;
    return data::Decimal::FromThousandths(t);
}

} // namespace

TFrmReptDataProduct::TFrmReptDataProduct(QWidget *owner) : TFrmReptDataChecked(owner)
{
    using namespace formlayout;
    FixedWindow(this, QStringLiteral("FrmReptDataProduct"), 1000, 700);

    // Every catalogue product appears, even one without a data row, whose figures then come back
    // null from the left join; ordering by ProductRoot then ProductCode keeps each root's products
    // together.
    ADQuery1 = PackageQuery(QStringLiteral("ADQuery1"), client::StatementLines(uR"(
        SELECT A.ProductName, A.IsReadOnly,
               B.ProductionCount, B.ProductionValue, B.SalesCount, B.SalesValue, B.ExportCount, B.ExportValue,
               B.InventoryCount, B.InventoryValue, B.LastInventoryCount, B.LastInventoryValue,
               A.ProductRoot, A.ProductCode
        FROM   Rept_Product A
        LEFT JOIN Rept_Product_Data B ON A.ProductCode = B.ProductCode
        Order By A.ProductRoot,A.ProductCode
    )"));
    // Writes go only to Rept_Product_Data, located by ProductCode, never to the joined catalogue
    // table.
    ADQuery1->UpdateOptions().UpdateTableName = QStringLiteral("Rept_Product_Data");
    ADQuery1->UpdateOptions().KeyFields = QStringLiteral("ProductCode");
    ADUpdateSQL1 = std::make_unique<TADUpdateSQL>(QStringLiteral("ADUpdateSQL1"));
    // A product shown without a data row matches no row here; the data layer refuses that save
    // with a message instead of reporting it done.
    ADUpdateSQL1->ModifySQL().Assign(client::StatementLines(uR"(
        UPDATE REPT_PRODUCT_DATA
        SET LASTINVENTORYCOUNT = :NEW_LASTINVENTORYCOUNT, LASTINVENTORYVALUE = :NEW_LASTINVENTORYVALUE,
          PRODUCTIONCOUNT = :NEW_PRODUCTIONCOUNT, PRODUCTIONVALUE = :NEW_PRODUCTIONVALUE,
          SALESCOUNT = :NEW_SALESCOUNT, SALESVALUE = :NEW_SALESVALUE,
          EXPORTCOUNT = :NEW_EXPORTCOUNT, EXPORTVALUE = :NEW_EXPORTVALUE,
          INVENTORYCOUNT = :NEW_INVENTORYCOUNT, INVENTORYVALUE = :NEW_INVENTORYVALUE
        WHERE PRODUCTCODE = :OLD_PRODUCTCODE;
        SELECT LASTINVENTORYCOUNT, LASTINVENTORYVALUE, PRODUCTIONCOUNT, PRODUCTIONVALUE,
          SALESCOUNT, SALESVALUE, EXPORTCOUNT, EXPORTVALUE, INVENTORYCOUNT,
          INVENTORYVALUE
        FROM REPT_PRODUCT_DATA
        WHERE PRODUCTCODE = :NEW_PRODUCTCODE
    )"));
    // Reads one product's data row back by ProductCode.
    ADUpdateSQL1->FetchRowSQL().Assign(client::StatementLines(uR"(
        SELECT REPTCODE, PRODUCTCODE, CUSTCODE, LASTINVENTORYCOUNT, LASTINVENTORYVALUE,
          PRODUCTIONCOUNT, PRODUCTIONVALUE, SALESCOUNT, SALESVALUE,
          EXPORTCOUNT, EXPORTVALUE, INVENTORYCOUNT, INVENTORYVALUE
        FROM REPT_PRODUCT_DATA
        WHERE PRODUCTCODE = :PRODUCTCODE
    )"));
    ADQuery1->SetUpdateObject(ADUpdateSQL1.get());
    // The memory table MMMain_ is fed from ADQuery1 keyed by ProductCode; grid and edits work on
    // that table, not on the query.
    DataSetDriverEh1 = FeedMainTable(*this, ADQuery1.get(), QStringLiteral("ProductCode"));

    // Each row's ProductRoot names its parent's ProductCode, and every node starts expanded.
    auto &tree = MMMain_->TreeList();
    tree.Active = true;
    tree.KeyFieldName = QStringLiteral("ProductCode");
    tree.RefParentFieldName = QStringLiteral("ProductRoot");
    tree.DefaultNodeExpanded = true;
    // Figures are declared as BCD; FormCreate finds the columns to sum by exactly that type.
    MMMain_->AddField(QStringLiteral("ProductName"), ftWideString, 256);
    MMMain_->AddField(QStringLiteral("IsReadOnly"), ftBoolean);
    for (const char *figure : kFigures)
        MMMain_->AddField(FieldText(figure), ftBCD);
    MMMain_->AddField(QStringLiteral("ProductRoot"), ftInteger);
    MMMain_->AddField(QStringLiteral("ProductCode"), ftInteger);

    QVBoxLayout *stack = StackPanels(this);
    Panel_Tit = TitlePanel(this);

    DBGrid_Product_Data = new TDBGridEh(this);
    DBGrid_Product_Data->SetName(QStringLiteral("DBGrid_Product_Data"));
    DBGrid_Product_Data->SetAutoSaveGridlayout(true);
    DBGrid_Product_Data->SetDataSource(DSMain_.get());
    TColumnEh *nameColumn = DBGrid_Product_Data->Columns().Add();
    nameColumn->FieldName = QStringLiteral("ProductName");
    nameColumn->Width = 132;
    for (const char *figure : kFigures) {
        TColumnEh *column = DBGrid_Product_Data->Columns().Add();
        column->FieldName = FieldText(figure);
        // Minimum, maximum and width are all 80, so auto-fit cannot resize the figure columns.
        column->MinWidth = column->MaxWidth = column->Width = 80;
    }
    DBGrid_Product_Data->SetFrozenCols(1);
    DBGrid_Product_Data->SetAutoFitColWidths(true);
    DBGrid_Product_Data->OnGetCellParams = [this](TBaseDBGridEh *, TColumnEh *, TColCellParamsEh &params) {
        // Catalogue headings stand out and cannot be edited.
        if (RowIsHeading(params.Row)) {
            params.Font.setBold(true);
            params.TextColor = Maroon();
        }
    };

    Panel_Edit = Panel(this, QStringLiteral("Panel_Edit"), 200);
    stack->addWidget(Panel_Tit);
    stack->addWidget(DBGrid_Product_Data, 1);
    stack->addWidget(Panel_Edit);

    // Five columns of a quantity (no decimals) over a value (three decimals).
    auto pair = [&](int column, const char *count, const char *value, TDBNumberEditEh *&countEdit,
                    TDBNumberEditEh *&valueEdit, const char *countName, const char *valueName) {
        // Column n starts at x = 30 + 190n, giving 30, 220, 410, 600 and 790; counts sit at y 36
        // and values at y 92.
        const int left = 30 + column * 190;
        countEdit = DataEdit<TDBNumberEditEh>(Panel_Edit, FieldText(countName), DSMain_.get(), FieldText(count),
                                              QRect(left, 36, 170, 26));
        countEdit->SetDecimalPlaces(0);
        valueEdit = DataEdit<TDBNumberEditEh>(Panel_Edit, FieldText(valueName), DSMain_.get(), FieldText(value),
                                              QRect(left, 92, 170, 26));
        valueEdit->SetDecimalPlaces(3);
    };
    pair(0, "LastInventoryCount", "LastInventoryValue", DBNumberEditEh1, DBNumberEditEh2, "DBNumberEditEh1",
         "DBNumberEditEh2");
    pair(1, "ProductionCount", "ProductionValue", DBNumberEditEh3, DBNumberEditEh4, "DBNumberEditEh3",
         "DBNumberEditEh4");
    pair(2, "SalesCount", "SalesValue", DBNumberEditEh5, DBNumberEditEh6, "DBNumberEditEh5", "DBNumberEditEh6");
    // Export takes edits 9 and 10 and stands in column 3, before the computed inventory, which
    // keeps 7 and 8.
    pair(3, "ExportCount", "ExportValue", DBNumberEditEh9, DBNumberEditEh10, "DBNumberEditEh9", "DBNumberEditEh10");
    pair(4, "InventoryCount", "InventoryValue", DBNumberEditEh7, DBNumberEditEh8, "DBNumberEditEh7", "DBNumberEditEh8");
    for (TDBNumberEditEh *edit : {DBNumberEditEh1, DBNumberEditEh2})
        SetBase(edit, SkyBlue());
    for (TDBNumberEditEh *edit : {DBNumberEditEh7, DBNumberEditEh8}) {
        SetBase(edit, MoneyGreen());
        edit->setEnabled(false); // computed on every save
    }

    // Deleting needs Ctrl+Del, and the clear-all action has no shortcut at all.
    OP_Del->SetShortCut(ui::ShortCut(QStringLiteral("Ctrl+Del")));
    OP_CLS->SetShortCut(QKeySequence());
    OP_Fresh->SetCaption(QStringLiteral("刷新"));
    // The form grows by 200 when it is created; the buttons stand at its right edge then.
    ButtonRow(Panel_Edit, {OP_Mdf, OP_Save, OP_Undo, OP_Del, OP_Fresh, SF_Data_Check, OP_Excel, FM_Quit}, 140, 1190,
              QSize(70, 45));
}

TFrmReptDataProduct::~TFrmReptDataProduct() = default;

void TFrmReptDataProduct::ReptDataProduct()
{
    // Opens the form through the global FrmReptDataProduct pointer.
    ui::ShowModalForm(FrmReptDataProduct);
}

// Reads IsReadOnly from the table's view rows by grid row index; a missing field or a row outside
// the view counts as no heading, so painting never reads past the data.
bool TFrmReptDataProduct::RowIsHeading(int row) const
{
    TField *flag = MMMain_->FindField(QStringLiteral("IsReadOnly"));
    if (!flag || row < 0 || row >= MMMain_->ViewRowCount())
        return false;
    return MMMain_->ViewValue(row, flag->Index()).toBool();
}

void TFrmReptDataProduct::FormCreate()
{
    TFrmReptDataChecked::FormCreate();
    SetCaption(QStringLiteral("产品产销存数据--%1--%2").arg(DM->FDB3CustName, DM->FDB3ReptName));
    FMGridEH = DBGrid_Product_Data;
    FMOrders = QStringLiteral("ProductCode");
    FMEditPN = Panel_Edit;
    // FMDBEDit is the production count edit.
    FMDBEDit = DBNumberEditEh3;
    DM->DBGridEH_TreeView_Style(DBGrid_Product_Data, QStringLiteral("ProductName"));
    DBNumberEditEh1->Tag = 2; // last year's figures are optional
    DBNumberEditEh2->Tag = 2;
    TDBGridEh *grid = DBGrid_Product_Data;
    grid->SetMultiTitle(true);
    grid->SetFooterRowCount(1);
    grid->SumList.Active = true;
    grid->BeginUpdate();
    // The name column carries the static total label; each column whose field is BCD gets a sum
    // footer over its own field, and any other column gets none.
    for (TColumnEh *column : grid->Columns()) {
        if (column->FieldName.compare(QStringLiteral("ProductName"), Qt::CaseInsensitive) == 0) {
            column->Footer.ValueType = fvtStaticText;
            column->Footer.Value = QStringLiteral("合计：");
            column->Footer.Alignment = taCenter;
            column->Footer.AlignmentSet = true;
            column->Footer.ToolTips = true;
            continue;
        }
        TField *field = MMMain_->FindField(column->FieldName);
        if (field && field->DataType() == ftBCD) {
            column->Footer.ValueType = fvtSum;
            column->Footer.FieldName = column->FieldName;
            column->Footer.DisplayFormat = QStringLiteral("#,##0.###");
            column->Footer.ToolTips = true;
        }
    }
    grid->EndUpdate();
    // Widens the form by 200 once created, the width the button row placed at x 1190 relies on.
    SetClientSize(ClientWidth() + 200, ClientHeight());
}

void TFrmReptDataProduct::OP_DelExecute()
{
    TFrmReptDataChecked::OP_DelExecute();
    // "删除" clears this year's figures; the product row stays.
    if (!AskToClearRow())
        return; // also on a heading row, which cannot be changed
    // With FIsDel set, MMMain_BeforePost skips its checks and the inventory computing, so the
    // cleared figures are posted empty instead of being recomputed.
    FIsDel = true;
    // ClearFlag's destructor resets FIsDel whenever this method leaves, whether the post returns
    // or throws; MMMain_AfterPost resets it as well.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clear{FIsDel};
    for (const char *figure : {"ProductionCount", "ProductionValue", "SalesCount", "SalesValue", "ExportCount",
                               "ExportValue", "InventoryCount", "InventoryValue"})
        MMMain_->FieldByName(FieldText(figure))->Clear();
    TField *lastCount = MMMain_->FieldByName(QStringLiteral("LastInventoryCount"));
    TField *lastValue = MMMain_->FieldByName(QStringLiteral("LastInventoryValue"));
    // Last year's pair is cleared only when both read exactly "0" as text; any other last-year
    // figure is kept.
    if (lastCount->AsString() == QLatin1String("0") && lastValue->AsString() == QLatin1String("0")) {
        lastCount->Clear();
        lastValue->Clear();
    }
    DM->DS_DO_PostDB(MMMain_.get(), true, FMGridEH);
}

void TFrmReptDataProduct::MMMain_AfterScroll(TDataSet *DataSet)
{
    // A heading row makes the whole memory table read-only while it is current; any other row, or
    // no current row, makes it editable again.
    const bool heading = DataSet->HasCurrentRecord() && DataSet->FieldByName(QStringLiteral("IsReadOnly"))->AsBoolean();
    MMMain_->SetReadOnly(heading);
    TFrmReptDataChecked::MMMain_AfterScroll(DataSet);
    // The title shows the node path of names joined by backslashes, red on a heading, the normal
    // text colour otherwise, and stays empty without a current row.
    formlayout::ShowTitle(Panel_Tit,
                          DataSet->HasCurrentRecord()
                              ? DM->DS_Get_NodePath(MMMain_.get(), QStringLiteral("ProductName"), u'\\')
                              : QString(),
                          heading ? QColor(Qt::red) : palette().color(QPalette::WindowText));
}

// Focuses the panel edit bound to the named field, comparing names ignoring case and skipping
// disabled, unbound or read-only edits, so a refused figure is shown where it can be corrected;
// the disabled inventory edits are never focused.
void TFrmReptDataProduct::FocusFieldEdit(const QString &FieldName)
{
    if (!FMEditPN)
        return;
    for (QObject *child : FMEditPN->children()) {
        auto *edit = qobject_cast<TCustomDBEditEh *>(child);
        if (!edit || !edit->isEnabled() || !edit->DataSource() || !edit->DataSet() || !edit->Field())
            continue;
        if (edit->ReadOnly() || edit->Field()->ReadOnly())
            continue;
        if (edit->Field()->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            edit->setFocus();
    }
}

void TFrmReptDataProduct::MMMain_BeforePost(TDataSet *DataSet)
{
    if (FIsDel)
        return; // the clearing post: nothing to check or compute
    TFrmReptDataChecked::MMMain_BeforePost(DataSet);
    auto refuse = [](TField *field) {
        DM->App->ShowInf(QStringLiteral("[%1]不允许小于0！").arg(field->DisplayLabel()));
    };
    // InventoryCount, LastInventoryValue and InventoryValue are not refused here; the count is
    // checked only after it is computed.
    for (const char *figure : {"LastInventoryCount", "ProductionCount", "ProductionValue", "SalesCount", "SalesValue",
                               "ExportCount", "ExportValue"}) {
        TField *field = DataSet->FieldByName(FieldText(figure));
        // The real itself as well: a figure stored with more places (-0.0004) is below 0 although
        // it rounds to 0.
        if (field->AsDecimal() < data::Decimal() || field->AsFloat() < 0) {
            refuse(field);
            FocusFieldEdit(field->FieldName());
            // Aborting stops the post, and the row stays in edit with what was typed.
            data::Abort();
        }
    }
    TField *inventoryCount = DataSet->FieldByName(QStringLiteral("InventoryCount"));
    TField *inventoryValue = DataSet->FieldByName(QStringLiteral("InventoryValue"));
    const auto outOfRange = [](TField *field) {
        DM->App->ShowInf(QStringLiteral("[%1]超出范围（最多15位整数和3位小数）！").arg(field->DisplayLabel()));
        data::Abort();
    };
    // Example: last 10, made 5, sold 12, exported 4 gives -1, which is refused as an inventory
    // below 0 until an input is corrected.
    const auto balancedCount = Balance(DataSet, "LastInventoryCount", "ProductionCount", "SalesCount", "ExportCount");
    if (!balancedCount)
        outOfRange(inventoryCount);
    const data::Decimal count = *balancedCount;
    if (count < data::Decimal()) {
        refuse(inventoryCount);
        data::Abort();
    }
    // A zero balance is stored as empty, the same as a figure never entered.
    if (count == data::Decimal())
        inventoryCount->Clear();
    else
        inventoryCount->SetAsDecimal(count);
    // A negative inventory value is possible (stock written down) and is stored as it is.
    const auto balancedValue = Balance(DataSet, "LastInventoryValue", "ProductionValue", "SalesValue", "ExportValue");
    if (!balancedValue)
        outOfRange(inventoryValue);
    const data::Decimal value = *balancedValue;
    if (value == data::Decimal())
        inventoryValue->Clear();
    else
        inventoryValue->SetAsDecimal(value);
}

// Resets FIsDel and reloads the whole list, so every row, the computed inventory and the footer
// sums show what the database now holds.
void TFrmReptDataProduct::MMMain_AfterPost(TDataSet *DataSet)
{
    TFrmReptDataChecked::MMMain_AfterPost(DataSet);
    FIsDel = false;
    OP_Fresh->Execute();
}

// The check passes whenever DS_Can_DelAll accepts the table, and ShowPass only adds the pass
// message.
bool TFrmReptDataProduct::DataCheck(bool ShowPass)
{
    // Products have no rules beyond the ones every save applies.
    if (!DM->DS_Can_DelAll(MMMain_.get()))
        return false;
    if (ShowPass)
        DM->App->ShowInf(QStringLiteral("检查数据通过！"));
    return true;
}
