/*
 * Handles the grid's selection: collecting key values of selected rows, writing a boolean
 * operation flag field over them, and summarising them for the status line. VisitSelection walks
 * the records of the current selection by its type, moving the dataset's current record; every
 * caller wraps it in a SelectionBracket, which restores the record position and control
 * notification afterwards. SelValue and ChkValue gather items through CollectValues and
 * BuildValues, which sort them, turn them into texts and can run the grid's EX_OnSelected for
 * each. SetOperationFlag edits and posts the flag on the visited records, driven by cell clicks,
 * the popup menu and the state read by GetOperationFlagState. SelectionChanged feeds
 * CalcSelectionInfo's count, sum, average, maximum and minimum to the grid's status.
 */
#include "grid/TDBGridEhSelectOptions.h"

#include "grid/DBGridEh.h"
#include "platform/data/Decimal.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/text/CommaText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TApplication.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// Batch work over the grid's dataset: the grid's update lock (when asked for), the dataset's
// control notification stopped and the record position saved; undone in reverse order.
class SelectionBracket
{
public:
    // The order matters: the grid is locked, the dataset's controls disabled and the position
    // saved; the destructor returns to the position before enabling controls and unlocking, so the
    // grid redraws once at the original record.
    explicit SelectionBracket(TCustomDBGridEh *grid, bool lock = true) : grid_(grid), ds_(grid->DataSet()), lock_(lock)
    {
        if (lock_)
            grid_->BeginUpdate();
        ds_->DisableControls();
        mark_ = ds_->GetBookmark();
    }
    ~SelectionBracket()
    {
        try {
            // An empty or no longer valid bookmark leaves the dataset on the record where the work
            // ended.
            if (!mark_.IsEmpty() && ds_->BookmarkValid(mark_))
                ds_->GotoBookmark(mark_);
        } catch (...) {
            // The record went away meanwhile: stay where the work ended.
        }
        ds_->EnableControls();
        if (lock_)
            grid_->EndUpdate();
    }
    SelectionBracket(const SelectionBracket &) = delete;
    SelectionBracket &operator=(const SelectionBracket &) = delete;

private:
    TCustomDBGridEh *grid_;
    TDataSet *ds_;
    bool lock_;
    TBookmark mark_;
};

// The value comparison of the sort of selected values: Null first in either direction, then
// by value; values of one field are always ordered, so the sort has a strict weak order.
int CompareVariant(const QVariant &x, const QVariant &y, bool desc)
{
    // The Null test comes before the direction is applied, so Null sorts first both ways: x Null,
    // y 5, desc gives -1.
    const bool xn = data::IsNullValue(x), yn = data::IsNullValue(y);
    if (xn || yn)
        return xn == yn ? 0 : xn ? -1 : 1;
    int c = 0;
    // Values convertible to decimals compare as decimals; others go through QVariant::compare, and
    // an unordered pair counts as equal.
    const auto dx = data::DecimalFromVariant(x), dy = data::DecimalFromVariant(y);
    if (dx && dy) {
        c = *dx < *dy ? -1 : *dy < *dx ? 1 : 0;
    } else {
        const QPartialOrdering o = QVariant::compare(x, y);
        c = o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
    }
    return desc ? -c : c;
}

int CompareItems(const RSelData &a, const RSelData &b)
{
    // The run and direction flags are read from a alone, since ItemOf gives every item the same
    // ones; with no first order all items compare equal and their order is left to std::sort.
    if (!a.OrderRun1)
        return 0;
    int c = CompareVariant(a.OrderDat1, b.OrderDat1, a.OrderDESC1);
    if (c != 0 || !a.OrderRun2)
        return c;
    c = CompareVariant(a.OrderDat2, b.OrderDat2, a.OrderDESC2);
    if (c == 0 && a.OrderRun3)
        c = CompareVariant(a.OrderDat3, b.OrderDat3, a.OrderDESC3);
    return c;
}

// A flag's state: Null reads as False.
bool FlagState(const TField *flag)
{
    // Reads the flag field's current record.
    return !flag->IsNull() && flag->AsBoolean();
}

bool IsNumeric(TFieldType type)
{
    // Only these four types are summed in the selection summary; any other field is counted only.
    return type == ftInteger || type == ftLargeint || type == ftFloat || type == ftBCD;
}

