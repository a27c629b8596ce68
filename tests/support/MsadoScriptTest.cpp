// Scripts, catalogue queries, backup and restore of the connection component, on fake sessions.
#include "MsadoFixture.h"
#include "platform/text/AnsiCodePage.h"
#include "support/HexText.h"
#include "support/SupportError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Opens the component in SetUp with the fixture's good password as the default, then clears the
// recorded calls, so each test sees only its own statements.
class MsadoScriptTest : public MsadoTest
{
protected:
    void SetUp() override
    {
        MsadoTest::SetUp();
        msado->SetDefaultUserPass(goodPassword);
        // dbName is read on each query, so tests can change it between calls. " ZELM " is padded,
        // and GetDataBaseName must still return "ZELM".
        script.Answer(QStringLiteral("SELECT DB_NAME();"), [this](const QString &, int) {
            return Rows({{QStringLiteral("name"), ftWideString, 128}}, {{dbName}});
        });
        msado->Open();
        ASSERT_TRUE(msado->Connected());
        script.ClearCalls();
    }

    // The statements sent since the last call.
    QStringList Sent()
    {
        const QStringList sent = script.Statements();
        // Clearing here means consecutive calls never return the same statement twice.
        script.ClearCalls();
        return sent;
    }

    // A process of this program on the database with a logged-in user.
    QString ProgramName(const QString &code, const QString &name) const
    {
        // Builds the program name this program's sessions carry: the exe name, user code and user
        // name, each hex-encoded, joined with commas, and then hex-encoded as a whole. In the
        // restore test, an entry in this form counts as a connected client, while another
        // program's entry does not.
        return support::StrToHex(support::StrToHex(msado->GetAppExeName()) + u',' + support::StrToHex(code) + u','
                                 + support::StrToHex(name));
    }

    // Runs the call and returns the message of any std::exception it throws, or "<no error>" when
    // it throws nothing, so an error text can be compared with EXPECT_EQ.
    static QString ErrorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const std::exception &e) {
            return data::ErrorMessage(e);
        }
        return QStringLiteral("<no error>");
    }

    QString dbName = QStringLiteral(" ZELM ");
    // Records the message boxes and answers them, so a test can check their texts and flags.
    ui::MessageBoxRecorder boxes; // no box ever waits for a person
};

