/*
 * Implements the SQL Server connection component. DoConnect first loads remembered login values
 * from a fixed-size, doubly hex-encoded file named after the component's GUID. If those are
 * incomplete or fail it tries the defaults and then the login dialog, opens the tested connection
 * string, and switches to the default database. It then refuses a user code already online, saves
 * the working values and aligns the clock. FMSADOParams is the record all these steps share, and
 * CompleteParams fills its derived fields. The application name sent to the server carries the
 * executable, user code and user name, and GetAppLinkInfo decodes it to recognise this program's
 * processes.
 */
#include "support/MSADO.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlNames.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/CommaText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TApplication.h"
#include "support/FileTransfer.h"
#include "support/HexText.h"
#include "support/MSADOLogin.h"
#include "support/MSDIRHelper.h"
#include "support/MSSYSHelper.h"
#include "support/ProgramPath.h"
#include "support/SupportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>

namespace {

// The config file is always written as exactly this many NUL-padded bytes; a file that yields
// fewer bytes on reading is ignored.
constexpr int CnfgFileSize = 261;
const QString Caption = QStringLiteral("系统提示");

// A function-local static, so the setter exists from first use. The default setter calls the
// system helper, and SetClockSetter swaps it out.
support::ClockSetter &Clock()
{
    static support::ClockSetter setter = [](TDateTime t) { return TMSSYSHelper().SetSystemLocalTime(t); };
    return setter;
}

// GetAppName measures its budget in these bytes after conversion to the ANSI code page, not in
// QString characters.
qint64 AnsiLength(const QString &text)
{
    return text::ToAnsi(text).size();
}

// The longest head of `text` whose ANSI bytes fit in `room`, cut between characters.
QString AnsiHead(const QString &text, qint64 room)
{
    QString head;
    qint64 used = 0;
    // A surrogate pair is stepped over as one character, so it is never split. A character whose
    // bytes would pass `room` ends the loop: "ab" followed by a two-byte character, with room 3,
    // yields "ab".
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, step);
        const qint64 bytes = AnsiLength(ch);
        if (used + bytes > room)
            break;
        head += ch;
        used += bytes;
        i += step;
    }
    return head;
}

} // namespace

namespace support {
ClockSetter SetClockSetter(ClockSetter setter)
{
    // The current setter is moved out before the new one goes in, and it is returned so a test can
    // put it back.
    ClockSetter previous = std::move(Clock());
    Clock() = std::move(setter);
    return previous;
}
} // namespace support

