// A file layer for fault and crash tests. While it lives it stands under a stacking file layer (one that
// keeps the layer it stands on in pAppData, as the package's cipher layer does), so it sees exactly what
// reaches the disk: it counts the calls of every kind, fails the Nth call of a kind, tears a write as a
// power cut would, and lets a test look at each call before or after it runs. Files opened while it lives
// pass straight through once it is gone. One at a time.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace testvfs {

enum class Op { Open, Read, Write, Truncate, Sync, FileSize, Delete };

// One call through the layer. file is the file of the layer below (not yet open when Before sees an Open;
// null for Delete); openFlags are those the file was opened with (0 for Delete).
struct Call
{
    Op op;
    std::string path;
    int openFlags = 0;
    sqlite3_file *file = nullptr;
    int amount = 0;
    sqlite3_int64 offset = 0;

    bool IsMainDb() const { return (openFlags & SQLITE_OPEN_MAIN_DB) != 0; }
    bool IsMainJournal() const { return (openFlags & SQLITE_OPEN_MAIN_JOURNAL) != 0; }
};

using Match = std::function<bool(const Call &)>;
using Observer = std::function<void(const Call &)>;

class FaultVfs
{
public:
    // Stands under the layer registered as aboveVfsName until destroyed.
    explicit FaultVfs(const char *aboveVfsName);
    ~FaultVfs();
    FaultVfs(const FaultVfs &) = delete;
    FaultVfs &operator=(const FaultVfs &) = delete;

    // The nth call of op from now that match accepts (every call when empty) fails with rc and reaches
    // nothing below. One armed fault at a time; a new one replaces it.
    void FailNth(Op op, long n, int rc, Match match = {});
    // The nth such write from now puts only its first keep bytes on the disk and fails; from then on every
    // write, truncation, sync and deletion fails too, so the files stay as the power cut left them.
    void TearNth(long n, int keep, Match match = {});
    // No armed fault, and the files may be written again.
    void Disarm();
    // Whether the armed fault (or the last one, after Disarm) has struck.
    bool Fired() const;

    // How many calls of op went through since construction that match accepts.
    long Count(Op op, const Match &match = {}) const;

    // Called before or after every call (after an Open only when it succeeded). Calls the observers cause
    // themselves pass without being seen, counted or failed.
    void Before(Observer observer);
    void After(Observer observer);

    // The whole content of a file of the layer below, read past this layer.
    static std::string ReadWhole(sqlite3_file *file);
};

} // namespace testvfs
