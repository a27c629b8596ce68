/*
 * Gives the running executable's path, preferring a path set with SetExecutablePath, then the
 * application object's path, then /proc/self/exe when no application object exists.
 */
#include "platform/shell/ProgramLocation.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace shell {
namespace {

QString &Override()
{
    static QString path;
    return path;
}

} // namespace

QString ExecutablePath()
{
    if (!Override().isEmpty())
        return Override();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ExecutableFolder()
{
    QString dir = QFileInfo(ExecutablePath()).absolutePath();
    // The root folder already ends in '/', so no second one is added.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

void SetExecutablePath(const QString &path)
{
    Override() = path;
}

} // namespace shell
