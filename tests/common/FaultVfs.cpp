/*
 * A sqlite3 file layer that slips under a stacking layer by swapping that layer's pAppData for its
 * own vfs for as long as a FaultVfs lives. Each file it opens wraps a heap-allocated file of the
 * layer below. Opens, reads, writes, truncations, syncs, size queries and deletes go through
 * Through, which tells the before observers, applies the torn-write cut or the armed fault, logs
 * the call and tells the after observers. All state sits in one global Layer, so the public
 * methods assume a FaultVfs exists.
 */
#include "common/FaultVfs.h"

#include <cstring>
#include <stdexcept>

namespace testvfs {

namespace {

struct Fault
{
    bool armed = false;
    bool tear = false;
    Op op = Op::Write;
    // Counts down over matching calls of op; the call that brings it to zero or below is the one
    // that fails.
    long remaining = 0;
    int rc = SQLITE_IOERR;
    // How many leading bytes a torn write still puts on the disk.
    int keep = 0;
    Match match;
};

struct Layer
{
    sqlite3_vfs *above = nullptr;
    sqlite3_vfs *below = nullptr;
    sqlite3_vfs vfs{};
    std::vector<Call> log;
    Fault fault;
    // Stays set after the fault disarms itself, until FailNth or TearNth arms a new one.
    bool fired = false;
    bool cut = false;  // a torn write happened: nothing more reaches the disk
    bool busy = false; // an observer or match runs: its own calls pass unseen
    std::vector<Observer> before;
    std::vector<Observer> after;
};

// Null while no FaultVfs lives; Through then passes every call straight below.
Layer *gLayer = nullptr;

struct LayerFile
{
    // Must come first, so the sqlite3_file that sqlite hands in can be cast to a LayerFile.
    sqlite3_file base;
    sqlite3_file *below; // allocated on open, freed on close
    std::string *path;
    int flags;
};

LayerFile *Self(sqlite3_file *file)
{
    return reinterpret_cast<LayerFile *>(file);
}

sqlite3_file *Below(sqlite3_file *file)
{
    return Self(file)->below;
}

// Runs fn with the layer's own bookkeeping out of the way.
template <typename Fn>
auto Unseen(Layer &layer, Fn &&fn)
{
    layer.busy = true;
    struct Reset
    {
        Layer &layer;
        // Clears busy even when fn throws.
        ~Reset() { layer.busy = false; }
    } reset{layer};
    return fn();
}

void Notify(Layer &layer, const std::vector<Observer> &observers, const Call &call)
{
    for (const Observer &observer : observers)
        Unseen(layer, [&] {
            observer(call);
            return 0;
        });
}

bool Strikes(Layer &layer, const Call &call)
{
    Fault &f = layer.fault;
    // Only calls of the armed op count, and of those only the ones match accepts.
    if (!f.armed || f.op != call.op)
        return false;
    if (f.match && !Unseen(layer, [&] { return f.match(call); }))
        return false;
    // n of 1 strikes the very next matching call, and n of 3 lets two pass first.
    if (--f.remaining > 0)
        return false;
    f.armed = false;
    layer.fired = true;
    return true;
}

bool Changes(Op op)
{
    // The calls that change the disk; after a cut only these are refused, while reads and size
    // queries still work.
    return op == Op::Write || op == Op::Truncate || op == Op::Sync || op == Op::Delete;
}

int RefusedAfterCut(Op op)
{
    switch (op) {
    case Op::Truncate: return SQLITE_IOERR_TRUNCATE;
    case Op::Sync: return SQLITE_IOERR_FSYNC;
    case Op::Delete: return SQLITE_IOERR_DELETE;
    default: return SQLITE_IOERR_WRITE;
    }
}

// Passes call to below(amount) unless the armed fault takes it, and tells the observers.
template <typename Below>
int Through(const Call &call, Below &&below)
{
    Layer *layer = gLayer;
    // Calls made by an observer or a match run while busy, so they are neither logged, faulted nor
    // observed.
    if (!layer || layer->busy)
        return below(call.amount);
    Notify(*layer, layer->before, call);
    int rc;
    // A cut takes precedence over the armed fault, and refused calls are still logged and
    // observed.
    if (layer->cut && Changes(call.op)) {
        rc = RefusedAfterCut(call.op);
    } else if (Strikes(*layer, call)) {
        if (layer->fault.tear) {
            // The file below gets min(keep, amount) bytes, e.g. keep 100 of a 4096-byte write
            // stores 100. A write below that succeeds still reports SQLITE_IOERR_WRITE.
            rc = below(layer->fault.keep < call.amount ? layer->fault.keep : call.amount);
            rc = rc == SQLITE_OK ? SQLITE_IOERR_WRITE : rc;
            layer->cut = true;
        } else {
            // A plain fault returns its code without calling the layer below.
            rc = layer->fault.rc;
        }
    } else {
        rc = below(call.amount);
    }
    Call logged = call;
    logged.file = nullptr; // it may be closed before anyone reads the log
    layer->log.push_back(std::move(logged));
    // A failed Open is not shown to the after observers, since its file below never opened.
    if (call.op != Op::Open || rc == SQLITE_OK)
        Notify(*layer, layer->after, call);
    return rc;
}

Call FileCall(Op op, sqlite3_file *file, int amount = 0, sqlite3_int64 offset = 0)
{
    // Carries the file below, so an observer can read past this layer, for example with ReadWhole.
    return Call{op, *Self(file)->path, Self(file)->flags, Below(file), amount, offset};
}

// Close does not go through Through, so closes are never logged, counted or failed.
int Close(sqlite3_file *file)
{
    sqlite3_file *below = Below(file);
    const int rc = below->pMethods ? below->pMethods->xClose(below) : SQLITE_OK;
    sqlite3_free(below);
    // The path string was allocated in Open and belongs to this file.
    delete Self(file)->path;
    Self(file)->below = nullptr;
    Self(file)->path = nullptr;
    return rc;
}

int Read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *below = Below(file);
    return Through(FileCall(Op::Read, file, amount, offset),
                   [&](int n) { return below->pMethods->xRead(below, buffer, n, offset); });
}

int Write(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *below = Below(file);
    // A zero-byte write, as a tear with keep 0 makes, succeeds without touching the file below.
    return Through(FileCall(Op::Write, file, amount, offset),
                   [&](int n) { return n > 0 ? below->pMethods->xWrite(below, buffer, n, offset) : SQLITE_OK; });
}

int Truncate(sqlite3_file *file, sqlite3_int64 size)
{
    sqlite3_file *below = Below(file);
    return Through(FileCall(Op::Truncate, file, 0, size), [&](int) { return below->pMethods->xTruncate(below, size); });
}

int Sync(sqlite3_file *file, int flags)
{
    sqlite3_file *below = Below(file);
    return Through(FileCall(Op::Sync, file), [&](int) { return below->pMethods->xSync(below, flags); });
}

int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    sqlite3_file *below = Below(file);
    return Through(FileCall(Op::FileSize, file), [&](int) { return below->pMethods->xFileSize(below, size); });
}

