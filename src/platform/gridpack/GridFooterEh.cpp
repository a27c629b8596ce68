#include "platform/gridpack/GridFooterEh.h"

#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"

#include <QHeaderView>
#include <QPainter>

#include <exception>

GridFooterEh::GridFooterEh(TBaseDBGridEh *grid, GridViewEh *view) : QWidget(view), grid_(grid), view_(view) {}

void GridFooterEh::PaintColumn(QPainter &p, int logical, int x, int width)
{
    const TColumnEh *col = grid_->Columns()[logical];
    const QRect r(x, 0, width, height());
    p.fillRect(r, col->Footer.Color.isValid() ? col->Footer.Color : QColor(255, 255, 225));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.topLeft(), r.topRight());
    QString text;
    try {
        text = grid_->FooterText(logical);
    } catch (const std::exception &) {
        // Painting never raises: a sum that cannot be had shows as such, and the other columns paint.
        text = QStringLiteral("###");
    }
    if (text.isEmpty())
        return;
    const TAlignmentEh a = col->Footer.Alignment;
    const int align = Qt::AlignVCenter
                      | (a == taCenter         ? Qt::AlignHCenter
                         : a == taRightJustify ? Qt::AlignRight
                                               : Qt::AlignLeft);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r.adjusted(3, 0, -3, 0), align, text);
}

void GridFooterEh::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), grid_->TitleColor());
    QHeaderView *h = view_->horizontalHeader();
    const int left = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    const int frozen = view_->FrozenCount();
    // Scrolled columns first, then the frozen ones on top of them at their fixed places.
    p.save();
    p.setClipRect(QRect(left + view_->FrozenWidth(), 0, width(), height()));
    for (int v = frozen; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        const int x = left + h->sectionViewportPosition(logical);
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
