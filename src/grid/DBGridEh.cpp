/*
 * Wires the grid additions into the base grid's hooks. The constructor routes both views' keys
 * through eventFilter. Loaded and CreateWnd fix the settings-file section, restore the saved
 * layout and load the key colours. LinkActivating and LinkActive park the search text while the
 * dataset opens and reset sorting and part colours. The destructor flags destruction and then
 * saves. Click, drawing and hide-zero hooks hand their work to the option objects, and LocateText
 * brackets a search with the begin and end events. Settings files are named from a hash of the
 * section and a kind, inside the temp folder.
 */
#include "grid/DBGridEh.h"

#include "grid/DBGridEhFindDlgs.h"
#include "grid/GridFUN.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/gridpack/GridDataLinkEh.h"
#include "platform/gridpack/GridSettingsFileEh.h"
#include "platform/text/CommaText.h"
#include "platform/ui/TForm.h"

#include <QFile>
#include <QKeyEvent>

TCustomDBGridEh::TCustomDBGridEh(QWidget *parent) : TBaseDBGridEh(parent)
{
    // Both the scrolling and the frozen view are filtered, so Ctrl+F and the select options' keys
    // work wherever the focus sits.
    View()->installEventFilter(this);
    FrozenView()->installEventFilter(this);
}

TCustomDBGridEh::~TCustomDBGridEh()
{
    // Flag the grid first: the base's detaching of its data must not reach the additions.
    BeginDestroy();
    try {
        // Each step has its own try, so a throwing flash stop or colour save does not skip the
        // layout save after it.
        FOptionsEhStyle.StopFlash();
    } catch (const std::exception &) {
    }
    // A settings file that cannot be written never stops a window from going.
    try {
        FOptionsEhColor.SaveKeyColorCnfg();
    } catch (const std::exception &) {
    }
    try {
        // Writes only with AutoSaveGridlayout on and at least one column.
        SaveGridlayoutCnfg();
    } catch (const std::exception &) {
    }
    FHideZerosFields.clear();
}

// ---- life cycle ---------------------------------------------------------------------------------

void TCustomDBGridEh::Loaded()
{
    TBaseDBGridEh::Loaded();
    // The comma text given through SetOptionsEhHideZerosFields becomes the list HideCellZero
    // matches. A change to that text after loading is not seen until Loaded runs again.
    FHideZerosFields = text::ParseCommaText(FOptionsEhHideZerosFields);
    // Snapshots of both option sets as they stood after loading, read by the other additions
    // through EX_Options_Old and EX_OptionsEH_Old.
    FEX_Options_Old = Options();
    FEX_OptionsEH_Old = OptionsEh();
    // Computed again in CreateWnd; the last value taken while the form is whole is what
    // GridSection returns later, destruction included.
    section_ = ComputeGridSection();
    // The flash starts only when the style is shown and a flash image is set.
    if (FOptionsEhStyle.ShowStyle() && FOptionsEhStyle.FlashImage())
        FOptionsEhStyle.StartFlash();
}

void TCustomDBGridEh::CreateWnd()
{
    TBaseDBGridEh::CreateWnd();
    section_ = ComputeGridSection();
    // Runs after the section is fixed, so the file name matches the one the destructor saves
    // under.
    LoadGridlayoutCnfg();
    FOptionsEhColor.LoadKeyColorCnfg();
}

void TCustomDBGridEh::LinkActivating(bool active)
{
    TBaseDBGridEh::LinkActivating(active);
    // Cleared on every call, so a text parked by an earlier activation never reaches a later one.
    searchTextAside_.clear();
    // While the link comes up, a non-empty search text is set aside and emptied; LinkActive puts
    // it back once the dataset is active.
    if (active && !SearchText().isEmpty()) {
        searchTextAside_ = SearchText();
        SetSearchText(QString());
    }
}

void TCustomDBGridEh::LinkActive(bool active)
{
    TBaseDBGridEh::LinkActive(active);
    // Sort markers are cleared on opening and on closing alike.
    EX_Sort_Clear();
    if (!active)
        return;
    FOptionsEhColor.ResetPartColor();
    FOptionsEhSort.DoLoadFirstSort();
    if (!searchTextAside_.isEmpty())
        SetSearchText(std::exchange(searchTextAside_, QString()));
}

// ---- settings files -------------------------------------------------------------------------------

