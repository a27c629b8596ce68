/*
 * Implements the folder helper with Qt. It maps the shell folder numbers to the user's standard
 * locations and builds the program's subfolders beside the executable, creating each one when it
 * is asked for. It also creates, deletes, picks, lists and searches folders. The file-scope
 * walkers ListFiles, ListFolders and Search each read one level through Entries and then recurse
 * into subfolders. None of them enters a folder that is a symbolic link. Every path they produce
 * is built by Join as folder + '/' + name.
 */
#include "support/MSDIRHelper.h"

#include "platform/shell/Desktop.h"
#include "support/ProgramPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An empty path stays empty, so Join("", "x") gives the bare name "x", which is relative to the
// current folder.
QString WithSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString Join(const QString &folder, const QString &name)
{
    return WithSlash(folder) + name;
}

// QStandardPaths gives "" for a location it cannot determine; WithSlash keeps that "", so WinSPE
// then answers "".
QString Location(QStandardPaths::StandardLocation where)
{
    return WithSlash(QStandardPaths::writableLocation(where));
}

// Entries of one folder as the file system lists them (no sorting), hidden ones included.
QFileInfoList Entries(const QString &folder, const QStringList &filters, QDir::Filters kinds)
{
    // Hidden and system entries are included, and "." and ".." are excluded so that the recursion
    // cannot loop back on itself. The unsorted order is the order of every listing, and it decides
    // which hit FindFile keeps.
    QDir dir(folder);
    dir.setNameFilters(filters);
    dir.setFilter(kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    return dir.entryInfoList();
}

void ListFiles(const QString &folder, const QString &filter, bool loop, QStringList &out)
{
    if (!QFileInfo(folder).isDir())
        return;
    // The one mask serves files and folders alike, as the system always did:
    // with a mask other than "*.*" only folders that match it are entered.
    const QString mask = filter == QLatin1String("*.*") ? QStringLiteral("*") : filter;
    for (const QFileInfo &entry : Entries(folder, {mask}, QDir::AllEntries)) {
        const QString path = Join(folder, entry.fileName());
        // A folder that is a symbolic link is neither entered nor listed, so no file under it is
        // ever reported.
        if (entry.isDir()) {
            if (loop && !entry.isSymLink())
                ListFiles(path, filter, loop, out);
        } else {
            out << path;
        }
    }
}

void ListFolders(const QString &folder, bool loop, QStringList &out)
{
    if (!QFileInfo(folder).isDir())
        return;
    for (const QFileInfo &entry : Entries(folder, {}, QDir::Dirs)) {
        const QString path = Join(folder, entry.fileName());
        // Output is pre-order, a parent before its children, and these folder paths carry no
        // trailing '/'.
        out << path;
        if (loop && !entry.isSymLink())
            ListFolders(path, loop, out);
    }
}

void Search(const QString &folder, const QString &name, QString &found, bool &hit)
{
    if (!QFileInfo(folder).isDir())
        return;
    // The folder itself is checked before its subfolders. A hit returns only from the current
    // call, so sibling branches are still searched and a later hit overwrites `found`. `hit` is
    // never reset to false once it is set.
    const QString candidate = Join(folder, name);
    if (QFileInfo(candidate).isFile()) {
        found = candidate;
        hit = true;
        return;
    }
    for (const QFileInfo &entry : Entries(folder, {}, QDir::Dirs))
        if (!entry.isSymLink())
            Search(Join(folder, entry.fileName()), name, found, hit);
}

} // namespace

