// Scripts, catalogue queries, backup and restore of the SQL Server connection component.
#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlNames.h"
#include "platform/data/DataErrors.h"
#include "platform/text/DelimitedText.h"
#include "platform/ui/MessageBox.h"
#include "support/MSADO.h"
#include "support/MSSYSHelper.h"
#include "support/SqlScript.h"
#include "support/SupportError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// The caption of both message boxes that RestoreDataBase shows.
const QString kCaption = QStringLiteral("系统提示");
// Joins the lines of the column query, and ends each backup preparation statement.
const QString kLineBreak = QStringLiteral("\r\n");
// The stamp written into backup names, 14 characters long, such as 20240131120000. IsBackupOf
// checks this length, so changing the format also changes which files DeleteOldBackups treats as
// backups.
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");

// An empty folder becomes "/", so BackupDateBase tests aDir itself for emptiness.
QString WithSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The names this machine answers to, as the server test of the component knows them.
bool IsThisMachine(const QString &host)
{
    const TMSSYSHelper sys;
    QStringList names;
    sys.GetSystemIPList(names);
    // The loopback address, the "." and "(Local)" aliases and the host name are added to the
    // machine's IP addresses. The host is compared trimmed and without regard to case.
    names << QStringLiteral("127.0.0.1") << QStringLiteral(".") << QStringLiteral("(Local)") << sys.GetSystemHostName();
    return names.contains(host.trimmed(), Qt::CaseInsensitive);
}

