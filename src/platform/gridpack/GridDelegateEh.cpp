#include "platform/gridpack/GridDelegateEh.h"

#include "platform/gridpack/BaseDBGridEh.h"

#include <QMouseEvent>
#include <QPainter>

GridDelegateEh::GridDelegateEh(TBaseDBGridEh *grid) : QStyledItemDelegate(grid), grid_(grid) {}

QRect GridDelegateEh::TreeButtonRect(const QRect &cell, int level)
{
    const int left = cell.left() + 3 + level * kIndent;
    return QRect(left, cell.center().y() - kButton / 2, kButton, kButton);
}

void GridDelegateEh::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const int colIndex = index.column();
    TColumnEh *col = grid_->Columns()[colIndex];
    TColCellParamsEh params = grid_->CellParams(row, colIndex);

    const QRect r = option.rect;
    const bool currentRow = row == grid_->Row();
    const bool currentCell = currentRow && colIndex == grid_->SelectedIndex();
    const bool focused = grid_->hasFocus() || grid_->View()->hasFocus();
    const bool selected = grid_->IsRowSelected(row);
    QColor bg = params.Background;
    QColor fg = params.TextColor;
    const QPalette &pal = option.palette;
    if (currentCell && (focused || grid_->Options().Contains(dgAlwaysShowSelection))) {
        bg = pal.color(QPalette::Highlight);
        fg = pal.color(QPalette::HighlightedText);
    } else if (selected || (currentRow && grid_->OptionsEh().Contains(dghRowHighlight))) {
        bg = pal.color(QPalette::Highlight).lighter(170);
    }
    p->save();
    p->fillRect(r, bg);

    QRect content = r.adjusted(2, 1, -2, -1);
    if (grid_->IsTreeColumn(colIndex)) {
        const int level = grid_->DataLink()->TreeLevel(row);
        if (grid_->DataLink()->HasChildren(row)) {
            const QRect box = TreeButtonRect(r, level);
            p->setPen(pal.color(QPalette::Mid));
            p->setBrush(pal.color(QPalette::Base));
            p->drawRect(box);
            p->setPen(pal.color(QPalette::Text));
            const int cy = box.center().y();
            p->drawLine(box.left() + 2, cy, box.right() - 2, cy);
            if (!grid_->DataLink()->Expanded(row))
                p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        }
        content.setLeft(r.left() + 3 + level * kIndent + kButton + 3);
    }
    if (params.ImageIndex >= 0 && col->ImageList) {
        const QPixmap pix = col->ImageList(params.ImageIndex);
        if (!pix.isNull()) {
            const QSize s = pix.deviceIndependentSize().toSize();
            p->drawPixmap(QPoint(content.left(), content.center().y() - s.height() / 2), pix);
            content.setLeft(content.left() + s.width() + 3);
        }
        if (!col->ShowImageAndText)
            params.Text.clear();
    }

    const QString hit = grid_->SearchHighlightText();
    if (!hit.isEmpty() && params.Text.contains(hit, Qt::CaseInsensitive) && !currentCell)
        p->fillRect(content, QColor(255, 240, 120));

    p->setFont(params.Font);
    p->setPen(fg);
    int flags = grid_->CellAlignment(colIndex);
    // Wrap only where the wrapped lines fit the row; else one line, cut off with an ellipsis.
    bool wrap = col->WordWrap;
    if (wrap) {
        const QRect needed = p->fontMetrics().boundingRect(content, flags | Qt::TextWordWrap, params.Text);
        wrap = needed.height() <= content.height();
    }
    if (wrap)
        flags |= Qt::TextWordWrap;
    const QString text = wrap ? params.Text : p->fontMetrics().elidedText(params.Text, Qt::ElideRight, content.width());
    p->drawText(content, flags, text);

    if (grid_->OnDrawColumnCell)
        grid_->OnDrawColumnCell(grid_, r, colIndex, col);

    p->setPen(pal.color(QPalette::Midlight).darker(115));
    if (grid_->Options().Contains(dgColLines))
        p->drawLine(r.topRight(), r.bottomRight());
    if (grid_->Options().Contains(dgRowLines))
        p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
}

bool GridDelegateEh::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress && grid_->IsTreeColumn(index.column())) {
        auto *me = static_cast<QMouseEvent *>(event);
        const int row = index.row();
        GridDataLinkEh *link = grid_->DataLink();
        if (me->button() == Qt::LeftButton && link->HasChildren(row)
            && TreeButtonRect(option.rect, link->TreeLevel(row))
                   .adjusted(-2, -2, 2, 2)
                   .contains(me->position().toPoint())) {
            link->SetExpanded(row, !link->Expanded(row));
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
