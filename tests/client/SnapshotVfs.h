// A file layer for crash tests. Placed over the package's file layer, it copies the database file and
// its journal, as they stand on disk, into a numbered folder before every write, truncation and journal
// deletion. Each copy is what a crash at that moment would leave behind.
#pragma once

#include <QString>
#include <QStringList>

class SnapshotVfs
{
public:
    // Wraps the file layer registered under vfsName until destroyed; every database whose file name
    // ends with watchedFileName is copied into numbered folders under snapshotRoot.
    SnapshotVfs(const char *vfsName, const QString &watchedFileName, const QString &snapshotRoot);
    ~SnapshotVfs();
    SnapshotVfs(const SnapshotVfs &) = delete;
    SnapshotVfs &operator=(const SnapshotVfs &) = delete;

    // The folders written so far, in order.
    QStringList Snapshots() const;
};
