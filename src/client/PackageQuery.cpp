#include "client/PackageQuery.h"

#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

namespace client {

std::unique_ptr<TADQuery> PackageQuery(TADConnection *connection, const QStringList &lines, const QString &name)
{
    auto query = std::make_unique<TADQuery>(name);
    query->SetConnection(connection);
    query->SQL().Assign(lines);
    return query;
}

std::unique_ptr<TADQuery> OpenPackageQuery(TADConnection *connection, const QStringList &lines)
{
    auto query = PackageQuery(connection, lines);
    query->Open();
    return query;
}

int ExecPackageStatement(TADConnection *connection, const QString &sql,
                         const QList<std::pair<QString, QVariant>> &values)
{
    auto query = PackageQuery(connection, {sql});
    for (const auto &[name, value] : values)
        query->ParamByName(name)->SetValue(value);
    return query->ExecSQL();
}

} // namespace client