bool TestConnection(TMSADOParams &Params, int loginTimeoutSeconds)
{
    // This is a throwaway connection, separate from any component. With the login prompt off, a
    // failure comes back as an exception instead of a dialog.
    TADOConnection connection;
    connection.Close();
    connection.SetLoginPrompt(false);
    connection.SetConnectionTimeout(loginTimeoutSeconds);
    Params.MSG.clear();
    // CON is assigned before Open, so on success it holds the string that worked; the catch clears
    // it and stores the error text in MSG.
    try {
        Params.CON = ado::BuildConnectionString({{QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1")},
                                                 {QStringLiteral("Persist Security Info"), QStringLiteral("True")},
                                                 {QStringLiteral("Data Source"), Params.SVR},
                                                 {QStringLiteral("User ID"), Params.UID},
                                                 {QStringLiteral("Password"), Params.PWD},
                                                 {QStringLiteral("Initial Catalog"), Params.DAT},
                                                 {QStringLiteral("Application Name"), Params.APP}});
        connection.SetConnectionString(Params.CON);
        connection.Open();
        return true;
    } catch (const std::exception &e) {
        Params.MSG = data::ErrorMessage(e);
        Params.CON.clear();
        return false;
    }
}

TMSADO::TMSADO(QObject *)
    : FMSADOVersion(TADOConnection::Version()), FMSADOGUID(TMSSYSHelper().NewGUID()),
      FDefaultHostName(QStringLiteral("(Local)")), FDefaultUserName(QStringLiteral("SA")),
      FSQLExpressName(QStringLiteral("SQLEXPRESS"))
{
    SetLoginPrompt(false);
    SetKeepConnection(true);
    SetCursorLocation(clUseClient);
}

TMSADO::~TMSADO()
{
    // The flag is set before Close so that BeforeExecute and AfterExecute skip the user callbacks.
    // Otherwise the USE [MASTER] in DoDisconnect would call them on an object being destroyed.
    destroying_ = true;
    try {
        Close();
    } catch (...) {
        // Destruction closes quietly.
    }
}

// ---- connection file

QString TMSADO::GetCnfgFile() const
{
    // The name is the config directory plus the GUID, and the constructor makes a new GUID each
    // time. A saved file is found again only when SetMSADOGUID supplies the same GUID.
    return TMSDIRHelper().APPCnfg() + FMSADOGUID;
}

void TMSADO::ClearParams()
{
    FMSADOParams = TMSADOParams();
}

bool TMSADO::CompleteParams()
{
    TMSADOParams &p = FMSADOParams;
    // DAT always comes from DefaultDatabase and APP is always rebuilt, so only UID, PWD and SVR
    // come from the file, the defaults or the dialog.
    p.DAT = DefaultDatabase();
    if (FLocalMSSQLOnly)
        p.SVR = QStringLiteral("(Local)");
    if (FSQLExpress && !FSQLExpressName.isEmpty()) {
        // The suffix goes on once: a server read back from the file already carries it, and a server
        // that names an instance of its own keeps it.
        const qsizetype slash = p.SVR.indexOf(QLatin1Char('\\'));
        // Examples with the instance name SQLEXPRESS: "HOST" becomes "HOST\SQLEXPRESS". "HOST\"
        // has an empty instance, so it first becomes "HOST\\SQLEXPRESS" and the replace collapses
        // that to "HOST\SQLEXPRESS". "HOST\INST" is kept as it is.
        const bool hasInstance = slash >= 0 && !p.SVR.mid(slash + 1).trimmed().isEmpty();
        if (!hasInstance) {
            p.SVR = QStringLiteral("%1\\%2").arg(p.SVR, FSQLExpressName);
            p.SVR.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        }
    }
    p.APP = GetAppName();
    // The password may be empty; only server, database and user must be non-blank.
    return !p.SVR.trimmed().isEmpty() && !p.DAT.trimmed().isEmpty() && !p.UID.trimmed().isEmpty();
}

bool TMSADO::SetDefaultParams()
{
    ClearParams();
    FMSADOParams.UID = FDefaultUserName;
    FMSADOParams.PWD = FDefaultUserPass;
    FMSADOParams.SVR = FDefaultHostName;
    FMSADOParams.DAT = DefaultDatabase();
    return CompleteParams();
}

bool TMSADO::LoadCnfgFile()
{
    ClearParams();
    const QString path = GetCnfgFile();
    // With the config off, an old file is deleted. UID stays empty after ClearParams, so this
    // returns false and DoConnect moves on to the defaults.
    if (!FUseConfig) {
        QFile::remove(path);
        return CompleteParams();
    }
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // The record is completed before the throw, so DAT and APP are filled even when the
            // file cannot be opened.
            CompleteParams();
            throw ESupportError(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
        }
        // At most CnfgFileSize bytes are read. The text before the first NUL is hex of a comma
        // text whose values are themselves hex, so each value is decoded twice.
        const QByteArray bytes = file.read(CnfgFileSize);
        if (bytes.size() == CnfgFileSize) {
            const qsizetype nul = bytes.indexOf('\0');
            const QString hex = text::FromAnsi(nul >= 0 ? bytes.left(nul) : bytes).trimmed();
            const QStringList items = text::ParseCommaText(support::HexToStr(hex));
            FMSADOParams.UID = support::HexToStr(text::CommaTextValue(items, QStringLiteral("UID")));
            FMSADOParams.PWD = support::HexToStr(text::CommaTextValue(items, QStringLiteral("PWD")));
            FMSADOParams.SVR = support::HexToStr(text::CommaTextValue(items, QStringLiteral("SVR")));
        }
    }
    return CompleteParams();
}

