#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/DisplayFormatEh.h"
#include "platform/gridpack/GridDelegateEh.h"
#include "platform/gridpack/GridExtraPanelEh.h"
#include "platform/gridpack/GridFooterEh.h"
#include "platform/gridpack/GridLayoutIniEh.h"
#include "platform/gridpack/GridModelEh.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/IndicatorHeaderEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TBaseDBGridEh::TBaseDBGridEh(QWidget *parent) : QWidget(parent), link_(new GridDataLinkEh(this)), columns_(this)
{
    model_ = new GridModelEh(this, link_);
    view_ = new GridViewEh(this);
    title_ = new TitleHeaderEh(this, view_);
    view_->setHorizontalHeader(title_);
    indicator_ = new IndicatorHeaderEh(this, view_);
    view_->setVerticalHeader(indicator_);
    view_->setModel(model_);
    view_->setShowGrid(false);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(true);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *delegate = new GridDelegateEh(this);
    view_->setItemDelegate(delegate);
    QTableView *frozen = view_->Frozen();
    frozen->setModel(model_);
    frozen->setSelectionModel(view_->selectionModel());
    frozen->setItemDelegate(delegate);
    frozen->viewport()->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    selection_ = new GridSelectionEh(this);

    title_->setSectionResizeMode(QHeaderView::Interactive);
    title_->setMinimumSectionSize(4);
    view_->FrozenTitle()->setMinimumSectionSize(4);
    indicator_->setMinimumSectionSize(1);
    frozen->verticalHeader()->setMinimumSectionSize(1);
    frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    extra_ = new GridExtraPanelEh(this);
    view_->addScrollBarWidget(extra_, Qt::AlignLeft);
    extra_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    options_ = {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    color_ = palette().color(QPalette::Base);
    rowHeight_ = fontMetrics().height() + 5;

    connect(link_, &GridDataLinkEh::ActiveChanged, this, &TBaseDBGridEh::OnActiveChanged);
    connect(link_, &GridDataLinkEh::DataReset, this, &TBaseDBGridEh::OnDataReset);
    connect(link_, &GridDataLinkEh::RowChanged, this, [this](int row) {
        sumsDirty_ = true;
        model_->RowChanged(row);
        view_->Footer()->update();
    });
    connect(link_, &GridDataLinkEh::CurrentChanged, this, &TBaseDBGridEh::OnCurrentChanged);
    connect(link_, &GridDataLinkEh::StateChanged, this, [this] { view_->viewport()->update(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid())
            OnViewCurrentChanged(cur.row(), cur.column());
    });
    connect(title_, &TitleHeaderEh::TitleClicked, this, &TBaseDBGridEh::OnTitleClicked);
    connect(view_->FrozenTitle(), &TitleHeaderEh::TitleClicked, this, &TBaseDBGridEh::OnTitleClicked);
    connect(title_, &QHeaderView::sectionResized, this, &TBaseDBGridEh::OnSectionResized);
    connect(view_->FrozenTitle(), &QHeaderView::sectionResized, this, &TBaseDBGridEh::OnSectionResized);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, view_->Footer(), qOverload<>(&QWidget::update));
    // A row line dragged in the indicator sizes every row, as the grid has one row height.
    connect(indicator_, &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
        if (!syncingRowHeight_ && rowLines_ == 0 && newSize != rowHeight_ && newSize > 0)
            SetRowHeight(newSize);
    });
    SyncRowHeight();
}

TBaseDBGridEh::~TBaseDBGridEh()
{
    destroying_ = true;
    link_->SetDataSource(nullptr);
    link_->disconnect(this);
    // The views ask the grid for sizes and colours while they go: let them go while it is whole.
    delete view_;
    view_ = nullptr;
    extra_ = nullptr;
}

// ---- data ------------------------------------------------------------------------------------

TDataSource *TBaseDBGridEh::DataSource() const
{
    return link_->DataSource();
}

void TBaseDBGridEh::SetDataSource(TDataSource *source)
{
    link_->SetDataSource(source);
}

TDataSet *TBaseDBGridEh::DataSet() const
{
    return link_->DataSet();
}

void TBaseDBGridEh::LinkActivating(bool) {}

void TBaseDBGridEh::LinkActive(bool) {}

void TBaseDBGridEh::OnActiveChanged(bool active)
{
    if (destroying_)
        return;
    LinkActivating(active);
    if (active && (columns_.Count() == 0 || columns_.IsDefault()))
        MakeDefaultColumns();
    sumsDirty_ = true;
    ClearSelection();
    model_->Reset();
    SyncColumns();
    OnCurrentChanged(link_->CurrentRow());
    LinkActive(active);
}

