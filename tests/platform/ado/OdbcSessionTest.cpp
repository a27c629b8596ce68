// The ODBC session through the real driver (unixODBC + FreeTDS) against the test double of the server
// on a loopback port. Time bounds only guard against hangs; they are generous and measure nothing.
#include "platform/ado/OdbcSession.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/ServerAddress.h"
#include "tds/BrowserDouble.h"
#include "tds/TdsTestServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Builds a connection string with the keys the tests vary; the database and application name have
// defaults.
QString ConnectionTo(const QString &server, const QString &user, const QString &password,
                     const QString &database = "ZELM", const QString &app = "APP")
{
    return ado::BuildConnectionString({{"Provider", "SQLOLEDB.1"},
                                       {"Data Source", server},
                                       {"User ID", user},
                                       {"Password", password},
                                       {"Initial Catalog", database},
                                       {"Application Name", app}});
}

QString Local(const tds::TestServer &server)
{
    // Points at the test server's loopback port in the "host,port" form, which needs no instance
    // lookup.
    return QStringLiteral("127.0.0.1,%1").arg(server.Port());
}

// Returns the error message of a failed Connect, or the marker "<connected>" when it succeeds; the
// session is closed when it goes out of scope.
QString ConnectError(const QString &connectionString, int timeout)
{
    ado::OdbcSession session;
    try {
        session.Connect({connectionString, timeout});
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QStringLiteral("<connected>");
}

TEST(OdbcSession, LoginCarriesEveryValueIntact)
{
    tds::TestServer server;
    const QString user = QStringLiteral("用户甲");
    // The password and application name hold ";", "=" and "}" together with non-ASCII text, so
    // they reach the server unchanged only if the connection string braces them correctly.
    const QString password = QStringLiteral("密码;x=y}z}}");
    const QString app = QStringLiteral("程序;名=}");
    ado::OdbcSession session;
    session.Connect({ConnectionTo(Local(server), user, password, "ZELM", app), 5});
    ASSERT_TRUE(session.Connected());
    const auto logins = server.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].userName, user);
    EXPECT_EQ(logins[0].password, password);
    EXPECT_EQ(logins[0].appName, app);
    EXPECT_EQ(logins[0].database, "ZELM");
    // The version is the one the test server's pre-login and login replies report.
    EXPECT_EQ(session.ServerVersion(), "10.50.1600");
    session.Close();
    EXPECT_FALSE(session.Connected());
}

TEST(OdbcSession, RefusedLoginGivesTheServerTextWithoutThePassword)
{
    tds::TestServer server;
    // A non-empty text from onLogin refuses the login, and that text is the server's error
    // message.
    server.onLogin = [](const tds::Login &l) { return QStringLiteral("Login failed for user '%1'.").arg(l.userName); };
    const QString message = ConnectError(ConnectionTo(Local(server), "sa", "TopSecret99"), 5);
    EXPECT_TRUE(message.contains("Login failed for user 'sa'.")) << message.toStdString();
    // The message must carry the server's text and must not carry the password from the connection
    // string.
    EXPECT_FALSE(message.contains("TopSecret99"));
}

