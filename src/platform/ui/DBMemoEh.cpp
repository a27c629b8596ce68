#include "platform/ui/DBMemoEh.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

TDBMemoEh::TDBMemoEh(QWidget *parent) : QPlainTextEdit(parent)
{
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnStateChange = [this] { SyncEditable(); };
    link_.OnUpdateData = [this] { UpdateData(); };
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

TDBMemoEh::~TDBMemoEh()
{
    link_.OnDataChange = nullptr;
    link_.OnStateChange = nullptr;
    link_.OnUpdateData = nullptr;
}

void TDBMemoEh::SetReadOnly(bool on)
{
    readOnly_ = on;
    SyncEditable();
}

void TDBMemoEh::SyncEditable()
{
    QPlainTextEdit::setReadOnly(readOnly_ || !link_.CanEdit());
}

void TDBMemoEh::DataChanged()
{
    TField *f = Field();
    const QString t = f && link_.HasRecord() ? f->AsString() : QString();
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
    if (!f || !link_.CanEdit() || readOnly_)
        return;
    const QString t = toPlainText();
    if (f->AsString() == t)
        return;
    link_.SetWriting(true);
    try {
        f->SetAsString(t);
    } catch (...) {
        link_.SetWriting(false);
        throw;
    }
    link_.SetWriting(false);
}
