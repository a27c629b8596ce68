#include "client/OpenDocument.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace client {

namespace {

OpenDocumentHook &Hook()
{
    static OpenDocumentHook hook;
    return hook;
}

// The desktop's launcher starts in the background and cannot say whether a program took the
// file, so ask first whether the type has a default program at all.
bool DesktopHasProgramFor(const QString &path)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true; // cannot tell; the launcher's own answer decides
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

OpenDocumentHook SetOpenDocumentHook(OpenDocumentHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

bool OpenDocument(const QString &path)
{
    if (Hook()) {
        const OpenDocumentHook hook = Hook();
        return hook(path);
    }
    if (!QFileInfo::exists(path) || !DesktopHasProgramFor(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace client
