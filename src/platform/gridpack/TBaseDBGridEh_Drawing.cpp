// TBaseDBGridEh's drawing: data cells, fitted texts, footers, and the hooks the additions paint through.
#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/GridDelegateEh.h"
#include "platform/gridpack/GridFooterEh.h"
#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QPainter>

#include <algorithm>
#include <exception>

// ---- drawing -------------------------------------------------------------------------------------

void TBaseDBGridEh::DrawDataCell(QPainter *p, const QRect &r, int row, int dataCol, TColumnEh *column,
                                 TGridDrawStateEh state)
{
    // Paint starts from the cell parameters, which both OnGetCellParams handlers have already
    // shaped.
    const TColCellParamsEh params = CellParams(row, dataCol);
    TCellPaintEh paint;
    paint.Background = params.Background;
    paint.TextColor = params.TextColor;
    paint.Font = params.Font;
    paint.Text = params.Text;
    paint.ImageIndex = params.ImageIndex;
    const QPalette &pal = view_->palette();
    const bool currentCell = state.Current && dataCol == selectedIndex_;
    // The current cell takes full highlight colours when focused or with dgAlwaysShowSelection;
    // other selected cells, and the current row under dghRowHighlight, get only a lighter
    // highlight background and keep their text colour.
    if (currentCell && (state.Focused || options_.Contains(dgAlwaysShowSelection))) {
        paint.Background = pal.color(QPalette::Highlight);
        paint.TextColor = pal.color(QPalette::HighlightedText);
    } else if (state.Selected || (state.Current && optionsEh_.Contains(dghRowHighlight))) {
        paint.Background = pal.color(QPalette::Highlight).lighter(170);
    }
    // The previous canvas and drawing cell are put back at the end, so a DrawDataCell nested in a
    // handler leaves the outer cell's state intact; DrawingCell is non-null only while Paint is
    // set.
    QPainter *const oldCanvas = canvas_;
    const DrawingCellEh oldDrawing = drawing_;
    canvas_ = p;
    drawing_ = {row, column, &paint};
    p->save();
    GetCellColors(row, dataCol, column, state, paint);
    p->fillRect(r, paint.Background);
    // The additions' result goes into OnAdvDrawDataCell, which may set or clear it before the
    // stock drawing is decided.
    bool processed = DrawCellParts(p, r, row, dataCol, column, state, paint);
    if (OnAdvDrawDataCell) {
        p->save();
        OnAdvDrawDataCell(this, r, dataCol, column, state, processed);
        p->restore();
    }
    if (!processed && defaultDrawing_)
        DefaultDrawColumnCell(p, r, row, dataCol, column, state, paint);
    if (OnDrawColumnCell) {
        p->save();
        OnDrawColumnCell(this, r, dataCol, column, state);
        p->restore();
    }
    // Hiding a zero paints the background over everything drawn so far; the grid lines still
    // follow.
    if (HideCellZero(row, dataCol, column))
        p->fillRect(r, paint.Background);
    // Lines go on the right and bottom edges only, so neighbouring cells do not double them.
    p->setPen(pal.color(QPalette::Midlight).darker(115));
    if (options_.Contains(dgColLines))
        p->drawLine(r.topRight(), r.bottomRight());
    if (options_.Contains(dgRowLines))
        p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
    canvas_ = oldCanvas;
    drawing_ = oldDrawing;
}

QString TBaseDBGridEh::FittedCellText(const QFontMetrics &fm, const QRect &content, int column, const QString &text,
                                      bool &wrap) const
{
    wrap = false;
    // Text that fits is returned as it is, unwrapped.
    if (fm.horizontalAdvance(text) <= content.width())
        return text;
    const TColumnEh *col = column >= 0 && column < columns_.Count() ? columns_[column] : nullptr;
    // Wrapped lines where they fit the cell, in width and in height.
    if (col && col->WordWrap) {
        const QRect needed = fm.boundingRect(content, int(Qt::AlignLeft | Qt::TextWordWrap), text);
        // Wrapping is chosen only when the whole wrapped text fits both ways; otherwise the text
        // falls through to hashes or an ellipsis.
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
    // At least one '#' always: width 45 with a 7-pixel '#' gives 6, while width 3 or below zero
    // gives 1.
    const int hash = std::max(1, fm.horizontalAdvance(u'#'));
    return QString(std::max(1, width / hash), u'#');
}

QString TBaseDBGridEh::FooterShownText(int column) const
{
    if (column < 0 || column >= columns_.Count())
        return {};
    // Measured as a data cell of the column measures its text: same font, same margins.
    const QFontMetrics fm(CellFont(), view_->viewport());
    // The section width less both margins: an 80-pixel column leaves 76.
    const int width = title_->sectionSize(column) - 2 * CellTextMargin;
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
    // Sum, average and count are always numbers; a field value is one when its field is numeric.
    const bool number = type == fvtSum || type == fvtAvg || type == fvtCount
                        || (type == fvtFieldValue && link_->IsNumericField(col->FieldName));
    // A sum too wide for its cell reads as another sum if cut: it shows as the data cells do.
    return number ? HashFill(fm, width) : fm.elidedText(text, Qt::ElideRight, width);
}

QFont TBaseDBGridEh::CellFont() const
{
    return view_->font();
}

void TBaseDBGridEh::SetDefaultDrawing(bool on)
{
    // An unchanged value does nothing; otherwise both the main and the frozen viewports repaint.
    if (defaultDrawing_ == on)
        return;
    defaultDrawing_ = on;
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
}

// The base stages do nothing: colours stay, nothing is drawn, no zero is hidden and titles are
// left to the title row.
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
    QRect content = r.adjusted(CellTextMargin, 1, -CellTextMargin, -1);
    // In the tree column, rows with children get a button box with a minus, plus a vertical bar
    // when collapsed; the content then starts after the tree area.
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
    // The image is centred vertically with the text 3 pixels after it; with ShowImageAndText off
    // the text is cleared even when the image is null.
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
    // A search hit gets a pale yellow background when the text holds the search text in any case;
    // the current cell keeps its highlight colours instead.
    if (!hit.isEmpty() && text.contains(hit, Qt::CaseInsensitive) && !currentCell)
        p->fillRect(content, QColor(255, 240, 120));

    p->setFont(paint.Font);
    p->setPen(paint.TextColor);
    int flags = CellAlignment(dataCol);
    bool wrap = false;
    // Fitting uses the painter's metrics after paint.Font is set, so the measure matches the drawn
    // font.
    const QString shown = FittedCellText(p->fontMetrics(), content, dataCol, text, wrap);
    if (wrap)
        flags |= Qt::TextWordWrap;
    p->drawText(content, flags, shown);
}
