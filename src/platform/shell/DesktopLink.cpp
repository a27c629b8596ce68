/*
 * Builds a desktop entry's text for a target and saves it as a whole. DesktopEntryText makes an
 * application entry for an executable regular file and a link entry for anything else, escaping
 * values with EscapeValue and quoting the program with ExecArgument; WriteDesktopLink writes that
 * text through QSaveFile.
 */
#include "platform/shell/DesktopLink.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace shell {
namespace {

// Escapes of the entry format's string values.
QString EscapeValue(const QString &s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    // Only a leading space needs the "\s" escape; inner spaces stay as they are.
    if (out.startsWith(u' '))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

// One argument of the Exec key: quoted, with the characters the format
// reserves inside quotes escaped, and '%' doubled (field codes).
QString ExecArgument(const QString &arg)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        // E.g. /opt/a$b becomes "\"/opt/a\\$b\"".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // Doubling comes after quoting, so "50%" ends up as "\"50%%\"".
    quoted.replace(u'%', QLatin1String("%%"));
    return quoted;
}

} // namespace

QString DesktopEntryText(const QString &target, const QString &name)
{
    const QFileInfo info(target);
    QString text = QStringLiteral("[Desktop Entry]\n");
    if (info.isFile() && info.isExecutable()) {
        text += QStringLiteral("Type=Application\n");
        text += QStringLiteral("Name=") + EscapeValue(name) + u'\n';
        text += QStringLiteral("Comment=") + EscapeValue(name) + u'\n';
        // The quoted program is escaped again as a string value, so each backslash ExecArgument
        // adds becomes two in the file; AutostartProgram undoes both layers with UnescapeValue and
        // then ExecProgram.
        text += QStringLiteral("Exec=") + EscapeValue(ExecArgument(info.absoluteFilePath())) + u'\n';
        text += QStringLiteral("Path=") + EscapeValue(info.absolutePath()) + u'\n';
        text += QStringLiteral("Icon=application-x-executable\n");
        text += QStringLiteral("Terminal=false\n");
    } else {
        text += QStringLiteral("Type=Link\n");
        text += QStringLiteral("Name=") + EscapeValue(name) + u'\n';
        text += QStringLiteral("Comment=") + EscapeValue(name) + u'\n';
        // Every other target, a missing path included, becomes a file URL of its absolute path.
        text += QStringLiteral("URL=") + EscapeValue(QUrl::fromLocalFile(info.absoluteFilePath()).toString()) + u'\n';
    }
    return text;
}

bool WriteDesktopLink(const QString &linkFile, const QString &target, const QString &name)
{
    QSaveFile file(linkFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(DesktopEntryText(target, name).toUtf8());
    // Owner may read, write and execute; group and others may read and execute.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
    // The entry file is only replaced when commit succeeds; otherwise false is returned.
    return file.commit();
}

} // namespace shell