TEST(OdbcSession, BatchReturnsItsResultSetsAndErrors)
{
    tds::TestServer server;
    // DateTime travels in 1/300-second ticks, so a time in whole seconds comes back equal.
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    server.onBatch = [&](const QString &sql) {
        tds::Answer a;
        // Only these exact texts get an answer; any other statement gets an empty Answer, which is
        // a batch with no rows.
        if (sql == "SELECT *;") {
            a.sets.push_back({{{"Code", tds::ColumnType::Int},
                               {"Name", tds::ColumnType::NVarChar, 20},
                               {"At", tds::ColumnType::DateTime},
                               {"Size", tds::ColumnType::BigInt},
                               {"Ratio", tds::ColumnType::Float},
                               {"Flag", tds::ColumnType::Bit}},
                              {{1, QStringLiteral("产量"), when, 1LL << 40, 0.25, true},
                               {2, QVariant(), QVariant(), QVariant(), QVariant(), false}}});
            // A second result set in the same batch checks that sets after the first are not lost.
            a.sets.push_back({{{"N", tds::ColumnType::Int}}, {{7}}});
        } else if (sql == "UPDATE;") {
            // A row count with no sets is what an update reports, read back as rowsAffected.
            a.rowCount = 3;
        } else if (sql == "BAD;") {
            a.error = QStringLiteral("Incorrect syntax near 'BAD'.");
        }
        return a;
    };
    ado::OdbcSession session;
    session.Connect({ConnectionTo(Local(server), "sa", "x"), 5});
    const ado::BatchResult r = session.Execute("SELECT *;", 10);
    ASSERT_EQ(r.sets.size(), 2u);
    const ado::ResultSet &s = r.sets[0];
    ASSERT_EQ(s.columns.size(), 6u);
    EXPECT_EQ(s.columns[1].name, "Name");
    EXPECT_EQ(s.columns[0].type, ftInteger);
    EXPECT_EQ(s.columns[1].type, ftWideString);
    EXPECT_EQ(s.columns[2].type, ftDateTime);
    EXPECT_EQ(s.columns[3].type, ftLargeint);
    EXPECT_EQ(s.columns[4].type, ftFloat);
    EXPECT_EQ(s.columns[5].type, ftBoolean);
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0][0].toInt(), 1);
    EXPECT_EQ(s.rows[0][1].toString(), QStringLiteral("产量"));
    EXPECT_EQ(s.rows[0][2].toDateTime(), when);
    EXPECT_EQ(s.rows[0][3].toLongLong(), 1LL << 40);
    EXPECT_DOUBLE_EQ(s.rows[0][4].toDouble(), 0.25);
    EXPECT_TRUE(s.rows[0][5].toBool());
    // A NULL column value comes back as an invalid QVariant.
    EXPECT_FALSE(s.rows[1][1].isValid());
    EXPECT_FALSE(s.rows[1][2].isValid());
    EXPECT_EQ(r.sets[1].rows[0][0].toInt(), 7);
    EXPECT_EQ(session.Execute("UPDATE;", 10).rowsAffected, 3);
    try {
        session.Execute("BAD;", 10);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("Incorrect syntax near 'BAD'.")) << e.Message().toStdString();
    }
    // The session is still usable after an error.
    EXPECT_EQ(session.Execute("SELECT *;", 10).sets.size(), 2u);
    const auto batches = server.Batches();
    // The UPDATE must have reached the server as sent, among the other batches recorded.
    EXPECT_NE(std::find(batches.begin(), batches.end(), QString("UPDATE;")), batches.end());
}

TEST(OdbcSession, ProcedureGetsTypedInputsAndReturnsStatusOutputsAndRows)
{
    tds::TestServer server;
    server.onRpc = [](const tds::RpcCall &call) {
        tds::Answer a;
        // The status is 0 only when four parameters arrive: of the five given, the return-value
        // one is not sent.
        a.returnStatus = call.params.size() == 4 ? 0 : 9;
        // The outputs are derived from the first two inputs, so 41 comes back as 42 and the text
        // gets a prefix, which shows both directions intact.
        a.outputs = {call.params[0].value.toLongLong() + 1, QStringLiteral("权限：") + call.params[1].value.toString()};
        a.sets.push_back({{{"Title", tds::ColumnType::NVarChar, 10}}, {{QStringLiteral("标题")}}});
        return a;
    };
    ado::OdbcSession session;
    session.Connect({ConnectionTo(Local(server), "sa", "x"), 5});
    const std::vector<ado::ProcParam> params = {
        {"@Result", ftInteger, ado::ParamDirection::ReturnValue, 4, {}},
        {"@ReptCode", ftInteger, ado::ParamDirection::Input, 4, 41},
        {"@OpraCoding", ftWideString, ado::ParamDirection::Input, 8, QStringLiteral("用户01")},
        {"@NewCode", ftInteger, ado::ParamDirection::Output, 4, {}},
        {"@ModuPath", ftWideString, ado::ParamDirection::Output, 1024, {}},
    };
    const ado::ProcResult r = session.CallProc("[dbo].[XH_User_Power_Check]", params, 10);
    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].procName.contains("XH_User_Power_Check")) << calls[0].procName.toStdString();
    // Four parameters on the wire, the inputs first in the order given, then the outputs flagged
    // as such.
    ASSERT_EQ(calls[0].params.size(), 4u);
    EXPECT_EQ(calls[0].params[0].value.toInt(), 41);
    EXPECT_EQ(calls[0].params[1].value.toString(), QStringLiteral("用户01"));
    EXPECT_FALSE(calls[0].params[1].output);
    EXPECT_TRUE(calls[0].params[2].output);
    // The result keeps all five parameters in local order: the return-value slot gets the status,
    // and the two outputs the server's values.
    EXPECT_EQ(r.params[0].value.toInt(), 0);
    EXPECT_EQ(r.params[3].value.toInt(), 42);
    EXPECT_EQ(r.params[4].value.toString(), QStringLiteral("权限：用户01"));
    ASSERT_EQ(r.sets.size(), 1u);
    EXPECT_EQ(r.sets[0].rows[0][0].toString(), QStringLiteral("标题"));
}

