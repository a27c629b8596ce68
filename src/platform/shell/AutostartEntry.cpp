/*
 * Reads, writes and removes one desktop-session autostart entry per title. AutostartFile turns a
 * title into a file name in AutostartFolder; AutostartProgram parses that file's [Desktop Entry]
 * group, undoing value escapes with UnescapeValue and taking the program from Exec with
 * ExecProgram, while WriteAutostart hands the entry text to WriteDesktopLink. Each of the three
 * entry functions treats an empty title as having no entry.
 */
#include "platform/shell/AutostartEntry.h"

#include "platform/shell/DesktopLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace shell {
namespace {

// Reverses the entry format's string escapes.
QString UnescapeValue(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s.at(i) != u'\\' || i + 1 == s.size()) {
            out += s.at(i);
            continue;
        }
        switch (s.at(++i).unicode()) {
        case u's': out += u' '; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        // Any other escaped character stands for itself, so "\\\\" gives one backslash and "\\;"
        // gives ";".
        default: out += s.at(i);
        }
    }
    return out;
}

// The program of an Exec line: its first argument, unquoted.
QString ExecProgram(const QString &exec)
{
    QString program;
    if (exec.startsWith(u'"')) {
        // A quoted program runs to the next unescaped quote, with backslashes dropped before the
        // character they escape: "\"/opt/my app/run\" -x" gives "/opt/my app/run".
        for (qsizetype i = 1; i < exec.size() && exec.at(i) != u'"'; ++i) {
            if (exec.at(i) == u'\\' && i + 1 < exec.size())
                ++i;
            program += exec.at(i);
        }
    } else {
        // Unquoted, the program is everything before the first space.
        program = exec.section(u' ', 0, 0);
    }
    // Undoes the doubling of '%' that ExecArgument applies when writing.
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

} // namespace

QString AutostartFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of the home folder.
    if (QDir::isAbsolutePath(config))
        return QDir::cleanPath(config) + QStringLiteral("/autostart");
    return QDir::cleanPath(qEnvironmentVariable("HOME", QDir::homePath())) + QStringLiteral("/.config/autostart");
}

QString AutostartFile(const QString &title)
{
    QString name;
    // Lower-casing is what makes titles differing only in case share one file.
    for (const QChar c : title.toLower()) {
        // Such characters become upper-case hex escapes, e.g. "a/b" gives "a%2Fb"; a leading '.'
        // becomes "%2E", so the name never starts with a dot.
        if (c == u'/' || c == u'%' || c.unicode() < 0x20 || c.unicode() == 0x7F || (name.isEmpty() && c == u'.'))
            name += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            name += c;
    }
    return AutostartFolder() + u'/' + name + QStringLiteral(".desktop");
}

std::optional<QString> AutostartProgram(const QString &title)
{
    if (title.isEmpty())
        return std::nullopt;
    QFile file(AutostartFile(title));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QTextStream in(&file);
    bool inMainGroup = false;
    std::optional<QString> program;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines outside [Desktop Entry], and lines without '=' such as comments and blanks, are
        // skipped.
        if (!inMainGroup || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = UnescapeValue(line.mid(eq + 1).trimmed());
        // A later Exec replaces an earlier one; Hidden=true or a disabled flag anywhere in the
        // group returns nothing, even after an Exec.
        if (key == QLatin1String("Exec"))
            program = ExecProgram(value);
        else if ((key == QLatin1String("Hidden") && value == QLatin1String("true"))
                 || (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return std::nullopt;
    }
    return program;
}

bool WriteAutostart(const QString &title, const QString &program)
{
    const QFileInfo info(program);
    // Only an executable regular file is accepted, and the folder is created before the entry is
    // written.
    if (title.isEmpty() || !info.isFile() || !info.isExecutable() || !QDir().mkpath(AutostartFolder()))
        return false;
    return WriteDesktopLink(AutostartFile(title), info.absoluteFilePath(), title);
}

bool RemoveAutostart(const QString &title)
{
    // An empty title has no entry, so nothing is left to remove.
    if (title.isEmpty())
        return true;
    const QString file = AutostartFile(title);
    // True when there was no file or it was removed.
    return !QFileInfo::exists(file) || QFile::remove(file);
}

} // namespace shell