TEST_F(MsadoScriptTest, ScriptLinesRunAsGoBatchesWithTheirCounts)
{
    const QString failure = QStringLiteral("Incorrect syntax near 'SELEC'.");
    // Failures are matched on the exact batch text, and each line of a batch is sent with a CRLF
    // ending.
    script.Fail(QStringLiteral("SELEC 2;\r\n"), failure);
    // sqlCount is the number of batches sent, and runCount the number that succeeded. In the
    // failing case, 2 are sent and 1 runs. A line is a separator only when, trimmed, it is GO in
    // any case. Empty lines are dropped, and leading blanks on other lines are kept.
    const struct
    {
        const char *name;
        QStringList lines;
        QStringList sent;
        int sqlCount;
        int runCount;
        bool fails;
    } cases[] = {
        {"go, GO and Go in any spacing",
         {"SELECT 1;", "go", "SELECT 3;", " GO ", "SELECT 4;", "Go"},
         {"SELECT 1;\r\n", "SELECT 3;\r\n", "SELECT 4;\r\n"},
         3,
         3,
         false},
        {"GOTO and a path holding go stay; the last batch needs no GO",
         {"IF 1=1 GOTO done", "  BACKUP DATABASE X TO DISK='/srv/go/x.bak'", "", "done:", "GO", "SELECT 5;"},
         {"IF 1=1 GOTO done\r\n  BACKUP DATABASE X TO DISK='/srv/go/x.bak'\r\ndone:\r\n", "SELECT 5;\r\n"},
         2,
         2,
         false},
        {"a leading and a doubled GO are skipped uncounted",
         {"GO", "SELECT 1;", "GO", "GO", "SELECT 3;"},
         {"SELECT 1;\r\n", "SELECT 3;\r\n"},
         2,
         2,
         false},
        {"a failing batch ends the script",
         {"SELECT 1;", "GO", "SELEC 2;", "GO", "SELECT 3;"},
         {"SELECT 1;\r\n", "SELEC 2;\r\n"},
         2,
         1,
         true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Starting from -5 shows that both counts are written, even when the call throws.
        int sqlCount = -5;
        int runCount = -5;
        if (k.fails) {
            EXPECT_EQ(ErrorOf([&] { msado->ExecSQL(k.lines, sqlCount, runCount); }), failure);
        } else {
            EXPECT_TRUE(msado->ExecSQL(k.lines, sqlCount, runCount));
        }
        EXPECT_EQ(Sent(), k.sent);
        EXPECT_EQ(sqlCount, k.sqlCount);
        EXPECT_EQ(runCount, k.runCount);
    }
}

TEST_F(MsadoScriptTest, ScriptFilesAreReadInTheirEncoding)
{
    const QString text = QStringLiteral("UPDATE [会员] SET [名称]=N'中国';\r\nGO\r\nSELECT 1;\r\n");
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"code page 936", text::ToAnsi(text)},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with signature", "\xEF\xBB\xBF" + text.toUtf8()},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        // All three files must give the same two batches: the signature is dropped and code page
        // 936 is decoded to the same text.
        WriteBytes(Path("script.sql"), f.bytes);
        int sqlCount = 0;
        int runCount = 0;
        EXPECT_TRUE(msado->ExecSQL(Path("script.sql"), sqlCount, runCount));
        EXPECT_EQ(Sent(), (QStringList{"UPDATE [会员] SET [名称]=N'中国';\r\n", "SELECT 1;\r\n"}));
        EXPECT_EQ(sqlCount, 2);
        EXPECT_EQ(runCount, 2);
    }
    int sqlCount = 7;
    int runCount = 7;
    // A missing file returns false without touching the counts or sending anything.
    EXPECT_FALSE(msado->ExecSQL(Path("missing.sql"), sqlCount, runCount));
    EXPECT_EQ(sqlCount, 7);
    EXPECT_EQ(runCount, 7);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(MsadoScriptTest, OneStatementPassesTheServersMessageOn)
{
    script.Fail(QStringLiteral("DROP TABLE X;"), QStringLiteral("Cannot drop the table 'X'."));
    EXPECT_TRUE(msado->ExecSQL(QStringLiteral("SELECT 1;")));
    // A single statement returns true on success. On failure the server's message reaches the
    // caller unchanged.
    EXPECT_EQ(ErrorOf([&] { msado->ExecSQL(QStringLiteral("DROP TABLE X;")); }), "Cannot drop the table 'X'.");
}

