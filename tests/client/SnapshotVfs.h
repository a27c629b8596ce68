// A file layer for crash tests. Placed under the package's file layer, it copies the database file and
// its journal, as they stand on disk, into a numbered folder before every write, truncation and journal
// deletion. Each copy is what a crash at that moment would leave behind.
#pragma once

#include "common/FaultVfs.h"

#include <QString>
#include <QStringList>

class SnapshotVfs
{
public:
    // Stands under the file layer registered as vfsName (which keeps its own lower layer in pAppData)
    // until destroyed; the database whose file name ends with watchedFileName, and its journal, are
    // copied into numbered folders under snapshotRoot. Open no database through that layer meanwhile
    // other than the test's.
    SnapshotVfs(const char *vfsName, const QString &watchedFileName, const QString &snapshotRoot);
    SnapshotVfs(const SnapshotVfs &) = delete;
    SnapshotVfs &operator=(const SnapshotVfs &) = delete;

    // The folders written so far, in order.
    QStringList Snapshots() const { return snapshots_; }

private:
    void TakeSnapshot();

    testvfs::FaultVfs vfs_;
    QString watchedFileName_;
    QString root_;
    QString databasePath_; // set when the watched database is opened
    QStringList snapshots_;
};