bool TMSADO::SaveCnfgFile()
{
    const QString path = GetCnfgFile();
    if (!FUseConfig) {
        QFile::remove(path);
        return true;
    }
    auto build = [](const QString &uid, const QString &pwd, const QString &svr) {
        const QString c = QStringLiteral("UID=%1,PWD=%2,SVR=%3")
                              .arg(support::StrToHex(uid), support::StrToHex(pwd), support::StrToHex(svr));
        return text::ToAnsi(support::StrToHex(c));
    };
    QByteArray t = build(FMSADOParams.UID, FMSADOParams.PWD, FMSADOParams.SVR);
    // Values that do not fit are not remembered at all: a cut password or server would be wrong, and
    // the previous server's values must not stay behind.
    if (t.size() > CnfgFileSize - 1)
        t = build({}, {}, {});
    // After the size check, t is at most CnfgFileSize - 1 bytes, so the padding always leaves at
    // least one NUL, which LoadCnfgFile uses to find the end.
    t.append(QByteArray(CnfgFileSize - t.size(), '\0'));
    // Written beside and renamed, owner-only: it holds a password, and a failed write must not cost
    // the remembered values.
    if (!support::WriteOverFile(path, t, 0600))
        throw ESupportError(QStringLiteral("无法写入文件“%1”！").arg(path));
    return true;
}

bool TMSADO::GetCnfgInfo(QStringList &List)
{
    // The file is reloaded first, which replaces the working record, so the list shows the stored
    // values rather than the current connection's.
    LoadCnfgFile();
    List.clear();
    List << QStringLiteral("UID=%1").arg(FMSADOParams.UID) << QStringLiteral("PWD=%1").arg(FMSADOParams.PWD)
         << QStringLiteral("SVR=%1").arg(FMSADOParams.SVR) << QStringLiteral("DAT=%1").arg(FMSADOParams.DAT)
         << QStringLiteral("CON=%1").arg(FMSADOParams.CON);
    return true;
}

bool TMSADO::DeleteCnfg()
{
    QFile::remove(GetCnfgFile());
    return true;
}

// ---- application name

QString TMSADO::GetAppExeName() const
{
    // Example: "app.exe" gives "app".
    return QFileInfo(support::ExecutablePath()).completeBaseName();
}

QString TMSADO::GetAppName() const
{
    // |APP| = 4 * (e + u + n) + 4 for the ANSI lengths of the three parts.
    const qint64 room = (support::MaxAppNameLength - 4) / 4;
    // With MaxAppNameLength 128, room is (128 - 4) / 4 = 31 bytes for the three parts together.
    // For an exe "app" (3 bytes) and user code "001" (3 bytes), fixed is 6 and the user name is
    // cut to 25 bytes, so the result is at most 4 * 31 + 4 = 128 characters.
    const QString exe = GetAppExeName();
    const qint64 fixed = AnsiLength(exe) + AnsiLength(FAPPUserCode);
    if (fixed > room)
        throw ESupportError(QStringLiteral("程序名称和用户编号太长，无法登录数据库服务器！"));
    const QString name = AnsiHead(FAPPUserName, room - fixed);
    return support::StrToHex(
        QStringLiteral("%1,%2,%3")
            .arg(support::StrToHex(exe), support::StrToHex(FAPPUserCode), support::StrToHex(name)));
}

bool TMSADO::DecodeAppName(const QString &aAppName, QString &aUserCode, QString &aUserName) const
{
    // This reverses GetAppName: outer hex, then three comma items, each hex. A name from another
    // program, or one with a different item count, fails and is skipped by GetAppLinkInfo.
    const QStringList items = text::ParseCommaText(support::HexToStr(aAppName.trimmed()));
    if (items.size() != 3)
        return false;
    const QString exe = support::HexToStr(items[0].trimmed());
    const QString code = support::HexToStr(items[1].trimmed());
    const QString name = support::HexToStr(items[2].trimmed());
    // The executable is compared without case against this program's base name, so only this
    // program's processes are accepted.
    if (exe.compare(GetAppExeName(), Qt::CaseInsensitive) != 0 || code.isEmpty() || name.isEmpty())
        return false;
    aUserCode = code;
    aUserName = name;
    return true;
}

// ---- connect and disconnect

