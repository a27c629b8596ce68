/*
 * Paints one footer cell per shown column under the grid's rows and lines each cell up with its
 * header section. Scrolled columns are drawn first, clipped away from the frozen area, and the
 * frozen columns are drawn over them at their unscrolled places. ColumnAt maps a point back to a
 * column by the same rule, so the tooltip for a shortened footer text finds the cell that was
 * painted there.
 */
#include "platform/gridpack/GridFooterEh.h"

#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"

#include <QHeaderView>
#include <QPainter>

#include <QHelpEvent>
#include <QToolTip>

#include <exception>

GridFooterEh::GridFooterEh(TBaseDBGridEh *grid, GridViewEh *view) : QWidget(view), grid_(grid), view_(view) {}

void GridFooterEh::PaintColumn(QPainter &p, int logical, int x, int width)
{
    const TColumnEh *col = grid_->Columns()[logical];
    const QRect r(x, 0, width, height());
    // Without a colour of its own the footer cell is a pale yellow, and a right and a top line
    // separate it from its neighbours.
    p.fillRect(r, col->Footer.Color.isValid() ? col->Footer.Color : QColor(255, 255, 225));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.topLeft(), r.topRight());
    const QString text = grid_->FooterShownText(logical);
    // An empty text still leaves the cell filled and its lines drawn.
    if (text.isEmpty())
        return;
    // A footer without an alignment of its own lines up with its column's cells, so a sum
    // stands under the figures it adds.
    const TAlignmentEh a = col->Footer.Alignment;
    const int horizontal = !col->Footer.AlignmentSet ? grid_->CellAlignment(logical) & Qt::AlignHorizontal_Mask
                           : a == taCenter           ? Qt::AlignHCenter
                           : a == taRightJustify     ? Qt::AlignRight
                                                     : Qt::AlignLeft;
    const int align = Qt::AlignVCenter | horizontal;
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(grid_->CellFont());
    const int m = TBaseDBGridEh::CellTextMargin;
    p.drawText(r.adjusted(m, 0, -m, 0), align, text);
}

void GridFooterEh::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), grid_->TitleColor());
    QHeaderView *h = view_->horizontalHeader();
    // Footer x positions start after the row header when it is shown, as the cells above them do.
    const int left = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    const int frozen = view_->FrozenCount();
    // Scrolled columns first, then the frozen ones on top of them at their fixed places.
    p.save();
    // The clip starts where the frozen columns end, so a scrolled column never shows through under
    // them.
    p.setClipRect(QRect(left + view_->FrozenWidth(), 0, width(), height()));
    for (int v = frozen; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        const int x = left + h->sectionViewportPosition(logical);
        // Sections wholly left or right of the strip are skipped.
        if (x > width() || x + h->sectionSize(logical) < 0)
            continue;
        PaintColumn(p, logical, x, h->sectionSize(logical));
    }
    p.restore();
    for (int v = 0; v < frozen && v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            PaintColumn(p, logical, left + h->sectionPosition(logical), h->sectionSize(logical));
    }
}

bool GridFooterEh::event(QEvent *e)
{
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    // A footer text shown shortened gives its full value here.
    auto *help = static_cast<QHelpEvent *>(e);
    const int logical = ColumnAt(help->pos().x());
    QString full;
    if (logical >= 0) {
        // A failure to compute the full text only leaves the tooltip unshown; it does not escape
        // the event handler.
        try {
            full = grid_->FooterText(logical);
        } catch (const std::exception &) {
        }
    }
    if (!full.isEmpty() && full != grid_->FooterShownText(logical))
        QToolTip::showText(help->globalPos(), full, this);
    else
        QToolTip::hideText();
    // A tooltip event is always consumed, and any earlier tooltip is hidden when there is nothing
    // new to show.
    return true;
}

int GridFooterEh::ColumnAt(int x) const
{
    QHeaderView *h = view_->horizontalHeader();
    const int left = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    // Frozen columns lie over the scrolled ones.
    if (x >= left && x < left + view_->FrozenWidth())
        return h->logicalIndexAt(x - left - h->offset());
    return h->logicalIndexAt(x - left);
}