QString TCustomDBGridEh::ComputeGridSection() const
{
    // Owners are the forms: panels and other plain widgets between form and grid own nothing.
    const QString section = Name();
    // The first TForm among the ancestors gives the prefix. Example: grid "gridMain" inside a form
    // of class "TOrderForm" gives "TOrderFormgridMain". With no form above it, the section is just
    // the grid's name.
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const TForm *>(w))
            return QString::fromLatin1(w->metaObject()->className()) + section;
    }
    return section;
}

QString TCustomDBGridEh::GridSection()
{
    // Taken after loading and at window creation, while the form is whole; a form on its way
    // out has lost its class, so a name computed then would never be read back.
    return section_.isEmpty() ? ComputeGridSection() : section_;
}

QString TCustomDBGridEh::GetCnfgFileName(const QString &aFlag, bool CheckDir)
{
    // Example: section "TOrderFormgridMain" and flag "GRIDSTYLE" give the key
    // "TOrderFormgridMain.GRIDSTYLE". StrToMD5 of that key is the file name under the temp folder.
    const QString key = QStringLiteral("%1.%2").arg(GridSection(), aFlag);
    return GetTempDir(CheckDir) + StrToMD5(key);
}

bool TCustomDBGridEh::LoadGridlayoutCnfg()
{
    bool restored = false;
    // An unreadable or damaged file counts as missing: window creation goes on.
    try {
        const QString file = GetCnfgFileName(QStringLiteral("GRIDSTYLE"), false);
        const bool exists = gridpack::SettingsFileExists(file);
        // Restores at most once per grid (FGridlayoutCnfgLoad), and only with auto-save on,
        // columns present and the file found.
        if (FAutoSaveGridlayout && Columns().Count() > 0 && !FGridlayoutCnfgLoad && exists) {
            const bool autoFit = AutoFitColWidths();
            // Auto-fit is off while the widths are applied. It is switched back on afterwards, on
            // both the normal and the throwing path.
            if (autoFit)
                SetAutoFitColWidths(false);
            BeginLayout();
            try {
                // Only the column-width and row-height groups are taken from the file.
                restored = RestoreGridLayoutIni(file, Name(), {grpColWidthsEh, grpRowHeightEh});
            } catch (...) {
                // EndLayout balances BeginLayout before the rethrow. The outer catch then turns an
                // ordinary error into false.
                EndLayout();
                if (autoFit)
                    SetAutoFitColWidths(true);
                throw;
            }
            EndLayout();
            if (restored) {
                // When the restored layout leaves both title height and title lines at zero,
                // titles get two lines. A row height under 16 with no row lines becomes 20.
                if (TitleHeight == 0 && TitleLines == 0)
                    TitleLines = 2;
                if (RowLines() == 0 && RowHeight() < 16)
                    SetRowHeight(20);
                // Set only on a successful restore, so a later CreateWnd does not restore again.
                FGridlayoutCnfgLoad = true;
            }
            if (autoFit)
                SetAutoFitColWidths(true);
        }
        // With auto-save off, a leftover file is deleted so it is never restored later.
        if (!FAutoSaveGridlayout && exists)
            QFile::remove(file);
    } catch (const std::exception &) {
        // Only std::exception is caught here; other exceptions still leave the method.
        restored = false;
    }
    return restored;
}

bool TCustomDBGridEh::SaveGridlayoutCnfg()
{
    // Returns false without writing when auto-save is off or there are no columns. A write error
    // reaches the caller, which in the destructor is caught.
    if (!FAutoSaveGridlayout || Columns().Count() == 0)
        return false;
    SaveGridLayoutIni(GetCnfgFileName(QStringLiteral("GRIDSTYLE"), true), Name(), true);
    return true;
}

// ---- clicks ---------------------------------------------------------------------------------------

template <class F>
void TCustomDBGridEh::RunClickHandler(F &&f)
{
    try {
        // Only std::exception is dropped; anything else propagates to the click hook.
        f();
    } catch (const std::exception &) {
    }
}

void TCustomDBGridEh::CellClick(const TGridCellHitEh &hit)
{
    TBaseDBGridEh::CellClick(hit);
    // The select options see every click, including those the test below rejects.
    FOptionsEHSelect.CellClick(hit);
    TDataSet *ds = DataSet();
    // Extended handlers run only for a hit with non-negative column and row, positive coordinates
    // and a non-empty dataset.
    if (hit.Column < 0 || hit.Row < 0 || hit.Coord.X <= 0 || hit.Coord.Y <= 0 || !ds || ds->IsEmpty())
        return;
    RunCellHandlers(hit, OnCellClickEX, OnCellClickEX2);
}