void TMSADO::DoConnect()
{
    // Every fallback below completes the record with DefaultDatabase, so a blank one is refused
    // before anything is tried.
    if (DefaultDatabase().trimmed().isEmpty())
        throw ESupportError(QStringLiteral("无效的数据库名称，请先设置 DefaultDatabase 属性！"));
    // The order is: stored values, then the defaults if those are incomplete. If the test fails,
    // the defaults are reloaded as the dialog's starting values and the dialog is shown with this
    // component's timeout.
    bool ok = LoadCnfgFile();
    if (!ok)
        ok = SetDefaultParams();
    if (ok)
        ok = TestConnection(FMSADOParams, ConnectionTimeout());
    if (!ok) {
        SetDefaultParams();
        ok = TMSADOLogin::SetSQLParams(FMSADOParams, true, FLocalMSSQLOnly, ConnectionTimeout());
    }
    if (ok) {
        // The string tested by TestConnection, or by the dialog, becomes the real connection's
        // string.
        SetConnectionString(FMSADOParams.CON);
        try {
            TADOConnection::DoConnect();
        } catch (const std::exception &e) {
            throw ESupportError(data::ErrorMessage(e));
        }
        ok = Connected();
    }
    // After a failure the cleared record is saved, which wipes the remembered values, so the next
    // attempt starts from the defaults.
    if (!ok) {
        ClearParams();
        SaveCnfgFile();
        return;
    }
    Execute(QStringLiteral("USE [%1];").arg(ado::InBrackets(DefaultDatabase())));
    // The duplicate check runs only once AppUserLogin has set a user code. IsSameUserOnline leaves
    // out this connection's own SPID.
    if (!FAPPUserCode.isEmpty() && IsSameUserOnline()) {
        ui::ShowMessageBox(nullptr, QStringLiteral("系统检测到：同一用户重复登录，程序即将退出！"), Caption,
                           ui::MB_ICONINFORMATION);
        DoDisconnect();
        // Returning here skips both saving the file and the clock sync.
        ui::Application().Terminate();
        return;
    }
    // The file is saved only after a connection has succeeded and passed the duplicate check, so
    // it holds values that worked.
    SaveCnfgFile();
    SyncServerDateTime();
}

void TMSADO::DoDisconnect()
{
    if (Connected()) {
        try {
            Execute(QStringLiteral("USE [MASTER];"));
        } catch (...) {
            // Leaving the database is a courtesy to a restore; a failure changes nothing.
        }
    }
    TADOConnection::DoDisconnect();
    // The string is cleared, so the next DoConnect must build it again from the record.
    SetConnectionString({});
}

void TMSADO::BeforeExecute(const QString &SqlCmd)
{
    // Each callback is optional and is skipped while the component is being destroyed.
    if (ExecSQLBegin && !destroying_)
        ExecSQLBegin(this, SqlCmd);
}

void TMSADO::AfterExecute(const QString &SqlCmd)
{
    if (ExecSQLEnd && !destroying_)
        ExecSQLEnd(this, SqlCmd);
}

void TMSADO::AppUserLogin(const QString &UserCode, const QString &UserName)
{
    if (UserCode.trimmed().isEmpty() || UserName.trimmed().isEmpty())
        throw ESupportError(QStringLiteral("无效的用户编号或者用户名称！"));
    {
        // The new user is tried on the program's name alone; the old one stays until the reconnection.
        const auto restore = qScopeGuard([this, oldCode = FAPPUserCode, oldName = FAPPUserName] {
            FAPPUserCode = oldCode;
            FAPPUserName = oldName;
        });
        FAPPUserCode = UserCode;
        FAPPUserName = UserName;
        GetAppName(); // refuses before anything is closed
    }
    // The connection is closed and reopened with the new user in place, so the application name
    // and the duplicate check use the new code.
    SetConnected(false);
    FAPPUserCode = UserCode;
    FAPPUserName = UserName;
    SetConnected(true);
}

// ---- queries

TDateTime TMSADO::GetDateTime()
{
    if (!CheckActive())
        return -1;
    // This is the server's GETDATE, which SyncServerDateTime compares with the local clock; the -1
    // above is what it returns when the component is not active.
    _Recordset rs = Execute(QStringLiteral("SELECT GETDATE();"), cmdText);
    return text::ToTDateTime(rs->Fields(0).toDateTime());
}

