#pragma once
// The link of one data-aware control to one field: follows the data source's dataset and
// tells the control when to show the field again, when its editability changes and when
// to write its pending text into the field (just before a post).
#include "platform/ui/DataSourceFollowerEh.h"

#include <QScopeGuard>
#include <QString>

#include <functional>
#include <memory>

class TField;

class DBControlLinkEh
{
public:
    DBControlLinkEh();
    ~DBControlLinkEh();
    DBControlLinkEh(const DBControlLinkEh &) = delete;
    DBControlLinkEh &operator=(const DBControlLinkEh &) = delete;

    void SetDataSource(TDataSource *source) { follower_->SetDataSource(source); }
    TDataSource *DataSource() const { return follower_->DataSource(); }
    TDataSet *DataSet() const { return follower_->DataSet(); }
    void SetDataField(const QString &name);
    const QString &DataField() const { return fieldName_; }
    // The field on the open dataset; nil when closed or when there is no such field.
    TField *Field() const;
    bool Active() const;
    bool HasRecord() const;
    // The dataset edits or inserts and the field may change.
    bool CanEdit() const;

    // Show the field's value again (record moved, value changed elsewhere, opened, closed).
    std::function<void()> OnDataChange;
    // The dataset's state changed (editability may have changed).
    std::function<void()> OnStateChange;
    // Write the pending text into the field now.
    std::function<void()> OnUpdateData;

    // While the control writes its own field (`write`), its own change notice is not echoed back.
    bool Writing() const { return writing_; }
    void Write(const std::function<void()> &write)
    {
        writing_ = true;
        const auto done = qScopeGuard([this] { writing_ = false; });
        write();
    }

private:
    struct Listener;
    void DataSetChanged();

    QString fieldName_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<DataSourceFollowerEh> follower_;
    bool writing_ = false;
};
