#include "platform/ui/TDBMemoEh.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/DBEditLengthLimit.h"

#include <QTextCursor>

TDBMemoEh::TDBMemoEh(QWidget *parent) : TDBControlEh<QPlainTextEdit>(parent)
{
    // Tab and Shift+Tab go to the next and previous field, as in every other edit: a memo that took
    // them as text could not be left with the keyboard. Shift+Enter types a line break (Enter belongs
    // to the form's save action while a record is edited).
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_)
            return;
        if (ClampToLimit())
            return; // the cut text comes round again
        try {
            UpdateData();
        } catch (const std::exception &) {
            // A text the field refuses is reported by the post, which writes it again.
        }
    });
    SyncEditable();
}

bool TDBMemoEh::ClampToLimit()
{
    const QString now = toPlainText();
    int cursor = textCursor().position();
    const QString kept = ui::ClampInsertion(accepted_, now, cursor, ui::TextLimitOf(Field()));
    if (kept.size() == now.size()) {
        accepted_ = now;
        return false;
    }
    // Take back what went beyond the limit, as one cut before the cursor.
    QTextCursor cut = textCursor();
    cut.setPosition(cursor);
    cut.setPosition(cursor + int(now.size() - kept.size()), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    return true;
}

void TDBMemoEh::SyncEditable()
{
    QPlainTextEdit::setReadOnly(ReadOnly() || !Editing());
}

void TDBMemoEh::DataChanged()
{
    TField *f = Field();
    const QString t = f && Link().HasRecord() ? f->AsString() : QString();
    if (t != toPlainText()) {
        loading_ = true;
        setPlainText(t);
        loading_ = false;
    }
    accepted_ = t;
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
    Link().Write([&] { f->SetAsString(t); });
}
