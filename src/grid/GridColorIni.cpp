/*
 * Reads and writes the colour INI file through the gridpack settings file routines, converting
 * between ANSI bytes and text. Load fills sections_ in file order, while index_ maps each
 * lower-cased section name to its position in sections_; FindOrAdd keeps the two in step. Read and
 * Write look keys up within one section without regard to case. Save writes every section back
 * with CRLF line ends; comments and blank lines skipped by Load are not kept.
 */
#include "grid/GridColorIni.h"

#include "platform/gridpack/GridSettingsFileEh.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/UserError.h"

GridColorIni GridColorIni::Load(const QString &fileName)
{
    GridColorIni ini;
    const std::optional<QByteArray> bytes = gridpack::ReadSettingsFile(fileName);
    // An unreadable file gives an empty ini, not an error.
    if (!bytes)
        return ini;
    Section *current = nullptr;
    for (const QString &raw : text::FromAnsi(*bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // A bracketed line opens or reopens a section; a repeated section name adds its keys to
        // the first section of that name.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = ini.FindOrAdd(name);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Key lines before any section, and lines whose '=' is missing or comes first, are
        // skipped. A duplicate key is appended, and Read returns its first value.
        if (!current || eq <= 0)
            continue;
        current->values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return ini;
}

void GridColorIni::Save(const QString &fileName) const
{
    QByteArray bytes;
    for (const Section &s : sections_) {
        bytes += text::ToAnsi(QStringLiteral("[%1]\r\n").arg(s.name));
        for (const auto &[key, value] : s.values)
            bytes += text::ToAnsi(QStringLiteral("%1=%2\r\n").arg(key, value));
    }
    if (!gridpack::WriteSettingsFile(fileName, bytes))
        throw text::UserError(QStringLiteral("无法写入文件：%1").arg(fileName));
}

GridColorIni::Section *GridColorIni::Find(const QString &name)
{
    const auto it = index_.constFind(name.toLower());
    return it == index_.cend() ? nullptr : &sections_[*it];
}

GridColorIni::Section *GridColorIni::FindOrAdd(const QString &name)
{
    if (Section *s = Find(name))
        return s;
    // The position is recorded before the append, so it equals the new section's index; sections_
    // is only appended to, so stored positions stay valid.
    index_.insert(name.toLower(), sections_.size());
    sections_.append({name, {}});
    return &sections_.last();
}

const GridColorIni::Section *GridColorIni::Find(const QString &name) const
{
    return const_cast<GridColorIni *>(this)->Find(name);
}

QString GridColorIni::Read(const QString &section, const QString &key, const QString &fallback) const
{
    if (const Section *s = Find(section))
        for (const auto &[k, v] : s->values)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
    return fallback;
}

void GridColorIni::Write(const QString &section, const QString &key, const QString &value)
{
    Section *s = FindOrAdd(section);
    for (auto &[k, v] : s->values) {
        // An existing key keeps its spelling and place; only its value is replaced.
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    s->values.append({key, value});
}
