// TBaseDBGridEh's layout: columns and their widths, options, row height, titles' height, frozen
// columns, footers, and the layout file.
#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/DisplayFormatEh.h"
#include "platform/gridpack/GridFooterEh.h"
#include "platform/gridpack/GridLayoutIniEh.h"
#include "platform/gridpack/GridModelEh.h"
#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/IndicatorHeaderEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QTimer>

#include <algorithm>

// ---- columns and layout -----------------------------------------------------------------------

void TBaseDBGridEh::BeginUpdate()
{
    // The lock nests: each BeginUpdate needs one matching EndUpdate, and while the count is above
    // zero LayoutChanged and SyncColumns return at once without touching the views.
    ++updateLock_;
}

void TBaseDBGridEh::EndUpdate()
{
    // The count is tested before the decrement, so an unmatched EndUpdate leaves it at zero
    // instead of going negative; only the call that brings it back to zero applies all the changes
    // made meanwhile, in one relayout.
    if (updateLock_ > 0 && --updateLock_ == 0)
        LayoutChanged();
}

void TBaseDBGridEh::LayoutChanged()
{
    if (updateLock_ > 0 || destroying_)
        return;
    // The model is reset only when its column count differs from the column list's; otherwise only
    // the views are brought in line.
    if (model_->columnCount() != columns_.Count())
        model_->Reset();
    SyncColumns();
}