TEST_F(MsadoScriptTest, CatalogueQueries)
{
    // Answers are matched on the exact SQL text, so each call below also pins the statement it
    // sends.
    script.Answer(QStringLiteral("SELECT NEWID();"),
                  Rows({{QStringLiteral("id"), ftWideString, 38}}, {{"6F9619FF-8B86-D011-B42D-00C04FC964FF"}}));
    script.Answer(QStringLiteral("EXEC SP_DATABASES;"),
                  Rows({{QStringLiteral("DATABASE_NAME"), ftWideString, 128},
                        {QStringLiteral("DATABASE_SIZE"), ftLargeint, 0},
                        {QStringLiteral("REMARKS"), ftWideString, 254}},
                       {{"master", 7168, QVariant()}, {"zelm ", 5000000000LL, QVariant()}}));
    script.Answer(QStringLiteral("SELECT [SIZE]*8 AS [FILESIZE],[FILENAME] FROM SYS.SYSALTFILES WHERE [DBID]=DB_ID();"),
                  Rows({{QStringLiteral("FILESIZE"), ftInteger, 0}, {QStringLiteral("FILENAME"), ftWideString, 260}},
                       {{3072, "/var/opt/mssql/data/ZELM.mdf "}, {1024, "/var/opt/mssql/data/ZELM_log.ldf"}}));
    script.Answer(
        QStringLiteral("SELECT SCHEMA_NAME([SCHEMA_ID]), [NAME] FROM SYS.TABLES WHERE[TYPE]=N'U' ORDER BY [NAME];"),
        Rows({{QStringLiteral(""), ftWideString, 128}, {QStringLiteral("NAME"), ftWideString, 128}},
             {{"dbo ", " Rept_Item"}, {"dbo", "SysDiagrams"}, {"stat", "Rept_Product"}, {"x", "sysdiagrams "}}));
    script.Answer(QStringLiteral("SELECT [NAME] FROM SYS.SYSCOLUMNS WHERE [ID]=OBJECT_ID(N'dbo.O''Neil');"),
                  Rows({{QStringLiteral("NAME"), ftWideString, 128}}, {{" CustCode "}, {"CustName"}}));
    script.Answer(QStringLiteral("SP_SPACEUSED N'dbo.O''Neil';"),
                  Rows({{QStringLiteral("name"), ftWideString, 128},
                        {QStringLiteral("rows"), ftWideString, 20},
                        {QStringLiteral("reserved"), ftWideString, 18},
                        {QStringLiteral("data"), ftWideString, 18}},
                       {{"O'Neil", "1234                ", "80 KB", "64 KB"}}));

    EXPECT_EQ(msado->GetDataBaseName(), "ZELM");
    EXPECT_EQ(msado->GetNewID(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    QStringList list{"old"};
    // The list is replaced, not appended to, and the names keep their blanks. The return value is
    // the count.
    EXPECT_EQ(msado->GetDataBaseList(list), 2);
    EXPECT_EQ(list, (QStringList{"master", "zelm "}));
    // The size is taken from the row whose name matches DB_NAME(); here "zelm " matches " ZELM "
    // despite case and blanks. 5000000000 is beyond 32 bits.
    EXPECT_EQ(msado->GetDataBaseSize(), 5000000000LL);
    // Each entry is "size=file", with the file name kept as sent, trailing blank included.
    EXPECT_EQ(msado->GetDataBaseFile(list), 2);
    EXPECT_EQ(list, (QStringList{"3072=/var/opt/mssql/data/ZELM.mdf ", "1024=/var/opt/mssql/data/ZELM_log.ldf"}));
    // Entries are "schema.name" with blanks trimmed. Both sysdiagrams rows are left out, whatever
    // their case or schema.
    EXPECT_EQ(msado->GetTableList(list), 2);
    EXPECT_EQ(list, (QStringList{"dbo.Rept_Item", "stat.Rept_Product"}));
    // The quote in the name is doubled inside N'...'. Field names are trimmed.
    EXPECT_EQ(msado->GetTableFields("dbo.O'Neil", list), 2);
    EXPECT_EQ(list, (QStringList{"CustCode", "CustName"}));
    int rows = 0;
    QString size;
    // The row count is parsed from the padded "1234" text. size comes from the data column, "64
    // KB", not the reserved column.
    EXPECT_TRUE(msado->GetTableInfo("dbo.O'Neil", rows, size));
    EXPECT_EQ(rows, 1234);
    EXPECT_EQ(size, "64 KB");
    script.ClearCalls();

    // A database the server does not list, an unknown table, no table name.
    dbName = "other";
    EXPECT_EQ(msado->GetDataBaseSize(), 0);
    EXPECT_FALSE(msado->GetTableInfo("nosuch", rows, size));
    EXPECT_EQ(msado->GetTableFields("", list), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(msado->GetTableFields(""), nullptr);
    EXPECT_FALSE(msado->GetTableInfo("", rows, size));
    EXPECT_EQ(Sent(), (QStringList{"EXEC SP_DATABASES;", "SELECT DB_NAME();", "SP_SPACEUSED N'nosuch';"}));

    // No answer is scripted, so only the statement text is checked.
    msado->GetTableFields("dbo.O'Neil");
    EXPECT_EQ(Sent(), QStringList{"SELECT SC.NAME AS FIELDNAME, SC.PREC, SC.XSCALE, SC.LENGTH,\r\n"
                                  "SC.ISNULLABLE, TP.NAME AS TYPENAME, TP.XTYPE, CO.IS_IDENTITY\r\n"
                                  "FROM SYS.SYSCOLUMNS SC\r\n"
                                  "LEFT JOIN SYS.SYSTYPES TP ON TP.XUSERTYPE = SC.XTYPE\r\n"
                                  "LEFT JOIN SYS.COLUMNS CO ON CO.OBJECT_ID = SC.ID AND CO.NAME = SC.NAME\r\n"
                                  "WHERE ID=OBJECT_ID(N'dbo.O''Neil')"});
}

// The database name is not ASCII, and the folder name holds a quote, so the quoting in DISK='...'
// is exercised.
class MsadoBackupTest : public MsadoScriptTest
{
protected:
    void SetUp() override
    {
        MsadoScriptTest::SetUp();
        dbName = QStringLiteral("会员库");
        folder = Path("bak'up");
    }

    QStringList Preparation() const
    {
        // The database name stands bare in these statements, except in USE. The log file name is
        // the database name plus "_log".
        return {"USE [会员库];\r\n",
                "DUMP TRANSACTION 会员库 WITH NO_LOG;\r\n",
                "BACKUP LOG 会员库 WITH NO_LOG;\r\n",
                "EXEC sp_dboption 会员库,autoshrink,TRUE;\r\n",
                "DBCC SHRINKDATABASE('会员库');\r\n",
                "DBCC SHRINKFILE ('会员库_log');\r\n"};
    }

    // The file name the backup statement names, checked against the rule.
    static QString BackupTarget(const QString &statement, const QString &folderInSql)
    {
        // The folder must appear with its quotes doubled, followed by name.<14 digits>.BAK, e.g.
        // "会员库.20240101120000.BAK" captures the 14 digits. A match returns the stamp only if it is
        // within 60 seconds of now. Every failure returns text that starts with '<'.
        const QRegularExpression rule(
            QStringLiteral("^BACKUP DATABASE 会员库 TO DISK ='%1/会员库\\.(\\d{14})\\.BAK';\r\n$")
                .arg(QRegularExpression::escape(folderInSql)));
        const QRegularExpressionMatch m = rule.match(statement);
        if (!m.hasMatch())
            return QStringLiteral("<no match: %1>").arg(statement);
        const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        return qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60 ? m.captured(1) : QStringLiteral("<old stamp>");
    }

    void OldFile(const QString &name, double daysOld)
    {
        // The file gets the modification time daysOld times 86400 seconds in the past, e.g. 7.5
        // days is 648000 seconds.
        WriteBytes(folder + u'/' + name, "bak");
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(qint64(-daysOld * 86400)),
                                  QFileDevice::FileModificationTime));
    }

    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QString folder;
};

TEST_F(MsadoBackupTest, StatementsRunInOrderWithTheNamesEscaped)
{
    // The call sends DB_NAME first, then the six preparations, then the backup, and creates the
    // folder, which SetUp only names.
    EXPECT_TRUE(msado->BackupDateBase(folder, 0));
    const QStringList sent = Sent();
    ASSERT_EQ(sent.size(), 8);
    EXPECT_EQ(sent[0], "SELECT DB_NAME();");
    EXPECT_EQ(sent.mid(1, 6), Preparation());
    EXPECT_NE(BackupTarget(sent[7], QString(folder).replace("'", "''")).left(1), "<");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(MsadoBackupTest, FailedPreparationsDoNotStopTheBackup)
{
    for (const QString &statement : Preparation())
        script.Fail(statement, QStringLiteral("not supported"));
    // Failures of the preparation statements are not passed on: all eight statements are still
    // sent and the call returns true.
    EXPECT_TRUE(msado->BackupDateBase(folder, 0));
    EXPECT_EQ(Sent().size(), 8);
}

TEST_F(MsadoBackupTest, RetentionDeletesOnlyThisDatabasesOldBackupsAfterASuccess)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        const char *name;
        double daysOld;
        bool kept;
    } files[] = {
        {"会员库.20200101120000.BAK", 8.1, false},    {"会员库.20200101120001.bak", 30, false},
        {"会员库.20200101120002.BAK", 7.5, true},     {"会员库.20200101120003.BAK", 1, true},
        {"ZELM.20200101120000.BAK", 30, true},        {"会员库.202001011200.BAK", 30, true},
        {"会员库.x.20200101120000.BAK", 30, true},    {"会员库.2020010112000x.BAK", 30, true},
        {"会员库 copy.20200101120000.BAK", 30, true}, {"会员库.20200101120000.BAK.zip", 30, true},
    };
    QStringList kept;
    for (const auto &f : files) {
        OldFile(QString::fromUtf8(f.name), f.daysOld);
        if (f.kept)
            kept << QString::fromUtf8(f.name);
    }
    const QStringList all = Files();

    // A failed backup deletes nothing.
    script.AnswerOthers([](const QString &sql, int) -> ado::BatchResult {
        if (sql.startsWith(QLatin1String("BACKUP DATABASE")))
            throw EDatabaseError(QStringLiteral("Cannot open backup device."));
        return {};
    });
    // A backup that throws passes the server's message on and deletes no file. A limit of 0
    // deletes nothing either.
    EXPECT_EQ(ErrorOf([&] { msado->BackupDateBase(folder, 7); }), "Cannot open backup device.");
    EXPECT_EQ(Files(), all);

    script.AnswerOthers([](const QString &, int) { return ado::BatchResult(); });
    EXPECT_TRUE(msado->BackupDateBase(folder, 0));
    EXPECT_EQ(Files(), all);
    EXPECT_TRUE(msado->BackupDateBase(folder, 7));
    kept.sort();
    EXPECT_EQ(Files(), kept);
}