void TCustomDBGridEh::CellDblClick(const TGridCellHitEh &hit)
{
    TBaseDBGridEh::CellDblClick(hit);
    TDataSet *ds = DataSet();
    // A double click also needs dgIndicator in Options, besides the same cell and dataset tests as
    // a single click.
    if (hit.Coord.X < 1 || hit.Coord.Y < 1 || !Options().Contains(dgIndicator) || hit.Column < 0 || hit.Row < 0 || !ds
        || ds->IsEmpty())
        return;
    if (OnCellDblClick)
        RunClickHandler([&] { OnCellDblClick(Columns()[hit.Column]); });
    RunCellHandlers(hit, OnCellDblClickEX, OnCellDbClickEX2);
}

void TCustomDBGridEh::RunCellHandlers(const TGridCellHitEh &hit, const TDBGridEhClickEventEx &ex,
                                      const TDBGridEhClickEventEx2 &ex2)
{
    // hit.Column has already been checked as non-negative by both callers.
    TColumnEh *column = Columns()[hit.Column];
    // A copy, because ex2 takes the rectangle by non-const reference; whatever the handler does to
    // it never reaches hit.
    QRect rect = hit.CellRect;
    if (ex) {
        // The style options' hit test is run only when the first extended handler is set.
        TCellRectInfo info = FOptionsEhStyle.HitTest(hit.Row, column, hit.CellRect, hit.Pos);
        RunClickHandler([&] { ex(column, info); });
    }
    if (ex2)
        RunClickHandler(
            [&] { ex2(column, rect, hit.Pos.x() - hit.CellRect.left(), hit.TreeAreaWidth, hit.Pos.x(), hit.Pos.y()); });
}

// ---- search and sorting ------------------------------------------------------------------------------

bool TCustomDBGridEh::LocateText(TBaseDBGridEh *aGrid, const QString &FieldName, const QString &Text,
                                 TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange, int TimeOut)
{
    TDataSet *ds = DataSet();
    // Without a begin handler, or with no active dataset, the base search runs alone and
    // AfterScroll is not held back.
    if (!EX_OnSearchBegin || !ds || !ds->Active())
        return TBaseDBGridEh::LocateText(aGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut);
    // The records passed over are not the user's moves: AfterScroll runs once, at the end,
    // whether the search found, missed or raised.
    const TDataSetNotifyEvent afterScroll = std::exchange(ds->AfterScroll, nullptr);
    // The handler is put back before it is called, and the end event follows it.
    const auto endSearch = [&] {
        ds->AfterScroll = afterScroll;
        if (afterScroll)
            afterScroll(ds);
        if (EX_OnSearchEnd)
            EX_OnSearchEnd(ds);
    };
    bool found = false;
    try {
        // The begin event is inside the try, so if it throws, AfterScroll is still restored and
        // the end event still fires.
        EX_OnSearchBegin(ds);
        found = TBaseDBGridEh::LocateText(aGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut);
    } catch (...) {
        endSearch();
        throw;
    }
    endSearch();
    return found;
}

bool TCustomDBGridEh::EX_Sort_Clear()
{
    try {
        // Two passes reset markers, then indexes, writing only values that differ. The method
        // always returns true, even after a dropped error.
        for (TColumnEh *c : Columns())
            if (c->Title.SortMarker != smNoneEh)
                c->Title.SortMarker = smNoneEh;
        for (TColumnEh *c : Columns())
            if (c->Title.SortIndex != 0)
                c->Title.SortIndex = 0;
        update();
    } catch (const std::exception &) {
    }
    return true;
}

bool TCustomDBGridEh::EX_Sort_Exec(const QString &SortCommandList)
{
    // The sort options parse the command list. False means nothing was applied.
    if (!FOptionsEhSort.ExecSortCommand(SortCommandList))
        return false;
    DefaultApplySorting();
    return true;
}

void TCustomDBGridEh::DefaultApplySorting()
{
    // Also runs for sorts the base starts itself, because this is the override.
    FOptionsEhSort.BeforeApplySorting();
    TBaseDBGridEh::DefaultApplySorting();
}

