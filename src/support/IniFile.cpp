#include "support/IniFile.h"

#include "platform/text/AnsiCodePage.h"
#include "platform/text/RegularFile.h"
#include "support/FileTransfer.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace support {
namespace {

const QByteArray kCrLf("\r\n");

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name as the file holds it: trimmed, and every character the code page lacks turned into its
// default character, so a name is found again by the same spelling that wrote it.
QString StoredName(const QString &name)
{
    return text::FromAnsi(text::ToAnsi(name.trimmed()));
}

QString Unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A value that would lose its outer blanks or quotes on reading is written in
// double quotes, which the reader (ours and the Windows one) strips again.
QString QuoteIfNeeded(const QString &value)
{
    if (value.isEmpty())
        return value;
    const bool blankEdge = value.front().isSpace() || value.back().isSpace();
    const bool quoted = Unquote(value).size() != value.size();
    return (blankEdge || quoted) ? u'"' + value + u'"' : value;
}

} // namespace

IniFile::IniFile(const QString &path) : path_(path)
{
    // A FIFO or a device at the path reads as a missing file, so it never holds the program.
    const QByteArray data = text::ReadRegularFile(path).value_or(QByteArray());
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        QByteArray raw;
        QByteArray end;
        if (nl < 0) {
            raw = data.mid(pos);
            pos = data.size();
        } else {
            raw = data.mid(pos, nl - pos);
            end = "\n";
            if (raw.endsWith('\r')) {
                raw.chop(1);
                end = kCrLf;
            }
            pos = nl + 1;
        }
        lines_.append(Parse(raw, end));
    }
}

IniFile::Line IniFile::Parse(const QByteArray &raw, const QByteArray &end)
{
    Line line;
    line.raw = raw;
    line.end = end;
    const QString text = text::FromAnsi(raw).trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        line.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else if (!text.startsWith(u';')) {
        const qsizetype eq = text.indexOf(u'=');
        if (eq > 0) {
            line.kind = Line::Key;
            line.name = text.left(eq).trimmed();
            line.value = Unquote(text.mid(eq + 1).trimmed());
        }
    }
    return line;
}

IniFile::Line IniFile::MakeKeyLine(const QString &key, const QString &value)
{
    return Parse(text::ToAnsi(QString(key + u'=' + QuoteIfNeeded(value))), kCrLf);
}

std::optional<std::pair<qsizetype, qsizetype>> IniFile::FindSection(const QString &section) const
{
    const QString name = StoredName(section);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Section || !SameName(lines_[i].name, name))
            continue;
        qsizetype end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Line::Section)
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<qsizetype> IniFile::FindKey(const QString &section, const QString &key) const
{
    const auto body = FindSection(section);
    if (!body)
        return std::nullopt;
    const QString name = StoredName(key);
    for (qsizetype i = body->first; i < body->second; ++i)
        if (lines_[i].kind == Line::Key && SameName(lines_[i].name, name))
            return i;
    return std::nullopt;
}

std::optional<QString> IniFile::Value(const QString &section, const QString &key) const
{
    const auto at = FindKey(section, key);
    if (!at)
        return std::nullopt;
    return lines_[*at].value;
}

QStringList IniFile::Keys(const QString &section) const
{
    QStringList keys;
    const auto body = FindSection(section);
    if (!body)
        return keys;
    for (qsizetype i = body->first; i < body->second; ++i)
        if (lines_[i].kind == Line::Key)
            keys << lines_[i].name;
    return keys;
}

bool IniFile::HasSection(const QString &section) const
{
    return !Keys(section).isEmpty();
}

void IniFile::SetValue(const QString &section, const QString &key, const QString &value)
{
    if (const auto at = FindKey(section, key)) {
        Line line = MakeKeyLine(lines_[*at].name, value); // keep the key's spelling in the file
        line.end = lines_[*at].end.isEmpty() ? QByteArray() : lines_[*at].end;
        if (line.raw == lines_[*at].raw)
            return;
        lines_[*at] = line;
        dirty_ = true;
        return;
    }
    // A line that ends the file without a line end gets one before anything follows it.
    if (!lines_.isEmpty() && lines_.back().end.isEmpty())
        lines_.back().end = kCrLf;
    if (const auto body = FindSection(section)) {
        // After the section's last non-blank line, so blank separators stay below it.
        qsizetype at = body->second;
        while (at > body->first && text::FromAnsi(lines_[at - 1].raw).trimmed().isEmpty())
            --at;
        lines_.insert(at, MakeKeyLine(key.trimmed(), value));
    } else {
        lines_.append(Parse(text::ToAnsi(QString(u'[' + section.trimmed() + u']')), kCrLf));
        lines_.append(MakeKeyLine(key.trimmed(), value));
    }
    dirty_ = true;
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    if (const auto at = FindKey(section, key)) {
        lines_.removeAt(*at);
        dirty_ = true;
    }
}

void IniFile::DeleteSection(const QString &section)
{
    if (const auto body = FindSection(section)) {
        lines_.remove(body->first - 1, body->second - body->first + 1);
        dirty_ = true;
    }
}

QString IniFile::WritablePath() const
{
    // A link is followed: its target is rewritten where it stands, and the link stays a link.
    const QFileInfo info(path_);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path_;
    if (target.isEmpty())
        return {};
    // The file's read-only mark is its mode: without a write bit it is never rewritten, whoever
    // runs the program, although the replacing rename would succeed in a writable folder.
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(target);
    if (::stat(native.constData(), &st) == 0
        && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0))
        return {};
    return target;
}

bool IniFile::Save()
{
    const QString target = WritablePath();
    if (target.isEmpty())
        return false;
    if (!dirty_)
        return true;
    QByteArray data;
    for (const Line &line : lines_)
        data += line.raw + line.end;
    if (!WriteOverFile(target, data))
        return false;
    dirty_ = false;
    return true;
}

} // namespace support