TEST_F(MsadoBackupTest, RefusalsComeBeforeAnythingRuns)
{
    WriteBytes(Path("a file"), "x");
    // A path that is a file and an empty path are both refused. Each call still asks for DB_NAME
    // first.
    EXPECT_EQ(ErrorOf([&] { msado->BackupDateBase(Path("a file"), 0); }), "备份数据库的文件夹无效！");
    EXPECT_EQ(ErrorOf([&] { msado->BackupDateBase("", 0); }), "备份数据库的文件夹无效！");
    EXPECT_EQ(Sent(), (QStringList{"SELECT DB_NAME();", "SELECT DB_NAME();"}));

    // A name that cannot stand bare in the statements is not backed up at all.
    dbName = "会员 库";
    // A name with a space is refused after DB_NAME, before any preparation is sent. An empty name
    // returns false without throwing.
    EXPECT_NE(ErrorOf([&] { msado->BackupDateBase(folder, 0); }), "<no error>");
    EXPECT_EQ(Sent(), QStringList{"SELECT DB_NAME();"});
    dbName = "";
    EXPECT_FALSE(msado->BackupDateBase(folder, 0));
}

TEST_F(MsadoBackupTest, BackupAndRestoreRunOnlyOnTheServersMachine)
{
    WriteBytes(Path("ZELM.bak"), "bak");
    // The configured server is another machine.
    msado->SetDefaultHostName("db1");
    // A configured host other than this machine refuses both backup and restore.
    EXPECT_EQ(ErrorOf([&] { msado->BackupDateBase(folder, 0); }),
              "备份数据库功能仅限在数据库服务器所在的计算机上执行！");
    EXPECT_EQ(ErrorOf([&] { msado->RestoreDataBase(Path("ZELM.bak")); }),
              "还原数据库功能仅限在数据库服务器所在的计算机上执行！");
    // The configured server is this machine, the connection went elsewhere.
    msado->SetDefaultHostName("(Local)");
    msado->Close();
    msado->MutableParams().UID = "sa";
    msado->MutableParams().PWD = goodPassword;
    // The configured host is local again, but the connection now goes to another server; both
    // operations are still refused. No statement is sent, no box is shown, and no folder is
    // created.
    msado->MutableParams().SVR = "db2\\SQLEXPRESS";
    msado->SaveCnfgFile();
    msado->Open();
    ASSERT_TRUE(msado->Connected());
    script.ClearCalls();
    EXPECT_EQ(ErrorOf([&] { msado->BackupDateBase(folder, 0); }),
              "备份数据库功能仅限在数据库服务器所在的计算机上执行！");
    EXPECT_EQ(ErrorOf([&] { msado->RestoreDataBase(Path("ZELM.bak")); }),
              "还原数据库功能仅限在数据库服务器所在的计算机上执行！");
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

class MsadoRestoreTest : public MsadoScriptTest
{
protected:
    void SetUp() override
    {
        MsadoScriptTest::SetUp();
        dbName = QStringLiteral("ZELM");
        // The backup file lies in a folder whose name holds a quote, so the RESTORE path must
        // double it.
        bak = Path("bak'up/ZELM.20240101120000.BAK");
        QDir().mkpath(Path("bak'up"));
        WriteBytes(bak, "bak");
    }

    QString bak;
};

TEST_F(MsadoRestoreTest, RefusedWhileAnotherClientIsConnected)
{
    processes.push_back({61, ProgramName("U001", "张三")});
    processes.push_back({62, QStringLiteral("SQL Server Management Studio")});
    // Only the entry with this program's name counts, so the box reports one client. The call
    // returns false before any RESTORE is sent.
    EXPECT_FALSE(msado->RestoreDataBase(bak));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Texts(),
              QStringList{"系统检测到还有1个客户端连接到数据库，请先退出这些客户端，再执行数据还原操作！"});
    EXPECT_EQ(boxes.Requests()[0].caption, "系统提示");
    EXPECT_EQ(boxes.Requests()[0].flags, ui::MB_ICONINFORMATION);
    for (const QString &sql : Sent())
        EXPECT_FALSE(sql.contains("RESTORE")) << sql.toStdString();
}

