// The connect step and what hangs on it: stored values, defaults, the dialog, the instance suffix, the
// application name, the same-user rule, the clock and the command events.
#include "MsadoFixture.h"
#include "support/HexText.h"
#include "support/SupportError.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Writes the values to the connection file so that the next Open starts from them.
void StoreValues(TMSADO &msado, const QString &uid, const QString &pwd, const QString &svr)
{
    msado.MutableParams().UID = uid;
    msado.MutableParams().PWD = pwd;
    msado.MutableParams().SVR = svr;
    msado.SaveCnfgFile();
}

TEST_F(MsadoTest, PropertiesAfterCreate)
{
    TMSADO fresh;
    EXPECT_EQ(fresh.MSADOVersion(), TADOConnection::Version());
    EXPECT_FALSE(fresh.MSADOVersion().isEmpty());
    // The version is always the one TADOConnection reports; a value set here is dropped.
    fresh.SetMSADOVersion("10.0"); // ignored
    EXPECT_EQ(fresh.MSADOVersion(), TADOConnection::Version());
    // The GUID is upper-case hex in braces and differs for each instance, as the next check
    // confirms.
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                    .match(fresh.MSADOGUID())
                    .hasMatch())
        << fresh.MSADOGUID().toStdString();
    EXPECT_NE(fresh.MSADOGUID(), TMSADO().MSADOGUID());
    EXPECT_EQ(fresh.DefaultHostName(), "(Local)");
    EXPECT_EQ(fresh.DefaultUserName(), "SA");
    EXPECT_EQ(fresh.DefaultUserPass(), "");
    EXPECT_EQ(fresh.SQLExpressName(), "SQLEXPRESS");
    EXPECT_FALSE(fresh.SQLExpress());
    EXPECT_FALSE(fresh.LocalMSSQLOnly());
    EXPECT_TRUE(fresh.SyncLocalDateTime());
    EXPECT_TRUE(fresh.UseConfig());
    EXPECT_FALSE(fresh.LoginPrompt());
    EXPECT_TRUE(fresh.KeepConnection());
    EXPECT_EQ(fresh.CursorLocation(), clUseClient);
    EXPECT_FALSE(fresh.Connected());
    EXPECT_TRUE(fresh.AppUserCode().isEmpty());
}

TEST_F(MsadoTest, StoredValuesConnectWithoutTheDialog)
{
    StoreValues(*msado, "sa", "good", "db1");
    int dialogs = 0;
    // The hook counts any modal form and cancels it, so a count of zero proves no dialog was
    // shown.
    ui::ScopedModalFormHook hook([&](TForm &) { return ++dialogs, mrCancel; });
    msado->Open();
    ASSERT_TRUE(msado->Connected());
    EXPECT_EQ(dialogs, 0);
    const QString con = msado->ConnectionString();
    // Data Source comes from the stored values and Initial Catalog from the default database.
    EXPECT_EQ(LoginValue(con, "Data Source"), "db1");
    EXPECT_EQ(LoginValue(con, "Initial Catalog"), "ZELM");
    EXPECT_TRUE(con.startsWith("Provider={SQLOLEDB.1};"));
    EXPECT_EQ(script.Statements().value(0), "USE [ZELM];");
    msado->Close();
    EXPECT_FALSE(msado->Connected());
    EXPECT_TRUE(msado->ConnectionString().isEmpty());
    // Close clears the connection string after switching back to the MASTER database.
    EXPECT_EQ(script.Statements().last(), "USE [MASTER];");
}

TEST_F(MsadoTest, FailingStoredAndDefaultValuesOpenTheDialog)
{
    StoreValues(*msado, "sa", "wrong", "db1");
    ui::MessageBoxRecorder boxes;
    QStringList shownServers;
    // The dialog is filled with a new server and the password the scripted server accepts, then
    // submitted with BitBtn2.
    ui::ScopedModalFormHook hook(AnswerLogin([&](TMSADOLogin &d) {
        shownServers << d.Edit1()->text();
        d.Edit1()->setText("db2");
        d.Edit3()->setText("good");
        d.BitBtn2()->click();
    }));
    msado->Open();
    ASSERT_TRUE(msado->Connected());
    // The dialog starts from the defaults; what it connected with is remembered.
    EXPECT_EQ(shownServers, QStringList({"(Local)"}));
    msado->LoadCnfgFile();
    EXPECT_EQ(msado->Params().SVR, "db2");
    EXPECT_EQ(msado->Params().PWD, "good");
    // The stored values' test, the dialog's test, the real login (usable stored values are not
    // followed by a test of the defaults).
    EXPECT_EQ(script.Logins().size(), 3);
}

