/*
 * Thin file-system wrappers for grid settings: reads and checks defer to QFileInfo and the
 * regular-file reader, and writes go through QSaveFile.
 */
#include "platform/gridpack/GridSettingsFileEh.h"

#include "platform/text/RegularFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace gridpack {

bool SettingsFileExists(const QString &fileName)
{
    return QFileInfo(fileName).isFile();
}

std::optional<QByteArray> ReadSettingsFile(const QString &fileName)
{
    return text::ReadRegularFile(fileName);
}

bool WriteSettingsFile(const QString &fileName, const QByteArray &bytes)
{
    const QFileInfo info(fileName);
    // A path already taken by a folder, FIFO or device is refused before QSaveFile opens anything.
    if (info.exists() && !info.isFile())
        return false;
    QSaveFile file(fileName);
    // A short write skips commit, so the target is never replaced.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace gridpack
