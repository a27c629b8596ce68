#pragma once
// Folders: the program's own folders beside the executable (cnfg, data, help,
// logs, rept, temp; each created on first use), the user's standard folders,
// and creating, deleting, picking, listing and searching folders. Every folder
// path it returns ends in '/', except those of SelDIR, DIRList and FindFile.
#include <QString>
#include <QStringList>

#include <cstdint>

class TMSDIRHelper
{
public:
    TMSDIRHelper() = default;
    virtual ~TMSDIRHelper() = default;

    // The Windows shell folder numbers the system uses, answered with the
    // user's folders of the same purpose; a number without one gives "".
    static constexpr std::int32_t CSIDL_DESKTOP = 0;
    static constexpr std::int32_t CSIDL_PERSONAL = 5;
    static constexpr std::int32_t CSIDL_MYMUSIC = 13;
    static constexpr std::int32_t CSIDL_MYVIDEO = 14;
    static constexpr std::int32_t CSIDL_DESKTOPDIRECTORY = 16;
    static constexpr std::int32_t CSIDL_FONTS = 20;
    static constexpr std::int32_t CSIDL_APPDATA = 26;
    static constexpr std::int32_t CSIDL_LOCAL_APPDATA = 28;
    static constexpr std::int32_t CSIDL_MYPICTURES = 39;

    QString WinSPE(std::int32_t aFolder) const;
    QString WinAppData() const;
    QString WinDesktop() const;
    QString WinFonts() const;
    QString WinSystem() const;
    QString WinWindows() const;
    QString WinTemp() const;

    QString APPSelf() const;
    QString APPCnfg() const;
    QString AppData() const;
    QString APPHelp() const;
    QString APPLogs() const;
    QString APPRept() const;
    QString APPTemp() const;

    bool HasDIR(const QString &aPath) const;
    bool NewDIR(const QString &aPath) const;
    // Deletes the folder with everything in it. Refuses (False) an empty path,
    // the root folder and a folder that does not exist.
    bool DelDIR(const QString &aPath) const;
    // The folder picker (through the desktop, so a test can answer it). On
    // confirm `aPath` becomes the chosen folder; on cancel it becomes empty.
    bool SelDIR(QString &aPath, const QString &aTitle, const QString &aRoot, std::uint32_t aFlag) const;
    int FileList(const QString &aPath, QStringList &aList, bool aLoop, const QString &aFilter) const;
    int DIRList(const QString &aPath, QStringList &aList, bool aLoop) const;
    // True only when the search found the file; `aFilePath` is then its path
    // (the last hit in listing order), else it keeps the caller's value.
    bool FindFile(const QString &aPath, const QString &aFileName, QString &aFilePath) const;

private:
    QString ProgramFolder(const QString &name) const;
};
