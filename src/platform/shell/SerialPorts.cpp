/*
 * Lists the machine's serial ports by scanning each entry of the current tty class folder. An
 * entry is kept when it has a device entry and its type file does not read 0. The kept names are
 * sorted naturally and prefixed with /dev/.
 */
#include "platform/shell/SerialPorts.h"

#include "platform/shell/SystemTrees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace shell {
namespace {

// True only when the type file opens and reads exactly 0 after trimming; a missing or unreadable
// type file counts as having a port, so the entry is kept.
bool HasNoPort(const QString &ttyFolder)
{
    QFile type(ttyFolder + QStringLiteral("/type"));
    return type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "0";
}

// ttyS2 before ttyS10: names compare by their text before the trailing
// number, then by the number.
bool NaturalLess(const QString &a, const QString &b)
{
    // Splits at the trailing run of digits: "ttyS10" gives ("ttyS", "10"), and "tty" gives ("tty",
    // "").
    const auto split = [](const QString &s) {
        qsizetype digits = s.size();
        while (digits > 0 && s.at(digits - 1).isDigit())
            --digits;
        return std::make_pair(s.left(digits), s.mid(digits));
    };
    const auto [textA, numberA] = split(a);
    const auto [textB, numberB] = split(b);
    if (textA != textB)
        return textA < textB;
    // A shorter digit string sorts first, so "2" comes before "10"; digit strings of equal length
    // compare as text.
    if (numberA.size() != numberB.size())
        return numberA.size() < numberB.size();
    return numberA < numberB;
}

} // namespace

QStringList SerialPortDevices()
{
    const QString root = CurrentTrees().ttyClass;
    QStringList names;
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString folder = root + u'/' + name;
        if (QFileInfo::exists(folder + QStringLiteral("/device")) && !HasNoPort(folder))
            names << name;
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    QStringList devices;
    for (const QString &name : names)
        devices << QStringLiteral("/dev/") + name;
    return devices;
}

} // namespace shell
