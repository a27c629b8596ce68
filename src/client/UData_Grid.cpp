// Form and grid set-up of the data module: LoadCnfg gives every grid, dataset, date picker
// and data-aware edit of a form its fixed look and behaviour when the form is created;
// SaveCnfg closes the datasets and writes each grid's layout file when it is destroyed.
// Also the tree view of a grid (node images, expand and collapse by double click) and the
// sort-marker and selection helpers.
#include "client/UData.h"

#include "client/FormParts.h"
#include "client/UConst.h"
#include "grid/DBGridEh.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/gridpack/GridLayoutIniEh.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"
#include "platform/ui/TImageList.h"
#include "support/MSADO.h"
#include "support/MSDIRHelper.h"
#include "support/MSMD5Helper.h"
#include "support/MSSYS.h"

#include <QCursor>
#include <QDateTimeEdit>
#include <QLabel>

namespace {

// The row height LoadCnfg_DBGridEH gives a grid whose layout file restored nothing.
constexpr int kRowHeightDefault = 26;
// The least row height any grid keeps after set-up: a restored height of 12 is raised to 18.
constexpr int kRowHeightMin = 18;
// Indices into ImageList1 that DBGridEH_TreeNode_Params gives a tree row: a parent that is
// collapsed, a parent that is expanded, and a row without children.
constexpr int kImageCollapsed = 43;
constexpr int kImageExpanded = 44;
constexpr int kImageLeaf = 45;

} // namespace

// The layout file of a grid: the text "window name.grid name.tag", for example
// "FormCust.DBGrid1.0", is hashed with MD5String_ and placed in the application's temporary
// folder. The same three values always give the same file, so LoadCnfg_DBGridEH reads what
// SaveCnfg_DBGridEH wrote. Two grids that agree in all three values share one file.
QString TDM::GridLayoutFileName(TDBGridEh *Sender) const
{
    // A window without an object name leaves the first part empty, as in ".DBGrid1.0".
    const QString owner = Sender->window() ? Sender->window()->objectName() : QString();
    const QString text = QStringLiteral("%1.%2.%3").arg(owner, Sender->Name()).arg(Sender->Tag);
    return MSSYS1->DIR()->APPTemp() + MSSYS1->MD5()->MD5String_(text);
}

void TDM::LoadCnfg(QWidget *Sender)
{
    if (!Sender)
        return;
    const QList<QObject *> components = client::FormComponents(Sender);
    // Grids first: they give the fields their display labels, which the edits' labels use.
    for (QObject *c : components)
        if (auto *grid = qobject_cast<TDBGridEh *>(c))
            LoadCnfg_DBGridEH(grid);
    // Each dataset of the form is bound to the module's ADO connection when it is an ADO dataset,
    // and it is left closed.
    for (TDataSet *ds : client::FormDataSets(Sender))
        LoadCnfg_DataSet(ds);
    for (QObject *c : components) {
        // Date pickers start at today, midnight. Because the edit test is an else branch, a
        // component that is a date picker is never set up as a data-aware edit.
        if (auto *picker = qobject_cast<QDateTimeEdit *>(c))
            picker->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        else if (auto *edit = qobject_cast<TCustomDBEditEh *>(c))
            LoadCnfg_DBEditEh(edit);
    }
}

