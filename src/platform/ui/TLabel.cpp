/*
 * Sizes caption labels to their text and places them beside edits. Each TLabel setter ends in
 * AdjustBounds, which, while auto-size is on, resizes the label to its size hint and keeps the
 * edge its alignment anchors. AttachEditLabel first gives a label the edit's rectangle shifted up
 * or left, so the alignment setter then anchors its left or right edge. TLabeledEdit creates and
 * deletes its own label in its parent and re-places it above itself on each move, resize and show.
 */
#include "platform/ui/TLabel.h"

TLabel::TLabel(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    AdjustBounds();
}

void TLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    AdjustBounds();
}

void TLabel::SetTextAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part of the argument counts; the text is always centred vertically.
    setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    const QSize hint = sizeHint();
    const QRect g = geometry();
    // right() is the last pixel column, so right()+1 is the edge kept: left 20, width 120 and a
    // hint 50 wide give a new left of 90, right edge still 139.
    if (alignment() & Qt::AlignRight)
        setGeometry(g.right() + 1 - hint.width(), g.top(), hint.width(), hint.height());
    else
        setGeometry(g.left(), g.top(), hint.width(), hint.height());
}

namespace ui {

TLabel *AttachEditLabel(QWidget *edit, TLabel *label, bool onTop, const QString &caption)
{
    if (!edit)
        return nullptr;
    if (!label)
        label = new TLabel(edit->parentWidget());
    else
        label->setParent(edit->parentWidget());
    QRect r = edit->geometry();
    if (onTop) {
        r.translate(0, -20);
        label->setGeometry(r);
        label->SetTextAlignment(Qt::AlignLeft);
    } else {
        r.translate(-80, 0);
        label->setGeometry(r);
        label->SetTextAlignment(Qt::AlignRight);
    }
    if (!caption.isEmpty())
        label->SetCaption(caption);
    label->setVisible(!edit->isHidden());
    return label;
}

} // namespace ui

TLabeledEdit::TLabeledEdit(QWidget *parent) : QLineEdit(parent), label_(new TLabel(parent))
{
    label_->setBuddy(this);
}

TLabeledEdit::~TLabeledEdit()
{
    delete label_;
}

void TLabeledEdit::SetLabelSpacing(int spacing)
{
    spacing_ = spacing;
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel()
{
    TLabel *label = label_.data();
    if (!label)
        return;
    QWidget *parent = parentWidget();
    // Geometry is in parent coordinates, so the label must share the edit's current parent.
    if (label->parentWidget() != parent)
        label->setParent(parent);
    const QSize hint = label->sizeHint();
    // Edit at y 50, a hint 13 high and spacing 3 put the label's top at 34.
    label->setGeometry(x(), y() - hint.height() - spacing_, hint.width(), hint.height());
    label->setVisible(!isHidden());
}

void TLabeledEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

void TLabeledEdit::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    PlaceLabel();
}

void TLabeledEdit::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    if (label_)
        label_->hide();
}
