#pragma once
// Storing one record of a dataset in the package: runs the given statement text (or one written here
// for the update table) with the record's values bound by field name, inside a savepoint so that a
// text of several statements is stored whole or not at all, and takes a returned row as the record's
// refreshed values.

#include "platform/data/RecordProvider.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;

namespace db {

struct ColumnOrigin
{
    QString column; // result column name
    QString table;  // the table it comes from; empty for an expression
    QString origin; // its name in that table
};

struct WriteTarget
{
    QString table;                     // the update table; empty: the one table the columns come from
    std::vector<ColumnOrigin> origins; // of the query's columns
    QStringList keyFields;             // the query's own key fields; may be empty
};

// A statement for the action written for the target table; empty when there is nothing to write (a
// modification that changed no column). Raises when no table can be told.
QString WriteStatement(sqlite3 *handle, const WriteTarget &target, const data::RecordUpdate &update);

// Runs the text for the record. extra answers parameters that name no field (the query's own).
// For insert, modify and delete, raises when the text changed no row. For a fetch, returns whether a
// row came back (its values are then in update.newValues).
bool RunRecordStatements(sqlite3 *handle, const QString &sql, data::RecordUpdate &update,
                         const std::function<std::optional<QVariant>(const QString &)> &extra);

} // namespace db
