// The grid pack's data grid: construction, the data link, the search panel, the views and the life cycle.
// Its other concerns are in TBaseDBGridEh_*.cpp (see TBaseDBGridEh.h).
#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/GridDelegateEh.h"
#include "platform/gridpack/GridExtraPanelEh.h"
#include "platform/gridpack/GridFooterEh.h"
#include "platform/gridpack/GridModelEh.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/IndicatorHeaderEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// The model exists before the view and the headers are set before the model, so each header sees
// the model from the start.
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
    // The view keeps no selection of its own; its selection model still carries the current cell.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(true);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *delegate = new GridDelegateEh(this);
    view_->setItemDelegate(delegate);
    QTableView *frozen = view_->Frozen();
    frozen->setModel(model_);
    // The overlay shares the model, the selection model and the delegate, so both show the same
    // current cell and paint alike.
    frozen->setSelectionModel(view_->selectionModel());
    frozen->setItemDelegate(delegate);
    // The grid filters the events of both viewports and of the view itself.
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
    // The extra panel sits in the horizontal scroll bar's strip and stays hidden until ApplyPanels
    // shows it.
    view_->addScrollBarWidget(extra_, Qt::AlignLeft);
    extra_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    options_ = {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    color_ = palette().color(QPalette::Base);
    // E.g. a 16 px font line gives 21 px rows.
    rowHeight_ = fontMetrics().height() + 5;

    connect(link_, &GridDataLinkEh::ActiveChanged, this, &TBaseDBGridEh::OnActiveChanged);
    connect(link_, &GridDataLinkEh::DataReset, this, &TBaseDBGridEh::OnDataReset);
    // A changed row invalidates the footer sums and repaints only that row and the footer.
    connect(link_, &GridDataLinkEh::RowChanged, this, [this](int row) {
        sumsDirty_ = true;
        model_->RowChanged(row);
        view_->Footer()->update();
    });
    connect(link_, &GridDataLinkEh::CurrentChanged, this, &TBaseDBGridEh::OnCurrentChanged);
    connect(link_, &GridDataLinkEh::StateChanged, this, [this] { view_->viewport()->update(); });
    // The view reports its current cell back to the grid; an invalid index is ignored.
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
        // syncingRowHeight_ keeps the grid from reacting to its own resizing of the sections, and
        // rows sized by text lines are never taken from a drag.
        if (!syncingRowHeight_ && rowLines_ == 0 && newSize != rowHeight_ && newSize > 0)
            SetRowHeight(newSize);
    });
    // Gives every indicator section the initial height.
    SyncRowHeight();
}

TBaseDBGridEh::~TBaseDBGridEh()
{
    // With destroying_ set, activation, reset and current-row handlers return at once; the source
    // is then detached and the link silenced.
    destroying_ = true;
    link_->SetDataSource(nullptr);
    link_->disconnect(this);
    // The views ask the grid for sizes and colours while they go: let them go while it is whole.
    delete view_;
    view_ = nullptr;
    // The extra panel went with the view, as the scroll bar's widget, so its pointer is dropped
    // too.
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

// Empty here: LinkActivating runs before an activation change reloads the grid, and LinkActive
// after it.
void TBaseDBGridEh::LinkActivating(bool) {}

void TBaseDBGridEh::LinkActive(bool) {}

void TBaseDBGridEh::OnActiveChanged(bool active)
{
    if (destroying_)
        return;
    LinkActivating(active);
    // Columns are rebuilt on activation only when the grid has none or only generated ones, so
    // columns set up by hand survive.
    if (active && (columns_.Count() == 0 || columns_.IsDefault()))
        MakeDefaultColumns();
    sumsDirty_ = true;
    // An activation change drops the selection, unlike a data reset, which remaps it.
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
        // Width has a 64 px floor: a 40 px caption gives 64, an 80 px caption gives 92.
        c->Width = std::max(64, fontMetrics().horizontalAdvance(c->TitleCaption()) + 12);
    }
    // Marked as generated, so the next activation rebuilds them from the new fields.
    columns_.SetDefault(true);
    EndUpdate();
}

