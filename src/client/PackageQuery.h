// Queries on the package made for one statement: built from the statement's lines, used and freed
// by the caller. Errors pass to the caller.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

class TADConnection;
class TADQuery;

namespace client {

// A query of the given lines on the connection, not yet opened.
std::unique_ptr<TADQuery> PackageQuery(TADConnection *connection, const QStringList &lines, const QString &name = {});
// The same, opened.
std::unique_ptr<TADQuery> OpenPackageQuery(TADConnection *connection, const QStringList &lines);
// Runs a statement with its ":name" parameters bound; returns the rows it changed.
int ExecPackageStatement(TADConnection *connection, const QString &sql,
                         const QList<std::pair<QString, QVariant>> &values = {});

} // namespace client
