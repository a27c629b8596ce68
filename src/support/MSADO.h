#pragma once
// The SQL Server connection component: a connection that remembers its server, user and password in a
// small file per component, tries them (then its defaults, then the login dialog) before it connects,
// names itself to the server with the program and the logged-in user, refuses the same user twice, and
// can align this machine's clock with the server's.

#include "platform/ado/TADOConnection.h"
#include "platform/text/DateTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// The working set of one connection attempt.
struct TMSADOParams
{
    QString UID; // login user
    QString PWD; // login password
    QString SVR; // server: host, address, "(Local)" or ".", optionally "\" and an instance
    QString DAT; // database
    QString APP; // application name sent to the server
    QString CON; // connection string of the last successful test; empty after a failed one
    QString MSG; // status or error text
};

// One server process of this program.
struct RMSSQLLink
{
    std::int32_t _UserSpid = 0;
    QString _UserCode;
    QString _UserName;
    TDateTime _LognTime = 0;
    QString _HostName;
    QString _NetAddre;
};
using TMSSQLLink = std::vector<RMSSQLLink>;

class TMSADO;
using TExecSQLBegin = std::function<void(TMSADO *Sender, const QString &SqlCmd)>;
using TExecSQLEnd = std::function<void(TMSADO *Sender, const QString &SqlCmd)>;

// Opens a temporary connection with the record's values: True and CON set, or False with the failure's
// text in MSG and CON empty.
bool TestConnection(TMSADOParams &Params, int loginTimeoutSeconds = TADOConnection::DefaultConnectionTimeout);

namespace support {
// Sets the machine's clock; tests replace it so that no test ever reaches the real clock. Returns the
// setter it replaces.
using ClockSetter = std::function<bool(TDateTime)>;
ClockSetter SetClockSetter(ClockSetter setter);
// The longest application name the server keeps.
inline constexpr int MaxAppNameLength = 128;
} // namespace support

class TMSADO : public TADOConnection
{
public:
    // The owner frees the component; it is not kept.
    explicit TMSADO(QObject *AOwner = nullptr);
    ~TMSADO() override;

    // Published properties.
    const QString &MSADOVersion() const { return FMSADOVersion; }
    void SetMSADOVersion(const QString &) {} // read-only in effect
    const QString &MSADOGUID() const { return FMSADOGUID; }
    void SetMSADOGUID(const QString &guid) { FMSADOGUID = guid; }
    const QString &DefaultHostName() const { return FDefaultHostName; }
    void SetDefaultHostName(const QString &v) { FDefaultHostName = v; }
    const QString &DefaultUserName() const { return FDefaultUserName; }
    void SetDefaultUserName(const QString &v) { FDefaultUserName = v; }
    const QString &DefaultUserPass() const { return FDefaultUserPass; }
    void SetDefaultUserPass(const QString &v) { FDefaultUserPass = v; }
    bool LocalMSSQLOnly() const { return FLocalMSSQLOnly; }
    void SetLocalMSSQLOnly(bool v) { FLocalMSSQLOnly = v; }
    bool SyncLocalDateTime() const { return FSyncLocalDateTime; }
    void SetSyncLocalDateTime(bool v) { FSyncLocalDateTime = v; }
    const QString &SQLExpressName() const { return FSQLExpressName; }
    void SetSQLExpressName(const QString &v) { FSQLExpressName = v; }
    bool SQLExpress() const { return FSQLExpress; }
    void SetSQLExpress(bool v) { FSQLExpress = v; }
    bool UseConfig() const { return FUseConfig; }
    void SetUseConfig(bool v) { FUseConfig = v; }
    TExecSQLBegin ExecSQLBegin;
    TExecSQLEnd ExecSQLEnd;

    // Public operations.
    void AppUserLogin(const QString &UserCode, const QString &UserName);
    bool GetCnfgInfo(QStringList &List);
    bool DeleteCnfg();
    TDateTime GetDateTime();
    int GetAppLinkSPID();
    int GetAppLinkInfo(TMSSQLLink &aInfo);
    int GetAppLinkCount();
    int GetAppUserList(QStringList &List);
    using TADOConnection::Execute;

    // Internal operations, public so that the dialog and the tests reach them.
    const TMSADOParams &Params() const { return FMSADOParams; }
    TMSADOParams &MutableParams() { return FMSADOParams; }
    const QString &AppUserCode() const { return FAPPUserCode; }
    const QString &AppUserName() const { return FAPPUserName; }
    QString GetCnfgFile() const;
    bool LoadCnfgFile();
    bool SaveCnfgFile();
    void ClearParams();
    bool SetDefaultParams();
    bool CompleteParams();
    // Raises when the executable name and the user code alone leave no room within the server's limit.
    QString GetAppName() const;
    bool DecodeAppName(const QString &aAppName, QString &aUserCode, QString &aUserName) const;
    QString GetAppExeName() const;
    bool IsSameUserOnline();
    bool IsServerMachine() const;
    void SyncServerDateTime();

    // ---- Scripts, catalogue queries and backup: declarations added with their own source file ----
    // One command text; False when the component cannot be connected. A server error is raised again
    // with its message.
    bool ExecSQL(const QString &aSqlCmdText);
    // The lines as batches separated by GO lines (see SqlScript.h). aSqlCount counts the batches sent,
    // aRunCount those that succeeded; a failing batch ends the script with its error.
    bool ExecSQL(const QStringList &aSqlCmdList, int &aSqlCount, int &aRunCount);
    // A script file in its own encoding; False (counts untouched) when it is missing or unreadable.
    bool ExecSQL(const QString &aSqlCmdFile, int &aSqlCount, int &aRunCount);
    QString GetDataBaseName();
    QString GetNewID();
    int GetDataBaseList(QStringList &List);
    std::int64_t GetDataBaseSize();
    int GetDataBaseFile(QStringList &List);
    int GetTableList(QStringList &List);
    int GetTableFields(const QString &TableName, QStringList &List);
    _Recordset GetTableFields(const QString &TableName);
    bool GetTableInfo(const QString &TableName, int &TableRows, QString &TableSize);
    // Backs the current database up into aDir as <name>.<yyyyMMddHHmmss>.BAK; after a successful
    // backup, deletes this database's backups there older than aSaveDays whole days (0 keeps all).
    // Only on the server's own machine; the preparatory log statements may fail without stopping it.
    bool BackupDateBase(const QString &aDir, std::uint16_t aSaveDays);
    // After the other clients have left and the user agreed: ends every connection to the database
    // and restores it from aBak. Only on the server's own machine.
    bool RestoreDataBase(const QString &aBak);
    void DeleteOldBackups(const QString &aDir, const QString &aName, std::uint16_t aSaveDays);
    // The configured server and the server of the current connection are both this machine.
    bool ConnectedToThisMachine() const;
    // ---- end of scripts, catalogue queries and backup ----

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    void BeforeExecute(const QString &SqlCmd) override;
    void AfterExecute(const QString &SqlCmd) override;

private:
    TMSADOParams FMSADOParams;
    QString FAPPUserCode;
    QString FAPPUserName;
    QString FMSADOVersion;
    QString FMSADOGUID;
    QString FDefaultHostName;
    QString FDefaultUserName;
    QString FDefaultUserPass;
    bool FLocalMSSQLOnly = false;
    bool FSyncLocalDateTime = true;
    QString FSQLExpressName;
    bool FSQLExpress = false;
    bool FUseConfig = true;
    bool destroying_ = false;
};
