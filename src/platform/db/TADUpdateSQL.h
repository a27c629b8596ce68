#pragma once
// The statements a query uses to store a changed record: insert, modify, delete and the fetch of one
// record. Parameters ":NEW_x" and ":OLD_x" take the record's new and old value of field x, ":x" its
// current value, field names matched without regard to case. A modify text may hold a second statement
// (a SELECT) whose row refreshes the record. An empty text lets the query write the statement itself.

#include "platform/data/RowSink.h"
#include "platform/db/SqlLines.h"

#include <QString>

class TADUpdateSQL
{
public:
    explicit TADUpdateSQL(const QString &name = {}) : name_(name) {}
    const QString &Name() const { return name_; }
    db::SqlLines &InsertSQL() { return insert_; }
    db::SqlLines &ModifySQL() { return modify_; }
    db::SqlLines &DeleteSQL() { return delete_; }
    db::SqlLines &FetchRowSQL() { return fetch_; }
    const db::SqlLines &SQLFor(data::RecordAction action) const;

private:
    QString name_;
    db::SqlLines insert_, modify_, delete_, fetch_;
};
