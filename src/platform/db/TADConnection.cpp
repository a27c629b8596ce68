#include "platform/db/TADConnection.h"

#include "platform/data/DataErrors.h"
#include "platform/db/EngineError.h"
#include "platform/db/Statement.h"
#include "platform/db/StoredBytes.h"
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
    // Passwords and mode names are keyed as bytes in the ANSI code page, not as UTF-8.
    return text::ToAnsi(value).toStdString();
}

// The data-access layer's usual wait for another connection's lock, in milliseconds.
constexpr int kDefaultBusyTimeout = 10000;

bool Is(const QString &value, const char *word)
{
    // Trims and ignores case, so " exclusive " matches "Exclusive"; an empty value matches no
    // word.
    return value.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Keys the cipher (sqlite3_key) or changes its key (sqlite3_rekey) with a password and its mode.
void ApplyKey(sqlite3 *handle, int (*keyWith)(sqlite3 *, const void *, int), const QString &password,
              const QString &encrypt)
{
    const std::string key = ApplyEncryptPrefix(AnsiBytes(password), AnsiBytes(encrypt));
    // The byte length is passed explicitly, so the key is not read as a NUL-terminated string.
    const int rc = keyWith(handle, key.data(), int(key.size()));
    if (rc != SQLITE_OK)
        db::ThrowEngineError(handle, rc);
}

} // namespace

// ---- parameters ----

