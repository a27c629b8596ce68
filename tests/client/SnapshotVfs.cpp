#include "SnapshotVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace {

struct State
{
    sqlite3_vfs *above = nullptr;
    sqlite3_vfs *below = nullptr;
    sqlite3_vfs vfs{};
    QString watchedFileName;
    QString root;
    QString databasePath; // set when the watched database is opened
    QStringList snapshots;
};

State *g_state = nullptr;

struct ShimFile
{
    sqlite3_file base;
    sqlite3_file *below; // the file of the layer below, allocated on open
};

void TakeSnapshot()
{
    State &s = *g_state;
    if (s.databasePath.isEmpty())
        return;
    const QString folder = QStringLiteral("%1/%2").arg(s.root).arg(s.snapshots.size(), 5, 10, QLatin1Char('0'));
    QDir().mkpath(folder);
    const QString name = QFileInfo(s.databasePath).fileName();
    for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
        const QString from = s.databasePath + suffix;
        if (QFileInfo::exists(from))
            QFile::copy(from, folder + u'/' + name + suffix);
    }
    s.snapshots << folder;
}

sqlite3_file *Below(sqlite3_file *f)
{
    return reinterpret_cast<ShimFile *>(f)->below;
}

int Close(sqlite3_file *f)
{
    sqlite3_file *below = Below(f);
    const int rc = below->pMethods ? below->pMethods->xClose(below) : SQLITE_OK;
    sqlite3_free(below);
    reinterpret_cast<ShimFile *>(f)->below = nullptr;
    return rc;
}
int Read(sqlite3_file *f, void *p, int n, sqlite3_int64 o)
{
    return Below(f)->pMethods->xRead(Below(f), p, n, o);
}
int Write(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    TakeSnapshot();
    return Below(f)->pMethods->xWrite(Below(f), p, n, o);
}
int Truncate(sqlite3_file *f, sqlite3_int64 size)
{
    TakeSnapshot();
    return Below(f)->pMethods->xTruncate(Below(f), size);
}
int Sync(sqlite3_file *f, int flags)
{
    return Below(f)->pMethods->xSync(Below(f), flags);
}
int FileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return Below(f)->pMethods->xFileSize(Below(f), size);
}
int Lock(sqlite3_file *f, int level)
{
    return Below(f)->pMethods->xLock(Below(f), level);
}
int Unlock(sqlite3_file *f, int level)
{
    return Below(f)->pMethods->xUnlock(Below(f), level);
}
int CheckReservedLock(sqlite3_file *f, int *out)
{
    return Below(f)->pMethods->xCheckReservedLock(Below(f), out);
}
int FileControl(sqlite3_file *f, int op, void *arg)
{
    return Below(f)->pMethods->xFileControl(Below(f), op, arg);
}
int SectorSize(sqlite3_file *f)
{
    return Below(f)->pMethods->xSectorSize(Below(f));
}
int DeviceCharacteristics(sqlite3_file *f)
{
    return Below(f)->pMethods->xDeviceCharacteristics(Below(f));
}

const sqlite3_io_methods kMethods = {
    1,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    State &s = *g_state;
    auto *shim = reinterpret_cast<ShimFile *>(file);
    shim->below = static_cast<sqlite3_file *>(sqlite3_malloc(s.below->szOsFile));
    if (!shim->below)
        return SQLITE_NOMEM;
    std::memset(shim->below, 0, size_t(s.below->szOsFile));
    const int rc = s.below->xOpen(s.below, name, shim->below, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (shim->below->pMethods)
            shim->below->pMethods->xClose(shim->below);
        sqlite3_free(shim->below);
        shim->below = nullptr;
        file->pMethods = nullptr;
        return rc;
    }
    if (name && (flags & SQLITE_OPEN_MAIN_DB) && QString::fromUtf8(name).endsWith(s.watchedFileName))
        s.databasePath = QString::fromUtf8(name);
    file->pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs *, const char *name, int syncDir)
{
    TakeSnapshot();
    return g_state->below->xDelete(g_state->below, name, syncDir);
}
int Access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_state->below->xAccess(g_state->below, name, flags, out);
}
int FullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_state->below->xFullPathname(g_state->below, name, n, out);
}
int Randomness(sqlite3_vfs *, int n, char *out)
{
    return g_state->below->xRandomness(g_state->below, n, out);
}
int Sleep(sqlite3_vfs *, int micro)
{
    return g_state->below->xSleep(g_state->below, micro);
}
int CurrentTime(sqlite3_vfs *, double *out)
{
    return g_state->below->xCurrentTime(g_state->below, out);
}
int GetLastError(sqlite3_vfs *, int n, char *out)
{
    return g_state->below->xGetLastError ? g_state->below->xGetLastError(g_state->below, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_state->below->xCurrentTimeInt64(g_state->below, out);
}

} // namespace

SnapshotVfs::SnapshotVfs(const char *vfsName, const QString &watchedFileName, const QString &snapshotRoot)
{
    if (g_state)
        throw std::logic_error("one snapshot layer at a time");
    sqlite3_vfs *above = sqlite3_vfs_find(vfsName);
    if (!above || !above->pAppData)
        throw std::runtime_error("no such file layer");
    // The package's file layer keeps the layer it stands on in pAppData; ours goes in between, so the
    // package layer still sees its own files and we see exactly what reaches the disk.
    auto *below = static_cast<sqlite3_vfs *>(above->pAppData);
    if (int(sizeof(ShimFile)) > below->szOsFile)
        throw std::logic_error("the layer below keeps too small files");
    g_state = new State;
    g_state->above = above;
    g_state->below = below;
    g_state->watchedFileName = watchedFileName;
    g_state->root = snapshotRoot;
    sqlite3_vfs &v = g_state->vfs;
    v.iVersion = 2;
    v.szOsFile = below->szOsFile; // what the layer above reserves for us
    v.mxPathname = below->mxPathname;
    v.zName = "mirdane-snapshot";
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    v.xCurrentTimeInt64 = CurrentTimeInt64;
    above->pAppData = &v;
}

SnapshotVfs::~SnapshotVfs()
{
    g_state->above->pAppData = g_state->below;
    delete g_state;
    g_state = nullptr;
}

QStringList SnapshotVfs::Snapshots() const
{
    return g_state->snapshots;
}
