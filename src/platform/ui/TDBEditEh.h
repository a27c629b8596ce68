#pragma once
// The grid pack's data-aware edit family (plain, number and lookup edits share this base):
// an edit shows its field of the current record, is read-only while the dataset browses,
// becomes editable when the dataset edits or inserts, and writes the field as the user
// types (and once more just before a post, but only text the user put there: the edit's own
// redisplay, rounded to fewer decimals than the field keeps, is never read back). Typing and pasting
// stop at a text field's declared size, and the edit holds one line as it shows it: pasted line
// breaks and tabs become blanks, control characters are dropped.
#include "platform/ui/TDBControlEh.h"

#include <QLineEdit>
#include <QVariant>

namespace ui {
class TextLimitValidator;
}

class TCustomDBEditEh : public TDBControlEh<QLineEdit>
{
    Q_OBJECT
public:
    explicit TCustomDBEditEh(QWidget *parent = nullptr);

    void UpdateData() override;
    void DataChanged() override;

protected:
    // How the field's value shows: for editing, or formatted for reading.
    virtual QString FieldText(bool forEditing) const;
    // Writes the edit's text into the field; raises when it is no value of the field's type.
    virtual void WriteField(TField *field);
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void SyncEditable() override;

private:
    void OnTextEdited();
    // Puts up the field's text, remembering it as the edit's own.
    void ShowFieldText(bool forEditing);
    // The text is the user's, not what the edit last showed of its field.
    bool HoldsUserText() const { return pending_ || text() != shown_; }

    void SyncLimit();

    ui::TextLimitValidator *limit_;
    bool pending_ = false; // typed text not yet taken by the field
    QString shown_;        // the text the edit last put up from its field
    QVariant shownValue_;  // the field's value when it was last put up
};

class TDBEditEh : public TCustomDBEditEh
{
    Q_OBJECT
public:
    explicit TDBEditEh(QWidget *parent = nullptr) : TCustomDBEditEh(parent) {}
};