QString TADConnectionParams::Value(const QString &name) const
{
    for (const QString &line : lines_) {
        const qsizetype eq = line.indexOf(u'=');
        // Only the text before the first '=' is the name; the value keeps everything after it,
        // untrimmed, so "Password= a=b" gives " a=b". The first matching line wins.
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void TADConnectionParams::SetValue(const QString &name, const QString &value)
{
    for (QString &line : lines_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            // Rewritten with the name spelled as given here; only the first matching line changes.
            line = name + u'=' + value;
            return;
        }
    }
    lines_.append(name + u'=' + value);
}

// ---- connection ----

TADConnection::TADConnection(const QString &name) : name_(name) {}

TADConnection::~TADConnection()
{
    Close();
    // Iterates a copy because SetConnection(nullptr) calls Detach, which erases from queries_.
    for (TADQuery *q : std::vector<TADQuery *>(queries_))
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
    if (!handle_)
        db::ThrowLayerError(QStringLiteral("数据库没有连接"));
    return handle_;
}

void TADConnection::Exec(const char *sql)
{
    ExecOn(handle_, sql);
}

void TADConnection::ExecOn(sqlite3 *handle, const char *sql)
{
    char *error = nullptr;
    // The error text is freed unused; ThrowEngineError takes the message from the handle.
    const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        db::ThrowEngineError(handle, rc);
}

void TADConnection::PrepareKeying()
{
    CodecWarmUp();
}

void TADConnection::Open()
{
    // Does nothing when already open, so changed parameters take effect only after Close.
    if (handle_)
        return;
    const QString driver = params_.Value(QStringLiteral("DriverID"));
    // An empty DriverID is accepted; any other value must be SQLite.
    if (!driver.trimmed().isEmpty() && !Is(driver, "SQLite"))
        db::ThrowLayerError(QStringLiteral("不支持的数据库驱动“%1”").arg(driver));
    const QString path = params_.Value(QStringLiteral("Database")).trimmed();
    if (path.isEmpty())
        db::ThrowLayerError(QStringLiteral("没有指定数据库文件"));
    sqlite3 *handle = OpenHandle(path, false);
    // Until the handle is stored, a throw from keying, set-up or rekeying closes it, so a wrong
    // password leaves the connection closed.
    auto closeAgain = qScopeGuard([handle] { sqlite3_close_v2(handle); });
    const QString password = params_.Value(QStringLiteral("Password"));
    const QString encrypt = params_.Value(QStringLiteral("Encrypt"));
    // Keying must come before SetUp, whose schema read is the first page access.
    if (!password.isEmpty())
        ApplyKey(handle, sqlite3_key, password, encrypt);
    SetUp(handle);
    const QString newPassword = params_.Value(QStringLiteral("NewPassword"));
    // Rekeying comes after SetUp, so the old key has been proven on page 1 first.
    if (!newPassword.isEmpty())
        ApplyKey(handle, sqlite3_rekey, newPassword, encrypt);
    closeAgain.dismiss();
    handle_ = handle;
}

void TADConnection::SetUp(sqlite3 *handle) const
{
    // Start-up: locking, temporary data in memory, a rollback journal; then read the schema, which
    // reads page 1 and so tells a wrong password or an unencrypted file at once.
    ExecOn(handle, Is(params_.Value(QStringLiteral("LockingMode")), "Exclusive") ? "PRAGMA locking_mode=EXCLUSIVE"
                                                                                 : "PRAGMA locking_mode=NORMAL");
    ExecOn(handle, "PRAGMA temp_store=MEMORY");
    const QString journal = params_.Value(QStringLiteral("JournalMode"));
    if (Is(journal, "Truncate"))
        ExecOn(handle, "PRAGMA journal_mode=TRUNCATE");
    else if (Is(journal, "Persist"))
        ExecOn(handle, "PRAGMA journal_mode=PERSIST");
    else
        ExecOn(handle, "PRAGMA journal_mode=DELETE");
    ExecOn(handle, "SELECT COUNT(*) FROM sqlite_master");
}

sqlite3 *TADConnection::OpenHandle(const QString &path, bool mustExist) const
{
    const QString mode = params_.Value(QStringLiteral("OpenMode"));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // mustExist overrides OpenMode, so a reopen never creates a file; any other mode value, empty
    // or CreateUTF8 included, keeps creation on.
    if (Is(mode, "ReadWrite") || mustExist)
        flags = SQLITE_OPEN_READWRITE;
    else if (Is(mode, "ReadOnly"))
        flags = SQLITE_OPEN_READONLY;
    // A missing file is reported with its native path instead of the engine's open failure.
    if (!(flags & SQLITE_OPEN_CREATE) && !QFileInfo(path).isFile())
        db::ThrowLayerError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    const char *vfs = CodecVfsName();
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, vfs);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure; its extended code and message
        // are used, and it is closed before the throw.
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw EDatabaseError(db::EngineMessage(code, message, path), code);
    }
    // Extended codes let IsMovedPackage see SQLITE_READONLY_DBMOVED rather than plain
    // SQLITE_READONLY.
    sqlite3_extended_result_codes(handle, 1);
    // Another program's short write (a save, the login's compaction) is waited for, not failed at once.
    const QString busy = params_.Value(QStringLiteral("BusyTimeout")).trimmed();
    bool ok = false;
    const int timeout = busy.toInt(&ok);
    // An unparsable or negative BusyTimeout falls back to 10000 ms; "0" is accepted and turns
    // waiting off.
    sqlite3_busy_timeout(handle, ok && timeout >= 0 ? timeout : kDefaultBusyTimeout);
    return handle;
}

bool TADConnection::IsMovedPackage(const EDatabaseError &error)
{
    return error.ErrorCode() == SQLITE_READONLY_DBMOVED;
}