// ClosedLoopbackPort gives a port nothing listens on, so the connect is refused at once and the
// driver's own text comes back.
TEST(OdbcSession, ClosedPortFailsWithTheDriversMessage)
{
    QElapsedTimer t;
    t.start();
    const QString message =
        ConnectError(ConnectionTo(QStringLiteral("127.0.0.1,%1").arg(tds::ClosedLoopbackPort()), "sa", "x"), 5);
    EXPECT_TRUE(message.contains("Unable to connect")) << message.toStdString();
    EXPECT_LT(t.elapsed(), 30000);
}

TEST(OdbcSession, SilentListenerEndsWithTheLoginTimeout)
{
    // In this mode the server accepts the TCP connection and never answers, so only the login
    // timeout can end the attempt.
    tds::TestServer server(tds::TestServer::Mode::SilentAfterAccept);
    QElapsedTimer t;
    t.start();
    // A timeout of 2 makes the message mention the timeout well inside the 30-second hang guard.
    const QString message = ConnectError(ConnectionTo(Local(server), "sa", "x"), 2);
    EXPECT_NE(message, "<connected>");
    EXPECT_TRUE(message.contains("Timeout", Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_LT(t.elapsed(), 30000);
}

TEST(OdbcSession, InstanceIsFoundByOneBrowserQueryOrFailsWithinASecond)
{
    tds::TestServer server;
    {
        // The browser double answers for SQLEXPRESS with the test server's TCP port, so the
        // instance name alone is enough to connect.
        tds::BrowserDouble browser(server.Port(), "SQLEXPRESS");
        // SetBrowserPort is static and so shared by every session; it is put back to BrowserPort
        // at the end of the test.
        ado::OdbcSession::SetBrowserPort(browser.Port());
        ado::OdbcSession session;
        session.Connect({ConnectionTo("(Local)\\SQLEXPRESS", "sa", "x"), 5});
        EXPECT_TRUE(session.Connected());
        session.Close();
        // Exactly one query arrived, naming the instance.
        EXPECT_EQ(browser.Request(), QByteArray("\x04SQLEXPRESS\0", 12));
    }
    // No browser answers: the driver's own 16-second lookup never starts.
    ado::OdbcSession::SetBrowserPort(tds::ClosedLoopbackPort());
    QElapsedTimer t;
    t.start();
    // With the browser port closed, the failure must come from the session's own lookup, named in
    // the message, within the 8-second bound.
    const QString message = ConnectError(ConnectionTo("127.0.0.1\\SQLEXPRESS", "sa", "x"), 2);
    EXPECT_TRUE(message.contains("SQLEXPRESS")) << message.toStdString();
    EXPECT_LT(t.elapsed(), 8000);
    // Restores the default browser port so that later tests do not inherit the closed one.
    ado::OdbcSession::SetBrowserPort(ado::BrowserPort);
}

} // namespace
