#include "support/FileTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace support {
namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

bool WriteAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies the bytes, permissions and modification time into a new file
// (created exclusively), flushed to disk before it counts as done.
// `notCreated` says the new file could not be made at all.
bool CopyInto(const QString &source, const QString &target, bool *notCreated = nullptr)
{
    const int in = ::open(Native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    const int out = ::open(Native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        if (notCreated)
            *notCreated = true;
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, buffer, n)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        ok = ::fsync(out) == 0;
    }
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok)
        ::unlink(Native(target).constData());
    return ok;
}

QString TempBeside(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.'
           + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
}

} // namespace

QString UniqueFileName(const QString &wanted)
{
    if (!QFileInfo(wanted).isFile())
        return wanted;
    // The extension runs from the last '.' of the file name (not of the folders).
    const qsizetype slash = wanted.lastIndexOf(u'/');
    const qsizetype dot = wanted.lastIndexOf(u'.');
    const bool hasExt = dot > slash;
    const QString rest = hasExt ? wanted.left(dot) : wanted;
    const QString ext = hasExt ? wanted.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = rest + QStringLiteral("_%1").arg(n) + ext;
        if (!QFileInfo(candidate).isFile())
            return candidate;
    }
}

bool SameFile(const QString &a, const QString &b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    if (::stat(Native(a).constData(), &sa) != 0 || ::stat(Native(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CopyToNewFile(const QString &source, const QString &target)
{
    return CopyInto(source, target);
}

bool CopyOverFile(const QString &source, const QString &target, bool *swapFailed)
{
    *swapFailed = false;
    const QString temp = TempBeside(target);
    // No new file beside the target: its folder takes no changes, so the old target could not
    // be deleted either.
    if (!CopyInto(source, temp, swapFailed))
        return false;
    if (::rename(Native(temp).constData(), Native(target).constData()) != 0) {
        ::unlink(Native(temp).constData());
        *swapFailed = true;
        return false;
    }
    return true;
}

bool WriteOverFile(const QString &target, const QByteArray &bytes, std::optional<unsigned> mode)
{
    const QString temp = TempBeside(target);
    struct stat st
    {
    };
    const mode_t oldMode = ::stat(Native(target).constData(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    const int out =
        ::open(Native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? mode_t(*mode) : oldMode);
    if (out < 0)
        return false;
    // A fixed mode is set whatever the umask, before any byte is written.
    bool ok = (!mode || ::fchmod(out, mode_t(*mode)) == 0) && WriteAll(out, bytes.constData(), bytes.size())
              && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    if (!ok || ::rename(Native(temp).constData(), Native(target).constData()) != 0) {
        const int code = errno;
        ::unlink(Native(temp).constData());
        errno = code;
        return false;
    }
    // The new name itself reaches the disk with its folder.
    const int dir = ::open(Native(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool MoveToNewFile(const QString &source, const QString &target)
{
    if (::renameat2(AT_FDCWD, Native(source).constData(), AT_FDCWD, Native(target).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without no-replace renames: a hard link fails on an existing name too.
        if (::link(Native(source).constData(), Native(target).constData()) == 0)
            return ::unlink(Native(source).constData()) == 0;
        if (errno != EXDEV && errno != EPERM)
            return false;
    } else if (errno != EXDEV) {
        return false;
    }
    // Another file system: copy, then remove the source only once the copy is whole.
    if (!CopyInto(source, target))
        return false;
    return ::unlink(Native(source).constData()) == 0;
}

bool MoveOverFile(const QString &source, const QString &target, bool *swapFailed)
{
    *swapFailed = false;
    if (::rename(Native(source).constData(), Native(target).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        *swapFailed = QFileInfo::exists(target);
        return false;
    }
    if (!CopyOverFile(source, target, swapFailed))
        return false;
    return ::unlink(Native(source).constData()) == 0;
}

} // namespace support
