/*
 * Keeps a multi-line editor and its field's text in step. DataChanged copies the field into the
 * editor with loading_ set, so the textChanged it fires is not written back, and every other text
 * change goes to the field at once through UpdateData. The editor is read-only unless the control
 * allows writing and the dataset is editing.
 */
#include "platform/ui/DBMemoEh.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

TDBMemoEh::TDBMemoEh(QWidget *parent) : TDBControlEh<QPlainTextEdit>(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_)
            return;
        try {
            UpdateData();
        } catch (const std::exception &) {
            // A text the field refuses is reported by the post, which writes it again.
        }
    });
    SyncEditable();
}

void TDBMemoEh::SyncEditable()
{
    QPlainTextEdit::setReadOnly(ReadOnly() || !Editing());
}

void TDBMemoEh::DataChanged()
{
    TField *f = Field();
    // No field or no current record shows an empty text.
    const QString t = f && Link().HasRecord() ? f->AsString() : QString();
    if (t != toPlainText()) {
        loading_ = true;
        setPlainText(t);
        loading_ = false;
    }
    SyncEditable();
}

void TDBMemoEh::UpdateData()
{
    TField *f = Field();
    if (!f || !Editing() || ReadOnly())
        return;
    const QString t = toPlainText();
    if (f->AsString() == t)
        return;
    // Writing is set only around the assignment and is cleared on the throwing path as well,
    // before the exception goes on.
    Link().SetWriting(true);
    try {
        f->SetAsString(t);
    } catch (...) {
        Link().SetWriting(false);
        throw;
    }
    Link().SetWriting(false);
}
