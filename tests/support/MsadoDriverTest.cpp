// The component and its dialog through the real driver, against the test double of the server.
#include "MsadoFixture.h"
#include "platform/ado/OdbcSession.h"
#include "support/HexText.h"
#include "tds/TdsTestServer.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs the fixture's component through the real ODBC session against tds::TestServer on loopback,
// so the fixture's scripted answers are not used here.
class MsadoDriverTest : public MsadoTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it installs the fake factory that is saved here
        // and then replaced.
        MsadoTest::SetUp();
        // Real sessions here, not the fake ones.
        fakeFactory_ = ado::SetSessionFactory([] { return std::make_unique<ado::OdbcSession>(); });
        // Bounds how long a connect attempt may wait, so the closed-port test fails quickly.
        msado->SetConnectionTimeout(5);
    }
    void TearDown() override
    {
        // The fake factory goes back before the base TearDown, so the base can then restore the
        // factory it replaced. Undoing the swaps in reverse order leaves the original in place.
        ado::SetSessionFactory(std::move(fakeFactory_));
        MsadoTest::TearDown();
    }

private:
    ado::SessionFactory fakeFactory_;
};

TEST_F(MsadoDriverTest, ConnectsWithStoredChineseValuesAndFindsItsUsers)
{
    tds::TestServer server;
    const QString user = QStringLiteral("管理员");
    // Besides Chinese text, the password holds ';', '=' and '}', which have a special meaning in a
    // connection string.
    const QString password = QStringLiteral("密;码=}");
    server.onLogin = [&](const tds::Login &l) {
        return l.userName == user && l.password == password ? QString() : QStringLiteral("Login failed.");
    };
    // Captured by reference and filled only after login, so the sysprocesses answer carries the
    // application name the driver really sent and GetAppLinkInfo can decode its own entry.
    QString appSent;
    server.onBatch = [&](const QString &sql) {
        tds::Answer a;
        // The hostname is sent as "here  "; the check below expects "here", so the blanks must be
        // trimmed.
        if (sql == "SELECT @@SPID;")
            a.sets.push_back({{{"", tds::ColumnType::Int}}, {{51}}});
        else if (sql == "SELECT GETDATE();")
            a.sets.push_back({{{"", tds::ColumnType::DateTime}}, {{QDateTime::currentDateTime()}}});
        else if (sql.contains("sys.sysprocesses"))
            a.sets.push_back({{{"spid", tds::ColumnType::Int},
                               {"login_time", tds::ColumnType::DateTime},
                               {"hostname", tds::ColumnType::NVarChar, 128},
                               {"program_name", tds::ColumnType::NVarChar, 128},
                               {"net_address", tds::ColumnType::NVarChar, 12}},
                              {{51, QDateTime::currentDateTime(), "here  ", appSent, "AABBCCDDEEFF"}}});
        return a;
    };
    server.onRpc = nullptr;
    msado->MutableParams().UID = user;
    msado->MutableParams().PWD = password;
    msado->MutableParams().SVR = QStringLiteral("127.0.0.1,%1").arg(server.Port());
    // The values are saved to the config file before Open, so the login covers their stored form.
    msado->SaveCnfgFile();

    msado->Open();
    ASSERT_TRUE(msado->Connected());
    msado->AppUserLogin("U01", QStringLiteral("一二三四五六七八九十"));
    ASSERT_TRUE(msado->Connected());
    const auto logins = server.Logins();
    ASSERT_GE(logins.size(), 4u);
    // The last login is the one that follows AppUserLogin; it carries the application name and the
    // database checked next.
    appSent = logins.back().appName;
    EXPECT_LE(appSent.size(), support::MaxAppNameLength);
    EXPECT_EQ(logins.back().database, "ZELM");
    TMSSQLLink links;
    // Returns the number of entries decoded, here 1, for the single process row, with the user
    // code and name taken from that row's program name.
    ASSERT_EQ(msado->GetAppLinkInfo(links), 1);
    EXPECT_EQ(links[0]._UserCode, "U01");
    EXPECT_EQ(links[0]._UserName, QStringLiteral("一二三四五六七八九十"));
    EXPECT_EQ(links[0]._HostName, "here");
    EXPECT_FALSE(msado->IsSameUserOnline()); // the only entry is its own process
    const auto batches = server.Batches();
    // Open must have switched to the database with this exact batch. After Close, the last batch
    // sent is the switch back to MASTER.
    EXPECT_NE(std::find(batches.begin(), batches.end(), QString("USE [ZELM];")), batches.end());
    msado->Close();
    EXPECT_EQ(server.Batches().back(), "USE [MASTER];");
}

TEST_F(MsadoDriverTest, DialogShowsTheDriversMessageForAClosedPort)
{
    msado->SetDefaultHostName(QStringLiteral("127.0.0.1,%1").arg(tds::ClosedLoopbackPort()));
    QString status;
    ui::ScopedModalFormHook hook(AnswerLogin([&](TMSADOLogin &d) {
        d.Edit3()->setText("TopSecret99");
        d.BitBtn2()->click();
        status = d.Params().MSG;
        d.BitBtn3()->click();
    }));
    msado->Open();
    EXPECT_FALSE(msado->Connected());
    EXPECT_TRUE(status.contains("Unable to connect")) << status.toStdString();
    EXPECT_FALSE(status.contains("TopSecret99"));
}

TEST_F(MsadoDriverTest, ValueTheDriverCannotCarryIsRefusedWithoutShowingIt)
{
    TMSADOParams p;
    p.SVR = "127.0.0.1,1";
    p.UID = "sa";
    p.PWD = "Top};Secret";
    p.DAT = "ZELM";
    EXPECT_FALSE(TestConnection(p, 2));
    EXPECT_TRUE(p.CON.isEmpty());
    EXPECT_FALSE(p.MSG.isEmpty());
    EXPECT_FALSE(p.MSG.contains("Secret"));
}

} // namespace