TEST_F(MsadoTest, WithoutAFileTheDefaultsAreTriedBeforeTheDialog)
{
    // With no file, the defaults are tried first. This wrong password fails and is shown in the
    // dialog, which then succeeds.
    msado->SetDefaultUserPass("wrong");
    QString shownPassword;
    ui::ScopedModalFormHook hook(AnswerLogin([&](TMSADOLogin &d) {
        shownPassword = d.Edit3()->text();
        d.Edit3()->setText("good");
        d.BitBtn2()->click();
    }));
    msado->Open();
    ASSERT_TRUE(msado->Connected());
    EXPECT_EQ(shownPassword, "wrong");
    const QStringList logins = script.Logins();
    // The three logins are the default attempt, the dialog's attempt and the real connection.
    ASSERT_EQ(logins.size(), 3);
    EXPECT_EQ(LoginValue(logins[0], "User ID"), "sa");
    EXPECT_EQ(LoginValue(logins[0], "Password"), "wrong");
    EXPECT_EQ(LoginValue(logins[0], "Data Source"), "(Local)");
    // Values that connected through the dialog are saved, so the file now exists.
    EXPECT_TRUE(QFileInfo::exists(CnfgPath()));
}

TEST_F(MsadoTest, CancellingTheDialogLeavesItClosedWithAnEmptyFile)
{
    StoreValues(*msado, "sa", "wrong", "db1");
    // BitBtn3 cancels the dialog.
    ui::ScopedModalFormHook hook(AnswerLogin([](TMSADOLogin &d) { d.BitBtn3()->click(); }));
    msado->Open();
    EXPECT_FALSE(msado->Connected());
    EXPECT_TRUE(msado->Params().UID.isEmpty());
    // Cancelling rewrites the file with empty values, so a reload gives no user or server.
    msado->LoadCnfgFile();
    EXPECT_TRUE(msado->Params().UID.isEmpty());
    EXPECT_TRUE(msado->Params().SVR.isEmpty());
    EXPECT_EQ(msado->GetDateTime(), -1); // the active check tries again, the dialog is cancelled again
    EXPECT_EQ(msado->GetAppLinkSPID(), 0);
}

TEST_F(MsadoTest, BlankDatabaseIsRefusedBeforeTheFileIsTouched)
{
    // A database name of spaces only is refused before any connection or file work.
    msado->SetDefaultDatabase("  ");
    try {
        msado->Open();
        FAIL();
    } catch (const ESupportError &e) {
        EXPECT_EQ(e.Message(), "无效的数据库名称，请先设置 DefaultDatabase 属性！");
    }
    EXPECT_FALSE(QFileInfo::exists(CnfgPath()));
}

// Traced cases follow. "db1" and "db1\" get the instance name. "db1\SQLEXPRESS" keeps its single
// suffix, and "db1\OTHER" keeps its own instance. With local-only set, the stored server is
// replaced by (Local) plus the suffix.
TEST_F(MsadoTest, InstanceSuffixGoesOnOnceAndLocalOnlyForcesTheLocalServer)
{
    msado->SetSQLExpress(true);
    struct Case
    {
        QString stored;
        bool localOnly;
        QString expected;
    } cases[] = {{"db1", false, "db1\\SQLEXPRESS"},
                 {"db1\\", false, "db1\\SQLEXPRESS"},
                 {"db1\\SQLEXPRESS", false, "db1\\SQLEXPRESS"},
                 {"db1\\OTHER", false, "db1\\OTHER"},
                 {"db1", true, "(Local)\\SQLEXPRESS"}};
    for (const Case &c : cases) {
        msado->SetLocalMSSQLOnly(c.localOnly);
        StoreValues(*msado, "sa", "good", c.stored);
        // Calls are cleared so that Logins()[0] is this Open's first attempt.
        script.ClearCalls();
        msado->Open();
        ASSERT_TRUE(msado->Connected()) << c.stored.toStdString();
        EXPECT_EQ(LoginValue(script.Logins().value(0), "Data Source"), c.expected) << c.stored.toStdString();
        msado->Close();
        // Stored completed, read back without a second suffix.
        msado->LoadCnfgFile();
        // The completed name is saved, so reading it back must not add a second suffix.
        EXPECT_EQ(msado->Params().SVR, c.expected);
    }
}

