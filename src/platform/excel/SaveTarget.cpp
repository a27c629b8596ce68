#include "platform/excel/SaveTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace excel {

namespace {

// The kernel's file systems of processes and of the system's devices and drivers (statfs magic numbers).
constexpr long kProcFileSystem = 0x9fa0;
constexpr long kSysFileSystem = 0x62656572;

bool OnKernelFileSystem(const QString &path)
{
    struct statfs fs
    {
    };
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    const auto type = static_cast<long>(fs.f_type);
    return type == kProcFileSystem || type == kSysFileSystem;
}

// What the name stands for when it is not a regular file; empty for a regular file or no file.
QString NotARegularFile(const QString &path)
{
    struct stat st
    {
    };
    // A folder under the name is the callers' own case ("已有同名的文件夹").
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("这是一个管道（FIFO）");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("这是一个设备");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("这是一个套接字");
    return QStringLiteral("这是一个特殊文件");
}

} // namespace

QString UnusableSaveTargetMessage(const QString &fileName)
{
    const QFileInfo target(fileName);
    const QString folder = target.absolutePath();
    const QString shown = QDir::toNativeSeparators(fileName);
    QString cause;
    if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir())
        cause = QStringLiteral("“%1”不是文件夹，而是一个文件").arg(QDir::toNativeSeparators(folder));
    else if (OnKernelFileSystem(QFileInfo::exists(fileName) ? fileName : folder))
        cause = QStringLiteral("这个位置属于系统的进程和设备信息（/proc、/sys），不能存放文件");
    else if (const QString what = NotARegularFile(fileName); !what.isEmpty())
        cause = what + QStringLiteral("，不是普通文件");
    if (cause.isEmpty())
        return {};
    return QStringLiteral("无法保存文件“%1”：%2。").arg(shown, cause);
}

} // namespace excel
