#include "platform/excel/FileInUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace excel {

namespace {

// LibreOffice and OpenOffice keep ".~lock.<name>#" beside a document while it is open.
bool OpenInOfficeSuite(const QFileInfo &file)
{
    return QFileInfo::exists(file.absoluteDir().filePath(QStringLiteral(".~lock.%1#").arg(file.fileName())));
}

bool Writable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

bool WorkbookFileInUse(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (!file.exists() && !file.isSymLink())
        return false;
    if (file.isDir() || OpenInOfficeSuite(file))
        return true;
    // The new file replaces the old one by a rename in its folder.
    return !Writable(file.absoluteFilePath()) || !Writable(file.absolutePath());
}

QString FileInUseMessage()
{
    return QStringLiteral("文件正在使用中，操作被取消！");
}

} // namespace excel