TEST_F(MsadoTest, LocalOnlyDialogKeepsItsServerBoxReadOnly)
{
    msado->SetLocalMSSQLOnly(true);
    // Changing the accepted password makes the stored and default tries fail, so the dialog has to
    // appear.
    goodPassword = "other";
    bool readOnly = false;
    QString server;
    ui::ScopedModalFormHook hook(AnswerLogin([&](TMSADOLogin &d) {
        readOnly = d.Edit1()->isReadOnly();
        server = d.Edit1()->text();
        d.BitBtn3()->click();
    }));
    msado->Open();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(server, "(Local)");
}

TEST_F(MsadoTest, ApplicationNameEncodesDecodesAndFitsTheServer)
{
    EXPECT_EQ(msado->GetAppExeName(), "MIRDANE");
    QString code, name;
    // Decoding the component's own name fails while no user has logged in.
    EXPECT_FALSE(msado->DecodeAppName(msado->GetAppName(), code, name)); // no user yet
    // Builds an application name: the program, code and user name are each hexed, joined by
    // commas, and the whole result is hexed again.
    auto appName = [](const QString &exe, const QString &c, const QString &n) {
        return support::StrToHex(support::StrToHex(exe) + "," + support::StrToHex(c) + "," + support::StrToHex(n));
    };
    struct Case
    {
        QString app;
        bool ours;
    } cases[] = {{appName("mirdane", "U01", "张三"), true},
                 {" " + appName("MIRDANE", "U01", "张三") + " ", true},
                 {appName("OTHER", "U01", "张三"), false},
                 {appName("MIRDANE", "", "张三"), false},
                 {appName("MIRDANE", "U01", ""), false},
                 {support::StrToHex(support::StrToHex("MIRDANE") + "," + support::StrToHex("U01")), false},
                 {"SQLAgent - Job Manager", false}};
    for (const Case &c : cases) {
        // The code is cleared first, so a value left over from the previous case cannot satisfy
        // the check.
        code.clear();
        EXPECT_EQ(msado->DecodeAppName(c.app, code, name), c.ours) << c.app.toStdString();
        if (c.ours) {
            EXPECT_EQ(code, "U01");
            EXPECT_EQ(name, "张三");
        }
    }

    // A ten-character Chinese name with a long code: the name is shortened at a character boundary.
    StoreValues(*msado, "sa", "good", "db1");
    // A ten-character code and ten Chinese characters exceed MaxAppNameLength. The name is cut to
    // seven whole characters so the sent name fits and still decodes.
    msado->AppUserLogin("1234567890", "一二三四五六七八九十");
    ASSERT_TRUE(msado->Connected());
    const QString sent = LoginValue(script.Logins().last(), "Application Name");
    EXPECT_LE(sent.size(), support::MaxAppNameLength);
    ASSERT_TRUE(msado->DecodeAppName(sent, code, name));
    EXPECT_EQ(code, "1234567890");
    EXPECT_EQ(name, "一二三四五六七");

    // When the program and the code alone do not fit, the login is refused and nothing changes.
    EXPECT_THROW(msado->AppUserLogin(QString(30, 'C'), "x"), ESupportError);
    EXPECT_TRUE(msado->Connected());
    EXPECT_EQ(msado->AppUserCode(), "1234567890");
}

