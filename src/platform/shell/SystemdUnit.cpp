/*
 * Drives one service unit through systemctl: each query or action goes through RunSystemctl, which
 * has a fixed timeout and a null stdin, and only exit code 0 counts as success. Status reads the
 * answer of show through ParseUnitShow. WriteDescription and Remove call Status first and act only
 * when the unit exists, then reload the daemon. The unit folder comes from CurrentTrees, so a
 * test's replacement also redirects the drop-in and the file removal.
 */
#include "platform/shell/SystemdUnit.h"

#include "platform/shell/SystemTrees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace shell {
namespace {

// Thirty seconds for each systemctl run; past that the process is killed and the call reports
// failure.
constexpr int kSystemctlTimeoutMs = 30000;

// The program path inside systemctl's ExecStart text:
// "{ path=/usr/bin/x ; argv[]=/usr/bin/x -a ; ignore_errors=no ; ... }".
QString ProgramOf(const QString &execStart)
{
    const qsizetype from = execStart.indexOf(QLatin1String("path="));
    if (from < 0)
        return {};
    // The 5 skips "path=" itself, and the text runs up to the next " ;". Without " ;" the rest of
    // the string is taken, and without "path=" the result is empty.
    const qsizetype start = from + 5;
    const qsizetype end = execStart.indexOf(QLatin1String(" ;"), start);
    return execStart.mid(start, end < 0 ? -1 : end - start).trimmed();
}

// A unit file value on one line: control characters become blanks, '%'
// is doubled (specifiers), and a trailing backslash (a line continuation) goes.
QString UnitFileValue(const QString &value)
{
    QString out;
    // Each code unit below 0x20, or equal to 0x7F, becomes a blank, so a newline in the value
    // cannot start a new key in the drop-in.
    for (const QChar c : value)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u' ') : c;
    out = out.trimmed();
    while (out.endsWith(u'\\')) {
        out.chop(1);
        out = out.trimmed();
    }
    // Doubling comes last, after trimming, so "50%" is written as "50%%".
    return out.replace(u'%', QLatin1String("%%"));
}

bool UnderFolder(const QString &path, const QString &folder)
{
    // The added slash keeps "/etc/systemd/system2/x" from matching the folder
    // "/etc/systemd/system". Cleaning resolves "..", so "/etc/systemd/system/../x" is not counted
    // as inside.
    const QString cleanFolder = QDir::cleanPath(folder) + u'/';
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path).startsWith(cleanFolder);
}

} // namespace

bool IsUsableServiceName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'*' || c == u'?' || c == u'[' || c == u'\\' || c.isSpace()
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString ServiceUnitName(const QString &name)
{
    // "sshd" becomes "sshd.service", and "sshd.service" stays as it is; the suffix check is
    // case-sensitive.
    return name.endsWith(QLatin1String(".service")) ? name : name + QStringLiteral(".service");
}