// The rest go straight to the file below.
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
int ShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    const sqlite3_io_methods *m = Below(f)->pMethods;
    // A file below without version 2 methods has no shared memory, so mapping and locking it
    // report an error.
    return m->iVersion >= 2 ? m->xShmMap(Below(f), region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}
int ShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    const sqlite3_io_methods *m = Below(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmLock(Below(f), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}
void ShmBarrier(sqlite3_file *f)
{
    const sqlite3_io_methods *m = Below(f)->pMethods;
    if (m->iVersion >= 2)
        m->xShmBarrier(Below(f));
}
int ShmUnmap(sqlite3_file *f, int deleteFlag)
{
    const sqlite3_io_methods *m = Below(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmUnmap(Below(f), deleteFlag) : SQLITE_OK;
}
int Fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    const sqlite3_io_methods *m = Below(f)->pMethods;
    if (m->iVersion >= 3)
        return m->xFetch(Below(f), offset, amount, out);
    *out = nullptr;
    return SQLITE_OK;
}
int Unfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    const sqlite3_io_methods *m = Below(f)->pMethods;
    return m->iVersion >= 3 ? m->xUnfetch(Below(f), offset, page) : SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

sqlite3_vfs *BelowVfs()
{
    // Only the vfs methods call this, and they are reached only through the layer above while
    // gLayer is set.
    return gLayer->below;
}

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *vfs = BelowVfs();
    auto *self = Self(file);
    // The file below gets the below layer's full szOsFile on the heap, since our own slot holds
    // only the LayerFile.
    self->below = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (!self->below) {
        file->pMethods = nullptr;
        return SQLITE_NOMEM;
    }
    // Zeroed so its pMethods stays null unless the below layer's xOpen sets it.
    std::memset(self->below, 0, static_cast<std::size_t>(vfs->szOsFile));
    // path and flags are set before FileCall reads them for the Open call.
    self->path = new std::string(name ? name : "");
    self->flags = flags;
    const int rc =
        Through(FileCall(Op::Open, file), [&](int) { return vfs->xOpen(vfs, name, self->below, flags, outFlags); });
    if (rc != SQLITE_OK) {
        if (self->below->pMethods)
            self->below->pMethods->xClose(self->below);
        sqlite3_free(self->below);
        delete self->path;
        // A null pMethods keeps sqlite from calling Close on a file that failed to open.
        file->pMethods = nullptr;
        return rc;
    }
    file->pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs *, const char *name, int syncDir)
{
    sqlite3_vfs *vfs = BelowVfs();
    // A delete has no file, so the call carries only its op and path, with null file and zero
    // flags.
    return Through(Call{Op::Delete, name}, [&](int) { return vfs->xDelete(vfs, name, syncDir); });
}
int Access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return BelowVfs()->xAccess(BelowVfs(), name, flags, out);
}
int FullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return BelowVfs()->xFullPathname(BelowVfs(), name, n, out);
}
int Randomness(sqlite3_vfs *, int n, char *out)
{
    return BelowVfs()->xRandomness(BelowVfs(), n, out);
}
int Sleep(sqlite3_vfs *, int micro)
{
    return BelowVfs()->xSleep(BelowVfs(), micro);
}
int CurrentTime(sqlite3_vfs *, double *out)
{
    return BelowVfs()->xCurrentTime(BelowVfs(), out);
}
int GetLastError(sqlite3_vfs *, int n, char *out)
{
    // Returns 0 when the layer below has no xGetLastError.
    return BelowVfs()->xGetLastError ? BelowVfs()->xGetLastError(BelowVfs(), n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return BelowVfs()->xCurrentTimeInt64(BelowVfs(), out);
}

} // namespace

