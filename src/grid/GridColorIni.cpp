#include "grid/GridColorIni.h"

#include "platform/text/AnsiCodePage.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

GridColorIni GridColorIni::Load(const QString &fileName)
{
    GridColorIni ini;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    Section *current = nullptr;
    for (const QString &raw : text::FromAnsi(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = ini.Find(name);
            if (!current) {
                ini.sections_.append({name, {}});
                current = &ini.sections_.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("无法写入文件：%1").arg(fileName).toStdString());
}

GridColorIni::Section *GridColorIni::Find(const QString &name)
{
    for (Section &s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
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
    Section *s = Find(section);
    if (!s) {
        sections_.append({section, {}});
        s = &sections_.last();
    }
    for (auto &[k, v] : s->values) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    s->values.append({key, value});
}
