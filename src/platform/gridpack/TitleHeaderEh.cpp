/*
 * Draws the grid's title row as merged multi-level title cells and turns a short left click on a
 * column's own title cell into TitleClicked. The layout is built lazily: InvalidateTitles marks it
 * dirty, and EnsureLayout, run first by TitleRows, sizeHint, CellAt and paintEvent, rebuilds
 * visibleLogical_ and layout_ from the visible sections in visual order. Layout cells are in
 * visible-column coordinates, which CellRect maps back through visibleLogical_ to logical sections
 * and pixel positions. Press and release share pressPos_ and resizedSincePress_, so a drag or a
 * resize is not taken for a click.
 */
#include "platform/gridpack/TitleHeaderEh.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

using gridpack::TitleCell;

TitleHeaderEh::TitleHeaderEh(TBaseDBGridEh *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    // Section clicks are left to this class: mouseReleaseEvent tests the release against the
    // merged cells, which QHeaderView's per-section clicks know nothing of.
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // A resize anywhere between press and release marks the gesture as a resize, so that release
    // does not sort.
    connect(this, &QHeaderView::sectionResized, this, [this] { resizedSincePress_ = true; });
    // Merged group cells depend on which columns are neighbours, so a change of visual order needs
    // a new layout.
    connect(this, &QHeaderView::sectionMoved, this, [this] { InvalidateTitles(); });
}

void TitleHeaderEh::InvalidateTitles()
{
    dirty_ = true;
    // updateGeometry makes the view ask sizeHint again, since new captions may change the number
    // of title rows.
    updateGeometry();
    viewport()->update();
}

void TitleHeaderEh::EnsureLayout() const
{
    if (!dirty_)
        return;
    // Cleared before the rebuild, so the calls below cannot start another one.
    dirty_ = false;
    visibleLogical_.clear();
    QStringList captions;
    const TColumnsEh &cols = grid_->Columns();
    // Walking visual positions keeps caption i and visibleLogical_[i] on the same on-screen
    // column, which is what the layout's column numbers refer to.
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        // Sections past the grid's column count and hidden sections take no place in the layout.
        if (logical < 0 || logical >= cols.Count() || isSectionHidden(logical))
            continue;
        visibleLogical_.append(logical);
        captions.append(cols[logical]->TitleCaption());
    }
    layout_ = gridpack::LayoutTitles(captions, grid_->TitleParams.MultiTitle);
}

int TitleHeaderEh::TitleRows() const
{
    EnsureLayout();
    return layout_.rows;
}

QSize TitleHeaderEh::sizeHint() const
{
    EnsureLayout();
    return QSize(QHeaderView::sizeHint().width(), grid_->TitleHeightFor(layout_.rows));
}

int TitleHeaderEh::RowTop(int row) const
{
    // Rows share the header's height evenly; the last row takes what is left over.
    const int rows = std::max(1, layout_.rows);
    // Integer division spreads the remainder: a height of 50 with 3 rows gives tops 0, 16 and 33,
    // so the last row gets 17 pixels. The max guards against a zero row count.
    return height() * row / rows;
}

QRect TitleHeaderEh::CellRect(const TitleCell &cell) const
{
    // Needs a current layout; CellAt and paintEvent run EnsureLayout before calling this.
    const int first = visibleLogical_.at(cell.firstCol);
    const int last = visibleLogical_.at(cell.lastCol);
    const int left = sectionViewportPosition(first);
    // The right edge is the far side of the last covered section, so a group cell spans every
    // section between its first and last column.
    const int right = sectionViewportPosition(last) + sectionSize(last);
    const int top = RowTop(cell.firstRow);
    // A cell that reaches the bottom row ends at the header's own bottom edge instead of a
    // computed row top.
    const int bottom = cell.lastRow + 1 >= layout_.rows ? height() : RowTop(cell.lastRow + 1);
    return QRect(left, top, right - left, bottom - top);
}

const TitleCell *TitleHeaderEh::CellAt(const QPoint &pos) const
{
    EnsureLayout();
    // The returned pointer points into layout_, so it is only good until the layout is next
    // rebuilt.
    for (const TitleCell &cell : layout_.cells)
        if (CellRect(cell).contains(pos))
            return &cell;
    return nullptr;
}

