#pragma once
// A data-aware memo: a multi-line text of its field, editable while the dataset edits.
#include "platform/ui/DBControlLinkEh.h"

#include <QPlainTextEdit>

class TDBMemoEh : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TDBMemoEh(QWidget *parent = nullptr);
    ~TDBMemoEh() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag = 0;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.DataField(); }
    void SetDataField(const QString &name) { link_.SetDataField(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    void UpdateData();

private:
    void DataChanged();
    void SyncEditable();

    DBControlLinkEh link_;
    bool readOnly_ = false;
    bool loading_ = false;
};
