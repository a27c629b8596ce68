/*
 * Gives the tests direct access to a package, bypassing the data module. OpenPackage makes a fresh
 * read-write connection with the demo password for each static call, so Exec, Scalar, CustCodes
 * and RowCounts never share a connection with the data module or with each other. The constructor
 * writes the demo package when the fixture is built. DM() makes the data module lazily with its
 * settings file in the fixture's folder, and Restart() drops it so that the next DM() begins like
 * a new start of the program.
 */
#include "PackageFixture.h"

#include "client/UConst.h"
#include "client/UData.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "support/MSINIHelper.h"
#include "support/MSSYS.h"

#include <stdexcept>

namespace {

// Each call gets its own connection, owned by the returned pointer; callers keep it only for the
// length of one statement or query.
std::unique_ptr<TADConnection> OpenPackage(const QString &package)
{
    auto connection = std::make_unique<TADConnection>();
    connection->Params().SetValue(QStringLiteral("Database"), package);
    connection->Params().SetValue(QStringLiteral("Password"), QLatin1String(kDemoPackagePassword));
    connection->Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadWrite"));
    connection->Open();
    return connection;
}

} // namespace

PackageFixture::PackageFixture(int members)
{
    // A constructor cannot return a failure, so a missing temporary folder throws before any
    // package is written.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    DemoPackageOptions options;
    options.members = members;
    // members_ keeps what the writer reports for the members it created; tests log in with
    // Members()[0].
    members_ = WriteDemoPackage(PackagePath(), options);
}

PackageFixture::~PackageFixture() = default;

TDM &PackageFixture::DM()
{
    // The settings file name is set right after construction, before any test code can use the
    // module.
    if (!dm_) {
        dm_ = std::make_unique<TDM>();
        dm_->MSSYS1->INI()->SetDefFileName(SettingsPath());
    }
    return *dm_;
}

void PackageFixture::Restart()
{
    // After this, dm_ is empty, so the next DM() builds a new module and sets its settings file
    // again.
    dm_.reset();
}

void PackageFixture::Exec(const QString &package, const QString &sql)
{
    OpenPackage(package)->ExecSQL(sql);
}

QVariant PackageFixture::Scalar(const QString &package, const QString &sql)
{
    auto connection = OpenPackage(package);
    TADQuery query;
    query.SetConnection(connection.get());
    query.SQL().SetText(sql);
    query.Open();
    query.First();
    // With no rows the result is a null QVariant, so Text-style callers get an empty string.
    return query.IsEmpty() ? QVariant() : query.Fields(0)->Value();
}

QStringList PackageFixture::CustCodes(const QString &table) const
{
    auto connection = OpenPackage(PackagePath());
    TADQuery query;
    query.SetConnection(connection.get());
    query.SQL().SetText(QStringLiteral("SELECT DISTINCT CustCode FROM %1 ORDER BY CustCode").arg(table));
    query.Open();
    QStringList codes;
    for (query.First(); !query.Eof(); query.Next())
        codes << (query.Fields(0)->IsNull() ? QStringLiteral("NULL") : query.Fields(0)->AsString());
    return codes;
}

QMap<QString, int> PackageFixture::RowCounts(const QString &package)
{
    QMap<QString, int> counts;
    for (const TDB3Table &table : DB3Tables) {
        const QString name = table.TableName.toString();
        // Each table is first looked up in sqlite_master, so a table the package lacks gives -1
        // instead of a failing COUNT query. Every Scalar call opens its own connection, so each
        // table costs up to two connections.
        const bool exists =
            Scalar(package,
                   QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='%1'").arg(name))
                .toInt()
            > 0;
        counts[name] = exists ? Scalar(package, QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toInt() : -1;
    }
    return counts;
}