QString Figure(double v)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
    return QString::number(v, 'g', 15);
}

// The menu's two pictures, drawn here: a red cross and a blue tick.
QIcon MenuImage(bool tick)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tick ? QColor(0x20, 0x60, 0xD0) : QColor(0xD0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
    if (tick) {
        p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pix);
}

} // namespace

TDBGridEhSelectOptions::TDBGridEhSelectOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid), FPopupMenu(new QMenu)
{
    // Each action's data holds the flag state it writes: 1 sets the flag, 0 clears it.
    FMenuItem1 = FPopupMenu->addAction(MenuImage(true), QStringLiteral("(&S)选中【操作标志】"));
    FMenuItem1->setData(1);
    FMenuItem2 = FPopupMenu->addAction(MenuImage(false), QStringLiteral("(&C)取消【操作标志】"));
    FMenuItem2->setData(0);
    // The menu is the connections' context, so they end with it.
    for (QAction *item : {FMenuItem1, FMenuItem2})
        QObject::connect(item, &QAction::triggered, FPopupMenu.get(), [this, item] { MenuItemClick(item); });
}

TDBGridEhSelectOptions::~TDBGridEhSelectOptions()
{
    FMenuItem1->disconnect();
    FMenuItem2->disconnect();
}

TDBGridEhSelectOptions &TDBGridEhSelectOptions::operator=(const TDBGridEhSelectOptions &other)
{
    if (this == &other)
        return *this;
    // Only settings are copied; the grid, the popup menu and the Ctrl mode state stay this
    // object's own.
    FFieldName = other.FFieldName;
    FFieldKey = other.FFieldKey;
    FShowMenu = other.FShowMenu;
    FAutoSelect = other.FAutoSelect;
    FAutoCancel = other.FAutoCancel;
    FMultiSelCtrl = other.FMultiSelCtrl;
    FSingleSupport = other.FSingleSupport;
    FSelectAllAllow = other.FSelectAllAllow;
    FSelectAllLimit = other.FSelectAllLimit;
    return *this;
}

TDataSource *TDBGridEhSelectOptions::GetDataSource() const
{
    return FGrid ? FGrid->DataSource() : nullptr;
}

void TDBGridEhSelectOptions::MenuItemClick(QAction *item)
{
    // The action's data picks the state: 1 sets the flag on the selection, anything else clears
    // it, using the configured flag and key fields.
    ui::Guarded([&] { SetOperationFlag(FFieldName, item->data().toInt() == 1, FFieldKey); });
}

bool TDBGridEhSelectOptions::Selectable(TDataSet *&ds) const
{
    // ds is set even when the result is false, for callers that use it afterwards.
    ds = FGrid->DataSet();
    return ds && ds->Active() && !ds->IsEmpty();
}

// ---- visiting the selection -------------------------------------------------------------------

bool TDBGridEhSelectOptions::VisitSelection(const std::function<bool()> &visit)
{
    TDataSet *ds = FGrid->DataSet();
    const GridSelectionEh &sel = FGrid->Selection();
    switch (sel.SelectionType()) {
    case gstRecordBookmarks:
        // Record bookmark selections iterate a copy of the row list; rows outside the dataset's
        // record count are skipped, and SetRecNo takes the row plus one.
        for (int row : QList<int>(sel.Rows())) {
            if (row < 0 || row >= ds->RecordCount())
                continue;
            ds->SetRecNo(row + 1);
            if (!visit())
                break;
        }
        return true;
    case gstRectangle: {
        const GridSelectionEh::Rect r = sel.Rectangle();
        // A rectangle starting past the last record visits nothing but still counts as handled.
        if (r.top >= ds->RecordCount())
            return true;
        ds->SetRecNo(r.top + 1);
        while (true) {
            const int row = ds->RecNo() - 1;
            // The row is tested after the visit, so the bottom row is included: top 2 and bottom 4
            // visit rows 2, 3 and 4.
            if (!visit() || row >= r.bottom)
                break;
            ds->Next();
            if (ds->Eof())
                break;
        }
        return true;
    }
    // Column and whole-grid selections cover every record from the first.
    case gstColumns:
    case gstAll:
        ds->First();
        while (!ds->Eof()) {
            if (!visit())
                break;
            ds->Next();
        }
        return true;
    // Any other type, including no selection, visits nothing and returns false.
    default: return false;
    }
}

