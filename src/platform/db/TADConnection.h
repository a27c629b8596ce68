#pragma once
// The connection to the data package. It opens the file through the page cipher's file layer, keys
// the cipher with the Password parameter (in the system ANSI code page) before any statement, and runs
// with a rollback journal so that a crash during a save cannot corrupt the member's only copy. Statements
// commit at once unless a caller starts a transaction for an all-or-nothing group.
//
// Parameters (name=value lines, names without regard to case):
//   Database     the file
//   Password     the package password; empty means an unencrypted file
//   Encrypt      a cipher mode name that prefixes the password ("No" or empty: none)
//   NewPassword  changes the key right after opening (empty: no change)
//   OpenMode     CreateUTF8 / CreateUTF16 (default: a missing file is created),
//                ReadWrite (a missing file is an error, nothing is created), ReadOnly
//   LockingMode  Normal (default) or Exclusive
//   JournalMode  Delete (default), Truncate or Persist; Off, Memory and WAL are not honoured
//   BusyTimeout  milliseconds to wait for another connection's lock (default 10000)
//   DriverID     SQLite when given; StringFormat is accepted (texts are always UTF-16 here)

#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3;
class TADQuery;

class TADConnectionParams
{
public:
    QString Value(const QString &name) const;
    // Replaces the line of that name, or adds one.
    void SetValue(const QString &name, const QString &value);
    void Add(const QString &line) { m_lines.append(line); }
    void Clear() { m_lines.clear(); }
    const QStringList &Lines() const { return m_lines; }
    int Count() const { return int(m_lines.size()); }

private:
    QStringList m_lines;
};

class TADConnection
{
public:
    explicit TADConnection(const QString &name = {});
    ~TADConnection();
    TADConnection(const TADConnection &) = delete;
    TADConnection &operator=(const TADConnection &) = delete;

    const QString &Name() const { return m_name; }
    TADConnectionParams &Params() { return m_params; }
    const TADConnectionParams &Params() const { return m_params; }
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool on) { m_loginPrompt = on; }

    // Prepares the cipher so that the first keyed Open of this thread does not pay for its start-up.
    static void PrepareKeying();

    void Open();
    void Close();
    bool Connected() const { return m_handle != nullptr; }
    void SetConnected(bool connected);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs every statement of the text; returns the rows they changed.
    int ExecSQL(const QString &sql);
    // The cipher mode of the open package ("aes-256"), or "<unencrypted>".
    QString CipherName() const;

    sqlite3 *Handle() const { return m_handle; }
    // Raises unless connected.
    sqlite3 *CheckHandle() const;

    // Queries on this connection close with it.
    void Attach(TADQuery *query);
    void Detach(TADQuery *query);

private:
    void OpenHandle(const QString &path);
    void Exec(const char *sql);

    QString m_name;
    TADConnectionParams m_params;
    bool m_loginPrompt = false;
    sqlite3 *m_handle = nullptr;
    std::vector<TADQuery *> m_queries;
};
