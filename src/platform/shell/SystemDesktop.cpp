#include "platform/shell/SystemDesktop.h"

#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ProgramWait.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {
namespace {

constexpr int kDBusTimeoutMs = 3000;

// The desktop's launcher starts in the background and cannot say whether a program took the
// file, so ask first whether the file's type has a default program at all (callers then tell
// the user where the file is instead).
bool HasDefaultProgram(const QUrl &url)
{
    if (!url.isLocalFile())
        return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true; // cannot tell; the launcher's own answer decides
    const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(kDBusTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}

// The desktop's opener, started with its output, and that of the program it starts, kept from
// the member's terminal. Without one there is nothing to open the file with, and the caller says
// where the file is.
bool LaunchOpener(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool OpenDocument(const QString &url)
{
    // Without a GUI application there is no desktop to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return HasDefaultProgram(QUrl(url)) && LaunchOpener(QUrl(url));
}

QString WorkDirFor(const LaunchPlan &plan, const QString &workDir)
{
    if (!workDir.isEmpty() && QFileInfo(workDir).isDir())
        return workDir;
    return QFileInfo(plan.path).absolutePath();
}

QWidget *DialogOwner()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

} // namespace

bool SystemDesktop::Open(const QString &target, const QString &params, const QString &workDir)
{
    const LaunchPlan plan = PlanLaunch(target, params);
    switch (plan.kind) {
    case LaunchPlan::Program: return QProcess::startDetached(plan.path, plan.args, WorkDirFor(plan, workDir));
    case LaunchPlan::Document: return OpenDocument(plan.path);
    case LaunchPlan::Nothing: break;
    }
    return false;
}

bool SystemDesktop::Reveal(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    // The file managers of the common desktops answer this interface and select the item.
    QDBusInterface fm(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                      QStringLiteral("org.freedesktop.FileManager1"), QDBusConnection::sessionBus());
    if (fm.isValid()) {
        fm.setTimeout(kDBusTimeoutMs);
        const QDBusMessage reply =
            fm.call(QStringLiteral("ShowItems"), QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()},
                    QString());
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // Without such a file manager the folder itself is the best we can show.
    return OpenDocument(QUrl::fromLocalFile(info.absolutePath()).toString());
}

bool SystemDesktop::RunAndWait(const QString &target, const QString &params, const QString &workDir, bool show)
{
    Q_UNUSED(show); // a started program decides itself whether it shows a window
    const LaunchPlan plan = PlanLaunch(target, params);
    switch (plan.kind) {
    case LaunchPlan::Program: return RunProgramAndWait(plan.path, plan.args, WorkDirFor(plan, workDir));
    case LaunchPlan::Document: return OpenDocument(plan.path);
    case LaunchPlan::Nothing: break;
    }
    return false;
}

bool SystemDesktop::PlaySound(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    for (const char *player : {"pw-play", "paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!path.isEmpty())
            return QProcess::startDetached(path, {QFileInfo(file).absoluteFilePath()});
    }
    return false;
}

bool SystemDesktop::Power(PowerAction action)
{
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!login.isValid())
        return false;
    login.setTimeout(kDBusTimeoutMs);
    QDBusMessage reply;
    switch (action) {
    case PowerAction::LogOff: {
        const QString session = qEnvironmentVariable("XDG_SESSION_ID");
        if (session.isEmpty())
            return false;
        reply = login.call(QStringLiteral("TerminateSession"), session);
        break;
    }
    case PowerAction::Restart:
        reply = login.call(QStringLiteral("Reboot"), false); // not interactive: no rights, no restart
        break;
    case PowerAction::PowerOff: reply = login.call(QStringLiteral("PowerOff"), false); break;
    }
    return reply.type() == QDBusMessage::ReplyMessage;
}

quint32 SystemDesktop::IdleMilliseconds()
{
    QDBusInterface mutter(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                          QStringLiteral("org.gnome.Mutter.IdleMonitor"), QDBusConnection::sessionBus());
    if (mutter.isValid()) {
        mutter.setTimeout(kDBusTimeoutMs);
        const QDBusReply<quint64> ms = mutter.call(QStringLiteral("GetIdletime"));
        if (ms.isValid())
            return quint32(ms.value());
    }
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
    if (saver.isValid()) {
        saver.setTimeout(kDBusTimeoutMs);
        const QDBusReply<quint32> seconds = saver.call(QStringLiteral("GetSessionIdleTime"));
        if (seconds.isValid())
            return seconds.value() * 1000u;
    }
    return 0;
}

QString SystemDesktop::DesktopFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Desktop");
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

std::optional<QString> SystemDesktop::PickFolder(const QString &start, const QString &title, const QString &root)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    const QString begin = start.isEmpty() ? root : start;
    const QString chosen = QFileDialog::getExistingDirectory(DialogOwner(), title, begin, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace shell
