// Built into SQLite's own test harness (testfixture) as its SQLITE_EXTRA_INIT: with MIRDANE_SUITE_KEY set,
// the codec's shim becomes the default VFS and every connection opened through it is keyed with that
// key right after opening (an auto-extension). Without it the harness runs plain.
//
// The harness's crash, fault-injection and test VFSes register themselves over the default VFS, so they
// sit above the codec and their files wrap the codec's files. SQLite then hands the codec their file as
// the pager's file, which the codec does not recognise as its own (a journal finds its database by name).
// The build links the codec with that lookup rerouted here (ld --wrap, see build-testfixture.sh): when the
// answer is another VFS's file, it gives the codec file underneath it, recorded when the codec opened that
// connection's database. So the layers' connections are keyed and the codec is what they crash, fail and
// test.
#include "cipher/CodecApi.h"
#include "cipher/CodecVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex BelowLock;
// A layer's database file -> the codec file beneath it.
std::map<sqlite3_file *, cipher::CodecFile *> Below;
// The database file the codec opened last on this thread, and the name it was opened under; the
// connection being opened claims it when it is keyed.
thread_local cipher::CodecFile *LastOpened = nullptr;
thread_local std::string LastOpenedName;
int (*CodecOpen)(sqlite3_vfs *, const char *, sqlite3_file *, int, int *) = nullptr;

int RecordingOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = CodecOpen(vfs, name, file, flags, outFlags);
    if (flags & SQLITE_OPEN_MAIN_DB) {
        const bool opened = rc == SQLITE_OK && file->pMethods == &cipher::CodecIoMethods;
        LastOpened = opened ? reinterpret_cast<cipher::CodecFile *>(file) : nullptr;
        LastOpenedName = opened && name ? name : "";
    }
    return rc;
}

sqlite3_file *TopFile(sqlite3 *db, const char *zDb)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, zDb, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return file && file->pMethods ? file : nullptr;
}

cipher::CodecFile *CodecBelow(sqlite3_file *top)
{
    std::lock_guard<std::mutex> lock(BelowLock);
    const auto found = Below.find(top);
    return found == Below.end() ? nullptr : found->second;
}

// Whether the codec is among the VFSes the database file goes through (each layer adds its name).
bool CodecInChain(sqlite3 *db)
{
    char *names = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFSNAME, &names) != SQLITE_OK || !names)
        return false;
    const bool found = std::strstr(names, CodecVfsName()) != nullptr;
    sqlite3_free(names);
    return found;
}

// A connection opened through a layer: its database file is bound to the codec file opened for it.
void BindLayeredFile(sqlite3 *db)
{
    cipher::CodecFile *opened = LastOpened;
    const std::string openedName = LastOpenedName;
    LastOpened = nullptr;
    LastOpenedName.clear();
    sqlite3_file *top = TopFile(db, "main");
    if (!top || top->pMethods == &cipher::CodecIoMethods)
        return;
    const char *name = sqlite3_db_filename(db, "main");
    const bool claimed = opened && name && openedName == name && CodecInChain(db);
    std::lock_guard<std::mutex> lock(BelowLock);
    // A file's address is reused once it is closed: an old binding never outlives the next open.
    if (claimed)
        Below[top] = opened;
    else
        Below.erase(top);
}

// The crash VFS's file (test6.c, CrashFile): it loads the whole file into memory when it opens it and
// serves every read from there, so what it loaded before the connection was keyed is the stored bytes.
struct CrashFile
{
    const sqlite3_io_methods *methods;
    sqlite3_file *real;
    char *name;
    int flags;
    unsigned char *data;
    int allocated;
    sqlite3_int64 size;
};

bool ThroughCrashVfs(sqlite3 *db)
{
    sqlite3_vfs *vfs = nullptr;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs
           && std::strcmp(vfs->zName, "crash") == 0;
}

// Loads the crash VFS's copy again through the keyed codec, a whole page at a time. A page that does not
// read stays as loaded, so the engine meets the damage.
void ReloadCrashCopy(sqlite3 *db)
{
    sqlite3_file *top = TopFile(db, "main");
    if (!top || !ThroughCrashVfs(db))
        return;
    auto *crash = reinterpret_cast<CrashFile *>(top);
    cipher::CodecFile *below = CodecBelow(top);
    if (!below || crash->real != &below->base)
        return;
    sqlite3_file *real = crash->real;
    unsigned char header[100];
    if (crash->size < 100 || real->pMethods->xRead(real, header, 100, 0) != SQLITE_OK)
        return;
    int pageSize = (header[16] << 8) | (header[17] << 16);
    if (pageSize == 0)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return;
    std::vector<unsigned char> page(static_cast<std::size_t>(pageSize));
    for (sqlite3_int64 offset = 0; offset < crash->size; offset += pageSize) {
        const int amount = static_cast<int>(std::min<sqlite3_int64>(pageSize, crash->size - offset));
        if (real->pMethods->xRead(real, page.data(), amount, offset) == SQLITE_OK)
            std::memcpy(crash->data + offset, page.data(), static_cast<std::size_t>(amount));
    }
}

// Where the crash VFS (patched by build-testfixture.sh) writes the garbage of a torn sector: the file
// beneath the codec, as a power cut leaves it.
sqlite3_file *StoredFile(sqlite3_file *file)
{
    if (file->pMethods == &cipher::CodecIoMethods)
        return reinterpret_cast<cipher::CodecFile *>(file)->real;
    return file;
}

int KeyConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    const char *key = std::getenv("MIRDANE_SUITE_KEY");
    if (!key || !*key)
        return SQLITE_OK;
    BindLayeredFile(db);
    bool notOurs = false;
    if (cipher::CodecFileOf(db, "main", notOurs))
        if (sqlite3_key(db, key, static_cast<int>(std::strlen(key))) == SQLITE_OK)
            ReloadCrashCopy(db);
    return SQLITE_OK;
}

} // namespace

// The codec's own lookup, rerouted by the linker.
extern "C" cipher::CodecFile *__real__ZN6cipher11CodecFileOfEP7sqlite3PKcRb(sqlite3 *, const char *, bool &);
extern "C" cipher::CodecFile *__wrap__ZN6cipher11CodecFileOfEP7sqlite3PKcRb(sqlite3 *db, const char *zDb, bool &notOurs)
{
    cipher::CodecFile *file = __real__ZN6cipher11CodecFileOfEP7sqlite3PKcRb(db, zDb, notOurs);
    if (!notOurs || std::strcmp(zDb, "main") != 0)
        return file;
    cipher::CodecFile *below = CodecBelow(TopFile(db, zDb));
    if (below)
        notOurs = false;
    return below;
}

extern "C" sqlite3_file *(*sqlite3_crash_stored_file)(sqlite3_file *);

extern "C" int mirdane_suite_init(const char *)
{
    const char *key = std::getenv("MIRDANE_SUITE_KEY");
    if (!key || !*key)
        return SQLITE_OK;
    sqlite3_vfs *codec = sqlite3_vfs_find(CodecVfsName());
    // SQLite runs this again after every sqlite3_shutdown(); the codec's open is taken over once.
    if (codec->xOpen != RecordingOpen) {
        CodecOpen = codec->xOpen;
        codec->xOpen = RecordingOpen;
    }
    sqlite3_vfs_register(codec, 1);
    sqlite3_crash_stored_file = StoredFile;
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(KeyConnection));
}
