#pragma once
// SQL scripts as the server tools write them: lines read from a file in its
// own encoding, and batches separated by lines that say "GO".
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace support {

// The text of a script file: in the encoding its signature (BOM) names,
// otherwise as UTF-8 when the bytes are valid UTF-8, otherwise as the ANSI
// code page. Nothing when the file cannot be read.
std::optional<QString> ReadScriptText(const QString &file);
QString DecodeScriptBytes(const QByteArray &bytes);

// Lines split at CR LF, LF or CR, as a text file is loaded into a list.
QStringList ScriptLines(const QString &text);

// The command texts of the batches: the lines between lines that are "GO"
// once trimmed (in any letter case), each line kept as written and followed
// by CR LF; blank lines are dropped, and a batch left empty (a leading GO,
// or two in a row) is no batch. The last batch needs no GO after it.
QStringList ScriptBatches(const QStringList &lines);

} // namespace support
