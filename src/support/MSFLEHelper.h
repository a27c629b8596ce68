#pragma once
// File operations: tests and facts about files, copying, moving and renaming
// without silently overwriting, deleting, temporary and unique names, simple
// text files, desktop shortcuts, icons, handing files to the desktop, running
// a program and waiting for it, writing out a built-in resource, and reading
// a UTF-16 text file. Windows-only facts (8.3 names, version resources) give
// their "not available" answers.
#include "platform/text/DateTime.h"

#include <QIcon>
#include <QString>

#include <cstdint>

class TMSFLEHelper
{
public:
    TMSFLEHelper() = default;
    virtual ~TMSFLEHelper() = default;

    bool HasFile(const QString &aFile) const;
    // `aFile` may hold the wildcards * and ?: the first matching entry counts.
    std::int64_t GetFileSize(const QString &aFile) const;
    TDateTime GetFileTime(const QString &aFile) const;
    bool GetFileVer(const QString &aFile, std::uint32_t &aMajor, std::uint32_t &aMinor, std::uint32_t &aRelease,
                    std::uint32_t &aBuild) const;
    QString GetFileVer(const QString &aFile) const;
    bool PalyWav(const QString &aFile) const;
    QString NewTemp() const;
    bool GetExistsFileName(QString &aFile) const;
    QString GetAPPFileName() const;

    // Copy or move without losing anything: False when the source is missing,
    // the target blank, or both name the same file (in any spelling). An
    // overwrite replaces the target only once the new copy is complete; when
    // it cannot, ESupportError "文件[%s]已经存在！" is raised. Without overwrite
    // an existing target stays and the file goes to the first free name R_2E,
    // R_3E, ... beside it.
    bool CopyToFile(const QString &aFile, const QString &bFile, bool aOverWrite) const;
    bool MoveToFile(const QString &aFile, const QString &bFile, bool aOverWrite) const;
    bool ReName(const QString &aFile, const QString &aName) const;
    bool DelFile(const QString &aFile) const;
    bool NewFile(const QString &aFile) const;
    bool AppendToFile(const QString &aFile, const QString &aStr) const;
    bool GetFileUsed(const QString &aFile) const;
    QString GetShortPath(const QString &aFile) const;
    QString GetFullPath(const QString &aFile) const;
    bool SetDeskTopLink(const QString &aFile, const QString &aMark) const;
    QIcon GetFileIcon(const QString &aFile, int aIndex) const;
    QIcon GetShellIcon(const QString &aFileORExt, bool SmallIcon) const;
    bool SelFileInExplorer(const QString &aFile) const;
    bool RunFile(const QString &aFile, const QString &aParams) const;
    bool RunFileWaitFor(const QString &aFile, const QString &aParams, bool aShow) const;
    // Writes the program's built-in resource ":/<aResType>/<aResName>" to a file.
    bool GetFileRes(const QString &aExportFile, const QString &aResType, const QString &aResName) const;
    QString UnicodeStr(const QString &aFile, bool aBool) const;

private:
    enum class Transfer { Copy, Move };
    bool TransferFile(const QString &aFile, const QString &bFile, bool aOverWrite, Transfer how) const;
};
