#pragma once
// A data-aware memo: a multi-line text of its field, editable while the dataset edits; typing and
// pasting stop at a text field's declared size. Tab leaves it for the next field.
#include "platform/ui/TDBControlEh.h"

#include <QPlainTextEdit>

class TDBMemoEh : public TDBControlEh<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit TDBMemoEh(QWidget *parent = nullptr);

    void UpdateData() override;
    void DataChanged() override;

protected:
    void SyncEditable() override;

private:
    // Cuts what was just typed or pasted beyond the field's declared size; true when it cut.
    bool ClampToLimit();

    bool loading_ = false;
    QString accepted_; // the text before the change being made
};