void TBaseDBGridEh::MakeDefaultColumns()
{
    // A grid without columns of its own shows every field of its dataset.
    BeginUpdate();
    columns_.Clear();
    for (const QString &name : link_->VisibleFieldNames()) {
        TColumnEh *c = columns_.Add();
        c->FieldName = name;
        c->Width = std::max(64, fontMetrics().horizontalAdvance(c->TitleCaption()) + 12);
    }
    columns_.SetDefault(true);
    EndUpdate();
}

void TBaseDBGridEh::OnDataReset()
{
    if (destroying_)
        return;
    sumsDirty_ = true;
    selection_->DataReset();
    const bool oldSync = syncing_;
    syncing_ = true;
    model_->Reset();
    syncing_ = oldSync;
    SyncColumns();
    OnCurrentChanged(link_->CurrentRow());
}

void TBaseDBGridEh::OnCurrentChanged(int row)
{
    if (syncing_ || destroying_)
        return;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        const int col = std::clamp(selectedIndex_, 0, std::max(0, model_->columnCount() - 1));
        const QModelIndex idx = model_->index(row, col);
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        if (view_->isVisible())
            view_->scrollTo(idx, QAbstractItemView::EnsureVisible);
    } else {
        view_->selectionModel()->clearCurrentIndex();
    }
    syncing_ = false;
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
    indicator_->viewport()->update();
}

void TBaseDBGridEh::OnViewCurrentChanged(int row, int column)
{
    selectedIndex_ = column;
    if (syncing_)
        return;
    if (row != link_->CurrentRow()) {
        syncing_ = true;
        link_->SetCurrentRow(row);
        syncing_ = false;
        // The dataset may refuse the move (a record that cannot be posted): show where it stands.
        if (link_->CurrentRow() != row)
            QTimer::singleShot(0, this, [this] { OnCurrentChanged(link_->CurrentRow()); });
    }
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
    indicator_->viewport()->update();
}

// ---- columns and layout -----------------------------------------------------------------------

void TBaseDBGridEh::BeginUpdate()
{
    ++updateLock_;
}

void TBaseDBGridEh::EndUpdate()
{
    if (updateLock_ > 0 && --updateLock_ == 0)
        LayoutChanged();
}

void TBaseDBGridEh::LayoutChanged()
{
    if (updateLock_ > 0 || destroying_)
        return;
    if (model_->columnCount() != columns_.Count())
        model_->Reset();
    SyncColumns();
}