FaultVfs::FaultVfs(const char *aboveVfsName)
{
    if (gLayer)
        throw std::logic_error("one fault layer at a time");
    sqlite3_vfs *above = sqlite3_vfs_find(aboveVfsName);
    // The layer above must keep the layer it stands on in pAppData, because that pointer is what
    // gets swapped.
    if (!above || !above->pAppData)
        throw std::runtime_error("no stacking file layer of that name");
    auto *below = static_cast<sqlite3_vfs *>(above->pAppData);
    // The layer above reserves room for a file of the layer below; ours keeps that one on the heap.
    if (static_cast<int>(sizeof(LayerFile)) > below->szOsFile || below->iVersion < 2)
        throw std::logic_error("the layer below does not suit");
    gLayer = new Layer;
    gLayer->above = above;
    gLayer->below = below;
    sqlite3_vfs &v = gLayer->vfs;
    // Version 2 is the lowest that has xCurrentTimeInt64, which is forwarded.
    v.iVersion = 2;
    // Same size as below, so the layer above keeps reserving the same room for each file.
    v.szOsFile = below->szOsFile;
    v.mxPathname = below->mxPathname;
    v.zName = "mirdane-test-fault";
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    v.xCurrentTimeInt64 = CurrentTimeInt64;
    // The new vfs is not registered with sqlite; it is reached only through the layer above's
    // pAppData.
    above->pAppData = &v;
}

FaultVfs::~FaultVfs()
{
    // Files opened meanwhile keep this layer's methods, but with gLayer null Through passes their
    // calls straight below.
    gLayer->above->pAppData = gLayer->below;
    delete gLayer;
    gLayer = nullptr;
}

void FaultVfs::FailNth(Op op, long n, int rc, Match match)
{
    gLayer->fault = Fault{true, false, op, n, rc, 0, std::move(match)};
    // Arming clears fired but not cut, so the disk stays frozen after a tear until Disarm.
    gLayer->fired = false;
}

void FaultVfs::TearNth(long n, int keep, Match match)
{
    gLayer->fault = Fault{true, true, Op::Write, n, SQLITE_IOERR_WRITE, keep, std::move(match)};
    gLayer->fired = false;
}

void FaultVfs::Disarm()
{
    gLayer->fault.armed = false;
    // Clearing cut lets writes reach the disk again; fired keeps its value.
    gLayer->cut = false;
}

bool FaultVfs::Fired() const
{
    return gLayer->fired;
}

long FaultVfs::Count(Op op, const Match &match) const
{
    long n = 0;
    for (const Call &call : gLayer->log)
        n += call.op == op && (!match || match(call));
    return n;
}

void FaultVfs::Before(Observer observer)
{
    gLayer->before.push_back(std::move(observer));
}

void FaultVfs::After(Observer observer)
{
    gLayer->after.push_back(std::move(observer));
}

std::string FaultVfs::ReadWhole(sqlite3_file *file)
{
    sqlite3_int64 size = 0;
    // A failed size query or an empty file gives an empty string.
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    constexpr int kChunk = 65536;
    // The file below is read directly, past this layer, in 64 KiB pieces; the last piece takes
    // whatever is left.
    for (sqlite3_int64 at = 0; at < size; at += kChunk) {
        const int n = static_cast<int>(size - at < kChunk ? size - at : kChunk);
        file->pMethods->xRead(file, bytes.data() + at, n, at);
    }
    return bytes;
}

} // namespace testvfs