int TDBGridEhSelectOptions::SelCount()
{
    TDataSet *ds = nullptr;
    if (!Selectable(ds))
        return 0;
    const TDBGridEhSelectionType type = FGrid->SelectionType();
    // Without a selection the current record counts as one.
    if (type == gstNon)
        return 1;
    // Bookmark selections are counted from the row list without moving records, rows out of range
    // included.
    if (type == gstRecordBookmarks)
        return int(FGrid->Selection().Rows().size());
    int count = 0;
    SelectionBracket bracket(FGrid);
    VisitSelection([&] {
        ++count;
        return true;
    });
    return count;
}

bool TDBGridEhSelectOptions::BuildValues(std::vector<RSelData> &items, const QString &KeyFieldName, QStringList *Values,
                                         bool RunEvent, const QString (&orders)[3], bool result)
{
    TDataSet *ds = FGrid->DataSet();
    // Sorting happens only when at least one order field is named.
    if (!orders[0].isEmpty() || !orders[1].isEmpty() || !orders[2].isEmpty())
        std::sort(items.begin(), items.end(),
                  [](const RSelData &a, const RSelData &b) { return CompareItems(a, b) < 0; });
    if (Values) {
        // Values is cleared and refilled in item order, each key converted to text by the key
        // field's type.
        const TFieldType type = ds->FieldByName(KeyFieldName)->DataType();
        Values->clear();
        for (const RSelData &item : items)
            Values->append(data::ValueToText(type, item.KeyData));
    }
    // When events run their result replaces the collected one, and they run even if the collection
    // reported false.
    if (RunEvent && !items.empty())
        result = RunSelectedEvents(KeyFieldName, items);
    return result;
}

namespace {

RSelData ItemOf(TDataSet *ds, const QString &KeyFieldName, const QString (&orders)[3], const bool (&descs)[3])
{
    RSelData item;
    item.KeyData = ds->FieldByName(KeyFieldName)->Value();
    QVariant *dats[3] = {&item.OrderDat1, &item.OrderDat2, &item.OrderDat3};
    bool *runs[3] = {&item.OrderRun1, &item.OrderRun2, &item.OrderRun3};
    bool *descOut[3] = {&item.OrderDESC1, &item.OrderDESC2, &item.OrderDESC3};
    for (int n = 0; n < 3; ++n) {
        *runs[n] = !orders[n].isEmpty();
        *descOut[n] = descs[n];
        // A named order field missing from the dataset leaves its value Null while its run flag
        // stays on, so such items sort first.
        if (const TField *f = orders[n].isEmpty() ? nullptr : ds->FindField(orders[n]))
            *dats[n] = f->Value();
    }
    return item;
}

// Visits every record, first to last, whose field equals the value (as the field's type has
// it), in a bracket with or without the grid's update lock.
void ScanChecked(TCustomDBGridEh *grid, const QString &fieldName, const QVariant &value, bool lock,
                 const std::function<void()> &onMatch)
{
    TDataSet *ds = grid->DataSet();
    const TField *field = ds->FieldByName(fieldName);
    // The wanted value is first converted to the field's type, so each record is compared against
    // a value of the same kind.
    const QVariant wanted = data::NormalizeValue(field->DataType(), value, fieldName);
    SelectionBracket bracket(grid, lock);
    // Every record is visited; the bracket puts the dataset back on the starting record
    // afterwards.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (data::SameValue(field->Value(), wanted))
            onMatch();
}

} // namespace

bool TDBGridEhSelectOptions::CollectValues(const QString &KeyFieldName, QStringList *Values, bool RunEvent,
                                           const QString (&orders)[3], const bool (&descs)[3],
                                           const std::function<bool(const std::function<void()> &)> &visit)
{
    TDataSet *ds = nullptr;
    if (!Selectable(ds))
        return false;
    std::vector<RSelData> items;
    // The visit callback calls take once per record to be collected; its return value becomes the
    // collection's result.
    const bool result = visit([&] { items.push_back(ItemOf(ds, KeyFieldName, orders, descs)); });
    return BuildValues(items, KeyFieldName, Values, RunEvent, orders, result);
}