void TBaseDBGridEh::SyncColumns()
{
    if (updateLock_ > 0 || destroying_)
        return;
    const bool oldSync = syncing_;
    syncing_ = true;
    QTableView *frozen = view_->Frozen();
    const int n = std::min(columns_.Count(), model_->columnCount());
    for (int c = 0; c < n; ++c) {
        const TColumnEh *col = columns_[c];
        view_->setColumnHidden(c, !col->Visible);
        frozen->setColumnHidden(c, !col->Visible || title_->visualIndex(c) >= frozenCols_);
    }
    // Widths: the columns' own, or fitted to the view's width.
    const std::vector<int> fitted = autoFit_ ? FittedWidths(n, view_->viewport()->width()) : std::vector<int>();
    for (int c = 0; c < n; ++c) {
        const TColumnEh *col = columns_[c];
        int w = fitted.empty() ? std::max(col->Width, col->MinWidth) : fitted[size_t(c)];
        w = std::max(w, 4);
        if (title_->sectionSize(c) != w)
            title_->resizeSection(c, w);
        if (view_->FrozenTitle()->sectionSize(c) != w)
            view_->FrozenTitle()->resizeSection(c, w);
    }
    view_->setHorizontalScrollBarPolicy(autoFit_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ApplyPanels();
    title_->setVisible(options_.Contains(dgTitles));
    const auto resize = options_.Contains(dgColumnResize) || optionsEh_.Contains(dghColumnResize)
                            ? QHeaderView::Interactive
                            : QHeaderView::Fixed;
    title_->setSectionResizeMode(resize);
    view_->FrozenTitle()->setSectionResizeMode(resize);
    indicator_->setVisible(options_.Contains(dgIndicator));
    title_->InvalidateTitles();
    view_->FrozenTitle()->InvalidateTitles();
    view_->SetFooterHeight(footerRows_ > 0 ? footerRows_ * (fontMetrics().height() + 6) : 0);
    view_->SetFrozenCount(frozenCols_);
    view_->PlaceParts();
    syncing_ = oldSync;
    view_->viewport()->update();
    view_->Footer()->update();
}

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
        int room = avail;
        qint64 total = 0;
        int last = -1;
        for (int c = 0; c < n; ++c) {
            if (fixed[size_t(c)]) {
                if (columns_[c]->Visible)
                    room -= widths[size_t(c)];
            } else {
                total += std::max(1, std::max(columns_[c]->Width, columns_[c]->MinWidth));
                last = c;
            }
        }
        if (last < 0)
            return widths;
        bool settled = true;
        int used = 0;
        for (int c = 0; c < n; ++c) {
            if (fixed[size_t(c)])
                continue;
            const TColumnEh *col = columns_[c];
            const int base = std::max(1, std::max(col->Width, col->MinWidth));
            int w = c == last ? room - used : int(qint64(base) * std::max(room, 0) / total);
            used += w;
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
    col->Width = std::max(width, col->MinWidth);
    if (col->MaxWidth > 0)
        col->Width = std::min(col->Width, col->MaxWidth);
    QTimer::singleShot(0, this, [this] { SyncColumns(); });
}

QList<int> TBaseDBGridEh::ShownColumns() const
{
    QList<int> out;
    const int n = columns_.Count();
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
    rowLines_ = std::max(0, lines);
    SyncRowHeight();
}

void TBaseDBGridEh::SyncRowHeight()
{
    int h = rowLines_ > 0 ? rowLines_ * fontMetrics().height() + 4 : rowHeight_;
    h = std::max(h, 1);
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
    if (TitleHeight > 0)
        return TitleHeight;
    const int line = fontMetrics().height();
    const int oneLevel = std::max({1, TitleParams.RowLines, TitleLines}) * line + 6;
    return std::max(oneLevel, levels * (line + 6));
}

void TBaseDBGridEh::SetFrozenCols(int n)
{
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
    case fvtCount: return QString::number(RowCount());
    case fvtSum: {
        if (!SumList.Active || !link_->Active())
            return {};
        if (sumsDirty_) {
            sums_.clear();
            sumsDirty_ = false;
        }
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
    for (int c = 0; c < columns_.Count(); ++c) {
        const QString other = FooterSumField(columns_[c]).toLower();
        if (columns_[c]->Footer.ValueType == fvtSum && !sums_.contains(other) && !fields.contains(other))
            fields.append(other);
    }
    const QList<QVariant> values = link_->Sums(fields);
    for (qsizetype i = 0; i < fields.size(); ++i)
        sums_.insert(fields[i], values[i]);
}

bool TBaseDBGridEh::ShowsRecNo() const
{
    return optionsEh_.Contains(dghShowRecNo) && IndicatorParams.RecNoShowStep > 0;
}

// ---- panels and search -------------------------------------------------------------------------

void TBaseDBGridEh::ApplyPanels()
{
    const bool nav = HorzScrollBar.ExtraPanel.Visible;
    const bool search = SearchPanel.Enabled;
    extra_->Apply(nav, HorzScrollBar.ExtraPanel.NavigatorButtons, search);
    selection_->ShowInfo(nav && HorzScrollBar.ExtraPanel.VisibleItems.Contains(gsbiSelAggregationInfoEh));
    const bool any = nav || search;
    extra_->setVisible(any);
    // The panel shares the scroll bar's strip: the strip takes the height its search box needs.
    QScrollBar *bar = view_->horizontalScrollBar();
    if (any) {
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        bar->setFixedHeight(
            std::max(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent), extra_->sizeHint().height()));
    } else {
        bar->setMinimumHeight(0);
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

QString TBaseDBGridEh::SearchText() const
{
    return extra_->SearchEdit()->text();
}

void TBaseDBGridEh::SetSearchText(const QString &text)
{
    if (extra_->SearchEdit()->text() != text) {
        extra_->SearchEdit()->setText(text); // comes back here through textChanged
        return;
    }
    highlight_ = text;
    if (!text.isEmpty()) {
        bool hit = false;
        const int row = Row();
        for (int c = 0; row >= 0 && c < columns_.Count() && !hit; ++c)
            hit = columns_[c]->Visible && CellText(row, c).contains(text, Qt::CaseInsensitive);
        if (!hit)
            FindNext(true);
    }
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
}

QString TBaseDBGridEh::SearchHighlightText() const
{
    return highlight_;
}

bool TBaseDBGridEh::FindNext(bool forward)
{
    const QString text = SearchText();
    if (text.isEmpty() || RowCount() == 0)
        return false;
    const TLocateTextOptionsEh options{ltoCaseInsensitiveEh, ltoAllFieldsEh, ltoMatchFormatEh};
    const auto locate = [&](TLocateTextDirectionEh direction) {
        return LocateText(this, {}, text, options, direction, ltmAnyPartEh, lttInExpandedNodesEh, 0);
    };
    if (locate(forward ? ltdDownEh : ltdUpEh))
        return true;
    if (forward)
        return locate(ltdAllEh); // round the end: from the first row
    // Round the start: the last row, then upwards from it.
    const int last = RowCount() - 1;
    for (int c = 0; c < columns_.Count(); ++c) {
        if (columns_[c]->Visible && CellText(last, c).contains(text, Qt::CaseInsensitive)) {
            GotoRow(last);
            return true;
        }
    }
    const int row = Row();
    GotoRow(last);
    if (locate(ltdUpEh))
        return true;
    GotoRow(row);
    return false;
}

// ---- rows and cells -------------------------------------------------------------------------------

int TBaseDBGridEh::Row() const
{
    return link_->Active() ? link_->CurrentRow() : -1;
}

int TBaseDBGridEh::RowCount() const
{
    return model_->rowCount();
}

void TBaseDBGridEh::GotoRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const QModelIndex idx = model_->index(row, std::clamp(selectedIndex_, 0, std::max(0, columns_.Count() - 1)));
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    if (view_->isVisible())
        view_->scrollTo(idx, QAbstractItemView::EnsureVisible);
}

void TBaseDBGridEh::SaveBookmark()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !ds->HasCurrentRecord()) {
        savedBookmark_ = TBookmark();
        return;
    }
    savedBookmark_ = ds->GetBookmark();
    savedTopOffset_ = Row() - view_->rowAt(0);
}

