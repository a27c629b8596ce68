/*
 * Keeps the one factory that NewSession calls for every session, ODBC by default and replaceable
 * in tests, and finds result columns by name.
 */
#include "platform/ado/Session.h"

#include "platform/ado/OdbcSession.h"

namespace ado {

int ResultSet::ColumnIndex(const QString &name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {
SessionFactory &Factory()
{
    // A function-local static, built on first use, so the default exists before any caller
    // replaces it.
    static SessionFactory factory = [] { return std::unique_ptr<Session>(new OdbcSession()); };
    return factory;
}
} // namespace

SessionFactory SetSessionFactory(SessionFactory factory)
{
    SessionFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<Session> NewSession()
{
    return Factory()();
}

} // namespace ado
