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

#include "platform/data/DataErrors.h"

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
    void Add(const QString &line) { lines_.append(line); }
    void Clear() { lines_.clear(); }
    const QStringList &Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }

private:
    QStringList lines_;
};

class TADConnection
{
public:
    explicit TADConnection(const QString &name = {});
    ~TADConnection();
    TADConnection(const TADConnection &) = delete;
    TADConnection &operator=(const TADConnection &) = delete;

    const QString &Name() const { return name_; }
    TADConnectionParams &Params() { return params_; }
    const TADConnectionParams &Params() const { return params_; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool on) { loginPrompt_ = on; }

    // Prepares the cipher so that the first keyed Open of this thread does not pay for its start-up.
    static void PrepareKeying();

    void Open();
    void Close();
    bool Connected() const { return handle_ != nullptr; }
    void SetConnected(bool connected);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs every statement of the text; returns the rows they changed.
    int ExecSQL(const QString &sql);
    // Reads every page of the package through the engine's quick check; raises the cipher's error for a
    // page that does not decrypt, or the engine's message for damage the check finds.
    void CheckEveryPage();
    // The cipher mode of the open package ("aes-256"), or "<unencrypted>".
    QString CipherName() const;

    // After a write refused because the file at the package's place is no longer the file open (it was
    // deleted and put back): when the file there now holds byte for byte what the open one holds, the
    // package as this connection last wrote it, it is opened in its place and true is returned;
    // otherwise nothing changes and nothing is written there.
    bool ReopenPutBackPackage();
    // Runs a write given the handle; refused because the package was deleted and that very package
    // put back, it reopens it and runs the write once more there.
    template <typename Write>
    auto WriteToPackage(Write &&write) -> decltype(write(static_cast<sqlite3 *>(nullptr)))
    {
        try {
            return write(CheckHandle());
        } catch (const EDatabaseError &e) {
            if (!IsMovedPackage(e) || !ReopenPutBackPackage())
                throw;
        }
        return write(CheckHandle());
    }

    sqlite3 *Handle() const { return handle_; }
    // Raises unless connected.
    sqlite3 *CheckHandle() const;

    // Queries on this connection close with it.
    void Attach(TADQuery *query);
    void Detach(TADQuery *query);

private:
    static bool IsMovedPackage(const EDatabaseError &error);
    sqlite3 *OpenHandle(const QString &path, bool mustExist) const;
    void SetUp(sqlite3 *handle) const;
    static void ExecOn(sqlite3 *handle, const char *sql);
    void Exec(const char *sql);

    QString name_;
    TADConnectionParams params_;
    bool loginPrompt_ = false;
    sqlite3 *handle_ = nullptr;
    std::vector<TADQuery *> queries_;
};