// ---- drawing -------------------------------------------------------------------------------------------

void TCustomDBGridEh::GetCellColors(int row, int dataCol, TColumnEh *column, TGridDrawStateEh state,
                                    TCellPaintEh &paint)
{
    FOptionsEhColor.DrawColumnCellColors(row, dataCol, column, state, paint);
}

bool TCustomDBGridEh::DrawCellParts(QPainter *p, const QRect &rect, int, int, TColumnEh *column, TGridDrawStateEh state,
                                    const TCellPaintEh &)
{
    // False lets the base draw the cell as usual; true tells it the style was drawn here.
    if (!FOptionsEhStyle.ShowStyle() || !column)
        return false;
    DrawDataCellStyle(p, column, rect, state, true);
    return true;
}

void TCustomDBGridEh::DrawDataCellStyle(QPainter *Canvas, TColumnEh *DrawColumn, const QRect &CellRect,
                                        TGridDrawStateEh AState, bool DrawFlash)
{
    if (!Canvas || !DrawColumn)
        return;
    DrawColumn->ParseCellStyle(CellRect);
    // Stock drawing is switched off for this cell before the parts are drawn.
    SetDefaultDrawing(false);
    const DrawingCellEh *drawing = DrawingCell();
    // While the grid is drawing this very column, the text colour comes from the paint in use.
    // Otherwise it comes from CellParams of the current Row.
    const QColor textColor = drawing && drawing->Column == DrawColumn
                                 ? drawing->Paint->TextColor
                                 : CellParams(Row(), DrawColumn->Index()).TextColor;
    FOptionsEhStyle.DrawColumnParts(Canvas, CellRect, *DrawColumn, AState, textColor, DrawFlash);
}

bool TCustomDBGridEh::DrawTitleCellStyle(QPainter *, const QRect &ARect, int XOffs, int YOffs, const QString &AText,
                                         QRect &LRect, QRect &RRect, QRect &CRect, QString &LText, QString &RText)
{
    return FOptionsEhStyle.ShowStyle()
           && SplitStyleTitle(ARect, XOffs, YOffs, AText, LRect, RRect, CRect, LText, RText);
}

bool TCustomDBGridEh::DrawTitleCell(QPainter *p, const QRect &textRect, int, TColumnEh *, const QString &text)
{
    QRect l, r, c;
    QString lt, rt;
    // The title rectangle is moved in by 0 horizontally and 1 vertically.
    if (!DrawTitleCellStyle(p, textRect, 0, 1, text, l, r, c, lt, rt))
        return false;
    FOptionsEhStyle.DrawSplitTitle(p, l, r, c, lt, rt);
    return true;
}

bool TCustomDBGridEh::HideCellZero(int row, int, TColumnEh *column)
{
    if (FHideZerosFields.isEmpty() || !column || column->FieldName.isEmpty() || !DataSet())
        return false;
    // Field names match without regard to case, and the field must exist in the dataset.
    if (!FHideZerosFields.contains(column->FieldName, Qt::CaseInsensitive) || !DataSet()->FindField(column->FieldName))
        return false;
    // Only a display text of exactly "0" is hidden. Example: "0.00" stays visible.
    return DataLink()->DisplayText(row, column->FieldName).compare(QStringLiteral("0"), Qt::CaseInsensitive) == 0;
}

bool TCustomDBGridEh::EX_FindData(const QString &)
{
    // The user code is not used. The dialog opens modal with no preset text or column, and the
    // result is always true.
    OpenGridFindDialog(this, QString(), QString(), true);
    return true;
}

bool TCustomDBGridEh::eventFilter(QObject *watched, QEvent *e)
{
    const bool keyEvent = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (keyEvent && (watched == View() || watched == FrozenView()) && !Destroying()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Ctrl+F counts with or without the keypad modifier; any other added modifier, such as
        // Shift, does not.
        if (e->type() == QEvent::KeyPress && ke->key() == Qt::Key_F
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && OptionsEh().Contains(dghDialogFind)) {
            EX_FindData();
            return true;
        }
        // Keys not taken for find go to the select options; a consumed key stops here.
        if (FOptionsEHSelect.KeyEvent(ke))
            return true;
    }
    return TBaseDBGridEh::eventFilter(watched, e);
}