void TBaseDBGridEh::RestoreBookmark()
{
    TDataSet *ds = DataSet();
    if (savedBookmark_.IsEmpty() || !ds || !ds->Active() || !ds->BookmarkValid(savedBookmark_))
        return;
    ds->GotoBookmark(savedBookmark_);
    // The row goes back to its place on screen.
    const int top = std::max(0, Row() - savedTopOffset_);
    if (view_->verticalScrollBar()->maximum() >= top)
        view_->verticalScrollBar()->setValue(
            top
            * (view_->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : std::max(1, view_->rowHeight(0))));
}

void TBaseDBGridEh::SetSelectedIndex(int column)
{
    selectedIndex_ = std::max(0, column);
    OnCurrentChanged(Row());
}

TColumnEh *TBaseDBGridEh::SelectedColumn() const
{
    return selectedIndex_ < columns_.Count() ? columns_[selectedIndex_] : nullptr;
}

QString TBaseDBGridEh::CellText(int row, int column) const
{
    if (column < 0 || column >= columns_.Count() || !link_->Active())
        return {};
    const TColumnEh *col = columns_[column];
    if (col->FieldName.isEmpty())
        return {};
    if (col->KeyList.isEmpty() && col->DisplayFormat.isEmpty())
        return link_->DisplayText(row, col->FieldName);
    return col->DisplayTextFor(link_->Value(row, col->FieldName), link_->DisplayText(row, col->FieldName));
}

TColCellParamsEh TBaseDBGridEh::CellParams(int row, int column) const
{
    TColCellParamsEh params;
    params.Row = row;
    params.Text = CellText(row, column);
    params.Font = view_->font();
    params.TextColor = palette().color(QPalette::Text);
    TColumnEh *col = column < columns_.Count() ? columns_[column] : nullptr;
    params.Background = col && col->Color.isValid() ? col->Color : color_;
    if (!col)
        return params;
    params.ReadOnly = readOnly_ || col->ReadOnly;
    auto *self = const_cast<TBaseDBGridEh *>(this);
    if (OnGetCellParams)
        OnGetCellParams(self, col, params);
    if (col->OnGetCellParams)
        col->OnGetCellParams(col, false, params);
    return params;
}

int TBaseDBGridEh::CellAlignment(int column) const
{
    const TColumnEh *col = columns_[column];
    int flags = col->Layout == tlTop ? Qt::AlignTop : col->Layout == tlBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    TAlignmentEh a = col->Alignment;
    if (!col->AlignmentSet)
        a = link_->IsNumericField(col->FieldName) && col->KeyList.isEmpty() ? taRightJustify : taLeftJustify;
    flags |= a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    return flags;
}

bool TBaseDBGridEh::IsTreeColumn(int column) const
{
    if (!link_->TreeActive())
        return false;
    for (int v = 0; v < title_->count(); ++v) {
        const int logical = title_->logicalIndex(v);
        if (logical < columns_.Count() && columns_[logical]->Visible)
            return logical == column;
    }
    return false;
}

TGridCoordEh TBaseDBGridEh::MouseCoord(const QPoint &pos) const
{
    TGridCoordEh coord;
    const QPoint vp = view_->viewport()->mapFrom(this, pos);
    const int titleOffset = options_.Contains(dgTitles) ? 1 : 0;
    const int indicatorOffset = options_.Contains(dgIndicator) ? 1 : 0;
    if (vp.y() < 0) {
        if (titleOffset && vp.y() >= -title_->height())
            coord.Y = 0;
    } else {
        const int row = view_->rowAt(vp.y());
        if (row >= 0)
            coord.Y = row - view_->rowAt(0) + titleOffset;
    }
    if (vp.x() < 0) {
        if (indicatorOffset && vp.x() >= -indicator_->width())
            coord.X = 0;
    } else {
        int logical = -1;
        if (view_->FrozenCount() > 0 && vp.x() < view_->FrozenWidth())
            logical = view_->FrozenTitle()->logicalIndexAt(vp.x());
        else
            logical = title_->logicalIndexAt(vp.x());
        if (logical >= 0) {
            int visible = 0;
            for (int v = 0; v < title_->visualIndex(logical); ++v)
                if (!title_->isSectionHidden(title_->logicalIndex(v)))
                    ++visible;
            coord.X = visible + indicatorOffset;
        }
    }
    return coord;
}

