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
    explicit TADUpdateSQL(const QString &name = {}) : m_name(name) {}
    const QString &Name() const { return m_name; }
    db::SqlLines &InsertSQL() { return m_insert; }
    db::SqlLines &ModifySQL() { return m_modify; }
    db::SqlLines &DeleteSQL() { return m_delete; }
    db::SqlLines &FetchRowSQL() { return m_fetch; }
    const db::SqlLines &SQLFor(data::RecordAction action) const;

private:
    QString m_name;
    db::SqlLines m_insert, m_modify, m_delete, m_fetch;
};
