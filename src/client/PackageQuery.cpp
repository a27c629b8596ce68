/*
 * Builds and runs the client's queries on the package database. StatementLines turns an indented
 * raw string into plain SQL lines, and PackageQuery wraps lines in an unopened query on a
 * connection. The bound variants set each named parameter and then open the query or execute the
 * statement. Each query is handed to the caller through a unique_ptr, and the two statement
 * builders produce SQL text that several readers share.
 */
#include "client/PackageQuery.h"

#include "client/UData.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

#include <algorithm>

namespace client {

QStringList StatementLines(QStringView text)
{
    QStringList lines = text.toString().split(u'\n');
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // This is the smallest count of leading spaces over the non-blank lines. It stays -1 when
    // every line is blank, and then nothing is cut; only spaces count, so a tab ends the
    // indentation.
    qsizetype indent = -1;
    for (const QString &line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype blanks =
            std::find_if(line.begin(), line.end(), [](QChar c) { return c != u' '; }) - line.begin();
        indent = indent < 0 ? blanks : std::min(indent, blanks);
    }
    for (QString &line : lines)
        line = line.mid(std::min(std::max<qsizetype>(indent, 0), line.size()));
    return lines;
}

std::unique_ptr<TADQuery> PackageQuery(TADConnection *connection, const QStringList &lines, const QString &name)
{
    auto query = std::make_unique<TADQuery>(name);
    query->SetConnection(connection);
    query->SQL().Assign(lines);
    return query;
}

// The name comes first in this overload, unlike the other one, and the connection is always the
// data module's SQLITE one.
std::unique_ptr<TADQuery> PackageQuery(const QString &name, const QStringList &lines)
{
    return PackageQuery(DM->SQLITE.get(), lines, name);
}

namespace {

std::unique_ptr<TADQuery> BoundQuery(TADConnection *connection, const QStringList &lines, const BoundValues &values)
{
    auto query = PackageQuery(connection, lines);
    for (const auto &[name, value] : values)
        query->ParamByName(name)->SetValue(value);
    return query;
}

} // namespace

std::unique_ptr<TADQuery> OpenPackageQuery(TADConnection *connection, const QStringList &lines,
                                           const BoundValues &values)
{
    auto query = BoundQuery(connection, lines, values);
    query->Open();
    return query;
}

int ExecPackageStatement(TADConnection *connection, const QString &sql, const BoundValues &values)
{
    // The temporary query lives until the end of the full expression, so ExecSQL finishes before
    // the query is freed.
    return BoundQuery(connection, {sql}, values)->ExecSQL();
}

QString ParamValueStatement(int paramCode)
{
    // Example: for code 7 the empty first line and the blank closing line are dropped, the shared
    // eight-space indentation is cut, and %1 becomes 7.
    return StatementLines(uR"(
        SELECT A.ParamCode,B.ParamName,A.ParamValue FROM Rept_Params_Data A
        LEFT JOIN Rept_Params B ON A.ParamCode=B.ParamCode
        WHERE (A.ParamCode=%1);
    )")
        .join(u'\n')
        .arg(paramCode);
}

QString ProductSumStatement(const QString &column, int productCode)
{
    // The column name goes into the text as given. Example: ("SalesValue", 7) gives SELECT
    // SUM(SalesValue) FROM Rept_Product_Data, then a line WHERE (ProductCode=7), then the
    // semicolon; a code of 0 or below leaves out the WHERE line.
    QString statement = QStringLiteral("SELECT SUM(%1) FROM Rept_Product_Data").arg(column);
    if (productCode > 0)
        statement += QStringLiteral("\nWHERE (ProductCode=%1)").arg(productCode);
    return statement + u';';
}

} // namespace client