QRect TBaseDBGridEh::CellRect(int row, int column) const
{
    const QModelIndex idx = model_->index(row, column);
    if (!idx.isValid())
        return {};
    const bool frozen = view_->FrozenCount() > 0 && title_->visualIndex(column) < view_->FrozenCount();
    QTableView *v = frozen ? view_->Frozen() : view_;
    const QRect r = v->visualRect(idx);
    if (r.isEmpty() || !v->viewport()->rect().intersects(r))
        return {};
    return QRect(v->viewport()->mapTo(this, r.topLeft()), r.size());
}

// ---- clicks ------------------------------------------------------------------------------------

TGridCellHitEh TBaseDBGridEh::HitAt(const QPoint &pos) const
{
    TGridCellHitEh hit;
    hit.Pos = pos;
    hit.Coord = MouseCoord(pos);
    const QPoint vp = view_->viewport()->mapFrom(this, pos);
    if (vp.x() < 0 || vp.y() < 0 || vp.x() >= view_->viewport()->width() || vp.y() >= view_->viewport()->height())
        return hit;
    const bool inFrozen = view_->FrozenCount() > 0 && vp.x() < view_->FrozenWidth();
    const int logical = inFrozen ? view_->FrozenTitle()->logicalIndexAt(vp.x()) : title_->logicalIndexAt(vp.x());
    const int row = view_->rowAt(vp.y());
    if (logical < 0 || logical >= columns_.Count() || row < 0)
        return hit;
    hit.Row = row;
    hit.Column = logical;
    hit.CellRect = CellRect(row, logical);
    hit.TreeAreaWidth = TreeAreaWidth(row, logical);
    return hit;
}

int TBaseDBGridEh::TreeAreaWidth(int row, int column) const
{
    if (!IsTreeColumn(column) || row < 0)
        return 0;
    return 3 + link_->TreeLevel(row) * GridDelegateEh::kIndent + GridDelegateEh::kButton + 3;
}

void TBaseDBGridEh::OnDoubleClicked(const QPoint &gridPos)
{
    if (OnDblClick)
        OnDblClick(this);
    if (!destroying_)
        CellDblClick(HitAt(gridPos));
}

void TBaseDBGridEh::OnCellReleased(const QPoint &gridPos)
{
    if (!destroying_)
        CellClick(HitAt(gridPos));
}

void TBaseDBGridEh::CellClick(const TGridCellHitEh &hit)
{
    if (OnCellClick && hit.Column >= 0 && hit.Row >= 0)
        OnCellClick(this, columns_[hit.Column]);
}

void TBaseDBGridEh::CellDblClick(const TGridCellHitEh &) {}

// ---- drawing -------------------------------------------------------------------------------------

void TBaseDBGridEh::DrawDataCell(QPainter *p, const QRect &r, int row, int dataCol, TColumnEh *column,
                                 TGridDrawStateEh state)
{
    const TColCellParamsEh params = CellParams(row, dataCol);
    TCellPaintEh paint;
    paint.Background = params.Background;
    paint.TextColor = params.TextColor;
    paint.Font = params.Font;
    paint.Text = params.Text;
    paint.ImageIndex = params.ImageIndex;
    const QPalette &pal = view_->palette();
    const bool currentCell = state.Current && dataCol == selectedIndex_;
    if (currentCell && (state.Focused || options_.Contains(dgAlwaysShowSelection))) {
        paint.Background = pal.color(QPalette::Highlight);
        paint.TextColor = pal.color(QPalette::HighlightedText);
    } else if (state.Selected || (state.Current && optionsEh_.Contains(dghRowHighlight))) {
        paint.Background = pal.color(QPalette::Highlight).lighter(170);
    }
    QPainter *const oldCanvas = canvas_;
    canvas_ = p;
    p->save();
    GetCellColors(row, dataCol, column, state, paint);
    p->fillRect(r, paint.Background);
    if (!DrawCellParts(p, r, row, dataCol, column, state, paint))
        DefaultDrawColumnCell(p, r, row, dataCol, column, state, paint);
    if (OnDrawColumnCell) {
        p->save();
        OnDrawColumnCell(this, r, dataCol, column, state);
        p->restore();
    }
    if (HideCellZero(row, dataCol, column))
        p->fillRect(r, paint.Background);
    p->setPen(pal.color(QPalette::Midlight).darker(115));
    if (options_.Contains(dgColLines))
        p->drawLine(r.topRight(), r.bottomRight());
    if (options_.Contains(dgRowLines))
        p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
    canvas_ = oldCanvas;
}

