#pragma once
// The program's "ANSI code page" is CP936 (GBK), whatever the Linux locale says:
// digests, hex text and the settings file must give the same bytes as the
// Windows program did on a Chinese system.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace text {

// UTF-16 to CP936. A character CP936 cannot hold becomes one '?'.
// Works by length: NUL characters come through as NUL bytes.
QByteArray ToAnsi(QStringView s);

// CP936 to UTF-16. A byte that starts no valid CP936 character becomes '?'.
QString FromAnsi(QByteArrayView bytes);

} // namespace text
