/*
 * Decodes SQL script files and splits their text: ReadScriptText hands the file's bytes to
 * DecodeScriptBytes, ScriptLines splits the resulting text and ScriptBatches groups those lines.
 */
#include "support/SqlScript.h"

#include "platform/text/AnsiCodePage.h"

#include <QFile>
#include <QStringDecoder>

namespace support {

std::optional<QString> ReadScriptText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // A read error gives nothing, rather than a cut-off script.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return DecodeScriptBytes(bytes);
}

QString DecodeScriptBytes(const QByteArray &bytes)
{
    const struct
    {
        QByteArrayView bom;
        QStringConverter::Encoding encoding;
    } signatures[] = {
        {"\xEF\xBB\xBF", QStringConverter::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const auto &s : signatures) {
        // A signature decides the encoding and is stripped from the text.
        if (bytes.startsWith(s.bom)) {
            QStringDecoder decode(s.encoding, QStringConverter::Flag::Stateless);
            return decode(QByteArrayView(bytes).sliced(s.bom.size()));
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    // Without a signature, bytes that are not valid UTF-8 are decoded with the ANSI code page;
    // empty input gives an empty string.
    return utf8.hasError() ? text::FromAnsi(bytes) : text;
}

QStringList ScriptLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break: "a\r\nb\n\nc" gives "a", "b", "" and "c", and a final break
        // adds no empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList ScriptBatches(const QStringList &lines)
{
    QStringList batches;
    QString batch;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // The lines "go", "SELECT 1", "", "GO", "GO", "x" give the two batches "SELECT 1\r\n" and
        // "x\r\n".
        if (trimmed.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (!batch.isEmpty())
                batches << batch;
            batch.clear();
        } else if (!trimmed.isEmpty()) {
            batch += line + QStringLiteral("\r\n");
        }
    }
    if (!batch.isEmpty())
        batches << batch;
    return batches;
}

} // namespace support