QString TBaseDBGridEh::FittedCellText(const QFontMetrics &fm, const QRect &content, int column, const QString &text,
                                      bool &wrap) const
{
    wrap = false;
    if (fm.horizontalAdvance(text) <= content.width())
        return text;
    const TColumnEh *col = column >= 0 && column < columns_.Count() ? columns_[column] : nullptr;
    // Wrapped lines where they fit the cell, in width and in height.
    if (col && col->WordWrap) {
        const QRect needed = fm.boundingRect(content, int(Qt::AlignLeft | Qt::TextWordWrap), text);
        if (needed.height() <= content.height() && needed.width() <= content.width()) {
            wrap = true;
            return text;
        }
    }
    // A number that does not fit is never cut to look like another number.
    if (col && col->KeyList.isEmpty() && link_->IsNumericField(col->FieldName))
        return HashFill(fm, content.width());
    return fm.elidedText(text, Qt::ElideRight, content.width());
}

QString TBaseDBGridEh::HashFill(const QFontMetrics &fm, int width)
{
    const int hash = std::max(1, fm.horizontalAdvance(u'#'));
    return QString(std::max(1, width / hash), u'#');
}

QString TBaseDBGridEh::FooterShownText(int column) const
{
    if (column < 0 || column >= columns_.Count())
        return {};
    const QFontMetrics fm(view_->Footer()->font());
    const int width = title_->sectionSize(column) - 2 * FooterTextMargin;
    QString text;
    try {
        text = FooterText(column);
    } catch (const std::exception &) {
        // Painting never raises: a sum that cannot be had shows as such.
        return HashFill(fm, width);
    }
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const TColumnEh *col = columns_[column];
    const TFooterValueTypeEh type = col->Footer.ValueType;
    const bool number = type == fvtSum || type == fvtAvg || type == fvtCount
                        || (type == fvtFieldValue && link_->IsNumericField(col->FieldName));
    // A sum too wide for its cell reads as another sum if cut: it shows as the data cells do.
    return number ? HashFill(fm, width) : fm.elidedText(text, Qt::ElideRight, width);
}

void TBaseDBGridEh::GetCellColors(int, int, TColumnEh *, TGridDrawStateEh, TCellPaintEh &) {}

bool TBaseDBGridEh::DrawCellParts(QPainter *, const QRect &, int, int, TColumnEh *, TGridDrawStateEh,
                                  const TCellPaintEh &)
{
    return false;
}

bool TBaseDBGridEh::HideCellZero(int, int, TColumnEh *)
{
    return false;
}

bool TBaseDBGridEh::DrawTitleCell(QPainter *, const QRect &, int, TColumnEh *, const QString &)
{
    return false;
}

void TBaseDBGridEh::DefaultDrawColumnCell(QPainter *p, const QRect &r, int row, int dataCol, TColumnEh *column,
                                          TGridDrawStateEh state, const TCellPaintEh &paint)
{
    const QPalette &pal = view_->palette();
    QString text = paint.Text;
    QRect content = r.adjusted(2, 1, -2, -1);
    if (IsTreeColumn(dataCol)) {
        const int level = link_->TreeLevel(row);
        if (link_->HasChildren(row)) {
            const QRect box = GridDelegateEh::TreeButtonRect(r, level);
            p->setPen(pal.color(QPalette::Mid));
            p->setBrush(pal.color(QPalette::Base));
            p->drawRect(box);
            p->setPen(pal.color(QPalette::Text));
            const int cy = box.center().y();
            p->drawLine(box.left() + 2, cy, box.right() - 2, cy);
            if (!link_->Expanded(row))
                p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        }
        content.setLeft(r.left() + TreeAreaWidth(row, dataCol));
    }
    if (paint.ImageIndex >= 0 && column->ImageList) {
        const QPixmap pix = column->ImageList(paint.ImageIndex);
        if (!pix.isNull()) {
            const QSize s = pix.deviceIndependentSize().toSize();
            p->drawPixmap(QPoint(content.left(), content.center().y() - s.height() / 2), pix);
            content.setLeft(content.left() + s.width() + 3);
        }
        if (!column->ShowImageAndText)
            text.clear();
    }

    const QString hit = SearchHighlightText();
    const bool currentCell = state.Current && dataCol == selectedIndex_;
    if (!hit.isEmpty() && text.contains(hit, Qt::CaseInsensitive) && !currentCell)
        p->fillRect(content, QColor(255, 240, 120));

    p->setFont(paint.Font);
    p->setPen(paint.TextColor);
    int flags = CellAlignment(dataCol);
    bool wrap = false;
    const QString shown = FittedCellText(p->fontMetrics(), content, dataCol, text, wrap);
    if (wrap)
        flags |= Qt::TextWordWrap;
    p->drawText(content, flags, shown);
}

