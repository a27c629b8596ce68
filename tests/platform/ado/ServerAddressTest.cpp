/*
 * Checks ResolveServer and QueryInstancePort: local aliases, plain host names and explicit ports
 * resolve without a browser answer, an instance nobody answers for fails within the wait and names
 * the instance and the host, and instance names are sent and matched as ANSI code page bytes
 * rather than UTF-8.
 */
#include "platform/ado/ServerAddress.h"
#include "platform/data/DataErrors.h"
#include "tds/BrowserDouble.h"
#include "tds/TdsTestServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(ServerAddress, LocalNamesAndPortsNeedNoLookup)
{
    struct Case
    {
        const char *server;
        const char *host;
        int port;
    } cases[] = {{"(Local)", "127.0.0.1", 0}, {"(local)", "127.0.0.1", 0},     {".", "127.0.0.1", 0},
                 {" db1 ", "db1", 0},         {"db1,1500", "db1", 1500},       {".,1500", "127.0.0.1", 1500},
                 {"db1\\", "db1", 0},         {"db1\\INST,1600", "db1", 1600}, {"", "127.0.0.1", 0}};
    for (const Case &c : cases) {
        // The browser port here is closed, so each result comes without any browser answer; in
        // "db1\INST,1600" the given port stands in for the instance lookup.
        const ado::ServerAddress a = ado::ResolveServer(QString::fromUtf8(c.server), tds::ClosedLoopbackPort(), 100);
        EXPECT_EQ(a.host, QString::fromUtf8(c.host)) << c.server;
        EXPECT_EQ(a.port, c.port) << c.server;
    }
}

TEST(ServerAddress, AnInstanceNobodyAnswersForFailsWithinTheWait)
{
    QElapsedTimer t;
    t.start();
    try {
        ado::ResolveServer("(Local)\\NOSUCH", tds::ClosedLoopbackPort(), 1000);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("NOSUCH"));
        EXPECT_TRUE(e.Message().contains("127.0.0.1"));
    }
    // The 1000 ms wait bounds the failure, checked against a generous 5000 ms.
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(ServerAddress, AnInstanceNameTravelsInTheAnsiCodePage)
{
    const QString instance = QStringLiteral("会员实例");
    const QByteArray ansi = QByteArray::fromHex("bbe1d4b1cab5c0fd"); // the name's CP936 bytes
    struct Case
    {
        const char *what;
        QByteArray answered; // the instance the service names in its answer
        int port;            // 0: not found
    } cases[] = {
        {"the asked instance", ansi, 1500},
        {"another instance", QByteArray::fromHex("bbe1d4b1"), 0},
        {"its UTF-8 bytes", instance.toUtf8(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tds::BrowserDouble browser(1500, c.answered);
        EXPECT_EQ(ado::QueryInstancePort("127.0.0.1", instance, browser.Port(), 2000), c.port);
        // Whatever the answer, the query is the name's ANSI bytes behind a leading 0x04 byte and
        // closed by a NUL.
        EXPECT_EQ(browser.Request(), '\x04' + ansi + '\0');
    }
    tds::BrowserDouble browser(1500, ansi);
    // ResolveServer goes through the same lookup for a local alias with an instance, and takes the
    // port from the answer.
    const ado::ServerAddress a = ado::ResolveServer(QStringLiteral("(Local)\\会员实例"), browser.Port(), 2000);
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 1500);
}

} // namespace
