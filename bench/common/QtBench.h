// What the benchmarks of widgets share: the offscreen platform unless one is set, and this
// process's memory figures as /proc reports them (Linux).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace bench {

// Before the QApplication is made: no display is needed to measure.
inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// One figure of /proc/self/status in megabytes ("VmRSS" now, "VmHWM" the peak); 0 when unknown.
inline double ProcStatusMB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace bench