void TDM::SaveCnfg(QWidget *Sender)
{
    if (!Sender)
        return;
    // Every step runs, also after one failed: a layout that cannot be written must not leave
    // a dataset open (or in edit), and the first error is reported afterwards.
    std::exception_ptr first;
    for (TDataSet *ds : client::FormDataSets(Sender)) {
        try {
            SaveCnfg_DataSet(ds);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    for (QObject *c : client::FormComponents(Sender)) {
        if (auto *grid = qobject_cast<TDBGridEh *>(c)) {
            try {
                SaveCnfg_DBGridEH(grid);
            } catch (...) {
                if (!first)
                    first = std::current_exception();
            }
        }
    }
    // Later errors are dropped: only the first one reaches the caller, and only after every
    // dataset and grid was handled.
    if (first)
        std::rethrow_exception(first);
}

// Binds an ADO dataset to the module's connection MSADO1 and closes any dataset. A null dataset
// does nothing, since dynamic_cast of null gives null and the close is guarded.
void TDM::LoadCnfg_DataSet(TDataSet *Sender)
{
    if (auto *ado = dynamic_cast<TADODataSet *>(Sender))
        ado->SetConnection(MSADO1.get());
    if (Sender)
        Sender->Close();
}

void TDM::SaveCnfg_DataSet(TDataSet *Sender)
{
    if (!Sender)
        return;
    // A record being edited or inserted is cancelled, not posted, so changes not yet saved are
    // dropped when the form closes.
    if (Sender->State() == dsEdit || Sender->State() == dsInsert)
        Sender->Cancel();
    Sender->Close();
}

void TDM::SaveCnfg_DBGridEH(TDBGridEh *Sender)
{
    // Writes under the grid's name as the section, the same file and section that
    // LoadCnfg_DBGridEH restores from.
    if (Sender)
        Sender->SaveGridLayoutIni(GridLayoutFileName(Sender), Sender->Name(), false);
}

// Gives a grid its fixed look: read-only, copy as the only edit action, the search panel and
// navigator in the scroll bar's extra panel, local sorting and record numbers. Then column widths
// and row height are restored from the grid's layout file, field labels are filled in, and every
// column gets the common colours, alignment and display formats.
void TDM::LoadCnfg_DBGridEH(TDBGridEh *Sender)
{
    if (!Sender)
        return;
    // Errors the grid runs into (a move the dataset refuses) go to the default exception box.
    Sender->DataLink()->OnDataError = [](const std::exception &e) { ui::Application().HandleException(e); };
    Sender->DoubleBuffered = true;
    Sender->SetReadOnly(true);
    Sender->Flat = true;
    Sender->EditActions = {geaCopyEh};
    Sender->SearchPanel.Enabled = true;
    Sender->SearchPanel.Location = splHorzScrollBarExtraPanelEh;
    Sender->SetOptions(
        {dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection, dgMultiSelect});
    Sender->SetOptionsEh({dghFixed3D, dghHighlightFocus, dghClearSelection, dghAutoSortMarking, dghMultiSortMarking,
                          dghRowHighlight, dghDialogFind, dghShowRecNo, dghColumnResize, dghColumnMove,
                          dghExtendVertLines});
    Sender->HorzScrollBar.ExtraPanel.Visible = true;
    Sender->HorzScrollBar.ExtraPanel.NavigatorButtons = {nbFirstEh, nbPriorEh, nbNextEh, nbLastEh};
    Sender->DrawMemoText = true;
    Sender->SetColor(Sender->palette().color(QPalette::Base));
    Sender->SortLocal = true;
    Sender->RowSizingAllowed = true;
    Sender->IndicatorParams.RecNoShowStep = 1;
    TColumnDefValuesEh &def = Sender->ColumnDefValues;
    def.Title.Alignment = taCenter;
    def.Title.TitleButton = true;
    def.Title.ToolTips = true;
    def.Layout = tlCenter;
    def.ToolTips = true;
    Sender->TitleParams.RowLines = 2;

    const QString fileName = GridLayoutFileName(Sender);
    // Auto fit is switched off while widths are restored and changed below. It is switched on
    // again at the end only when it was on before, so a grid without auto fit keeps it off.
    const bool autoFit = Sender->AutoFitColWidths();
    if (autoFit)
        Sender->SetAutoFitColWidths(false);
    // A file that gives nothing (missing, no section, not a regular file) leaves the default row height.
    const bool restored = Sender->RestoreGridLayoutIni(fileName, Sender->Name(), {grpColWidthsEh, grpRowHeightEh});
    if (!restored)
        Sender->SetRowHeight(kRowHeightDefault);
    Sender->SetRowLines(0);
    // Clamp: a height below 18 becomes 18, and one at or above gridpack::kMaxRowHeight becomes
    // that maximum. A default 26 stays as it is.
    if (Sender->RowHeight() < kRowHeightMin)
        Sender->SetRowHeight(kRowHeightMin);
    else if (Sender->RowHeight() >= gridpack::kMaxRowHeight)
        Sender->SetRowHeight(gridpack::kMaxRowHeight);

    TDataSet *ds = Sender->DataSet();
    if (ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField *f = ds->Fields(i);
            // A field takes the caption FieldCaption knows for its name only while its label still
            // equals its name, ignoring case. A field "CustName" labelled "custname" takes the
            // trimmed caption, while one labelled otherwise keeps its label. A null caption means
            // none is known and changes nothing.
            const QString caption = FieldCaption(f->FieldName());
            if (!caption.isNull() && f->DisplayLabel().compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                f->SetDisplayLabel(caption.trimmed());
        }
    }

    const QColor window = Sender->palette().color(QPalette::Base);
    const QColor infoBk = Sender->palette().color(QPalette::ToolTipBase);
    const QColor btnFace = Sender->palette().color(QPalette::Button);
    // All column changes are batched between BeginUpdate and EndUpdate.
    Sender->BeginUpdate();
    for (TColumnEh *col : Sender->Columns()) {
        col->Color = window;
        col->Layout = tlCenter;
        col->ToolTips = true;
        col->WordWrap = true;
        col->Title.Alignment = taCenter;
        // Sort markers are reset on every load, so no column shows a sort order left over from
        // before.
        col->Title.SortMarker = smNoneEh;
        col->Title.SortIndex = 0;
        col->Title.TitleButton = true;
        // Filter cells show on every column when the grid's filter row is visible; otherwise each
        // column's own setting is left as it is.
        if (Sender->STFilter.Visible)
            col->STFilterVisible = true;
        col->Footer.Color = infoBk;
        // A minimum width below 20 becomes 40: 0 gives 40, while 25 stays 25.
        if (col->MinWidth < 20)
            col->MinWidth = 40;
        // This applies only when no layout was restored, so a width the member saved for
        // ProductName wins over the 300.
        if (!restored && col->FieldName.compare(QStringLiteral("ProductName"), Qt::CaseInsensitive) == 0)
            col->Width = 300;
        // Widths below 20 are raised to 20, including widths just restored from the file.
        if (col->Width < 20)
            col->Width = 20;
        if (TField *f = col->Field()) {
            // The type's format comes first and the name rules below may replace it, so a RegTime
            // column shows a date whatever its type.
            if (f->DataType() == ftBCD)
                col->DisplayFormat = QStringLiteral("#,##0.###");
            else if (f->DataType() == ftDateTime)
                col->DisplayFormat = QStringLiteral("yyyy-MM-dd");
            const QString name = col->FieldName;
            auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
            if (is("RegTime")) {
                col->DisplayFormat = QStringLiteral("yyyy-MM-dd");
            } else if (is("LevelExpense") || is("Accounts") || is("Received") || is("CollectionBalance")) {
                col->DisplayFormat = QStringLiteral("#,##0.000");
            } else if (is("CollectionPercentage")) {
                col->DisplayFormat = QStringLiteral("#,##0.##%");
            } else if (is("InUsed")) {
                col->Checkboxes = false;
                col->KeyList = {QStringLiteral("True"), QStringLiteral("False")};
                col->PickList = {QStringLiteral("使用中"), QStringLiteral("已停用")};
            }
        }
        col->Title.Color = btnFace;
    }
    Sender->EndUpdate();
    if (autoFit)
        Sender->SetAutoFitColWidths(true);
}

// Sets up a data-aware edit. Lookup combo boxes get a sizable drop-down of 28 rows, and the boxes
// named DBReptItem and DBReptCust get fixed widths. An edit bound to a field gets a label above it
// showing the field's display name.
void TDM::LoadCnfg_DBEditEh(TCustomDBEditEh *Sender)
{
    if (!Sender)
        return;
    if (auto *box = qobject_cast<TDBLookupComboboxEh *>(Sender)) {
        box->DoubleBuffered = false;
        box->DropDownBox.Rows = 28;
        box->DropDownBox.Sizable = true;
        // Returns the first drop-down column, creating one when there is none from the first field
        // of ListField: "Name;Code" gives a column for "Name".
        auto firstColumn = [box]() -> TDropDownColumnEh & {
            if (box->DropDownBox.Columns.isEmpty())
                box->DropDownBox.Columns.append({box->ListField.section(QLatin1Char(';'), 0, 0), 0, 0, 0});
            return box->DropDownBox.Columns.first();
        };
        if (box->Name().compare(QStringLiteral("DBReptItem"), Qt::CaseInsensitive) == 0) {
            box->DropDownBox.Width = 500;
            TDropDownColumnEh &c = firstColumn();
            c.MaxWidth = 400;
            c.MinWidth = 200;
            c.Width = 300;
        } else if (box->Name().compare(QStringLiteral("DBReptCust"), Qt::CaseInsensitive) == 0) {
            box->DropDownBox.Width = 500;
            TDropDownColumnEh &c = firstColumn();
            // For DBReptCust the first column is fixed at 70: its minimum, maximum and width are
            // equal.
            c.MaxWidth = c.MinWidth = c.Width = 70;
        }
    }
    // An edit with a Tag of 1 gets no label, and neither does one with an empty data field, no
    // data source or no dataset.
    if (Sender->DataSource() && Sender->DataSet() && Sender->Tag != 1 && !Sender->DataField().isEmpty()) {
        // A data field that names no field raises the dataset's field-not-found error.
        QString caption = Sender->DataSet()->FieldByName(Sender->DataField())->DisplayName();
        // A '|' in the display name becomes '.', so "客户|名称" is shown as "客户.名称".
        caption.replace(QLatin1Char('|'), QLatin1Char('.'));
        SetEditLabel(Sender, nullptr, true, caption);
    }
}

// Places a label beside an edit, in the edit's parent. On top, it starts 20 above the edit and is
// left aligned; otherwise it starts 80 to the left and is right aligned. A null label is created,
// and an existing one is moved to the edit's parent. An empty caption keeps the label's text.
// Returns false only for a null edit.
bool TDM::SetEditLabel(QWidget *aEdit, QLabel *aLabel, bool aOnTop, const QString &aCaption)
{
    if (!aEdit)
        return false;
    if (!aLabel)
        aLabel = new QLabel(aEdit->parentWidget()); // freed with its parent control
    else
        aLabel->setParent(aEdit->parentWidget());
    QRect r = aEdit->geometry();
    if (aOnTop) {
        r.translate(0, -20);
        aLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        r.translate(-80, 0);
        aLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    aLabel->setGeometry(r);
    if (!aCaption.isEmpty())
        aLabel->setText(aCaption);
    // The label sizes itself to its text, keeping the edge it is aligned to.
    const int right = aLabel->geometry().right();
    aLabel->adjustSize();
    // geometry().right() is x + width - 1, so this move keeps the right edge: with a right edge of
    // 199 and a new width of 60, x becomes 140 and the right edge stays 199.
    if (!aOnTop)
        aLabel->move(right - aLabel->width() + 1, aLabel->y());
    aLabel->show();
    return true;
}

// Turns a grid into a tree view. Row lines, multi-select and column moving are removed, and a
// double click toggles the current node. The first column whose field name or title matches
// TreeNodeFieldName, ignoring case, shows node images. Returns true in every case.
bool TDM::DBGridEH_TreeView_Style(TDBGridEh *Sender, const QString &TreeNodeFieldName)
{
    Sender->SetOptions(Sender->Options() - dgRowLines - dgMultiSelect);
    Sender->SetOptionsEh(Sender->OptionsEh() - dghColumnMove);
    Sender->OnDblClick = [this](TBaseDBGridEh *grid) { DBGridEH_TreeNode_DbClick(grid); };
    for (TColumnEh *col : Sender->Columns()) {
        if (col->FieldName.compare(TreeNodeFieldName, Qt::CaseInsensitive) != 0
            && col->TitleCaption().compare(TreeNodeFieldName, Qt::CaseInsensitive) != 0)
            continue;
        // The image list is captured as it is at this call. A cell-params handler the column
        // already has is kept, and only the first matching column is changed.
        col->ImageList = [list = ImageList1](int index) { return list ? list->Pixmap(index) : QPixmap(); };
        col->ShowImageAndText = true;
        if (!col->OnGetCellParams)
            col->OnGetCellParams = [this](TColumnEh *c, bool editMode, TColCellParamsEh &params) {
                DBGridEH_TreeNode_Params(c, editMode, params);
            };
        break;
    }
    Sender->LayoutChanged();
    return true;
}

// Chooses the node image of a cell. It does nothing in edit mode or without a memory table. It
// gives the leaf image when the tree is not active or the row has no children, and otherwise the
// expanded or collapsed image according to the row's state.
void TDM::DBGridEH_TreeNode_Params(TColumnEh *Sender, bool EditMode, TColCellParamsEh &Params)
{
    if (EditMode || !Sender)
        return;
    GridDataLinkEh *link = Sender->Grid()->DataLink();
    if (!link->MemTable())
        return;
    if (!link->TreeActive() || !link->HasChildren(Params.Row))
        Params.ImageIndex = kImageLeaf;
    else
        Params.ImageIndex = link->Expanded(Params.Row) ? kImageExpanded : kImageCollapsed;
}

// Toggles the current node on a double click; nothing happens when the link is inactive, has no
// memory table or is editing.
void TDM::DBGridEH_TreeNode_DbClick(QObject *Sender)
{
    auto *grid = qobject_cast<TDBGridEh *>(Sender);
    if (!grid)
        return;
    GridDataLinkEh *link = grid->DataLink();
    if (!link->Active() || !link->MemTable() || link->InEdit())
        return;
    const TGridCoordEh cell = grid->MouseCoord(grid->mapFromGlobal(QCursor::pos()));
    // A click on a cell whose column or row index is below 1 toggles nothing.
    if (cell.X < 1 || cell.Y < 1)
        return;
    // The row toggled is the current row. A current row of -1 (none) or a row without children is
    // left alone.
    const int row = link->CurrentRow();
    if (row >= 0 && link->HasChildren(row))
        link->SetExpanded(row, !link->Expanded(row));
}

// Returns false only for a null grid.
bool TDM::DBGridEH_SortMarker_Clear(TDBGridEh *Sender)
{
    if (!Sender)
        return false;
    Sender->ClearSortMarkers();
    return true;
}

// Fills IDFieldValues with the IDFieldName value of each selected record. The list is emptied
// first, and it stays empty for a null grid or a closed dataset.
void TDM::DBGirdEH_SelIDList(TDBGridEh *Sender, const QString &IDFieldName, QStringList &IDFieldValues)
{
    IDFieldValues.clear();
    TDataSet *ds = Sender ? Sender->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    TField *id = ds->FieldByName(IDFieldName);
    // The walk moves the cursor: the controls stay still, and it ends on the record it began on.
    ds->DisableControls();
    const TBookmark start = ds->GetBookmark();
    // Selection rows count from 0 while record numbers count from 1, so row 3 is record 4. A row
    // outside the dataset adds nothing and returns false.
    const auto addRow = [&](int row) {
        if (row < 0 || row >= ds->RecordCount())
            return false;
        ds->SetRecNo(row + 1);
        IDFieldValues.append(id->AsString());
        return true;
    };
    try {
        const GridSelectionEh &selection = Sender->Selection();
        switch (selection.SelectionType()) {
        case gstRecordBookmarks:
            // In the order the rows were chosen.
            for (int row : QList<int>(selection.Rows()))
                addRow(row);
            // The bookmark selection is cleared once its IDs have been read.
            Sender->ClearSelection();
            break;
        case gstRectangle: {
            const GridSelectionEh::Rect rect = selection.Rectangle();
            // Rows are taken from top to bottom inclusive. A rectangle from row 2 to row 5 on a
            // dataset of 4 records gives records 3 and 4, then stops at row 4.
            for (int row = rect.top; row <= rect.bottom; ++row)
                if (!addRow(row)) // the end of the dataset
                    break;
            break;
        }
        case gstColumns:
        case gstAll:
            // A column or whole-grid selection takes every record of the dataset.
            for (ds->First(); !ds->Eof(); ds->Next())
                IDFieldValues.append(id->AsString());
            break;
        case gstNon:
            // Without a selection, only the current record is taken, if there is one.
            if (ds->HasCurrentRecord())
                IDFieldValues.append(id->AsString());
            break;
        }
        // The walk returns to the start record only if its bookmark is still valid; otherwise the
        // cursor stays where the walk ended.
        if (!start.IsEmpty() && ds->BookmarkValid(start))
            ds->GotoBookmark(start);
    } catch (...) {
        // Enabling tells the grid, whose handlers must not run while the error unwinds a guard.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}
