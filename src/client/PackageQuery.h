// The client's one way to ask the package: a query made for one statement, built from the statement's
// lines, used and freed by the caller. Errors pass to the caller. Also the statements that more than one
// routine asks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <utility>

class TADConnection;
class TADQuery;

namespace client {

// ":name" parameters and the values bound to them.
using BoundValues = QList<std::pair<QString, QVariant>>;

// The lines of a statement written as one raw string literal, so that it reads as SQL: the line break
// after the opening quote and the blank last line are dropped, and so is the indentation all lines share.
QStringList StatementLines(QStringView text);

// A query of the given lines on the connection, not yet opened.
std::unique_ptr<TADQuery> PackageQuery(TADConnection *connection, const QStringList &lines, const QString &name = {});
// A form's query, named as the form names it, on the data module's package connection.
std::unique_ptr<TADQuery> PackageQuery(const QString &name, const QStringList &lines);
// A query of the given lines with its parameters bound, opened.
std::unique_ptr<TADQuery> OpenPackageQuery(TADConnection *connection, const QStringList &lines,
                                           const BoundValues &values = {});
// Runs a statement with its ":name" parameters bound; returns the rows it changed.
int ExecPackageStatement(TADConnection *connection, const QString &sql, const BoundValues &values = {});

// One parameter's code, name and value.
QString ParamValueStatement(int paramCode);
// The sum of one product figure over all products, or over one product when the code is above 0.
QString ProductSumStatement(const QString &column, int productCode = 0);

} // namespace client
