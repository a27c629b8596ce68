/*
 * Implements the grid's text helpers: blank tests, MD5 and hex round trips through ANSI bytes,
 * font style letters, the comma-separated font spec and the temp folder. Strings and streams share
 * one hex path through a QIODevice. EhStrToHex writes the ANSI bytes into a buffer and reads them
 * back with StreamToHex. EhHexToStr decodes into a buffer with HexToStream and turns the bytes
 * back into text. ToInteger accepts decimal or $-prefixed hex and raises EConvertError otherwise,
 * and StrToRowFont lets that error escape.
 */
#include "grid/GridFUN.h"

#include "grid/GridMD5.h"
#include "platform/shell/ProgramLocation.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/CommaText.h"
#include "platform/text/HexText.h"

#include <QBuffer>
#include <QDir>

namespace {

// Blanks and control characters, as the trims of the settings texts count them.
QString TrimControls(const QString &text)
{
    qsizetype first = 0, last = text.size();
    // Any code unit at or below U+0020 counts, unlike QString::trimmed, which uses Unicode white
    // space.
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

std::int32_t ToInteger(const QString &value)
{
    bool ok = false;
    const QString trimmed = value.trimmed();
    // Hex is read as unsigned and then reinterpreted, so "$FF000008" gives the negative
    // clWindowText value; a decimal text must fit a signed 32-bit integer.
    std::int32_t n = trimmed.startsWith(u'$') ? std::int32_t(trimmed.mid(1).toUInt(&ok, 16)) : trimmed.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value).toStdString());
    return n;
}

} // namespace

bool StrIsEmpty(const QString &text)
{
    return TrimControls(text).isEmpty();
}

QString StrToMD5(const QString &text)
{
    return GetMD5Text(text);
}

QString StreamToHex(QIODevice &stream)
{
    return text::BytesToHex(stream.readAll());
}

QString EhStrToHex(const QString &text)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(text::ToAnsi(text));
    // Rewound after the write, because StreamToHex reads from the current position.
    buffer.seek(0);
    return StreamToHex(buffer);
}

int HexToStream(const QString &text, QIODevice &stream)
{
    // Fewer than two characters hold no full byte, so nothing is written.
    if (text.size() < 2)
        return 0;
    const QByteArray bytes = text::HexToBytes(text);
    stream.write(bytes);
    return int(bytes.size());
}

QString EhHexToStr(const QString &text)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    HexToStream(text, buffer);
    // The trim drops zero bytes left after an undecodable pair, since they decode to control
    // characters.
    return TrimControls(text::FromAnsi(buffer.data()));
}

QString FontStyleToStr(TFontStyles style)
{
    QString out;
    if (style & fsBold)
        out += u'B';
    if (style & fsItalic)
        out += u'I';
    if (style & fsUnderline)
        out += u'U';
    if (style & fsStrikeOut)
        out += u'S';
    return out;
}

TFontStyles StrToFontStyle(const QString &text)
{
    const QString upper = text.toUpper();
    TFontStyles style = 0;
    // Letters count anywhere and in any case: "bi" and "IB" both give bold and italic; other
    // letters are ignored.
    if (upper.contains(u'B'))
        style |= fsBold;
    if (upper.contains(u'I'))
        style |= fsItalic;
    if (upper.contains(u'U'))
        style |= fsUnderline;
    if (upper.contains(u'S'))
        style |= fsStrikeOut;
    return style;
}

void StrToRowFont(const QString &text, RRowFont &font)
{
    const QStringList items = text::ParseCommaText(text);
    if (items.size() != 4)
        return;
    font.Name = text::CommaTextValue(items, QStringLiteral("Name"));
    // Size and Color go through ToInteger, so "$FF000008" and "-16777208" both read as
    // clWindowText.
    font.Size = ToInteger(text::CommaTextValue(items, QStringLiteral("Size")));
    font.Color = ToInteger(text::CommaTextValue(items, QStringLiteral("Color")));
    font.Style = StrToFontStyle(text::CommaTextValue(items, QStringLiteral("Style")));
}

QString GetTempDir(bool CheckDir)
{
    const QString dir = shell::ExecutableFolder() + QStringLiteral("temp/");
    // The result of mkpath is not checked; the path is returned either way.
    if (CheckDir)
        QDir().mkpath(dir);
    return dir;
}
