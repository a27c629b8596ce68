/*
 * Starts a program with posix_spawn and waits for it to end. Without an application object it
 * blocks in waitpid; with one it disables the window in use, runs a local event loop that polls
 * the child every 100 ms, and enables that window again afterwards if it still exists.
 */
#include "platform/shell/ProgramWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace shell {
namespace {

pid_t Spawn(const QString &program, const QStringList &args, const QString &workDir)
{
    // storage keeps the byte arrays alive while argv points into them; the program is encoded as a
    // file name, arguments in the local 8-bit encoding.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(workDir);
    // Without a folder the child keeps this process's working folder.
    if (!workDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the program must be given as a path.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool Finished(pid_t pid)
{
    int status = 0;
    pid_t r;
    do
        r = waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    // Retried on EINTR; 0 means the child is still running, and an error such as an already reaped
    // child counts as finished.
    return r != 0; // reaped, or no longer our child
}

QWidget *WindowInUse()
{
    // Without a QApplication there are no widgets to disable.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled())
            return w;
    return nullptr;
}

} // namespace

bool RunProgramAndWait(const QString &program, const QStringList &args, const QString &workDir)
{
    const pid_t pid = Spawn(program, args, workDir);
    if (pid < 0)
        return false;

    if (!QCoreApplication::instance()) {
        int status = 0;
        // Blocks until the child ends; its exit status is ignored.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return true;
    }

    QWidget *inUse = WindowInUse();
    // Only a window that was enabled is disabled, and only that one is enabled again afterwards.
    const bool wasEnabled = inUse != nullptr && inUse->isEnabled();
    if (wasEnabled)
        inUse->setEnabled(false);
    QPointer<QWidget> window = inUse; // the window may be gone when the wait ends

    // QCoreApplication::exit() ends every running event loop, this one included:
    // that is how the wait learns that the application is being quit.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Finished(pid))
            loop.quit();
    });
    poll.start();
    // Checked once before the loop, so a program that has already ended does not cost a poll
    // interval.
    if (!Finished(pid))
        loop.exec();
    poll.stop();

    if (wasEnabled && window)
        window->setEnabled(true);
    // True once the program was started, whatever its exit status, and also when the loop ended
    // through application quit while it still runs.
    return true;
}

} // namespace shell
