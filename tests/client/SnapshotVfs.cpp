/*
 * Records the path when the watched main database is opened through the wrapped layer. Before each
 * write, truncation or deletion, it copies that database file and, when present, its journal into
 * the next numbered folder under the root. Nothing is copied until that open.
 */
#include "SnapshotVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SnapshotVfs::SnapshotVfs(const char *vfsName, const QString &watchedFileName, const QString &snapshotRoot)
    : vfs_(vfsName), watchedFileName_(watchedFileName), root_(snapshotRoot)
{
    vfs_.After([this](const testvfs::Call &call) {
        const QString path = QString::fromStdString(call.path);
        if (call.op == testvfs::Op::Open && call.IsMainDb() && path.endsWith(watchedFileName_))
            databasePath_ = path;
    });
    vfs_.Before([this](const testvfs::Call &call) {
        if (call.op == testvfs::Op::Write || call.op == testvfs::Op::Truncate || call.op == testvfs::Op::Delete)
            TakeSnapshot();
    });
}

void SnapshotVfs::TakeSnapshot()
{
    if (databasePath_.isEmpty())
        return;
    // Folders are numbered by how many exist so far, five digits zero-padded: 00000, then 00001.
    const QString folder = QStringLiteral("%1/%2").arg(root_).arg(snapshots_.size(), 5, 10, QLatin1Char('0'));
    QDir().mkpath(folder);
    const QString name = QFileInfo(databasePath_).fileName();
    for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
        const QString from = databasePath_ + suffix;
        if (QFileInfo::exists(from))
            QFile::copy(from, folder + u'/' + name + suffix);
    }
    snapshots_ << folder;
}