QString TMSDIRHelper::WinSPE(std::int32_t aFolder) const
{
    // Both desktop numbers give the desktop folder of the shell. APPDATA maps to the generic
    // config location and LOCAL_APPDATA to the generic data location.
    switch (aFolder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return WithSlash(shell::Current().DesktopFolder());
    case CSIDL_PERSONAL: return Location(QStandardPaths::DocumentsLocation);
    case CSIDL_MYMUSIC: return Location(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return Location(QStandardPaths::MoviesLocation);
    case CSIDL_FONTS: return Location(QStandardPaths::FontsLocation);
    case CSIDL_APPDATA: return Location(QStandardPaths::GenericConfigLocation);
    case CSIDL_LOCAL_APPDATA: return Location(QStandardPaths::GenericDataLocation);
    case CSIDL_MYPICTURES: return Location(QStandardPaths::PicturesLocation);
    default: return {};
    }
}

QString TMSDIRHelper::WinAppData() const
{
    return WinSPE(CSIDL_APPDATA);
}
QString TMSDIRHelper::WinDesktop() const
{
    return WinSPE(CSIDL_DESKTOP);
}
QString TMSDIRHelper::WinFonts() const
{
    return WinSPE(CSIDL_FONTS);
}
// The nearest Linux counterparts of the Windows system folder and Windows folder.
QString TMSDIRHelper::WinSystem() const
{
    return QStringLiteral("/usr/lib/");
}
QString TMSDIRHelper::WinWindows() const
{
    return QStringLiteral("/");
}
QString TMSDIRHelper::WinTemp() const
{
    return WithSlash(QDir::tempPath());
}

QString TMSDIRHelper::APPSelf() const
{
    return support::ExecutableFolder();
}

// The name is appended directly to the value of APPSelf. For example, "logs" gives the executable
// folder followed by "logs/".
QString TMSDIRHelper::ProgramFolder(const QString &name) const
{
    const QString path = APPSelf() + name + u'/';
    NewDIR(path); // the path is the answer even when the folder cannot be made
    return path;
}

QString TMSDIRHelper::APPCnfg() const
{
    return ProgramFolder(QStringLiteral("cnfg"));
}
QString TMSDIRHelper::AppData() const
{
    return ProgramFolder(QStringLiteral("data"));
}
QString TMSDIRHelper::APPHelp() const
{
    return ProgramFolder(QStringLiteral("help"));
}
QString TMSDIRHelper::APPLogs() const
{
    return ProgramFolder(QStringLiteral("logs"));
}
QString TMSDIRHelper::APPRept() const
{
    return ProgramFolder(QStringLiteral("rept"));
}
QString TMSDIRHelper::APPTemp() const
{
    return ProgramFolder(QStringLiteral("temp"));
}

bool TMSDIRHelper::HasDIR(const QString &aPath) const
{
    return !aPath.isEmpty() && QFileInfo(aPath).isDir();
}

bool TMSDIRHelper::NewDIR(const QString &aPath) const
{
    // A whitespace-only path is refused. An existing folder answers true without calling mkpath,
    // and mkpath also creates any missing parents.
    if (aPath.trimmed().isEmpty())
        return false;
    return HasDIR(aPath) || QDir().mkpath(aPath);
}

bool TMSDIRHelper::DelDIR(const QString &aPath) const
{
    // An empty path would mean the current folder; the root would mean everything.
    if (aPath.trimmed().isEmpty())
        return false;
    QString path = aPath;
    // Trailing slashes are stripped so that QFileInfo looks at a link itself and not at its
    // target. The size > 1 test keeps "/" as "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path); // the link goes, never what it points to
    // The canonical path resolves links and "..", so a spelling such as "/tmp/.." is still
    // recognised as the root and refused.
    if (!info.isDir() || info.canonicalFilePath() == QLatin1String("/"))
        return false;
    // Success also requires that the path has really disappeared afterwards.
    return QDir(path).removeRecursively() && !QFileInfo::exists(path);
}

bool TMSDIRHelper::SelDIR(QString &aPath, const QString &aTitle, const QString &aRoot, std::uint32_t aFlag) const
{
    Q_UNUSED(aFlag); // the picker's option flags have no counterpart here
    const std::optional<QString> chosen = shell::Current().PickFolder(aPath, aTitle, aRoot);
    if (!chosen) {
        aPath.clear();
        return false;
    }
    aPath = *chosen;
    // The result is true only if the chosen path, with trailing slashes removed, is still an
    // existing folder.
    while (aPath.size() > 1 && aPath.endsWith(u'/'))
        aPath.chop(1);
    return HasDIR(aPath);
}

int TMSDIRHelper::FileList(const QString &aPath, QStringList &aList, bool aLoop, const QString &aFilter) const
{
    aList.clear();
    // There is no default mask: an empty filter gives an empty list and 0.
    if (!aFilter.isEmpty())
        ListFiles(aPath, aFilter, aLoop, aList);
    return int(aList.size());
}

int TMSDIRHelper::DIRList(const QString &aPath, QStringList &aList, bool aLoop) const
{
    aList.clear();
    ListFolders(aPath, aLoop, aList);
    return int(aList.size());
}

bool TMSDIRHelper::FindFile(const QString &aPath, const QString &aFileName, QString &aFilePath) const
{
    // Only a bare name is accepted. A name with '/' would make Join reach into subfolders.
    if (aFileName.isEmpty() || aFileName.contains(u'/'))
        return false;
    bool hit = false;
    // `found` starts out as the caller's value, which is how aFilePath stays untouched when
    // nothing is found.
    QString found = aFilePath;
    Search(aPath, aFileName, found, hit);
    if (hit)
        aFilePath = found;
    return hit;
}
