/*
 * Implements Windows-style file helpers on Linux. It covers existence, size and time, copying,
 * moving, renaming, deleting, creating, appending, icons, resources and launching through the
 * desktop shell. Size and time accept wildcard names through FirstMatch. Copy and move share
 * TransferFile, which checks the source and target and makes sure the target folder exists. It
 * then either replaces the target through the over-file routines or writes to a fresh name from
 * support::UniqueFileName. Features with no Linux counterpart answer with fixed values: no version
 * information, and a short path equal to the input.
 */
#include "support/MSFLEHelper.h"

#include "platform/shell/Desktop.h"
#include "platform/shell/DesktopLink.h"
#include "platform/text/AnsiCodePage.h"
#include "support/FileTransfer.h"
#include "support/MSDIRHelper.h"
#include "support/MSSYSHelper.h"
#include "support/ProgramPath.h"
#include "support/SupportError.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The first entry matching a name that may hold wildcards.
std::optional<QFileInfo> FirstMatch(const QString &aFile)
{
    // Without wildcards the path is checked directly. With wildcards only the last component is a
    // pattern, matched inside its folder. "First" means first in the unsorted listing, so when
    // several entries match, which one is returned is left to the file system.
    if (aFile.isEmpty())
        return std::nullopt;
    const QFileInfo info(aFile);
    if (!aFile.contains(u'*') && !aFile.contains(u'?'))
        return info.exists() ? std::optional<QFileInfo>(info) : std::nullopt;
    QDir dir(info.absolutePath());
    dir.setNameFilters({info.fileName()});
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    const QFileInfoList hits = dir.entryInfoList();
    if (hits.isEmpty())
        return std::nullopt;
    return hits.front();
}

QString FolderOf(const QString &file)
{
    return QFileInfo(file).absolutePath();
}

bool ExistsAsAnything(const QString &path)
{
    // exists() follows links, so a dangling link reports false; the isSymLink test still counts it
    // as present.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// A target to be overwritten that cannot be deleted.
[[noreturn]] void RaiseTargetExists(const QString &target)
{
    throw ESupportError(QStringLiteral("文件[%1]已经存在！").arg(target));
}

} // namespace

bool TMSFLEHelper::HasFile(const QString &aFile) const
{
    return !aFile.isEmpty() && QFileInfo(aFile).isFile();
}

std::int64_t TMSFLEHelper::GetFileSize(const QString &aFile) const
{
    const auto hit = FirstMatch(aFile);
    // No match, or a match that is a folder, gives 0.
    return hit && hit->isFile() ? hit->size() : 0;
}

TDateTime TMSFLEHelper::GetFileTime(const QString &aFile) const
{
    const auto hit = FirstMatch(aFile);
    if (!hit)
        return 0;
    const QDateTime modified = hit->lastModified();
    // An invalid time gives 0. A valid one is converted to local time before it becomes a
    // TDateTime.
    return modified.isValid() ? text::ToTDateTime(modified.toLocalTime()) : 0;
}

bool TMSFLEHelper::GetFileVer(const QString &aFile, std::uint32_t &aMajor, std::uint32_t &aMinor,
                              std::uint32_t &aRelease, std::uint32_t &aBuild) const
{
    // Linux programs carry no version resource: always "no version information".
    Q_UNUSED(aFile);
    aMajor = aMinor = aRelease = aBuild = 0;
    return false;
}