TEST_F(MsadoTest, SameUserElsewhereEndsTheProgramButItsOwnConnectionDoesNot)
{
    StoreValues(*msado, "sa", "good", "db1");
    ui::MessageBoxRecorder boxes;
    auto ours = [&](const QString &code) {
        return support::StrToHex(support::StrToHex("MIRDANE") + "," + support::StrToHex(code) + ","
                                 + support::StrToHex("名字"));
    };
    // The component's next session is number 2 (after the test connection), so its spid is 52.
    processes = {{52, ours("u01")}, {60, ours("U02")}, {61, "other program"}};
    // The only other U01-like entry is spid 52, the component's own session, so nothing is
    // terminated.
    msado->AppUserLogin("U01", "名字");
    EXPECT_TRUE(msado->Connected());
    EXPECT_EQ(terminated, 0);
    TMSSQLLink links;
    // Only the two connections of this program are counted, with host and address as the fixture
    // reports them.
    EXPECT_EQ(msado->GetAppLinkInfo(links), 2);
    EXPECT_EQ(links[0]._UserSpid, 52);
    EXPECT_EQ(links[0]._HostName, "host");
    EXPECT_EQ(links[0]._NetAddre, "0A0B0C0D0E0F");
    QStringList users;
    EXPECT_EQ(msado->GetAppUserList(users), 2);
    // User codes come back as stored in each name, case kept.
    EXPECT_EQ(users, QStringList({"u01", "U02"}));

    // A second U01 session on another spid counts as the same user elsewhere. One connection is
    // terminated, the component closes, and one information box is shown.
    processes.push_back({70, ours("U01")});
    msado->AppUserLogin("U01", "名字");
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(msado->Connected());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "系统检测到：同一用户重复登录，程序即将退出！");
    EXPECT_EQ(boxes.Requests()[0].caption, "系统提示");
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Information);

    // A code of spaces only is refused with an error.
    EXPECT_THROW(msado->AppUserLogin(" ", "x"), ESupportError);
}

TEST_F(MsadoTest, ClockMovesOnlyBeyondFiveMinutesAndOnlyOffTheServerMachine)
{
    StoreValues(*msado, "sa", "good", "db1");
    ui::MessageBoxRecorder boxes;
    msado->SetDefaultHostName("db1");
    struct Case
    {
        qint64 offset;
        bool works;
        size_t sets;
        size_t boxes;
    } cases[] = {{5 * 60 + 20, true, 0, 0},    {-(5 * 60 + 20), true, 0, 0}, {6 * 60 + 20, true, 1, 0},
                 {-(6 * 60 + 20), true, 1, 0}, {400 * 86400LL, true, 1, 0},  {6 * 60 + 20, false, 1, 1}};
    for (const Case &c : cases) {
        clockSets.clear();
        serverOffsetSeconds = c.offset;
        clockWorks = c.works;
        const size_t before = boxes.Requests().size();
        msado->Open();
        EXPECT_TRUE(msado->Connected());
        EXPECT_EQ(clockSets.size(), c.sets) << c.offset;
        EXPECT_EQ(boxes.Requests().size() - before, c.boxes) << c.offset;
        msado->Close();
    }
    // The last case's failed set leaves this warning as the final box.
    EXPECT_EQ(boxes.Requests().back().text, "与服务器时间同步失败，请及时联系管理员修改本地计算机系统时间！");
    EXPECT_EQ(boxes.Requests().back().icon, ui::MessageIcon::Warning);

    // On the server machine the clock is never touched.
    clockSets.clear();
    serverOffsetSeconds = 3600;
    msado->SetDefaultHostName("(Local)");
    msado->Open();
    EXPECT_TRUE(clockSets.empty());
}

TEST_F(MsadoTest, CommandsFireTheirEventsExceptWhenTheyFail)
{
    StoreValues(*msado, "sa", "good", "db1");
    QStringList events;
    msado->ExecSQLBegin = [&](TMSADO *sender, const QString &sql) {
        EXPECT_EQ(sender, msado.get());
        events << "begin " + sql;
    };
    msado->ExecSQLEnd = [&](TMSADO *, const QString &sql) { events << "end " + sql; };
    // With clock sync off, opening fires begin and end for just the USE statement.
    msado->SetSyncLocalDateTime(false);
    msado->Open();
    EXPECT_EQ(events, QStringList({"begin USE [ZELM];", "end USE [ZELM];"}));
    events.clear();
    script.Fail("BAD", "Incorrect syntax near 'BAD'.");
    EXPECT_THROW(msado->Execute("BAD"), EDatabaseError);
    // A failing command fires its begin event but not its end event, and the database error
    // propagates.
    EXPECT_EQ(events, QStringList({"begin BAD"}));
    events.clear();
    // The destructor still switches back to MASTER, but fires no events.
    msado.reset(); // destruction leaves the database quietly
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(script.Statements().last(), "USE [MASTER];");
}

TEST_F(MsadoTest, DatabaseNameIsBracketEscaped)
{
    msado->SetDefaultDatabase("we]ird");
    StoreValues(*msado, "sa", "good", "db1");
    msado->Open();
    // A closing bracket in the name is doubled inside the brackets, as SQL Server quoting
    // requires.
    EXPECT_EQ(script.Statements().value(0), "USE [we]]ird];");
}

} // namespace