bool TDBGridEhSelectOptions::SelValue(const QString &KeyFieldName, QStringList *Values, bool RunEvent,
                                      const QString &Order1, bool DESC1, const QString &Order2, bool DESC2,
                                      const QString &Order3, bool DESC3)
{
    const QString orders[3] = {Order1, Order2, Order3};
    const bool descs[3] = {DESC1, DESC2, DESC3};
    return CollectValues(KeyFieldName, Values, RunEvent, orders, descs, [&](const std::function<void()> &take) {
        // Without a selection the current record is taken but false is returned, so callers get
        // one value with a false result unless events run.
        if (FGrid->SelectionType() == gstNon) {
            take();
            return false;
        }
        bool any = false;
        SelectionBracket bracket(FGrid);
        VisitSelection([&] {
            take();
            any = true;
            return true;
        });
        return any;
    });
}

int TDBGridEhSelectOptions::ChkCount(const QString &ChkFieldName, const QVariant &ChkFieldValue)
{
    TDataSet *ds = nullptr;
    if (!Selectable(ds))
        return 0;
    int count = 0;
    // Counting runs without the grid's update lock.
    ScanChecked(FGrid, ChkFieldName, ChkFieldValue, false, [&] { ++count; });
    return count;
}

bool TDBGridEhSelectOptions::ChkValue(const QString &ChkFieldName, const QVariant &ChkFieldValue,
                                      const QString &KeyFieldName, QStringList *Values, bool RunEvent,
                                      const QString &Order1, bool DESC1, const QString &Order2, bool DESC2,
                                      const QString &Order3, bool DESC3)
{
    const QString orders[3] = {Order1, Order2, Order3};
    const bool descs[3] = {DESC1, DESC2, DESC3};
    return CollectValues(KeyFieldName, Values, RunEvent, orders, descs, [&](const std::function<void()> &take) {
        bool any = false;
        // Unlike ChkCount, collection holds the grid's update lock during the scan.
        ScanChecked(FGrid, ChkFieldName, ChkFieldValue, true, [&] {
            take();
            any = true;
        });
        return any;
    });
}

bool TDBGridEhSelectOptions::RunSelectedEvents(const QString &KeyFieldName, std::vector<RSelData> &items)
{
    // Without an EX_OnSelected handler no item is visited and the result is false.
    if (items.empty() || !FGrid->EX_OnSelected)
        return false;
    TDataSet *ds = FGrid->DataSet();
    SelectionBracket bracket(FGrid);
    while (!items.empty()) {
        const RSelData item = items.front();
        items.erase(items.begin());
        // Items are consumed from the front; the first key that cannot be located stops the run
        // with false and leaves the rest in the vector.
        if (!ds->Locate(KeyFieldName, item.KeyData))
            return false;
        FGrid->EX_OnSelected(ds);
    }
    return true;
}

// ---- selecting by key and copying -------------------------------------------------------------

