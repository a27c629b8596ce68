/*
 * Keeps a line edit and its field in step: DataChanged puts the field's text in after a move or
 * state change, typing writes the field at once, and UpdateData writes it again and lets a failure
 * propagate. pending_ marks typed text the field has not taken yet, so focus changes do not
 * replace it.
 */
#include "platform/ui/DBEditEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

TCustomDBEditEh::TCustomDBEditEh(QWidget *parent) : TDBControlEh<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TCustomDBEditEh::OnTextEdited);
    SyncEditable();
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

void TCustomDBEditEh::DataChanged()
{
    pending_ = false;
    // The raw editing text shows only while editable and focused; otherwise the formatted display
    // text.
    const QString t = FieldText(Editing() && hasFocus());
    // Setting only on a difference keeps the cursor where the user left it.
    if (t != text())
        setText(t);
    SyncEditable();
}

void TCustomDBEditEh::OnTextEdited()
{
    TField *f = Field();
    if (!f || !Editing())
        return;
    pending_ = true;
    Link().SetWriting(true);
    try {
        WriteField(f);
        pending_ = false;
    } catch (const std::exception &) {
        // Half-typed text ("-", "1.") is no value yet; the post asks again and reports it.
    }
    Link().SetWriting(false);
}

void TCustomDBEditEh::UpdateData()
{
    TField *f = Field();
    if (!f || !Editing() || f->ReadOnly())
        return;
    Link().SetWriting(true);
    try {
        WriteField(f);
    } catch (...) {
        Link().SetWriting(false);
        throw;
    }
    Link().SetWriting(false);
    pending_ = false;
}

void TCustomDBEditEh::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (Editing() && !pending_) {
        const QString t = FieldText(true);
        if (t != text())
            setText(t);
    }
}

void TCustomDBEditEh::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Leaving with nothing pending switches the edit back to the display text.
    if (!pending_)
        DataChanged();
}
