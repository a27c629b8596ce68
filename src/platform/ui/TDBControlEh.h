#pragma once
// What every data-aware control has, whatever widget it is: its name and tag, the data
// source and field it shows, its own read-only setting, and its link to the data.
#include "platform/ui/DBControlLinkEh.h"

#include <QWidget>

template <class Widget>
class TDBControlEh : public Widget
{
public:
    explicit TDBControlEh(QWidget *parent) : Widget(parent)
    {
        link_.OnDataChange = [this] { DataChanged(); };
        link_.OnStateChange = [this] { SyncEditable(); };
        link_.OnUpdateData = [this] { UpdateData(); };
    }

    QString Name() const { return this->objectName(); }
    void SetName(const QString &name) { this->setObjectName(name); }
    int Tag = 0;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.DataField(); }
    void SetDataField(const QString &name) { link_.SetDataField(name); }
    TField *Field() const { return link_.Field(); }
    TDataSet *DataSet() const { return link_.DataSet(); }
    // The control's own read-only setting (the dataset's state adds to it).
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on)
    {
        readOnly_ = on;
        SyncEditable();
    }

    // Writes what the control holds into its field, in the field's own type, when the dataset
    // edits; raises with a message when it is no value of that type.
    virtual void UpdateData() = 0;
    // Shows the field's value again.
    virtual void DataChanged() = 0;

protected:
    // Editable exactly while the dataset edits the field and the control is not read-only.
    virtual void SyncEditable() = 0;
    bool Editing() const { return link_.CanEdit(); }
    DBControlLinkEh &Link() { return link_; }
    const DBControlLinkEh &Link() const { return link_; }

private:
    DBControlLinkEh link_;
    bool readOnly_ = false;
};