QString TMSFLEHelper::GetFileVer(const QString &aFile) const
{
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    // The text form is "" whenever the numeric overload reports no version.
    if (!GetFileVer(aFile, a, b, c, d))
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

bool TMSFLEHelper::PalyWav(const QString &aFile) const
{
    return HasFile(aFile) && shell::Current().PlaySound(aFile);
}

QString TMSFLEHelper::NewTemp() const
{
    // Only a name is produced: the temp folder plus a new GUID. No file is created.
    return TMSDIRHelper().WinTemp() + TMSSYSHelper().NewGUID();
}

bool TMSFLEHelper::GetExistsFileName(QString &aFile) const
{
    // Always returns true; aFile is replaced by the name that support::UniqueFileName gives for
    // it.
    aFile = support::UniqueFileName(aFile);
    return true;
}

QString TMSFLEHelper::GetAPPFileName() const
{
    return support::ExecutablePath();
}

bool TMSFLEHelper::TransferFile(const QString &aFile, const QString &bFile, bool aOverWrite, Transfer how) const
{
    if (!HasFile(aFile) || bFile.trimmed().isEmpty())
        return false;
    // The same file under another spelling (case, "./", a link, a hard link)
    // would be deleted or overwritten by its own copy: refuse it.
    if (aFile.compare(bFile, Qt::CaseInsensitive) == 0 || support::SameFile(aFile, bFile))
        return false;
    // A target without '/' is refused. The target's folder is created if it is missing, and a
    // failure there refuses the transfer.
    if (!bFile.contains(u'/') || !TMSDIRHelper().NewDIR(FolderOf(bFile)))
        return false;

    if (aOverWrite && ExistsAsAnything(bFile)) {
        // A folder is not deleted as a file is: it stays, and the caller is told.
        if (QFileInfo(bFile).isDir() && !QFileInfo(bFile).isSymLink())
            RaiseTargetExists(bFile);
        bool swapFailed = false;
        const bool ok = how == Transfer::Copy ? support::CopyOverFile(aFile, bFile, &swapFailed)
                                              : support::MoveOverFile(aFile, bFile, &swapFailed);
        // When the over-file routine reports a failed swap, the call throws the "already exists"
        // error instead of returning its result.
        if (swapFailed)
            RaiseTargetExists(bFile);
        return ok;
    }
    // This path is taken when overwrite is off or the target does not exist: the data goes to a
    // name from UniqueFileName, so an existing target is never touched.
    const QString target = support::UniqueFileName(bFile);
    return how == Transfer::Copy ? support::CopyToNewFile(aFile, target) : support::MoveToNewFile(aFile, target);
}

bool TMSFLEHelper::CopyToFile(const QString &aFile, const QString &bFile, bool aOverWrite) const
{
    return TransferFile(aFile, bFile, aOverWrite, Transfer::Copy);
}

bool TMSFLEHelper::MoveToFile(const QString &aFile, const QString &bFile, bool aOverWrite) const
{
    return TransferFile(aFile, bFile, aOverWrite, Transfer::Move);
}

bool TMSFLEHelper::ReName(const QString &aFile, const QString &aName) const
{
    // A new name, not a path: it stays in the file's own folder.
    if (!HasFile(aFile) || aName.trimmed().isEmpty() || aName.contains(u'/'))
        return false;
    // Overwrite is on, so an existing file of the new name is replaced. For example, "/d/a.txt"
    // with "b.txt" moves to "/d/b.txt".
    return MoveToFile(aFile, FolderOf(aFile) + u'/' + aName, true);
}

bool TMSFLEHelper::DelFile(const QString &aFile) const
{
    // An empty path or a folder returns true without deleting anything, because HasFile is false
    // for both.
    if (aFile.isEmpty() || QFileInfo(aFile).isDir())
        return !HasFile(aFile);
    if (!ExistsAsAnything(aFile))
        return true;
    if (!QFile::remove(aFile)) {
        // A failed removal is retried once after adding owner write permission. The result depends
        // only on whether the path still exists.
        QFile::setPermissions(aFile, QFile::permissions(aFile) | QFileDevice::WriteOwner);
        QFile::remove(aFile);
    }
    return !ExistsAsAnything(aFile);
}

bool TMSFLEHelper::NewFile(const QString &aFile) const
{
    if (HasFile(aFile))
        return true;
    QFile file(aFile);
    // NewOnly makes the open fail if the file appeared after the HasFile check; that case throws
    // rather than returning false.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ESupportError(QStringLiteral("Cannot create file \"%1\". %2").arg(aFile, file.errorString()));
    file.close();
    return HasFile(aFile);
}

bool TMSFLEHelper::AppendToFile(const QString &aFile, const QString &aStr) const
{
    QFile file(aFile);
    if (aFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The text is converted to the ANSI code page and given CRLF. The result is true only if every
    // byte was written and flushed.
    const QByteArray line = text::ToAnsi(aStr) + "\r\n";
    return file.write(line) == line.size() && file.flush();
}

bool TMSFLEHelper::GetFileUsed(const QString &aFile) const
{
    // Linux has no share modes to deny: "in use" can only mean "cannot be opened for reading".
    if (!HasFile(aFile))
        return false;
    // O_CLOEXEC keeps this descriptor out of child processes. Any open failure, including a
    // permission error, counts as "in use".
    const int fd = ::open(QFile::encodeName(aFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

QString TMSFLEHelper::GetShortPath(const QString &aFile) const
{
    return aFile; // no 8.3 names here
}

QString TMSFLEHelper::GetFullPath(const QString &aFile) const
{
    // A path that is not a file comes back unchanged. A file's path is made absolute and cleaned
    // of "." and "..".
    if (!HasFile(aFile))
        return aFile;
    return QDir::cleanPath(QFileInfo(aFile).absoluteFilePath());
}

bool TMSFLEHelper::SetDeskTopLink(const QString &aFile, const QString &aMark) const
{
    // The mark becomes the link's file name, so it may not contain '/'. An existing link, even a
    // dangling one, answers true and is not rewritten.
    if (aMark.trimmed().isEmpty() || aMark.contains(u'/'))
        return false;
    const QString link = shell::Current().DesktopFolder() + u'/' + aMark + QStringLiteral(".desktop");
    if (ExistsAsAnything(link))
        return true;
    return shell::WriteDesktopLink(link, aFile, aMark);
}

QIcon TMSFLEHelper::GetFileIcon(const QString &aFile, int aIndex) const
{
    // A Linux file holds no icons of its own: index 0 is the icon the desktop shows for it.
    if (!HasFile(aFile) || aIndex != 0 || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    return QAbstractFileIconProvider().icon(QFileInfo(aFile));
}

QIcon TMSFLEHelper::GetShellIcon(const QString &aFileORExt, bool SmallIcon) const
{
    if (aFileORExt.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    // An extension alone stands for any file of that kind.
    QString name = aFileORExt;
    // "txt" becomes "file.txt" and ".txt" becomes "file.txt"; a name that already has a dot or a
    // slash is used as it is.
    if (!name.contains(u'/') && !name.contains(u'.'))
        name = QStringLiteral("file.") + name;
    else if (name.startsWith(u'.') && !name.contains(u'/'))
        name = QStringLiteral("file") + name;
    const QIcon icon = QAbstractFileIconProvider().icon(QFileInfo(name));
    if (icon.isNull())
        return {};
    // The icon is rendered once at 16 or 32 pixels and wrapped as a single-size QIcon.
    const int side = SmallIcon ? 16 : 32;
    return QIcon(icon.pixmap(side, side));
}

bool TMSFLEHelper::SelFileInExplorer(const QString &aFile) const
{
    return shell::Current().Reveal(aFile);
}

bool TMSFLEHelper::RunFile(const QString &aFile, const QString &aParams) const
{
    // The program runs with the file's own folder as its working directory.
    return shell::Current().Open(aFile, aParams, FolderOf(aFile));
}

bool TMSFLEHelper::RunFileWaitFor(const QString &aFile, const QString &aParams, bool aShow) const
{
    return shell::Current().RunAndWait(aFile, aParams, FolderOf(aFile), aShow);
}

bool TMSFLEHelper::GetFileRes(const QString &aExportFile, const QString &aResType, const QString &aResName) const
{
    if (aExportFile.isEmpty() || aResType.isEmpty() || aResName.isEmpty())
        return false;
    // Resources are read from the Qt resource path ":/type/name". The export file is deleted
    // first, and a failed delete returns false. A failed or short write removes the partial
    // output.
    QFile resource(QStringLiteral(":/%1/%2").arg(aResType, aResName));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    if (!DelFile(aExportFile))
        return false;
    const QByteArray data = resource.readAll();
    QFile out(aExportFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(data) != data.size()) {
        out.close();
        out.remove();
        return false;
    }
    out.close();
    return HasFile(aExportFile);
}

QString TMSFLEHelper::UnicodeStr(const QString &aFile, bool aBool) const
{
    if (!HasFile(aFile))
        return {};
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly))
        throw ESupportError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFile, file.errorString()));
    QByteArray data = file.readAll();
    // With aBool set, the data must start with the UTF-16LE byte order mark FF FE, which is
    // stripped; without it the result is "". With aBool clear, all bytes are decoded, the mark
    // included.
    if (aBool) {
        if (data.size() < 2 || uchar(data[0]) != 0xFF || uchar(data[1]) != 0xFE)
            return {};
        data.remove(0, 2);
    }
    // An odd trailing byte is dropped: 5 bytes give 2 characters.
    const qsizetype units = data.size() / 2;
    QString out(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8)));
    return out;
}
