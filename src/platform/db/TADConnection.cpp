#include "platform/db/TADConnection.h"

#include "platform/data/DataErrors.h"
#include "platform/db/EngineError.h"
#include "platform/db/Statement.h"
#include "platform/db/TADQuery.h"

#include "cipher/CodecApi.h"
#include "platform/text/AnsiCodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>

namespace {

std::string AnsiBytes(const QString &value)
{
    return text::ToAnsi(value).toStdString();
}

// The data-access layer's usual wait for another connection's lock, in milliseconds.
constexpr int kDefaultBusyTimeout = 10000;

bool Is(const QString &value, const char *word)
{
    return value.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Keys the cipher (sqlite3_key) or changes its key (sqlite3_rekey) with a password and its mode.
void ApplyKey(sqlite3 *handle, int (*keyWith)(sqlite3 *, const void *, int), const QString &password,
              const QString &encrypt)
{
    const std::string key = ApplyEncryptPrefix(AnsiBytes(password), AnsiBytes(encrypt));
    const int rc = keyWith(handle, key.data(), int(key.size()));
    if (rc != SQLITE_OK)
        db::ThrowEngineError(handle, rc);
}

} // namespace

// ---- parameters ----

QString TADConnectionParams::Value(const QString &name) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void TADConnectionParams::SetValue(const QString &name, const QString &value)
{
    for (QString &line : m_lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return;
        }
    }
    m_lines.append(name + u'=' + value);
}

// ---- connection ----

TADConnection::TADConnection(const QString &name) : m_name(name) {}

TADConnection::~TADConnection()
{
    Close();
    for (TADQuery *q : std::vector<TADQuery *>(m_queries))
        q->SetConnection(nullptr);
}

void TADConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

sqlite3 *TADConnection::CheckHandle() const
{
    if (!m_handle)
        db::ThrowLayerError(QStringLiteral("数据库没有连接"));
    return m_handle;
}

void TADConnection::Exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_handle, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        db::ThrowEngineError(m_handle, rc);
}

void TADConnection::PrepareKeying()
{
    CodecWarmUp();
}

void TADConnection::Open()
{
    if (m_handle)
        return;
    const QString driver = m_params.Value(QStringLiteral("DriverID"));
    if (!driver.trimmed().isEmpty() && !Is(driver, "SQLite"))
        db::ThrowLayerError(QStringLiteral("不支持的数据库驱动“%1”").arg(driver));
    const QString path = m_params.Value(QStringLiteral("Database")).trimmed();
    if (path.isEmpty())
        db::ThrowLayerError(QStringLiteral("没有指定数据库文件"));
    OpenHandle(path);
    auto closeAgain = qScopeGuard([this] {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    });
    const QString password = m_params.Value(QStringLiteral("Password"));
    const QString encrypt = m_params.Value(QStringLiteral("Encrypt"));
    if (!password.isEmpty())
        ApplyKey(m_handle, sqlite3_key, password, encrypt);
    // Start-up: locking, temporary data in memory, a rollback journal; then read the schema, which
    // reads page 1 and so tells a wrong password or an unencrypted file at once.
    Exec(Is(m_params.Value(QStringLiteral("LockingMode")), "Exclusive") ? "PRAGMA locking_mode=EXCLUSIVE"
                                                                        : "PRAGMA locking_mode=NORMAL");
    Exec("PRAGMA temp_store=MEMORY");
    const QString journal = m_params.Value(QStringLiteral("JournalMode"));
    if (Is(journal, "Truncate"))
        Exec("PRAGMA journal_mode=TRUNCATE");
    else if (Is(journal, "Persist"))
        Exec("PRAGMA journal_mode=PERSIST");
    else
        Exec("PRAGMA journal_mode=DELETE");
    Exec("SELECT COUNT(*) FROM sqlite_master");
    const QString newPassword = m_params.Value(QStringLiteral("NewPassword"));
    if (!newPassword.isEmpty())
        ApplyKey(m_handle, sqlite3_rekey, newPassword, encrypt);
    closeAgain.dismiss();
}

void TADConnection::OpenHandle(const QString &path)
{
    const QString mode = m_params.Value(QStringLiteral("OpenMode"));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (Is(mode, "ReadWrite"))
        flags = SQLITE_OPEN_READWRITE;
    else if (Is(mode, "ReadOnly"))
        flags = SQLITE_OPEN_READONLY;
    if (!(flags & SQLITE_OPEN_CREATE) && !QFileInfo(path).isFile())
        db::ThrowLayerError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    const char *vfs = CodecVfsName();
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, vfs);
    if (rc != SQLITE_OK) {
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw EDatabaseError(db::EngineMessage(code, message, path), code);
    }
    sqlite3_extended_result_codes(handle, 1);
    // Another program's short write (a save, the login's compaction) is waited for, not failed at once.
    const QString busy = m_params.Value(QStringLiteral("BusyTimeout")).trimmed();
    bool ok = false;
    const int timeout = busy.toInt(&ok);
    sqlite3_busy_timeout(handle, ok && timeout >= 0 ? timeout : kDefaultBusyTimeout);
    m_handle = handle;
}

void TADConnection::Close()
{
    if (!m_handle)
        return;
    for (TADQuery *q : std::vector<TADQuery *>(m_queries))
        q->ConnectionClosing();
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

void TADConnection::Attach(TADQuery *query)
{
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void TADConnection::Detach(TADQuery *query)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), query), m_queries.end());
}

bool TADConnection::InTransaction() const
{
    return m_handle && !sqlite3_get_autocommit(m_handle);
}

void TADConnection::StartTransaction()
{
    CheckHandle();
    if (InTransaction())
        db::ThrowLayerError(QStringLiteral("事务已经开始"));
    Exec("BEGIN IMMEDIATE");
}

void TADConnection::Commit()
{
    CheckHandle();
    if (InTransaction())
        Exec("COMMIT");
}

void TADConnection::Rollback()
{
    CheckHandle();
    if (InTransaction())
        Exec("ROLLBACK");
}

int TADConnection::ExecSQL(const QString &sql)
{
    CheckHandle();
    const QByteArray utf8 = sql.toUtf8();
    int offset = 0;
    int changed = 0;
    db::Statement stmt;
    while (stmt.PrepareNext(m_handle, utf8, offset)) {
        const bool writes = !stmt.IsReadOnly();
        const int before = sqlite3_total_changes(m_handle);
        stmt.Bind(
            [](const QString &name) -> QVariant { db::ThrowLayerError(QStringLiteral("参数“%1”没有值").arg(name)); });
        while (stmt.Step()) {
        }
        if (writes)
            changed += sqlite3_total_changes(m_handle) - before;
    }
    return changed;
}

QString TADConnection::CipherName() const
{
    const char *name = nullptr;
    int length = 0;
    if (m_handle && CodecGetCipherName(m_handle, &name, &length) == 0 && name)
        return QString::fromLatin1(name, length);
    return QStringLiteral("<unencrypted>");
}
