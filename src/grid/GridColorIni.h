#pragma once
// The small INI file of the grid's key colours, read and written as the Windows profile
// functions do: "[section]" lines and "key=value" lines, names without regard to case, values
// taken as written, text in the ANSI code page.
#include <QHash>
#include <QList>
#include <QString>

class GridColorIni
{
public:
    // An empty file when it cannot be read or is not a regular file.
    static GridColorIni Load(const QString &fileName);
    // Raises text::UserError when the file cannot be written.
    void Save(const QString &fileName) const;

    QString Read(const QString &section, const QString &key, const QString &fallback) const;
    void Write(const QString &section, const QString &key, const QString &value);

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    Section *Find(const QString &name);
    const Section *Find(const QString &name) const;
    Section *FindOrAdd(const QString &name);
    QList<Section> sections_;
    // Section positions by lower-case name: a file of thousands of key colours is read and
    // written in one pass, not one walk over all sections per key.
    QHash<QString, qsizetype> index_;
};