void TBaseDBGridEh::SyncColumns()
{
    if (updateLock_ > 0 || destroying_)
        return;
    // The old flag is restored rather than cleared, so a nested call leaves it set for the outer
    // one; OnSectionResized ignores resizes while it is set, so widths applied here are not read
    // back as user drags.
    const bool oldSync = syncing_;
    syncing_ = true;
    QTableView *frozen = view_->Frozen();
    // Only columns that both the list and the model have are touched.
    const int n = std::min(columns_.Count(), model_->columnCount());
    for (int c = 0; c < n; ++c) {
        const TColumnEh *col = columns_[c];
        view_->setColumnHidden(c, !col->Visible);
        // The frozen view shows a column only if it is visible and its display position is below
        // frozenCols_; with 2 frozen columns, a column dragged to display position 3 leaves the
        // frozen part.
        frozen->setColumnHidden(c, !col->Visible || title_->visualIndex(c) >= frozenCols_);
    }
    // Widths: the columns' own, or fitted to the view's width.
    const std::vector<int> fitted = autoFit_ ? FittedWidths(n, view_->viewport()->width()) : std::vector<int>();
    for (int c = 0; c < n; ++c) {
        const TColumnEh *col = columns_[c];
        // Without fitting, a Width below MinWidth is raised to it; fitted widths are taken as
        // computed, and either way no section gets less than 4 pixels.
        int w = fitted.empty() ? std::max(col->Width, col->MinWidth) : fitted[size_t(c)];
        w = std::max(w, 4);
        if (title_->sectionSize(c) != w)
            title_->resizeSection(c, w);
        if (view_->FrozenTitle()->sectionSize(c) != w)
            view_->FrozenTitle()->resizeSection(c, w);
    }
    // Fitted columns share the viewport's width, so there is nothing to scroll sideways.
    view_->setHorizontalScrollBarPolicy(autoFit_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ApplyPanels();
    title_->setVisible(options_.Contains(dgTitles));
    // Either the base option or the extended one lets the user drag section edges; without both,
    // sizes are fixed.
    const auto resize = options_.Contains(dgColumnResize) || optionsEh_.Contains(dghColumnResize)
                            ? QHeaderView::Interactive
                            : QHeaderView::Fixed;
    title_->setSectionResizeMode(resize);
    view_->FrozenTitle()->setSectionResizeMode(resize);
    indicator_->setVisible(options_.Contains(dgIndicator));
    title_->InvalidateTitles();
    view_->FrozenTitle()->InvalidateTitles();
    // Each footer row takes one font line plus 6 pixels: 2 rows with a 15-pixel font give 42
    // pixels; no rows hide the footer.
    view_->SetFooterHeight(footerRows_ > 0 ? footerRows_ * (fontMetrics().height() + 6) : 0);
    view_->SetFrozenCount(frozenCols_);
    view_->PlaceParts();
    syncing_ = oldSync;
    view_->viewport()->update();
    view_->Footer()->update();
}

// Hidden columns start out fixed so they take no share of the room, and with no room to share the
// columns keep their own widths.
std::vector<int> TBaseDBGridEh::FittedWidths(int n, int avail) const
{
    std::vector<int> widths(size_t(n), 0);
    std::vector<bool> fixed(size_t(n), false);
    for (int c = 0; c < n; ++c) {
        const TColumnEh *col = columns_[c];
        widths[size_t(c)] = std::max(col->Width, col->MinWidth);
        fixed[size_t(c)] = !col->Visible;
    }
    if (avail <= 0)
        return widths;
    // The room is shared in proportion to the columns' widths; a column that its share would
    // take past its maximum or below its minimum keeps that limit, and the others share again
    // what is left, until every share is within its column's limits.
    for (;;) {
        // Each pass starts again from the full room and subtracts the visible columns pinned at a
        // limit in earlier passes.
        int room = avail;
        qint64 total = 0;
        int last = -1;
        for (int c = 0; c < n; ++c) {
            if (fixed[size_t(c)]) {
                if (columns_[c]->Visible)
                    room -= widths[size_t(c)];
            } else {
                // A column's weight is its width raised to MinWidth and to at least 1, so a
                // zero-width column still gets a share and total never becomes zero.
                total += std::max(1, std::max(columns_[c]->Width, columns_[c]->MinWidth));
                last = c;
            }
        }
        // When every column is hidden or pinned, the widths stand as they are.
        if (last < 0)
            return widths;
        bool settled = true;
        int used = 0;
        for (int c = 0; c < n; ++c) {
            if (fixed[size_t(c)])
                continue;
            const TColumnEh *col = columns_[c];
            const int base = std::max(1, std::max(col->Width, col->MinWidth));
            // The last sharing column takes what is left so rounding losses end up there: room
            // 300, weights 100 and 200 give 100*300/300 = 100 and then 300-100 = 200.
            int w = c == last ? room - used : int(qint64(base) * std::max(room, 0) / total);
            used += w;
            // MaxWidth 0 means no upper limit; a clamped column is pinned and the loop runs again:
            // if the 100-wide column above had MaxWidth 80, it keeps 80 and the next pass gives
            // the other 300-80 = 220.
            const int limited = std::max(col->MinWidth, col->MaxWidth > 0 ? std::min(w, col->MaxWidth) : w);
            if (limited != w) {
                fixed[size_t(c)] = true;
                settled = false;
            }
            widths[size_t(c)] = limited;
        }
        if (settled)
            return widths;
    }
}

// Resizes made by SyncColumns itself, and sections beyond the column list, are ignored.
void TBaseDBGridEh::OnSectionResized(int logical, int, int newSize)
{
    if (syncing_ || logical >= columns_.Count())
        return;
    TColumnEh *col = columns_[logical];
    int width = newSize;
    // Fitted columns show their widths scaled to the view: the dragged size is a shown size, so
    // take the width that the fitting turns into that size (the others give way in proportion).
    const int avail = view_->viewport()->width();
    if (autoFit_ && col->Visible && avail > newSize) {
        qint64 others = 0;
        for (const TColumnEh *c : columns_)
            if (c != col && c->Visible)
                others += std::max(c->Width, c->MinWidth);
        if (others > 0)
            width = int(qint64(newSize) * others / (avail - newSize));
    }
    // The stored width is clamped to MinWidth and, when set, to MaxWidth.
    col->Width = std::max(width, col->MinWidth);
    if (col->MaxWidth > 0)
        col->Width = std::min(col->Width, col->MaxWidth);
    // The relayout is put off to the event loop instead of resizing sections while the header is
    // still reporting this resize.
    QTimer::singleShot(0, this, [this] { SyncColumns(); });
}

QList<int> TBaseDBGridEh::ShownColumns() const
{
    QList<int> out;
    const int n = columns_.Count();
    // Visible columns come out in the title header's display order, as logical indexes.
    for (int v = 0; v < title_->count(); ++v) {
        const int logical = title_->logicalIndex(v);
        if (logical >= 0 && logical < n && columns_[logical]->Visible)
            out.append(logical);
    }
    // Columns the view does not know yet (added since it was last laid out) follow in order.
    for (int c = title_->count(); c < n; ++c)
        if (columns_[c]->Visible)
            out.append(c);
    return out;
}

int TBaseDBGridEh::DisplayWidth(int column) const
{
    return title_->sectionSize(column);
}

void TBaseDBGridEh::SetOptions(TDBGridOptions options)
{
    options_ = options;
    view_->SetFooterHeight(view_->FooterHeight());
    LayoutChanged();
}

void TBaseDBGridEh::SetOptionsEh(TDBGridEhOptions options)
{
    optionsEh_ = options;
    title_->setSectionsMovable(options.Contains(dghColumnMove));
    LayoutChanged();
}

void TBaseDBGridEh::SetColor(const QColor &c)
{
    color_ = c;
    view_->viewport()->update();
}

QColor TBaseDBGridEh::TitleColor() const
{
    return palette().color(QPalette::Button);
}

void TBaseDBGridEh::SetRowHeight(int h)
{
    rowHeight_ = h;
    SyncRowHeight();
}

void TBaseDBGridEh::SetRowLines(int lines)
{
    // Negative line counts become 0, which switches back to the plain row height.
    rowLines_ = std::max(0, lines);
    SyncRowHeight();
}

void TBaseDBGridEh::SyncRowHeight()
{
    // A line count above zero wins over rowHeight_: 2 lines with a 15-pixel font give 2*15+4 = 34
    // pixels.
    int h = rowLines_ > 0 ? rowLines_ * fontMetrics().height() + 4 : rowHeight_;
    h = std::max(h, 1);
    // The flag is set only while the indicator header and the frozen view take the new default
    // height.
    syncingRowHeight_ = true;
    indicator_->setDefaultSectionSize(h);
    view_->Frozen()->verticalHeader()->setDefaultSectionSize(h);
    syncingRowHeight_ = false;
}

void TBaseDBGridEh::SetMultiTitle(bool on)
{
    TitleParams.MultiTitle = on;
    LayoutChanged();
}

int TBaseDBGridEh::TitleHeightFor(int levels) const
{
    // A fixed TitleHeight above zero wins over the computed one.
    if (TitleHeight > 0)
        return TitleHeight;
    const int line = fontMetrics().height();
    const int oneLevel = std::max({1, TitleParams.RowLines, TitleLines}) * line + 6;
    // The larger of one level holding the most title lines and levels lines of font plus 6:
    // 15-pixel font, TitleLines 2, 3 levels gives max(2*15+6, 3*21) = 63.
    return std::max(oneLevel, levels * (line + 6));
}

void TBaseDBGridEh::SetFrozenCols(int n)
{
    // Negative counts are taken as 0.
    frozenCols_ = std::max(0, n);
    LayoutChanged();
}

void TBaseDBGridEh::SetAutoFitColWidths(bool on)
{
    autoFit_ = on;
    LayoutChanged();
}

void TBaseDBGridEh::SetFooterRowCount(int n)
{
    footerRows_ = std::max(0, n);
    LayoutChanged();
}

QString TBaseDBGridEh::FooterText(int column) const
{
    if (column < 0 || column >= columns_.Count())
        return {};
    const TColumnEh *col = columns_[column];
    switch (col->Footer.ValueType) {
    case fvtStaticText: return col->Footer.Value;
    // Footer values other than text, count and sum show nothing.
    case fvtCount: return QString::number(RowCount());
    case fvtSum: {
        // Sums show only while the sum list and the data link are both active.
        if (!SumList.Active || !link_->Active())
            return {};
        // A change of data empties the whole cache at the first sum asked after it, so every sum
        // is walked again once.
        if (sumsDirty_) {
            sums_.clear();
            sumsDirty_ = false;
        }
        // Keys are lower-cased, so field names differing only in case share one cached sum.
        const QString field = FooterSumField(col).toLower();
        if (!sums_.contains(field))
            CacheFooterSums(field);
        return gridpack::FormatValue(col->Footer.DisplayFormat, sums_.value(field));
    }
    default: return {};
    }
}

QString TBaseDBGridEh::FooterSumField(const TColumnEh *col)
{
    return col->Footer.FieldName.isEmpty() ? col->FieldName : col->Footer.FieldName;
}

void TBaseDBGridEh::CacheFooterSums(const QString &field) const
{
    // Every sum the footer shows comes from one walk over the records, once per change of the
    // data: a form with a sum under each figure column does not walk them once per column.
    QStringList fields{field};
    // Gathers every other sum footer's field not yet cached, each once, so one Sums call fills
    // them all.
    for (int c = 0; c < columns_.Count(); ++c) {
        const QString other = FooterSumField(columns_[c]).toLower();
        if (columns_[c]->Footer.ValueType == fvtSum && !sums_.contains(other) && !fields.contains(other))
            fields.append(other);
    }
    const QList<QVariant> values = link_->Sums(fields);
    // Values are paired with fields by position, so Sums must return one value per field, in
    // order.
    for (qsizetype i = 0; i < fields.size(); ++i)
        sums_.insert(fields[i], values[i]);
}

bool TBaseDBGridEh::ShowsRecNo() const
{
    // Record numbers need both the option and a step above zero.
    return optionsEh_.Contains(dghShowRecNo) && IndicatorParams.RecNoShowStep > 0;
}

// ---- layout file -------------------------------------------------------------------------------------

void TBaseDBGridEh::SaveGridLayoutIni(const QString &fileName, const QString &section, bool deleteSection)
{
    gridpack::GridLayout layout;
    // Only the row height and each column's field name, width and visibility are written, in list
    // order.
    layout.rowHeight = rowHeight_;
    for (TColumnEh *c : columns_)
        layout.columns.append({c->FieldName, c->Width, c->Visible});
    gridpack::WriteGridLayout(fileName, section, layout, deleteSection);
}

bool TBaseDBGridEh::RestoreGridLayoutIni(const QString &fileName, const QString &section, TDBGridEhRestoreParams params)
{
    gridpack::GridLayout layout;
    // An unreadable layout leaves the grid as it is and returns false.
    if (!gridpack::ReadGridLayout(fileName, section, layout))
        return false;
    // The lock gathers all column changes into the single relayout that EndUpdate runs.
    BeginUpdate();
    for (int i = 0; i < layout.columns.size(); ++i) {
        const gridpack::ColumnLayout &stored = layout.columns.at(i);
        // Stored columns are matched case-insensitively by field name; one without a field name
        // matches only the column at the same position that also has none, and unmatched entries
        // are skipped.
        TColumnEh *col = stored.fieldName.isEmpty()
                             ? (i < columns_.Count() && columns_[i]->FieldName.isEmpty() ? columns_[i] : nullptr)
                             : columns_.FindColumnByName(stored.fieldName);
        if (!col)
            continue;
        // A stored width of zero or less keeps the column's current width.
        if (params.Contains(grpColWidthsEh) && stored.width > 0)
            col->Width = stored.width;
        if (params.Contains(grpColVisibleEh))
            col->Visible = stored.visible;
    }
    // A row height that is no number is no row height: the grid keeps the one it has.
    if (params.Contains(grpRowHeightEh) && layout.rowHeight)
        SetRowHeight(*layout.rowHeight);
    EndUpdate();
    return true;
}
