// Built into SQLite's own test harness (testfixture) as its SQLITE_EXTRA_INIT: with MIRDANE_SUITE_KEY set,
// the codec's shim becomes the default VFS and every connection opened through it is keyed with that
// key right after opening (an auto-extension). Without it the harness runs plain.
#include "cipher/CodecApi.h"
#include "cipher/CodecVfs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace {

int KeyConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    const char *key = std::getenv("MIRDANE_SUITE_KEY");
    // A connection through another VFS (the harness's fault, crash and test shims as the default) cannot
    // be keyed; it runs plain.
    bool notOurs = false;
    if (key && *key && cipher::CodecFileOf(db, "main", notOurs))
        sqlite3_key(db, key, static_cast<int>(std::strlen(key)));
    return SQLITE_OK;
}

} // namespace

extern "C" int mirdane_suite_init(const char *)
{
    const char *key = std::getenv("MIRDANE_SUITE_KEY");
    if (!key || !*key)
        return SQLITE_OK;
    sqlite3_vfs_register(sqlite3_vfs_find(CodecVfsName()), 1);
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(KeyConnection));
}
