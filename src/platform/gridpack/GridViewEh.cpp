#include "platform/gridpack/GridViewEh.h"

#include "platform/gridpack/GridFooterEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// The horizontal scroll bar's strip also holds the grid's extra panel: the strip is as tall as
// the bar's minimum height asks, so a search box in it is not cut.
class StripScrollBarEh : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;
    QSize sizeHint() const override
    {
        QSize size = QScrollBar::sizeHint();
        size.setHeight(std::max(size.height(), minimumHeight()));
        return size;
    }
};

// The frozen-column overlay. A double click reaches the grid only after the overlay has
// handled it as a click on the row pressed: a node folded by the grid's handler moves other
// rows under the mouse, and the overlay's own handling would then make one of them current.
class FrozenViewEh : public QTableView
{
public:
    explicit FrozenViewEh(GridViewEh *view) : QTableView(view), view_(view) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QTableView::mouseDoubleClickEvent(event);
        view_->DoubleClickedAt(viewport(), event->position().toPoint());
    }

private:
    GridViewEh *view_;
};

} // namespace

GridViewEh::GridViewEh(TBaseDBGridEh *grid) : QTableView(grid), grid_(grid)
{
    setHorizontalScrollBar(new StripScrollBarEh(Qt::Horizontal, this));
    frozen_ = new FrozenViewEh(this);
    frozenTitle_ = new TitleHeaderEh(grid, frozen_);
    frozen_->setHorizontalHeader(frozenTitle_);
    frozen_->verticalHeader()->hide();
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setShowGrid(false);
    frozen_->setSelectionMode(QAbstractItemView::NoSelection);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->hide();
    // The overlay scrolls with the rows, never sideways.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    footer_ = new GridFooterEh(grid, this);
    footer_->hide();
}

void GridViewEh::SetFrozenCount(int n)
{
    frozenCount_ = n;
    PlaceParts();
}

int GridViewEh::FrozenWidth() const
{
    int width = 0;
    QHeaderView *h = horizontalHeader();
    for (int v = 0; v < frozenCount_ && v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            width += h->sectionSize(logical);
    }
    return width;
}

void GridViewEh::SetFooterHeight(int h)
{
    footerHeight_ = h;
    footer_->setVisible(h > 0);
    updateGeometries();
}

void GridViewEh::updateGeometries()
{
    if (placing_)
        return;
    placing_ = true;
    QTableView::updateGeometries();
    // The base sets the header margins; the footer takes its strip under the rows.
    const QMargins m = viewportMargins();
    if (m.bottom() != footerHeight_)
        setViewportMargins(m.left(), m.top(), m.right(), footerHeight_);
    // The base measured the rows against the viewport without the footer: the row numbers and
    // the scroll range must end above it, or the last rows hide under the footer.
    const QRect vg = viewport()->geometry();
    QHeaderView *numbers = verticalHeader();
    if (!numbers->isHidden())
        numbers->setGeometry(numbers->x(), vg.top(), numbers->width(), vg.height());
    FitVerticalRange();
    placing_ = false;
    PlaceParts();
}

void GridViewEh::FitVerticalRange()
{
    QHeaderView *rows = verticalHeader();
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    const int visibleRows = rows->count() - rows->hiddenSectionCount();
    if (visibleRows <= 0) {
        bar->setRange(0, 0);
        return;
    }
    if (verticalScrollMode() == ScrollPerPixel) {
        bar->setPageStep(height);
        bar->setRange(0, std::max(0, rows->length() - height));
        return;
    }
    // Whole rows that fit counted from the last one: at the end the last row shows whole.
    int fitting = 0;
    for (int v = rows->count() - 1, used = 0; v >= 0; --v) {
        const int logical = rows->logicalIndex(v);
        if (rows->isSectionHidden(logical))
            continue;
        used += rows->sectionSize(logical);
        if (used > height)
            break;
        ++fitting;
    }
    fitting = std::max(fitting, 1);
    bar->setPageStep(fitting);
    bar->setRange(0, std::max(0, visibleRows - fitting));
}

void GridViewEh::PlaceParts()
{
    const int fw = frameWidth();
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const QRect vp = viewport()->geometry();
    const int frozenWidth = FrozenWidth();
    if (frozenCount_ > 0 && frozenWidth > 0 && model()) {
        const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
        frozen_->horizontalHeader()->setVisible(horizontalHeader()->isVisible());
        frozen_->horizontalHeader()->setFixedHeight(headerHeight);
        frozen_->setGeometry(fw + left, fw, std::min(frozenWidth, vp.width()), vp.height() + headerHeight);
        frozen_->show();
        frozen_->raise();
        // Same scrolling unit on both, so one value shows the same rows.
        frozen_->setVerticalScrollMode(verticalScrollMode());
        // The overlay's range is known only now: bring it to the rows the view shows.
        frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    } else {
        frozen_->hide();
    }
    if (footerHeight_ > 0)
        footer_->setGeometry(fw, vp.bottom() + 1, vp.right() + 1 - fw, footerHeight_);
}

void GridViewEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    PlaceParts();
}

void GridViewEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    DoubleClickedAt(viewport(), event->position().toPoint());
}

void GridViewEh::DoubleClickedAt(QWidget *viewport, const QPoint &pos)
{
    grid_->OnDoubleClicked(viewport->mapTo(grid_, pos));
}

QModelIndex GridViewEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex before = currentIndex();
    QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Tab past the last cell of the last row (or Shift+Tab before the first cell of the first
    // row) stays on that row instead of jumping to the other end of the list.
    if (before.isValid() && current.isValid()
        && ((cursorAction == MoveNext && current.row() < before.row())
            || (cursorAction == MovePrevious && current.row() > before.row()))) {
        QHeaderView *h = horizontalHeader();
        const bool forward = cursorAction == MoveNext;
        for (int n = 0; n < h->count(); ++n) {
            const int logical = h->logicalIndex(forward ? n : h->count() - 1 - n);
            if (!isColumnHidden(logical))
                return model()->index(before.row(), logical);
        }
        return before;
    }
    // Keep a cell that moved left under the frozen overlay in sight.
    if (cursorAction == MoveLeft && current.isValid() && frozenCount_ > 0
        && horizontalHeader()->visualIndex(current.column()) >= frozenCount_) {
        const int x = visualRect(current).topLeft().x();
        const int fw = FrozenWidth();
        if (x < fw)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - fw);
    }
    return current;
}

void GridViewEh::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Frozen cells are always in sight: scroll only vertically for them.
    if (index.isValid() && frozenCount_ > 0 && horizontalHeader()->visualIndex(index.column()) < frozenCount_) {
        const QModelIndex sameRow = model()->index(index.row(), horizontalHeader()->logicalIndexAt(FrozenWidth() + 1));
        const int hValue = horizontalScrollBar()->value();
        QTableView::scrollTo(sameRow.isValid() ? sameRow : index, hint);
        horizontalScrollBar()->setValue(hValue);
        return;
    }
    QTableView::scrollTo(index, hint);
}