void TBaseDBGridEh::OnDataReset()
{
    if (destroying_)
        return;
    sumsDirty_ = true;
    // The selection follows its records across the reset instead of being cleared.
    selection_->DataReset();
    const bool oldSync = syncing_;
    // While the model resets, the view's current-cell reports are not passed to the link; the
    // previous flag is restored in case of a nested call.
    syncing_ = true;
    model_->Reset();
    syncing_ = oldSync;
    SyncColumns();
    OnCurrentChanged(link_->CurrentRow());
}

void TBaseDBGridEh::OnCurrentChanged(int row)
{
    // Setting the view's current index below calls OnViewCurrentChanged, which returns early while
    // syncing_ is set, so the row is not pushed back to the link.
    if (syncing_ || destroying_)
        return;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        // The remembered column is clamped: 7 with 3 columns gives 2, and with no columns 0.
        const int col = std::clamp(selectedIndex_, 0, std::max(0, model_->columnCount() - 1));
        const QModelIndex idx = model_->index(row, col);
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        // A hidden view is not scrolled; the current index is still set.
        if (view_->isVisible())
            view_->scrollTo(idx, QAbstractItemView::EnsureVisible);
    } else {
        // A row of -1 or past the end, e.g. an empty dataset, leaves no current cell.
        view_->selectionModel()->clearCurrentIndex();
    }
    syncing_ = false;
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
    // The indicator repaints so the marker moves with the row.
    indicator_->viewport()->update();
}

void TBaseDBGridEh::OnViewCurrentChanged(int row, int column)
{
    // The column is kept even during a sync, so a later row change lands in the same column.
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

// ---- panels and search -------------------------------------------------------------------------

void TBaseDBGridEh::ApplyPanels()
{
    const bool nav = HorzScrollBar.ExtraPanel.Visible;
    const bool search = SearchPanel.Enabled;
    extra_->Apply(nav, HorzScrollBar.ExtraPanel.NavigatorButtons, search);
    // Selection info shows only with the panel and when its item is listed.
    selection_->ShowInfo(nav && HorzScrollBar.ExtraPanel.VisibleItems.Contains(gsbiSelAggregationInfoEh));
    const bool any = nav || search;
    extra_->setVisible(any);
    // The panel shares the scroll bar's strip: the strip takes the height its search box needs.
    QScrollBar *bar = view_->horizontalScrollBar();
    if (any) {
        // The bar stays on whenever the panel or search box needs the strip.
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // E.g. a 16 px bar extent and a 24 px panel give a 24 px strip.
        bar->setFixedHeight(
            std::max(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent), extra_->sizeHint().height()));
    } else {
        // Without panels the bar's height limits are lifted again.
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
    // Reached when the edit already holds the text, including on the way back from setText.
    highlight_ = text;
    if (!text.isEmpty()) {
        bool hit = false;
        const int row = Row();
        // The cursor stays put while the current row already matches in a visible column, e.g.
        // typing "ab" after "a" matched it.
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
    // Nothing to find with empty text or no rows.
    if (text.isEmpty() || RowCount() == 0)
        return false;
    const TLocateTextOptionsEh options{ltoCaseInsensitiveEh, ltoAllFieldsEh, ltoMatchFormatEh};
    const auto locate = [&](TLocateTextDirectionEh direction) {
        return LocateText(this, {}, text, options, direction, ltmAnyPartEh, lttInExpandedNodesEh, 0);
    };
    if (locate(forward ? ltdDownEh : ltdUpEh))
        return true;
    // Past the end the search starts again from the first row.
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
    // The row is kept so the cursor can return when the wrapped search finds nothing.
    const int row = Row();
    GotoRow(last);
    if (locate(ltdUpEh))
        return true;
    // No match anywhere: the cursor goes back where it was.
    GotoRow(row);
    return false;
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
    // Loaded runs only on the first call.
    if (loaded_)
        return;
    loaded_ = true;
    Loaded();
}

bool TBaseDBGridEh::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
        // The first Show after construction or reparenting builds the window once, batched in one
        // update, then relays out.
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
    // Auto-fit recomputes column widths after the resize has settled, on the next event-loop pass.
    if (autoFit_)
        QTimer::singleShot(0, this, [this] { SyncColumns(); });
}
