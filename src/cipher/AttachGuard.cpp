#include "cipher/AttachGuard.h"
#include "cipher/AttachedFiles.h"
#include "cipher/CodecApi.h"
#include "cipher/SqliteFileName.h"

namespace cipher {

namespace {

// The VFS the connection opens its files through: the codec's, or one stacked over it.
sqlite3_vfs *MainVfs(sqlite3 *db)
{
    sqlite3_vfs *vfs = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK)
        return nullptr;
    return vfs;
}

bool TextIs(const char *text, const char *expected)
{
    return text && sqlite3_stricmp(text, expected) == 0;
}

int Judge(sqlite3 *db, int action, const char *first, const char *second, const char *schema)
{
    // Temporary databases ("ATTACH ''", temporary tables) stay in memory. The shim refuses the pragma that
    // would move them to disk when it names the main database; one that names another database (one in
    // memory, which the shim never sees) is refused here.
    const bool tempStoreToDisk = action == SQLITE_PRAGMA && TextIs(first, "temp_store") && second
                                 && !TextIs(second, "memory") && !TextIs(second, "2") && schema
                                 && !TextIs(schema, "main");
    if (action != SQLITE_ATTACH && !tempStoreToDisk)
        return SQLITE_OK;
    bool notOurs = false;
    CodecFile *main = CodecFileOf(db, "main", notOurs);
    if (!main || !main->codec || !CodecKeyed(*main->codec) || (action == SQLITE_ATTACH && AttachNameAllowed(db, first)))
        return SQLITE_OK;
    CodecSetError(*main->codec, ErrorAlgorithm, action == SQLITE_ATTACH ? TextAttachRefused : TextTempStoreRefused);
    return SQLITE_DENY;
}

// SQLite calls the guard while it prepares a statement: no exception may leave it, and a name that could
// not be judged (no memory to read it) is not attached.
int Guard(void *connection, int action, const char *first, const char *second, const char *schema,
          const char *) noexcept
{
    try {
        return Judge(static_cast<sqlite3 *>(connection), action, first, second, schema);
    } catch (...) {
        return SQLITE_DENY;
    }
}

} // namespace

bool AttachNameAllowed(sqlite3 *db, const char *name)
{
    if (!name)
        return false; // computed while the statement runs: cannot be judged now
    const SqliteFileName file = ParseSqliteFileName(name);
    if (file.InMemory() || file.Temporary())
        return true;
    if (!file.valid)
        return false;
    // Whether or not the connection takes URIs, a name without another VFS opens through the codec's.
    if (file.vfs) {
        sqlite3_vfs *named = sqlite3_vfs_find(file.vfs->c_str());
        if (!named || (named != MainVfs(db) && named != sqlite3_vfs_find(CodecVfsName())))
            return false;
    }
    return LooksKeyed(file.path.c_str());
}

void InstallAttachGuard(sqlite3 *db)
{
    sqlite3_set_authorizer(db, Guard, db);
}

} // namespace cipher