void TitleHeaderEh::paintEvent(QPaintEvent *event)
{
    EnsureLayout();
    QPainter p(viewport());
    const QRect clip = event->rect();
    const QColor lines = palette().color(QPalette::Mid);
    // The whole damaged area first gets the grid's title colour; leaf cells with a colour of their
    // own paint over it below.
    p.fillRect(clip, grid_->TitleColor());
    // With more than one sorted column each marker carries its place in the sort order.
    int sortedColumns = 0;
    for (const TColumnEh *c : grid_->Columns())
        if (c->Title.SortMarker != smNoneEh)
            ++sortedColumns;
    // Order digits use three quarters of the title font, at least 6 points or 8 pixels: 10 pt
    // becomes 7.5 pt, 9 px becomes max(8, 6) = 8 px.
    QFont orderFont = font();
    if (orderFont.pointSizeF() > 0)
        orderFont.setPointSizeF(std::max(6.0, orderFont.pointSizeF() * 0.75));
    else if (orderFont.pixelSize() > 0)
        orderFont.setPixelSize(std::max(8, orderFont.pixelSize() * 3 / 4));
    const QFontMetrics orderMetrics(orderFont);
    for (const TitleCell &cell : layout_.cells) {
        const QRect r = CellRect(cell);
        if (!r.intersects(clip))
            continue;
        const int logical = visibleLogical_.at(cell.firstCol);
        TColumnEh *col = grid_->Columns()[logical];
        // Only leaf cells take a column's title colour; group cells keep the grid's title colour.
        if (cell.leaf && col->Title.Color.isValid())
            p.fillRect(r, col->Title.Color);
        p.setPen(lines);
        // Each cell draws only its right and bottom edges; its left and top edges come from the
        // cells beside and above it.
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        int markerRoom = 0;
        QString order;
        // Room for the marker: 12 pixels for the triangle, plus the order number's width and one
        // pixel when several columns are sorted, e.g. 12 + 6 + 1 = 19 for a 6-pixel "2".
        if (cell.leaf && col->Title.SortMarker != smNoneEh) {
            markerRoom = 12;
            if (sortedColumns > 1 && col->Title.SortIndex > 0) {
                order = QString::number(col->Title.SortIndex);
                markerRoom += orderMetrics.horizontalAdvance(order) + 1;
            }
        }
        int align = Qt::AlignVCenter | Qt::TextWordWrap;
        // Group cells are always centred; leaf cells follow the column's title alignment.
        const TAlignmentEh a = cell.leaf ? col->Title.Alignment : taCenter;
        align |= a == taCenter ? Qt::AlignHCenter : (a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
        p.setPen(palette().color(QPalette::ButtonText));
        // Text is inset 3 pixels at the sides and 1 at top and bottom, and keeps clear of the
        // marker room on the right.
        const QRect textRect = r.adjusted(3, 1, -3 - markerRoom, -1);
        // Save and restore keep any pen, brush or font the grid's DrawTitleCell sets from reaching
        // the default text and the lines of later cells; when it returns false, or the cell is a
        // group cell, the text is drawn here.
        p.save();
        const bool drawn = cell.leaf && grid_->DrawTitleCell(&p, textRect, logical, col, cell.text);
        p.restore();
        if (!drawn)
            p.drawText(textRect, align, cell.text);
        if (markerRoom) {
            // Up marker: ascending order; down marker: descending.
            const int cx = r.right() - 8, cy = r.center().y();
            QPolygon tri;
            if (col->Title.SortMarker == smDownEh)
                tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
            else
                tri << QPoint(cx - 4, cy + 3) << QPoint(cx + 4, cy + 3) << QPoint(cx, cy - 2);
            p.setBrush(palette().color(QPalette::ButtonText));
            p.setPen(Qt::NoPen);
            p.drawPolygon(tri);
            p.setBrush(Qt::NoBrush);
            if (!order.isEmpty()) {
                p.save();
                p.setFont(orderFont);
                p.setPen(palette().color(QPalette::ButtonText));
                const int w = orderMetrics.horizontalAdvance(order);
                // The number is right-aligned just left of the triangle, over the cell's full
                // height.
                p.drawText(QRect(cx - 5 - w, r.top(), w + 1, r.height()), Qt::AlignRight | Qt::AlignVCenter, order);
                p.restore();
            }
        }
    }
}

void TitleHeaderEh::mousePressEvent(QMouseEvent *event)
{
    pressPos_ = event->position().toPoint();
    resizedSincePress_ = false;
    // The base class still gets the press, so a press on a section edge starts a resize as usual.
    QHeaderView::mousePressEvent(event);
}

void TitleHeaderEh::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first so a resize it is finishing is complete before the click test.
    QHeaderView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || resizedSincePress_)
        return;
    const QPoint pos = event->position().toPoint();
    // A release more than 4 pixels (Manhattan distance) from the press is a drag, such as a
    // section move, not a click.
    if ((pos - pressPos_).manhattanLength() > 4)
        return;
    const TitleCell *cell = CellAt(pos);
    // Group cells emit nothing; a leaf cell maps back to its column's logical index through
    // visibleLogical_.
    if (cell && cell->leaf)
        emit TitleClicked(visibleLogical_.at(cell->firstCol), event->modifiers());
}