std::optional<QByteArray> RunSystemctl(const QStringList &args)
{
    QProcess process;
    process.setProgram(QStringLiteral("systemctl"));
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // On timeout the process is killed and waited for before returning, so the QProcess is not
    // destroyed while its process is still running.
    if (!process.waitForFinished(kSystemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash or a nonzero exit both give nothing; the output is read only after a normal exit
    // with code 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

SystemdUnit::SystemdUnit(const QString &serviceName)
    : unit_(IsUsableServiceName(serviceName) ? ServiceUnitName(serviceName) : QString())
{
}

std::optional<UnitStatus> ParseUnitShow(const QByteArray &answer)
{
    UnitStatus status;
    // haveExec keeps only the first ExecStart. blankSeen records a blank line met after at least
    // one property, so any later property line belongs to a second unit.
    bool haveExec = false;
    bool blankSeen = false;
    QStringList seen;
    for (const QString &line : QString::fromUtf8(answer).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            // Lines without '=' are skipped; blank lines before the first property, or at the very
            // end, do not count.
            blankSeen = blankSeen || (line.trimmed().isEmpty() && !seen.isEmpty());
            continue;
        }
        const QString key = line.left(eq);
        // A blank line between properties, or a unit's property twice, starts the next unit.
        if (blankSeen || (key != QLatin1String("ExecStart") && seen.contains(key)))
            return std::nullopt;
        seen << key;
        const QString value = line.mid(eq + 1);
        // Other keys are recorded in seen but otherwise ignored.
        if (key == u"Id")
            status.id = value;
        else if (key == u"LoadState")
            status.loadState = value;
        else if (key == u"ActiveState")
            status.activeState = value;
        else if (key == u"SubState")
            status.subState = value;
        else if (key == u"FragmentPath")
            status.fragmentPath = value;
        else if (key == u"Description")
            status.description = value;
        else if (key == u"ExecStart" && !haveExec) {
            status.programPath = ProgramOf(value);
            haveExec = true;
        }
    }
    // An answer with no properties gives an empty UnitStatus, whose Exists() is false.
    return status;
}

std::optional<UnitStatus> SystemdUnit::Status() const
{
    if (unit_.isEmpty())
        return std::nullopt;
    // The "--" keeps a unit name that starts with '-' from being read as an option.
    const std::optional<QByteArray> out =
        RunSystemctl({QStringLiteral("show"), QStringLiteral("--no-pager"),
                      QStringLiteral("--property=Id,LoadState,ActiveState,SubState,FragmentPath,ExecStart,Description"),
                      QStringLiteral("--"), unit_});
    if (!out)
        return std::nullopt;
    return ParseUnitShow(*out);
}

bool SystemdUnit::Control(const QString &verb) const
{
    // --no-block only queues the job, so true means systemctl accepted the request, not that the
    // service has changed state.
    return !unit_.isEmpty()
           && RunSystemctl({verb, QStringLiteral("--no-block"), QStringLiteral("--no-ask-password"),
                            QStringLiteral("--"), unit_})
                  .has_value();
}

bool SystemdUnit::Start() const
{
    return Control(QStringLiteral("start"));
}

bool SystemdUnit::Stop() const
{
    return Control(QStringLiteral("stop"));
}

QString SystemdUnit::DescriptionDropIn() const
{
    // For example, "foo.service" gives <unitFolder>/foo.service.d/description.conf.
    return CurrentTrees().unitFolder + u'/' + unit_ + QStringLiteral(".d/description.conf");
}

bool SystemdUnit::WriteDescription(const QString &description) const
{
    const std::optional<UnitStatus> status = Status();
    if (!status || !status->Exists())
        return false;
    const QString file = DescriptionDropIn();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // QSaveFile replaces the drop-in only on commit, so a failed write leaves any older
    // description in place.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QStringLiteral("[Unit]\nDescription=%1\n").arg(UnitFileValue(description)).toUtf8());
    // The reload runs only after a successful commit, so that systemd reads the new drop-in.
    return out.commit() && RunSystemctl({QStringLiteral("daemon-reload"), QStringLiteral("--no-ask-password")});
}

bool SystemdUnit::Remove() const
{
    const std::optional<UnitStatus> status = Status();
    if (!status || !status->Exists())
        return false;
    // Disabling runs before stopping, and each step runs whatever the outcome of the others; the
    // result needs all four steps to succeed.
    const bool disabled =
        RunSystemctl({QStringLiteral("disable"), QStringLiteral("--no-ask-password"), QStringLiteral("--"), unit_})
            .has_value();
    const bool stopped = Stop();
    bool removed = true;
    // Only this unit's own file: not the file of a unit this name is an alias of.
    const bool ownFile = status->id == unit_ && QFileInfo(status->fragmentPath).fileName() == unit_;
    // The file must also lie inside the unit folder, so unit files elsewhere are left alone.
    // Failures to remove the drop-in or its folder are ignored, and rmdir removes the folder only
    // when it is empty.
    if (disabled && ownFile && UnderFolder(status->fragmentPath, CurrentTrees().unitFolder)) {
        removed = QFile::remove(status->fragmentPath);
        QFile::remove(DescriptionDropIn());
        QDir().rmdir(QFileInfo(DescriptionDropIn()).absolutePath());
    }
    // The reload runs even when nothing was deleted.
    const bool reloaded =
        RunSystemctl({QStringLiteral("daemon-reload"), QStringLiteral("--no-ask-password")}).has_value();
    return disabled && stopped && removed && reloaded;
}

} // namespace shell
