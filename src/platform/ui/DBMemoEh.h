#pragma once
// A data-aware memo: a multi-line text of its field, editable while the dataset edits.
#include "platform/ui/DBControlEh.h"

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
    bool loading_ = false;
};