int TMSADO::GetAppLinkSPID()
{
    if (!CheckActive())
        return 0;
    _Recordset rs = Execute(QStringLiteral("SELECT @@SPID;"), cmdText);
    return rs->Fields(0).toInt();
}

int TMSADO::GetAppLinkInfo(TMSSQLLink &aInfo)
{
    aInfo.clear();
    if (!CheckActive())
        return 0;
    // The database name goes into the string literal through InLiteral. Rows are then filtered by
    // DecodeAppName, so processes of other programs are dropped and the count covers only the
    // links kept.
    const QString sql =
        (QStringLiteral("SELECT [spid],[login_time],[hostname],[program_name],[net_address]") + QStringLiteral("\r\n")
         + QStringLiteral("FROM sys.sysprocesses WHERE ([dbid]=DB_ID('%1'))").arg(ado::InLiteral(DefaultDatabase())))
            .trimmed();
    _Recordset rs = Execute(sql, cmdText);
    for (; !rs->Eof(); rs->MoveNext()) {
        QString code, name;
        if (!DecodeAppName(rs->FieldByName(QStringLiteral("program_name")).toString().trimmed(), code, name))
            continue;
        RMSSQLLink link;
        link._UserSpid = rs->FieldByName(QStringLiteral("spid")).toInt();
        link._UserCode = code;
        link._UserName = name;
        link._LognTime = text::ToTDateTime(rs->FieldByName(QStringLiteral("login_time")).toDateTime());
        link._HostName = rs->FieldByName(QStringLiteral("hostname")).toString().trimmed();
        link._NetAddre = rs->FieldByName(QStringLiteral("net_address")).toString().trimmed();
        aInfo.push_back(link);
    }
    return int(aInfo.size());
}

int TMSADO::GetAppLinkCount()
{
    TMSSQLLink links;
    return GetAppLinkInfo(links);
}

int TMSADO::GetAppUserList(QStringList &List)
{
    List.clear();
    TMSSQLLink links;
    GetAppLinkInfo(links);
    for (const RMSSQLLink &link : links)
        List << link._UserCode;
    return int(List.size());
}

bool TMSADO::IsSameUserOnline()
{
    // This connection's own SPID is excluded so that it never counts as its own duplicate; user
    // codes match without case.
    const int spid = GetAppLinkSPID();
    TMSSQLLink links;
    GetAppLinkInfo(links);
    for (const RMSSQLLink &link : links)
        if (link._UserSpid != spid && link._UserCode.compare(FAPPUserCode, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TMSADO::IsServerMachine() const
{
    const TMSSYSHelper sys;
    QStringList names;
    sys.GetSystemIPList(names);
    // The machine matches when FDefaultHostName equals one of its addresses, one of these local
    // aliases, or its host name; the SVR actually used is not consulted.
    names << QStringLiteral("127.0.0.1") << QStringLiteral(".") << QStringLiteral("(Local)") << sys.GetSystemHostName();
    for (const QString &name : names)
        if (name.compare(FDefaultHostName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TMSADO::SyncServerDateTime()
{
    if (!CheckActive() || !FSyncLocalDateTime)
        return;
    // The time format is set even when the clock itself is left alone.
    TMSSYSHelper().SetSystemLocalTimeFormat();
    if (IsServerMachine())
        return;
    const TDateTime server = GetDateTime();
    const TDateTime now = text::ToTDateTime(QDateTime::currentDateTime());
    // TDateTime differences are in days. For example, 0.004 days is 5.76 minutes, which floors to
    // 5, so nothing changes; 0.005 days is 7.2 minutes, so the clock is set. The small epsilons
    // keep a value just below a whole minute from flooring one lower.
    const double days = std::fabs(server - now);
    const auto minutes = static_cast<long long>(std::floor(days * 1440.0 + 1e-9));
    const auto years = static_cast<long long>(std::floor(days / 365.25 + 1e-12));
    if (minutes <= 5 && years < 1)
        return;
    // The clock goes through Clock(), so a test setter can stand in for the real clock; a false
    // result shows the warning.
    if (!Clock()(server))
        ui::ShowMessageBox(nullptr, QStringLiteral("与服务器时间同步失败，请及时联系管理员修改本地计算机系统时间！"),
                           Caption, ui::MB_ICONWARNING);
}
