/*
 * Vertical header that serves as the row indicator. It paints every section itself from the grid's
 * title colour, current row and record-number settings, and takes its width from the row count
 * rather than from per-row content. Whether row lines can be dragged is checked lazily, on a mouse
 * press or a buttonless move, against the cached sizable_ flag.
 */
#include "platform/gridpack/IndicatorHeaderEh.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

IndicatorHeaderEh::IndicatorHeaderEh(TBaseDBGridEh *grid, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent), grid_(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

void IndicatorHeaderEh::FollowRowSizing()
{
    // Same condition the grid uses when it sizes every row from a dragged indicator line.
    const bool sizable = grid_->RowSizingAllowed && grid_->RowLines() == 0;
    // The resize mode is set only when the answer changes, not on every mouse move.
    if (sizable == sizable_)
        return;
    sizable_ = sizable;
    setSectionResizeMode(sizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void IndicatorHeaderEh::mousePressEvent(QMouseEvent *e)
{
    FollowRowSizing();
    QHeaderView::mousePressEvent(e);
}

void IndicatorHeaderEh::mouseMoveEvent(QMouseEvent *e)
{
    // Not while a line is being dragged: the mode stays as the drag began.
    if (e->buttons() == Qt::NoButton)
        FollowRowSizing();
    QHeaderView::mouseMoveEvent(e);
}

QSize IndicatorHeaderEh::sizeHint() const
{
    // Width from the largest record number, not from every row (no per-row work).
    int width = 14;
    if (grid_->ShowsRecNo()) {
        // The count's digits are all replaced by 9s, e.g. 250 rows gives "999", so the widest
        // number of that length is measured.
        const QString widest = QString::number(std::max(1, count())).fill(QLatin1Char('9'));
        width += fontMetrics().horizontalAdvance(widest) + 6;
    }
    return QSize(std::max(width, 14), QHeaderView::sizeHint().height());
}

void IndicatorHeaderEh::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, grid_->TitleColor());
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // Logical indexes are the grid's data rows, so the marker goes on the row the grid reports as
    // current.
    const bool current = logicalIndex == grid_->Row();
    QRect textRect = rect.adjusted(2, 0, -2, 0);
    if (current) {
        // A small right-pointing triangle, 8 px tall, centred 6 px from the section's left edge.
        const int cx = rect.left() + 6, cy = rect.center().y();
        QPolygon tri;
        tri << QPoint(cx - 2, cy - 4) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 4);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(tri);
    }
    const int step = grid_->IndicatorParams.RecNoShowStep;
    // With step 5 the numbers show on rows 5, 10, 15 and so on (1-based); a step of 0 or less
    // shows none.
    if (grid_->ShowsRecNo() && step > 0 && (logicalIndex + 1) % step == 0) {
        painter->setPen(palette().color(QPalette::ButtonText));
        // On the current row the text's left edge moves 8 px so a long number keeps clear of the
        // marker.
        painter->drawText(textRect.adjusted(current ? 8 : 0, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(logicalIndex + 1));
    }
    painter->restore();
}
