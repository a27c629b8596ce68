#include "platform/ui/DBEditEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

TCustomDBEditEh::TCustomDBEditEh(QWidget *parent) : QLineEdit(parent)
{
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnStateChange = [this] { SyncEditable(); };
    link_.OnUpdateData = [this] { UpdateData(); };
    connect(this, &QLineEdit::textEdited, this, &TCustomDBEditEh::OnTextEdited);
    SyncEditable();
}

TCustomDBEditEh::~TCustomDBEditEh()
{
    link_.OnDataChange = nullptr;
    link_.OnStateChange = nullptr;
    link_.OnUpdateData = nullptr;
}

void TCustomDBEditEh::SetReadOnly(bool on)
{
    readOnly_ = on;
    SyncEditable();
}

void TCustomDBEditEh::SyncEditable()
{
    QLineEdit::setReadOnly(readOnly_ || !link_.CanEdit());
}

QString TCustomDBEditEh::FieldText(bool forEditing) const
{
    TField *f = Field();
    if (!f || !link_.HasRecord())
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
    const QString t = FieldText(Editing() && hasFocus());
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
    link_.SetWriting(true);
    try {
        WriteField(f);
        pending_ = false;
    } catch (const std::exception &) {
        // Half-typed text ("-", "1.") is no value yet; the post asks again and reports it.
    }
    link_.SetWriting(false);
}

void TCustomDBEditEh::UpdateData()
{
    TField *f = Field();
    if (!f || !Editing() || f->ReadOnly())
        return;
    link_.SetWriting(true);
    try {
        WriteField(f);
    } catch (...) {
        link_.SetWriting(false);
        throw;
    }
    link_.SetWriting(false);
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
    if (!pending_)
        DataChanged();
}
