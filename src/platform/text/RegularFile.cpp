#include "platform/text/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

bool OpenRegularFile(const QString &path, QFile &file, QString *reason)
{
    // Opened without waiting: a FIFO put there between a check and the open must not block.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = qt_error_string(errno);
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (reason)
            *reason = QStringLiteral("不是普通文件");
        return false;
    }
    // A regular file reads the same either way; plain blocking reads from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(path, file))
        return std::nullopt;
    return file.readAll();
}

} // namespace text