// ---- selection ----------------------------------------------------------------------------------

bool TBaseDBGridEh::IsRowSelected(int row) const
{
    return selection_->SelectionType() == gstRecordBookmarks && selection_->IsRowListed(row);
}

QList<int> TBaseDBGridEh::SelectedRows() const
{
    QList<int> rows = selection_->SelectionType() == gstRecordBookmarks ? selection_->Rows() : QList<int>();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TBaseDBGridEh::ClearSelection()
{
    selection_->Clear();
}

TDBGridEhSelectionType TBaseDBGridEh::SelectionType() const
{
    return selection_->SelectionType();
}

bool TBaseDBGridEh::IsCellSelected(int row, int column) const
{
    return selection_->Contains(row, column);
}

bool TBaseDBGridEh::CopyToClipboard(bool all)
{
    return CanCopy() && selection_->CopyToClipboard(all);
}

void TBaseDBGridEh::SelectionChangedStep()
{
    if (destroying_ || !view_)
        return;
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
    SelectionChanged();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

bool TBaseDBGridEh::ColumnsOutOfStep() const
{
    if (model_->columnCount() != columns_.Count())
        return true;
    for (int c = 0; c < columns_.Count(); ++c) {
        const TColumnEh *col = columns_[c];
        if (view_->isColumnHidden(c) == col->Visible)
            return true;
        if (!autoFit_ && col->Visible && title_->sectionSize(c) != std::max({col->Width, col->MinWidth, 4}))
            return true;
    }
    return false;
}

bool TBaseDBGridEh::eventFilter(QObject *watched, QEvent *e)
{
    // The views send events while they go: they are no views by then.
    if (destroying_ || !view_)
        return QWidget::eventFilter(watched, e);
    // Columns are plain settings a form may change at any time: a paint that finds them out
    // of step with the view brings the view along (a few columns, no rows involved).
    if (e->type() == QEvent::Paint && watched == view_->viewport() && !syncing_ && updateLock_ == 0
        && ColumnsOutOfStep())
        QTimer::singleShot(0, this, [this] { LayoutChanged(); });
    const bool dataViewport = watched == view_->viewport() || watched == view_->Frozen()->viewport();
    // Only the left button picks a cell: the grid has no menu, and a right or middle click
    // must not move the member off the record chosen.
    if (dataViewport
        && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick
            || e->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent *>(e)->button() != Qt::LeftButton)
        return true;
    if (dataViewport && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        auto *vp = static_cast<QWidget *>(watched);
        const QPoint pos = vp->mapTo(this, static_cast<QMouseEvent *>(e)->position().toPoint());
        // After the views have moved the current cell.
        QTimer::singleShot(0, this, [this, pos] { OnCellReleased(pos); });
    }
    if (e->type() == QEvent::MouseButtonPress && options_.Contains(dgMultiSelect) && dataViewport) {
        auto *me = static_cast<QMouseEvent *>(e);
        const int row = view_->rowAt(me->position().toPoint().y());
        if (me->button() == Qt::LeftButton && row >= 0) {
            if (me->modifiers() & Qt::ControlModifier) {
                selection_->ToggleRow(row);
            } else if ((me->modifiers() & Qt::ShiftModifier) && !options_.Contains(dgRowSelect) && Row() >= 0) {
                auto *vp = static_cast<QWidget *>(watched);
                const TGridCellHitEh hit = HitAt(vp->mapTo(this, me->position().toPoint()));
                if (hit.Column >= 0)
                    selection_->SelectRectangle(Row(), selectedIndex_, row, hit.Column);
            }
        }
    }
    if (watched == view_ && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->matches(QKeySequence::SelectAll) && EditActions.Contains(geaSelectAllEh)
            && options_.Contains(dgMultiSelect)) {
            selection_->SelectAll();
            return true;
        }
        if (ke->matches(QKeySequence::Copy) && CanCopy()) {
            CopyToClipboard(false);
            return true;
        }
    }
    if (watched == view_ && e->type() == QEvent::KeyRelease && !destroying_)
        KeyUp(static_cast<QKeyEvent *>(e));
    return QWidget::eventFilter(watched, e);
}

// ---- sorting ---------------------------------------------------------------------------------------

void TBaseDBGridEh::OnTitleClicked(int logical, Qt::KeyboardModifiers mods)
{
    if (logical < 0 || logical >= columns_.Count())
        return;
    TColumnEh *col = columns_[logical];
    if (!col->Title.TitleButton)
        return;
    if (optionsEh_.Contains(dghAutoSortMarking) && !col->FieldName.isEmpty() && link_->Active()) {
        const bool multi = optionsEh_.Contains(dghMultiSortMarking) && (mods & Qt::ControlModifier);
        // Up marker: ascending, down marker: descending; a first click sorts ascending.
        const TSortMarkerEh next = col->Title.SortMarker == smUpEh ? smDownEh : smUpEh;
        int maxIndex = 0;
        for (TColumnEh *c : columns_) {
            if (c == col)
                continue;
            if (!multi) {
                c->Title.SortMarker = smNoneEh;
                c->Title.SortIndex = 0;
            }
            maxIndex = std::max(maxIndex, c->Title.SortIndex);
        }
        if (col->Title.SortMarker == smNoneEh || !multi)
            col->Title.SortIndex = multi ? maxIndex + 1 : 1;
        col->Title.SortMarker = next;
        DefaultApplySorting();
        title_->viewport()->update();
        view_->FrozenTitle()->viewport()->update();
    }
    if (OnTitleBtnClick)
        OnTitleBtnClick(this, col);
}

void TBaseDBGridEh::DefaultApplySorting()
{
    if (SortLocal)
        ApplySortMarkers();
}

void TBaseDBGridEh::ApplySortMarkers()
{
    QList<const TColumnEh *> sorted;
    for (TColumnEh *c : columns_)
        if (c->Title.SortMarker != smNoneEh && !c->FieldName.isEmpty())
            sorted.append(c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TColumnEh *a, const TColumnEh *b) { return a->Title.SortIndex < b->Title.SortIndex; });
    QList<QPair<QString, bool>> order;
    for (const TColumnEh *c : sorted)
        order.append({c->FieldName, c->Title.SortMarker == smDownEh});
    link_->SortBy(order);
    sortedLocally_ = !order.isEmpty();
}

