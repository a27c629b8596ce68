#include "platform/ado/ServerAddress.h"
#include "platform/data/DataErrors.h"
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
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