bool TDBGridEhSelectOptions::SelectByKeys(const QString &FieldName, const QVariantList &values)
{
    TDataSet *ds = FGrid->DataSet();
    // The previous selection is cleared inside the update lock, before any record moves.
    FGrid->BeginUpdate();
    FGrid->ClearSelection();
    ds->DisableControls();
    const TDBGridOptions options = FGrid->Options();
    const TDBGridEhOptions optionsEh = FGrid->OptionsEh();
    // Options are put back before the update lock and controls are released, on success and on any
    // exception alike.
    const auto restore = [&] {
        FGrid->SetOptions(options);
        FGrid->SetOptionsEh(optionsEh);
        FGrid->EndUpdate();
        ds->EnableControls();
    };
    try {
        // Row and multi-select are forced on and dghClearSelection taken off, so each located row
        // adds to the selection instead of replacing it.
        FGrid->SetOptions(options + dgRowSelect + dgMultiSelect);
        FGrid->SetOptionsEh(optionsEh - dghClearSelection);
        // Values that cannot be located are skipped; the result is true whatever was found, and
        // the dataset stays on the last located record.
        for (const QVariant &value : values)
            if (ds->Locate(FieldName, value))
                FGrid->Selection().SelectRow(ds->CurrentRow());
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

bool TDBGridEhSelectOptions::SetRowSelect(const QString &FieldName, const QVariant &FieldValue)
{
    TDataSet *ds = FGrid->DataSet();
    // Fails without touching the selection when the dataset is inactive or has no such field.
    if (!ds || !ds->Active() || !ds->FindField(FieldName))
        return false;
    return SelectByKeys(FieldName, {FieldValue});
}

bool TDBGridEhSelectOptions::SetRowSelMul(const QString &FieldName, const QStringList &FieldValueList)
{
    TDataSet *ds = FGrid->DataSet();
    if (!ds || !ds->Active() || FieldName.isEmpty() || FieldValueList.isEmpty() || !ds->FindField(FieldName))
        return false;
    QVariantList values;
    // Each text is passed to Locate as a string value.
    for (const QString &text : FieldValueList)
        values.append(text);
    return SelectByKeys(FieldName, values);
}

bool TDBGridEhSelectOptions::CopyData(bool IsCopyAllGrid)
{
    // geaCopyEh is included for the duration so CanCopy is not refused on its account, and removed
    // afterwards only if it was added here.
    const bool added = !FGrid->EditActions.Contains(geaCopyEh);
    if (added)
        FGrid->EditActions.Include(geaCopyEh);
    const auto restore = [&] {
        if (added)
            FGrid->EditActions.Exclude(geaCopyEh);
    };
    bool result = false;
    try {
        if (FGrid->CanCopy()) {
            FGrid->Selection().CopyToClipboard(IsCopyAllGrid);
            result = true;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// ---- the flag protocol ------------------------------------------------------------------------

bool TDBGridEhSelectOptions::GetOperationFlagState(const QString &FieldName, bool &Uniform, bool &State)
{
    Uniform = false;
    State = false;
    TDataSet *ds = nullptr;
    if (!Selectable(ds))
        return false;
    const TField *flag = ds->FieldByName(FieldName);
    // Without a selection, state is reported only when the selected column is the flag field;
    // otherwise Uniform is true and the result false.
    if (FGrid->SelectionType() == gstNon) {
        const TColumnEh *col = FGrid->SelectedColumn();
        if (col && col->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) {
            State = FlagState(flag);
            return true;
        }
        Uniform = true;
        return false;
    }
    Uniform = true;
    bool first = true;
    SelectionBracket bracket(FGrid);
    // Returns VisitSelection's result, true for every selection it can walk even when mixed: flags
    // T, T, F leave State true and Uniform false, stopping at the third; nothing visited leaves
    // Uniform true and State false.
    return VisitSelection([&] {
        const bool v = FlagState(flag);
        if (!first && v != State) {
            Uniform = false;
            return false;
        }
        State = v;
        first = false;
        return true;
    });
}

bool TDBGridEhSelectOptions::SetOperationFlag(const QString &FieldName, bool Checked, const QString &KeyFieldName)
{
    TDataSet *ds = FGrid->DataSet();
    if (!ds || !ds->Active() || !ds->CanModify())
        return false;
    TField *flag = ds->FieldByName(FieldName);
    // The key field is optional; its name is trimmed before the lookup.
    const TField *key = StrIsEmpty(KeyFieldName) ? nullptr : ds->FindField(KeyFieldName.trimmed());
    // The change event fires only when both a key field was found and the grid has an
    // EX_OnBoolFieldChange handler.
    const bool reporting = key && FGrid->EX_OnBoolFieldChange;
    // Each change reports the record's key and new state before editing, then edits, sets and
    // posts the flag one record at a time.
    auto change = [&](bool state) {
        if (reporting) {
            QVariant keyValue = key->Value();
            FGrid->EX_OnBoolFieldChange(keyValue, state);
        }
        ds->Edit();
        try {
            flag->SetAsBoolean(state);
            ds->Post();
        } catch (...) {
            // A refused post leaves no record half-edited behind.
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Cancel();
            throw;
        }
    };
    const TDBGridEhSelectionType type = FGrid->SelectionType();
    // Without a selection the current record's flag is toggled, whatever Checked is, but only when
    // the selected column is the flag field and the dataset has records.
    if (type == gstNon) {
        const TColumnEh *col = FGrid->SelectedColumn();
        if (!col || col->FieldName.compare(FieldName, Qt::CaseInsensitive) != 0 || ds->IsEmpty())
            return false;
        change(!FlagState(flag));
        return true;
    }
    // Whole-column and whole-grid selections need FSelectAllAllow, and a limit of zero or less
    // means no limit: with limit 500 and 800 records nothing is written.
    if ((type == gstColumns || type == gstAll)
        && !(FSelectAllAllow && (FSelectAllLimit <= 0 || ds->RecordCount() <= FSelectAllLimit)))
        return false;
    SelectionBracket bracket(FGrid);
    VisitSelection([&] {
        // Only records whose flag is Null or differs from Checked are edited, so the event fires
        // just for those.
        if (flag->IsNull() || flag->AsBoolean() != Checked)
            change(Checked);
        return true;
    });
    return true;
}

void TDBGridEhSelectOptions::CellClick(const TGridCellHitEh &hit)
{
    // Clicks on headers or indicator cells, or with no flag field configured, do nothing.
    if (FFieldName.isEmpty() || hit.Row < 0 || hit.Column < 0)
        return;
    const TDBGridEhSelectionType type = FGrid->SelectionType();
    // A single cell counts only when single support is on and the selected column is the flag
    // field.
    bool allowed = type != gstNon;
    if (!allowed && FSingleSupport) {
        const TColumnEh *col = FGrid->SelectedColumn();
        allowed = col && col->FieldName.compare(FFieldName, Qt::CaseInsensitive) == 0;
    }
    if (!allowed)
        return;
    ui::Guarded([&] {
        // With the menu option and a selection, Yes sets the flag, No clears it and Cancel does
        // nothing.
        if (FShowMenu && type != gstNon) {
            const int answer = ui::ShowMessageBox(
                FGrid, QStringLiteral("数据选择确认。\r\n\r\n\r\n是：执行选中记录\r\n\r\n否：执行取消选中"),
                QStringLiteral("数据选择"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
            if (answer == ui::IDYES)
                SetOperationFlag(FFieldName, true, FFieldKey);
            else if (answer == ui::IDNO)
                SetOperationFlag(FFieldName, false, FFieldKey);
        } else if (FAutoCancel) {
            bool uniform = false, state = false;
            if (GetOperationFlagState(FFieldName, uniform, state))
                SetOperationFlag(FFieldName, uniform ? !state : FAutoSelect, FFieldKey);
        } else if (FAutoSelect) {
            SetOperationFlag(FFieldName, true, FFieldKey);
        }
    });
}

bool TDBGridEhSelectOptions::KeyEvent(QKeyEvent *event)
{
    // The grid's own key handling runs after this in every case.
    if (event->type() == QEvent::KeyRelease)
        KeyUp(event);
    return false;
}

void TDBGridEhSelectOptions::KeyUp(QKeyEvent *event)
{
    // A held key repeats its release: only the real one counts.
    if (!FMultiSelCtrl || event->key() != Qt::Key_Control || event->isAutoRepeat())
        return;
    // Each real Ctrl release toggles multi-select mode, reported to EX_OnMultiSelCtrl before the
    // options change.
    FCtrlDown = !FCtrlDown;
    if (FGrid->EX_OnMultiSelCtrl)
        FGrid->EX_OnMultiSelCtrl(FCtrlDown);
    if (FCtrlDown) {
        // Entering the mode forces row and multi-select and drops dghClearSelection; leaving it
        // restores the options from EX_Options_Old and EX_OptionsEH_Old.
        FGrid->SetOptions(FGrid->Options() + dgRowSelect + dgMultiSelect);
        FGrid->SetOptionsEh(FGrid->OptionsEh() - dghClearSelection);
    } else {
        FGrid->SetOptions(FGrid->EX_Options_Old());
        FGrid->SetOptionsEh(FGrid->EX_OptionsEH_Old());
    }
}

// ---- the summary of the selection -------------------------------------------------------------

TDBGridEhSelectOptions::SelectionInfo TDBGridEhSelectOptions::CalcSelectionInfo()
{
    SelectionInfo info;
    TDataSet *ds = FGrid->DataSet();
    const GridSelectionEh &sel = FGrid->Selection();
    // An inactive link, an empty selection or a left column outside the column list give an empty
    // summary.
    if (!FGrid->DataSource() || !ds || !FGrid->DataLink()->Active() || sel.IsEmpty() || sel.LeftColumn() < 0
        || sel.LeftColumn() >= FGrid->Columns().Count())
        return info;
    // The summary is over the field of the selection's leftmost column.
    info.fieldName = FGrid->Columns()[sel.LeftColumn()]->FieldName;
    if (!ds->FindField(info.fieldName))
        return info;
    // SelectionInfoGoto is comma text of "column field=summary field" pairs matched without regard
    // to case: with "PRICE=AMOUNT", a selection starting in PRICE is summarised over AMOUNT; a
    // target missing from the dataset gives an empty summary.
    if (!StrIsEmpty(FGrid->SelectionInfoGoto)) {
        const QStringList pairs = text::ParseCommaText(FGrid->SelectionInfoGoto.trimmed());
        for (const QString &pair : pairs) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0 || pair.left(eq).compare(info.fieldName, Qt::CaseInsensitive) != 0)
                continue;
            info.fieldName = text::CommaTextValue(pairs, pair.left(eq));
            if (!ds->FindField(info.fieldName))
                return info;
            break;
        }
    }
    const TField *field = ds->FieldByName(info.fieldName);
    // Non-numeric fields are counted only, with sum, average, maximum and minimum left at their
    // initial values.
    info.onlyCount = !IsNumeric(field->DataType());
    {
        // The bracket here holds no grid update lock.
        SelectionBracket bracket(FGrid, false);
        VisitSelection([&] {
            ++info.count;
            if (!info.onlyCount) {
                const double v = field->AsFloat();
                // The first value seeds both maximum and minimum; the average is recomputed after
                // every value.
                if (info.count == 1) {
                    info.max = info.min = v;
                } else {
                    info.max = std::max(info.max, v);
                    info.min = std::min(info.min, v);
                }
                info.sum += v;
                info.avg = info.sum / info.count;
            }
            return true;
        });
    }
    // The text uses the labels 计数, 求和, 平均值, 最大值 and 最小值, with numbers through Figure.
    if (info.onlyCount)
        info.infoText = QStringLiteral("%1: %2").arg(QStringLiteral("计数")).arg(info.count);
    else
        info.infoText = QStringLiteral("%1: %2   %3: %4   %5: %6   %7: %8   %9: %10")
                            .arg(QStringLiteral("计数"), QString::number(info.count), QStringLiteral("求和"),
                                 Figure(info.sum), QStringLiteral("平均值"), Figure(info.avg), QStringLiteral("最大值"),
                                 Figure(info.max), QStringLiteral("最小值"))
                            .arg(Figure(info.min));
    return info;
}

void TDBGridEhSelectOptions::SelectionChanged()
{
    TDataSet *ds = FGrid->DataSet();
    // The summary runs only when the extra scroll bar panel shows the selection aggregation item,
    // the sum list is active and the link is not a mem table.
    if (!ds || !ds->Active() || FGrid->DataLink()->MemTable() || !FGrid->SumList.Active
        || !FGrid->HorzScrollBar.ExtraPanel.Visible
        || !FGrid->HorzScrollBar.ExtraPanel.VisibleItems.Contains(gsbiSelAggregationInfoEh))
        return;
    // The status is cleared first, so a failing summary leaves it empty.
    FGrid->SetStatusInfo({});
    try {
        const SelectionInfo info = CalcSelectionInfo();
        // A handler gets every figure and the built text and sets the status through its last
        // argument; the trimmed result is shown.
        if (FGrid->EX_OnSelectionInfo) {
            QString status;
            FGrid->EX_OnSelectionInfo(FGrid, info.infoText, info.fieldName, info.onlyCount, info.count, info.sum,
                                      info.max, info.min, info.avg, status);
            FGrid->SetStatusInfo(status.trimmed());
        } else {
            FGrid->SetStatusInfo(info.infoText.trimmed());
        }
    } catch (const std::exception &) {
        // The summary never stops a selection.
    }
    // The selection's info text follows the status, also when the summary failed.
    FGrid->Selection().SetInfoText(FGrid->StatusInfo());
}