TEST_F(MsadoRestoreTest, AskedFirstThenRunsItsFourBatches)
{
    // Answering No returns false after a single warning box with Yes and No buttons, before any
    // RESTORE.
    boxes.Answer(ui::IDNO);
    EXPECT_FALSE(msado->RestoreDataBase(bak));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "还原数据库将断开所以客户端的连接，确定要立即执行数据库还原操作？");
    EXPECT_EQ(boxes.Requests()[0].flags, ui::MB_ICONWARNING | ui::MB_YESNO);
    for (const QString &sql : Sent())
        EXPECT_FALSE(sql.contains("RESTORE")) << sql.toStdString();

    boxes.Answer(ui::IDYES);
    EXPECT_TRUE(msado->RestoreDataBase(bak));
    const QStringList sent = Sent();
    // Other statements may come first, so only the last four batches are checked. The cursor batch
    // kills every process on the database. Then the restore runs WITH REPLACE, with the path's
    // quotes doubled, and the connection returns to the database.
    ASSERT_GE(sent.size(), 4);
    const QString escaped = QString(bak).replace("'", "''");
    EXPECT_EQ(sent.mid(sent.size() - 4),
              (QStringList{"USE [MASTER];\r\n",
                           "DECLARE @SQLCMD NVARCHAR(256);\r\nDECLARE CTEMPTB CURSOR FOR\r\n"
                           "SELECT 'KILL ' + CAST([spid] As VARCHAR) FROM sys.sysprocesses\r\n"
                           "WHERE [dbid]=DB_ID('ZELM'); \r\nOPEN CTEMPTB;\r\nFETCH NEXT FROM CTEMPTB INTO @SQLCMD;\r\n"
                           "WHILE @@FETCH_STATUS=0\r\nBEGIN\r\nEXEC(@SQLCMD);\r\n"
                           "FETCH NEXT FROM CTEMPTB INTO @SQLCMD;\r\nEND;\r\nCLOSE CTEMPTB;\r\nDEALLOCATE CTEMPTB;\r\n",
                           "RESTORE DATABASE ZELM FROM DISK='" + escaped + "' WITH REPLACE;\r\n", "USE [ZELM]\r\n"}));
}

TEST_F(MsadoRestoreTest, AMissingBackupFileIsRefused)
{
    // A missing file is refused with an error before any box is shown.
    EXPECT_EQ(ErrorOf([&] { msado->RestoreDataBase(Path("missing.BAK")); }), "无效的备份文件或指定的文件不存在！");
    EXPECT_TRUE(boxes.Requests().empty());
}

} // namespace