bool TADConnection::ReopenPutBackPackage()
{
    // Refused inside a transaction, whose state lives on the old handle.
    if (!handle_ || InTransaction())
        return false;
    const QString path = QString::fromUtf8(sqlite3_db_filename(handle_, "main"));
    // A journal beside it would be played into the file at the first read: not a state this
    // connection left, and not to be written into an unproven file.
    if (path.isEmpty() || !QFileInfo(path).isFile() || QFileInfo::exists(path + QStringLiteral("-journal")))
        return false;
    sqlite3 *handle = nullptr;
    try {
        // mustExist: a reopen never creates an empty file where the package was.
        handle = OpenHandle(path, true);
    } catch (const EDatabaseError &) {
        return false;
    }
    auto closeAgain = qScopeGuard([handle] { sqlite3_close_v2(handle); });
    // Proven on the very file the new handle holds, before it reads or keys anything.
    if (!db::SameStoredBytes(handle_, handle))
        return false;
    const QString newPassword = params_.Value(QStringLiteral("NewPassword"));
    // NewPassword wins, because Open has already rekeyed the package to it.
    const QString password = newPassword.isEmpty() ? params_.Value(QStringLiteral("Password")) : newPassword;
    try {
        if (!password.isEmpty())
            ApplyKey(handle, sqlite3_key, password, params_.Value(QStringLiteral("Encrypt")));
        SetUp(handle);
    } catch (const EDatabaseError &) {
        return false;
    }
    closeAgain.dismiss();
    // The old handle is closed only after the new one is keyed and set up, so a failure at any
    // earlier step leaves it in place.
    sqlite3_close_v2(handle_);
    handle_ = handle;
    return true;
}

void TADConnection::Close()
{
    if (!handle_)
        return;
    // Iterates a copy, so a query that detaches while closing does not upset the loop; queries
    // close while the handle is still open.
    for (TADQuery *q : std::vector<TADQuery *>(queries_))
        q->ConnectionClosing();
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
}

void TADConnection::Attach(TADQuery *query)
{
    // A query is listed at most once.
    if (std::find(queries_.begin(), queries_.end(), query) == queries_.end())
        queries_.push_back(query);
}

void TADConnection::Detach(TADQuery *query)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

bool TADConnection::InTransaction() const
{
    // Autocommit is off only between BEGIN and COMMIT or ROLLBACK.
    return handle_ && !sqlite3_get_autocommit(handle_);
}

void TADConnection::StartTransaction()
{
    CheckHandle();
    if (InTransaction())
        db::ThrowLayerError(QStringLiteral("事务已经开始"));
    // IMMEDIATE takes the write lock at once, so a competing writer is met, after the busy
    // timeout, at the start rather than at the first write.
    Exec("BEGIN IMMEDIATE");
}

void TADConnection::Commit()
{
    CheckHandle();
    // Without an open transaction, Commit and Rollback do nothing.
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
    while (stmt.PrepareNext(handle_, utf8, offset)) {
        // Changes are counted only for writing statements: an UPDATE of 3 rows followed by a
        // SELECT returns 3.
        const bool writes = !stmt.IsReadOnly();
        const int before = sqlite3_total_changes(handle_);
        stmt.Bind(
            [](const QString &name) -> QVariant { db::ThrowLayerError(QStringLiteral("参数“%1”没有值").arg(name)); });
        // Runs the statement to the end and discards its rows.
        while (stmt.Step()) {
        }
        if (writes)
            changed += sqlite3_total_changes(handle_) - before;
    }
    return changed;
}

void TADConnection::CheckEveryPage()
{
    CheckHandle();
    sqlite3_stmt *check = nullptr;
    // quick_check(1) stops at the first problem and yields one row, "ok" when it finds none.
    int rc = sqlite3_prepare_v2(handle_, "PRAGMA quick_check(1)", -1, &check, nullptr);
    QString finding;
    if (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW)
        finding = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    // rc holds the prepare code when prepare failed and the step code otherwise, so either failure
    // raises.
    if (rc != SQLITE_ROW)
        db::ThrowEngineError(handle_, rc);
    if (finding != QLatin1String("ok"))
        db::ThrowDamage(handle_, finding);
}

QString TADConnection::CipherName() const
{
    const char *name = nullptr;
    int length = 0;
    // No handle, a non-zero result or a null name all give "<unencrypted>".
    if (handle_ && CodecGetCipherName(handle_, &name, &length) == 0 && name)
        return QString::fromLatin1(name, length);
    return QStringLiteral("<unencrypted>");
}
