// The query the data module's package routines make for one statement: on the package connection,
// with the statement's lines, owned by the routine and freed when it leaves.
#pragma once

#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

#include <QStringList>

#include <memory>

inline std::unique_ptr<TADQuery> StatementQuery(TADConnection *connection, const QStringList &lines)
{
    auto query = std::make_unique<TADQuery>();
    query->Close();
    query->SetConnection(connection);
    query->SQL().Clear();
    for (const QString &line : lines)
        query->SQL().Add(line);
    return query;
}
