// The test double held to a second, independent TDS client: Debian's pure-Python pytds logs in, runs a
// batch with rows and one the server refuses, and calls a procedure with output values and a return
// status. The client missing is a failure, not a reason to skip.
#include "tds/TdsTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ClientRun
{
    int exitCode = -1;
    QJsonObject result;
    QString errors;
};

ClientRun RunPytds(int port)
{
    QProcess client;
    client.start(QStringLiteral(MIRDANE_SYSTEM_PYTHON), {QStringLiteral(MIRDANE_PYTDS_CLIENT), QString::number(port)});
    ClientRun run;
    if (!client.waitForFinished(60000)) {
        client.kill();
        client.waitForFinished();
        run.errors = QStringLiteral("the client did not finish: ") + client.errorString();
        return run;
    }
    run.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    run.errors = QString::fromUtf8(client.readAllStandardError());
    run.result = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    return run;
}

QJsonArray Row(std::initializer_list<QJsonValue> values)
{
    return QJsonArray(values);
}

TEST(PytdsClient, LoginBatchErrorAndProcedureAnswerASecondClient)
{
    tds::TestServer server;
    server.onBatch = [](const QString &sql) {
        tds::Answer a;
        if (sql == "SELECT *;") {
            a.sets.push_back({{{"Code", tds::ColumnType::Int},
                               {"Name", tds::ColumnType::NVarChar, 20},
                               {"Flag", tds::ColumnType::Bit}},
                              {{1, QStringLiteral("产量"), true}, {2, QVariant(), false}}});
        } else if (sql == "BAD;") {
            a.error = QStringLiteral("Incorrect syntax near 'BAD'.");
        }
        return a;
    };
    server.onRpc = [](const tds::RpcCall &call) {
        tds::Answer a;
        a.returnStatus = 7;
        a.outputs = {call.params[0].value.toLongLong() + 1, QStringLiteral("权限：") + call.params[1].value.toString()};
        return a;
    };

    const ClientRun run = RunPytds(server.Port());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject &r = run.result;

    const auto logins = server.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].userName, QStringLiteral("用户甲"));
    EXPECT_EQ(logins[0].password, QStringLiteral("密码;x"));
    EXPECT_EQ(logins[0].database, "ZELM");

    EXPECT_EQ(r["columns"].toArray(), Row({"Code", "Name", "Flag"}));
    EXPECT_EQ(r["rows"].toArray(),
              QJsonArray({Row({"1", QStringLiteral("产量"), "True"}), Row({"2", QJsonValue::Null, "False"})}));
    EXPECT_TRUE(r["error"].toString().contains("Incorrect syntax near 'BAD'.")) << r["error"].toString().toStdString();

    // The outputs are made from the inputs, so they show both directions arrived intact.
    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].params.size(), 4u);
    EXPECT_TRUE(calls[0].params[3].output);
    EXPECT_EQ(r["outputs"].toArray(), Row({42, QStringLiteral("权限：用户01")}));
    EXPECT_EQ(r["status"].toInt(-1), 7);
}

} // namespace
