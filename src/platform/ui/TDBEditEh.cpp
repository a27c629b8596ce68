#include "platform/ui/TDBEditEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/DBEditLengthLimit.h"

#include <limits>

TCustomDBEditEh::TCustomDBEditEh(QWidget *parent)
    : TDBControlEh<QLineEdit>(parent), limit_(new ui::TextLimitValidator(this))
{
    // The field's declared size is the limit, not the line edit's own.
    setMaxLength(std::numeric_limits<int>::max());
    // Every plain edit holds one line as it shows it; edits with a validator of their own
    // (numbers) replace this one.
    setValidator(limit_);
    connect(this, &QLineEdit::textChanged, this, [this] { limit_->SetAccepted(text()); });
    connect(this, &QLineEdit::textEdited, this, &TCustomDBEditEh::OnTextEdited);
    SyncEditable();
}

void TCustomDBEditEh::SyncLimit()
{
    limit_->SetLimit(ui::TextLimitOf(Field()));
}

void TCustomDBEditEh::SyncEditable()
{
    QLineEdit::setReadOnly(ReadOnly() || !Editing());
}

QString TCustomDBEditEh::FieldText(bool forEditing) const
{
    TField *f = Field();
    if (!f || !Link().HasRecord())
        return {};
    return forEditing ? f->Text() : f->DisplayText();
}

void TCustomDBEditEh::WriteField(TField *field)
{
    field->SetText(text());
}

void TCustomDBEditEh::ShowFieldText(bool forEditing)
{
    shown_ = FieldText(forEditing);
    TField *f = Field();
    shownValue_ = f && Link().HasRecord() ? f->Value() : QVariant();
    if (shown_ != text()) {
        limit_->SetShowing(true);
        setText(shown_);
        limit_->SetShowing(false);
    }
}

void TCustomDBEditEh::DataChanged()
{
    pending_ = false;
    SyncLimit();
    ShowFieldText(Editing() && hasFocus());
    // A long text shows its beginning until the member works in it.
    if (!hasFocus())
        setCursorPosition(0);
    SyncEditable();
}

void TCustomDBEditEh::OnTextEdited()
{
    TField *f = Field();
    if (!f || !Editing())
        return;
    pending_ = true;
    try {
        Link().Write([&] { WriteField(f); });
        pending_ = false;
    } catch (const std::exception &) {
        // Half-typed or refused text ("-", "2.5" in a whole number) is no value yet; the post asks
        // again and reports it. Meanwhile the field goes back to what it held before the typing, so
        // that the grid and its totals never show a figure the member did not type (the 2 of "2.5").
        if (f->Value() != shownValue_) {
            try {
                Link().Write([&] { f->SetValue(shownValue_); });
            } catch (const std::exception &) {
                // What the field held before is no longer writable: it keeps the last figure.
            }
        }
    }
}

void TCustomDBEditEh::UpdateData()
{
    TField *f = Field();
    // The shown text may be the field rounded for reading ("9,876.13" of 9876.125): writing it
    // back would lose what the member typed, so only the user's own text goes in.
    if (!f || !Editing() || f->ReadOnly() || !HoldsUserText())
        return;
    Link().Write([&] { WriteField(f); });
    pending_ = false;
}

void TCustomDBEditEh::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (Editing() && !pending_)
        ShowFieldText(true);
}

void TCustomDBEditEh::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!pending_)
        DataChanged();
}