void TBaseDBGridEh::ClearSortMarkers()
{
    for (TColumnEh *c : columns_) {
        c->Title.SortMarker = smNoneEh;
        c->Title.SortIndex = 0;
    }
    // Markers and order agree: a local sort the grid made goes with its markers.
    if (sortedLocally_ && link_->Active()) {
        link_->SortBy({});
        sortedLocally_ = false;
    }
    title_->viewport()->update();
    view_->FrozenTitle()->viewport()->update();
}

// ---- layout file -------------------------------------------------------------------------------------

void TBaseDBGridEh::SaveGridLayoutIni(const QString &fileName, const QString &section, bool deleteSection)
{
    gridpack::GridLayout layout;
    layout.rowHeight = rowHeight_;
    for (TColumnEh *c : columns_)
        layout.columns.append({c->FieldName, c->Width, c->Visible});
    gridpack::WriteGridLayout(fileName, section, layout, deleteSection);
}

bool TBaseDBGridEh::RestoreGridLayoutIni(const QString &fileName, const QString &section, TDBGridEhRestoreParams params)
{
    gridpack::GridLayout layout;
    if (!gridpack::ReadGridLayout(fileName, section, layout))
        return false;
    BeginUpdate();
    for (int i = 0; i < layout.columns.size(); ++i) {
        const gridpack::ColumnLayout &stored = layout.columns.at(i);
        TColumnEh *col = stored.fieldName.isEmpty()
                             ? (i < columns_.Count() && columns_[i]->FieldName.isEmpty() ? columns_[i] : nullptr)
                             : columns_.FindColumnByName(stored.fieldName);
        if (!col)
            continue;
        if (params.Contains(grpColWidthsEh) && stored.width > 0)
            col->Width = stored.width;
        if (params.Contains(grpColVisibleEh))
            col->Visible = stored.visible;
    }
    if (params.Contains(grpRowHeightEh))
        SetRowHeight(layout.rowHeight);
    EndUpdate();
    return true;
}

// ---- views and life cycle -------------------------------------------------------------------------------

QTableView *TBaseDBGridEh::View() const
{
    return view_;
}

QTableView *TBaseDBGridEh::FrozenView() const
{
    return view_->Frozen();
}

QWidget *TBaseDBGridEh::FooterWidget() const
{
    return view_->Footer();
}

QWidget *TBaseDBGridEh::ExtraPanel() const
{
    return extra_;
}

void TBaseDBGridEh::FinishLoading()
{
    if (loaded_)
        return;
    loaded_ = true;
    Loaded();
}

bool TBaseDBGridEh::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
        if (!windowCreated_ && !destroying_) {
            windowCreated_ = true;
            BeginUpdate();
            CreateWnd();
            EndUpdate();
            LayoutChanged();
        }
        break;
    case QEvent::ParentChange:
        windowCreated_ = false; // a new parent means a new window
        break;
    default: break;
    }
    return QWidget::event(e);
}

void TBaseDBGridEh::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (autoFit_)
        QTimer::singleShot(0, this, [this] { SyncColumns(); });
}