// "ZELM.20240131120000.BAK": the database's name, a 14-digit stamp and BAK.
bool IsBackupOf(const QString &fileName, const QString &database)
{
    // "ZELM.20240131120000.BAK" splits into ["ZELM", "20240131120000", "BAK"]. A database name
    // with a dot yields more than three parts and never matches.
    const QStringList parts = text::ParseDelimitedText(fileName, u'.');
    bool number = false;
    // `number` becomes true only when there are exactly three parts and the middle one parses as
    // an integer.
    if (parts.size() == 3)
        parts[1].toLongLong(&number);
    return number && parts[0].compare(database, Qt::CaseInsensitive) == 0 && parts[1].size() == kStampFormat.size()
           && parts[2].compare(QLatin1String("BAK"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TMSADO::ExecSQL(const QString &aSqlCmdText)
{
    // Returns false only when CheckActive fails. Any exception from Execute is rethrown as
    // ESupportError carrying the text from data::ErrorMessage.
    if (!CheckActive())
        return false;
    try {
        Execute(aSqlCmdText, cmdText);
    } catch (const std::exception &e) {
        throw ESupportError(data::ErrorMessage(e));
    }
    return true;
}

// aSqlCount counts batches attempted and aRunCount counts batches that finished. A throwing batch
// leaves both counters as they stood. For example, with three batches and a throw in the second,
// aSqlCount is 2 and aRunCount is 1.
bool TMSADO::ExecSQL(const QStringList &aSqlCmdList, int &aSqlCount, int &aRunCount)
{
    aSqlCount = 0;
    aRunCount = 0;
    for (const QString &batch : support::ScriptBatches(aSqlCmdList)) {
        ++aSqlCount;
        if (!ExecSQL(batch))
            return false;
        ++aRunCount;
    }
    return true;
}

bool TMSADO::ExecSQL(const QString &aSqlCmdFile, int &aSqlCount, int &aRunCount)
{
    // A missing or unreadable script returns false before the other overload resets the counters,
    // so they keep the caller's values.
    if (!QFileInfo(aSqlCmdFile).isFile())
        return false;
    const std::optional<QString> script = support::ReadScriptText(aSqlCmdFile);
    if (!script)
        return false;
    return ExecSQL(support::ScriptLines(*script), aSqlCount, aRunCount);
}

QString TMSADO::GetDataBaseName()
{
    if (!CheckActive())
        return {};
    return Execute(QStringLiteral("SELECT DB_NAME();"), cmdText)->Fields(0).toString().trimmed();
}

QString TMSADO::GetNewID()
{
    if (!CheckActive())
        return {};
    return Execute(QStringLiteral("SELECT NEWID();"), cmdText)->Fields(0).toString();
}

int TMSADO::GetDataBaseList(QStringList &List)
{
    List.clear();
    if (!CheckActive())
        return 0;
    // The list is cleared first, so an inactive connection leaves it empty and returns 0.
    for (_Recordset rs = Execute(QStringLiteral("EXEC SP_DATABASES;"), cmdText); !rs->Eof(); rs->MoveNext())
        List << rs->FieldByName(QStringLiteral("DATABASE_NAME")).toString();
    return int(List.size());
}

std::int64_t TMSADO::GetDataBaseSize()
{
    if (!CheckActive())
        return 0;
    _Recordset rs = Execute(QStringLiteral("EXEC SP_DATABASES;"), cmdText);
    // The current name is matched case-insensitively against the trimmed DATABASE_NAME column. 0
    // means inactive or not found.
    const QString current = GetDataBaseName();
    for (; !rs->Eof(); rs->MoveNext()) {
        if (rs->FieldByName(QStringLiteral("DATABASE_NAME")).toString().trimmed().compare(current, Qt::CaseInsensitive)
            == 0)
            return rs->FieldByName(QStringLiteral("DATABASE_SIZE")).toLongLong();
    }
    return 0;
}

int TMSADO::GetDataBaseFile(QStringList &List)
{
    List.clear();
    if (!CheckActive())
        return 0;
    // SIZE counts 8 KB pages, so FILESIZE is in kilobytes. Each entry is a "FILESIZE=FILENAME"
    // pair.
    for (_Recordset rs = Execute(QStringLiteral("SELECT [SIZE]*8 AS [FILESIZE],[FILENAME] FROM SYS.SYSALTFILES WHERE "
                                                "[DBID]=DB_ID();"),
                                 cmdText);
         !rs->Eof(); rs->MoveNext())
        List << rs->FieldByName(QStringLiteral("FILESIZE")).toString() + u'='
                    + rs->FieldByName(QStringLiteral("FILENAME")).toString();
    return int(List.size());
}

int TMSADO::GetTableList(QStringList &List)
{
    List.clear();
    if (!CheckActive())
        return 0;
    for (_Recordset rs = Execute(QStringLiteral("SELECT SCHEMA_NAME([SCHEMA_ID]), [NAME] FROM SYS.TABLES "
                                                "WHERE[TYPE]=N'U' ORDER BY [NAME];"),
                                 cmdText);
         !rs->Eof(); rs->MoveNext()) {
        const QString name = rs->Fields(1).toString().trimmed();
        // sysdiagrams is skipped in any schema. The others are listed as "schema.name", sorted by
        // name.
        if (name.compare(QLatin1String("sysdiagrams"), Qt::CaseInsensitive) != 0)
            List << rs->Fields(0).toString().trimmed() + u'.' + name;
    }
    return int(List.size());
}

int TMSADO::GetTableFields(const QString &TableName, QStringList &List)
{
    List.clear();
    if (TableName.isEmpty() || !CheckActive())
        return 0;
    // InLiteral prepares the name for the N'' literal. An unknown table makes OBJECT_ID NULL, so
    // the list is empty and the call returns 0.
    for (_Recordset rs = Execute(QStringLiteral("SELECT [NAME] FROM SYS.SYSCOLUMNS WHERE [ID]=OBJECT_ID(N'%1');")
                                     .arg(ado::InLiteral(TableName)),
                                 cmdText);
         !rs->Eof(); rs->MoveNext())
        List << rs->Fields(0).toString().trimmed();
    return int(List.size());
}

_Recordset TMSADO::GetTableFields(const QString &TableName)
{
    if (TableName.isEmpty() || !CheckActive())
        return nullptr;
    // One row per column: name, precision, scale, length, nullability, type name and xtype, and
    // identity flag. The LEFT JOINs keep a column even when it has no type or SYS.COLUMNS row;
    // those fields are then NULL.
    const QStringList lines = {
        QStringLiteral("SELECT SC.NAME AS FIELDNAME, SC.PREC, SC.XSCALE, SC.LENGTH,"),
        QStringLiteral("SC.ISNULLABLE, TP.NAME AS TYPENAME, TP.XTYPE, CO.IS_IDENTITY"),
        QStringLiteral("FROM SYS.SYSCOLUMNS SC"),
        QStringLiteral("LEFT JOIN SYS.SYSTYPES TP ON TP.XUSERTYPE = SC.XTYPE"),
        QStringLiteral("LEFT JOIN SYS.COLUMNS CO ON CO.OBJECT_ID = SC.ID AND CO.NAME = SC.NAME"),
        QStringLiteral("WHERE ID=OBJECT_ID(N'%1')").arg(ado::InLiteral(TableName)),
    };
    return Execute(lines.join(kLineBreak).trimmed(), cmdText);
}

bool TMSADO::GetTableInfo(const QString &TableName, int &TableRows, QString &TableSize)
{
    if (TableName.isEmpty() || !CheckActive())
        return false;
    _Recordset rs = Execute(QStringLiteral("SP_SPACEUSED N'%1';").arg(ado::InLiteral(TableName)), cmdText);
    if (rs->Eof())
        return false;
    // A row count that does not parse as an integer becomes 0. The "data" field is kept as the
    // server's text.
    TableRows = rs->FieldByName(QStringLiteral("rows")).toString().trimmed().toInt();
    TableSize = rs->FieldByName(QStringLiteral("data")).toString();
    rs->Close();
    return true;
}

bool TMSADO::ConnectedToThisMachine() const
{
    QString server =
        ado::ConnectionValue(ado::ParseConnectionString(ConnectionString()), QStringLiteral("Data Source"));
    // A Data Source such as "srv\SQLEXPRESS,1433" is reduced to "srv" before the local-machine
    // test.
    server = server.section(u'\\', 0, 0).section(u',', 0, 0);
    return IsServerMachine() && IsThisMachine(server);
}

bool TMSADO::BackupDateBase(const QString &aDir, std::uint16_t aSaveDays)
{
    if (!CheckActive())
        return false;
    // Checks run in order. An inactive connection returns false, a remote server throws, a bad
    // folder throws, and an empty database name returns false.
    if (!ConnectedToThisMachine())
        throw ESupportError(QStringLiteral("备份数据库功能仅限在数据库服务器所在的计算机上执行！"));
    const QString name = GetDataBaseName();
    const QString folder = WithSlash(aDir);
    // With folder "/bak/" and database ZELM this gives "/bak/ZELM.20240131120000.BAK".
    const QString file =
        folder + name + u'.' + QDateTime::currentDateTime().toString(kStampFormat) + u'.' + QStringLiteral("BAK");
    if (aDir.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw ESupportError(QStringLiteral("备份数据库的文件夹无效！"));
    if (name.isEmpty())
        return false;
    const QString bare = ado::BareName(name);
    // Emptying and shrinking the log only make the backup smaller: a server
    // that refuses them (newer ones no longer know some) still backs up.
    const QString preparation[] = {
        QStringLiteral("USE [%1];").arg(ado::InBrackets(name)),
        QStringLiteral("DUMP TRANSACTION %1 WITH NO_LOG;").arg(bare),
        QStringLiteral("BACKUP LOG %1 WITH NO_LOG;").arg(bare),
        QStringLiteral("EXEC sp_dboption %1,autoshrink,TRUE;").arg(bare),
        QStringLiteral("DBCC SHRINKDATABASE('%1');").arg(ado::InLiteral(name)),
        QStringLiteral("DBCC SHRINKFILE ('%1');").arg(ado::InLiteral(name + QStringLiteral("_log"))),
    };
    // Each statement runs in its own call with its error swallowed, so one refusal does not skip
    // the rest.
    for (const QString &statement : preparation) {
        try {
            ExecSQL(statement + kLineBreak);
        } catch (const std::exception &) {
        }
    }
    int batches = 0;
    int run = 0;
    // A one-batch script ended by "GO". A server error throws out of the method, so old backups
    // are not pruned.
    const bool ok =
        ExecSQL(QStringList{QStringLiteral("BACKUP DATABASE %1 TO DISK ='%2';").arg(bare, ado::InLiteral(file)),
                            QStringLiteral("GO")},
                batches, run);
    // Pruning happens only after a successful backup. A value of 0 keeps every old file.
    if (ok && aSaveDays > 0)
        DeleteOldBackups(folder, name, aSaveDays);
    return ok;
}

void TMSADO::DeleteOldBackups(const QString &aDir, const QString &aName, std::uint16_t aSaveDays)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(aDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!IsBackupOf(entry.fileName(), aName))
            continue;
        // Age is measured from the modification time, not from the stamp in the name. 86400000 is
        // the number of milliseconds in a day.
        const double days = double(entry.lastModified().msecsTo(now)) / 86400000.0;
        // With aSaveDays 7, a file 7.9 days old floors to 7 and stays; one 8.0 days old is
        // removed. A failed removal is ignored.
        if (std::floor(days) > aSaveDays)
            QFile::remove(entry.filePath());
    }
}

bool TMSADO::RestoreDataBase(const QString &aBak)
{
    if (!CheckActive())
        return false;
    if (!ConnectedToThisMachine())
        throw ESupportError(QStringLiteral("还原数据库功能仅限在数据库服务器所在的计算机上执行！"));
    if (!QFileInfo(aBak).isFile())
        throw ESupportError(QStringLiteral("无效的备份文件或指定的文件不存在！"));
    const QString name = GetDataBaseName();
    // The script switches to master, and a cursor then issues KILL for every session on the
    // database. It restores WITH REPLACE and switches back. Each "GO" ends a batch.
    const QStringList script = {
        QStringLiteral("USE [MASTER];"),
        QStringLiteral("GO"),
        QStringLiteral("DECLARE @SQLCMD NVARCHAR(256);"),
        QStringLiteral("DECLARE CTEMPTB CURSOR FOR"),
        QStringLiteral("SELECT 'KILL ' + CAST([spid] As VARCHAR) FROM sys.sysprocesses"),
        QStringLiteral("WHERE [dbid]=DB_ID('%1'); ").arg(ado::InLiteral(name)),
        QStringLiteral("OPEN CTEMPTB;"),
        QStringLiteral("FETCH NEXT FROM CTEMPTB INTO @SQLCMD;"),
        QStringLiteral("WHILE @@FETCH_STATUS=0"),
        QStringLiteral("BEGIN"),
        QStringLiteral("EXEC(@SQLCMD);"),
        QStringLiteral("FETCH NEXT FROM CTEMPTB INTO @SQLCMD;"),
        QStringLiteral("END;"),
        QStringLiteral("CLOSE CTEMPTB;"),
        QStringLiteral("DEALLOCATE CTEMPTB;"),
        QStringLiteral("GO"),
        QStringLiteral("RESTORE DATABASE %1 FROM DISK='%2' WITH REPLACE;")
            .arg(ado::BareName(name), ado::InLiteral(aBak)),
        QStringLiteral("GO"),
        QStringLiteral("USE [%1]").arg(ado::InBrackets(name)),
        QStringLiteral("GO"),
    };
    const int clients = GetAppLinkCount();
    // Any positive client count stops the restore with an information box before the confirmation
    // is asked.
    if (clients > 0) {
        ui::ShowMessageBox(
            nullptr,
            QStringLiteral("系统检测到还有%1个客户端连接到数据库，请先退出这些客户端，再执行数据还原操作！")
                .arg(clients),
            kCaption, ui::MB_ICONINFORMATION);
        return false;
    }
    // Only an explicit Yes goes on. Any other answer returns false without touching the database.
    if (ui::ShowMessageBox(nullptr, QStringLiteral("还原数据库将断开所以客户端的连接，确定要立即执行数据库还原操作？"),
                           kCaption, ui::MB_ICONWARNING | ui::MB_YESNO)
        != ui::IDYES)
        return false;
    int batches = 0;
    int run = 0;
    // The batch counts are discarded; the caller sees only the overall result.
    return ExecSQL(script, batches, run);
}
