#include "cipher/AttachedFiles.h"
#include "cipher/CodecApi.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace cipher {

namespace {

std::mutex ListLock;
std::vector<CodecFile *> KeyedMains;

bool HoldsAsAttached(sqlite3 *db, const CodecFile &file)
{
    for (int i = 1; const char *name = sqlite3_db_name(db, i); ++i) {
        sqlite3_file *held = nullptr;
        if (sqlite3_file_control(db, name, SQLITE_FCNTL_FILE_POINTER, &held) == SQLITE_OK && held == &file.base)
            return true;
    }
    return false;
}

// The keyed main database file whose connection holds `file` as an attached database. A connection that
// another thread is using is not asked (it cannot be the one reading or writing here).
CodecFile *KeyedMainHolding(const CodecFile &file)
{
    std::lock_guard<std::mutex> lock(ListLock);
    for (CodecFile *main : KeyedMains) {
        sqlite3_mutex *mutex = sqlite3_db_mutex(main->connection);
        if (sqlite3_mutex_try(mutex) != SQLITE_OK)
            continue;
        const bool holds = HoldsAsAttached(main->connection, file);
        sqlite3_mutex_leave(mutex);
        if (holds)
            return main;
    }
    return nullptr;
}

bool StoredKeyed(CodecFile &file, TAESBlock &salt)
{
    sqlite3_int64 size = 0;
    return file.real->pMethods->xFileSize(file.real, &size) == SQLITE_OK && size >= 512
           && file.real->pMethods->xRead(file.real, salt.data(), 16, 0) == SQLITE_OK
           && std::memcmp(salt.data(), SQLiteHeaderText, 16) != 0;
}

// The file as the main database's key and mode see it.
void TakeMainKey(CodecFile &file, const PageCodec &mainCodec, const TAESBlock &salt)
{
    auto codec = std::make_unique<PageCodec>();
    codec->Salt = salt;
    codec->SaltLength = 16;
    const CodecKeySlot &key = mainCodec.ReadSlot;
    SetSlotKey(codec->ReadSlot, key.KeyMaterial.data(), key.KeyMaterialLength);
    SetSlotKey(codec->WriteSlot, key.KeyMaterial.data(), key.KeyMaterialLength);
    file.codec = codec.release();
}

} // namespace

void ListKeyedConnection(CodecFile &main, sqlite3 *db)
{
    std::lock_guard<std::mutex> lock(ListLock);
    main.connection = db;
    if (std::find(KeyedMains.begin(), KeyedMains.end(), &main) == KeyedMains.end())
        KeyedMains.push_back(&main);
}

void UnlistKeyedConnection(CodecFile &main)
{
    std::lock_guard<std::mutex> lock(ListLock);
    KeyedMains.erase(std::remove(KeyedMains.begin(), KeyedMains.end(), &main), KeyedMains.end());
    main.connection = nullptr;
}

namespace {

// A function of the connection's own that SQLite never calls for us: its destroy callback runs as the
// connection closes, the only notice SQLite gives of that. With a shared cache the file outlives the
// connection, so the file must forget it then. The name is one no caller would define.
constexpr const char *ClosingHookName = "__mirdane_cipher_connection_closes";

void DoNothing(sqlite3_context *, int, sqlite3_value **) noexcept {}

void ForgetIfNoted(CodecFile &file, void *connection) noexcept
{
    if (file.connection != connection)
        return;
    KeyedMains.erase(std::remove(KeyedMains.begin(), KeyedMains.end(), &file), KeyedMains.end());
    file.connection = nullptr;
}

// Called by SQLite inside sqlite3_close, with the connection's files already closed or left to other
// connections: it allocates nothing (erasing never does), so it cannot throw.
void ForgetClosingConnection(void *connection) noexcept
{
    std::lock_guard<std::mutex> lock(ListLock);
    ForEachOpenDatabase(ForgetIfNoted, connection);
}

// Called by SQLite inside sqlite3_open: it allocates nothing of its own, so it cannot throw. A connection
// whose closing could not be watched (no memory for the hook) is not noted, and does not open.
int NoteOpeningConnection(sqlite3 *db, char **, const sqlite3_api_routines *) noexcept
{
    bool notOurs = false;
    CodecFile *main = CodecFileOf(db, "main", notOurs);
    if (!main)
        return SQLITE_OK;
    const int rc = sqlite3_create_function_v2(db, ClosingHookName, 0, SQLITE_UTF8, db, DoNothing, nullptr, nullptr,
                                              ForgetClosingConnection);
    if (rc != SQLITE_OK)
        return rc;
    std::lock_guard<std::mutex> lock(ListLock);
    if (!main->connection)
        main->connection = db;
    else if (main->connection != db)
        main->sharedMain = true;
    return SQLITE_OK;
}

} // namespace

void NoteConnectionsAsTheyOpen()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(NoteOpeningConnection));
}

sqlite3 *ConnectionOfMain(const CodecFile &main)
{
    std::lock_guard<std::mutex> lock(ListLock);
    return main.sharedMain ? nullptr : main.connection;
}

int GuardAttachedFile(CodecFile &file, bool write)
{
    if (file.attached == CodecFile::Attached::Unknown) {
        CodecFile *main = KeyedMainHolding(file);
        TAESBlock salt{};
        if (!main || !main->codec || !CodecKeyed(*main->codec))
            file.attached = CodecFile::Attached::No;
        else if (StoredKeyed(file, salt)) {
            TakeMainKey(file, *main->codec, salt);
            file.attached = CodecFile::Attached::Keyed;
        } else {
            file.attachedBy = main;
            file.attached = CodecFile::Attached::Refused;
        }
    }
    if (file.attached != CodecFile::Attached::Refused || !write)
        return SQLITE_OK;
    std::lock_guard<std::mutex> lock(ListLock);
    if (std::find(KeyedMains.begin(), KeyedMains.end(), file.attachedBy) != KeyedMains.end() && file.attachedBy->codec)
        CodecSetError(*file.attachedBy->codec, ErrorAlgorithm, TextAttachRefused);
    return SQLITE_IOERR_WRITE;
}

bool LooksKeyed(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    if (!in.read(head, sizeof head) || std::memcmp(head, SQLiteHeaderText, 16) == 0)
        return false;
    in.seekg(0, std::ios::end);
    return in.tellg() >= 512;
}

} // namespace cipher
