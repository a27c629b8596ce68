#pragma once
// The settings file engine: an INI file in CP936 as the Windows program wrote
// it. Section and key names match without regard to case and as the code page
// holds them (a character it lacks stands as its default character); blanks
// around "=" and around a value are ignored, and a value in matching quotes
// loses them. A rewrite changes only the lines it must and keeps every other
// line as it stood, byte for byte; new lines end in CR LF. The file is
// replaced as a whole on saving, so a failed write never leaves half a file;
// a link is followed and its target replaced, and a file without a write bit
// in its mode is never written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace support {

class IniFile
{
public:
    // Reads `path`; a missing or unreadable file reads as empty.
    explicit IniFile(const QString &path);

    std::optional<QString> Value(const QString &section, const QString &key) const;
    QStringList Keys(const QString &section) const;
    bool HasSection(const QString &section) const;

    void SetValue(const QString &section, const QString &key, const QString &value);
    void DeleteKey(const QString &section, const QString &key);
    void DeleteSection(const QString &section);

    // Writes the file when something changed; False when it could not be written completely, or
    // is read-only (also when nothing changed), and then the file stays as it was.
    bool Save();

private:
    struct Line
    {
        QByteArray raw; // the line as read, without its line end
        QByteArray end; // its line end ("\r\n", "\n" or none)
        enum Kind { Other, Section, Key } kind = Other;
        QString name;  // section or key name, trimmed
        QString value; // key value as read
    };
    // The file a save replaces: the path, or a link's final target; empty when it is read-only.
    QString WritablePath() const;
    static Line Parse(const QByteArray &raw, const QByteArray &end);
    static Line MakeKeyLine(const QString &key, const QString &value);
    // [first line of the section's body, end of the body) of the first section of that name.
    std::optional<std::pair<qsizetype, qsizetype>> FindSection(const QString &section) const;
    std::optional<qsizetype> FindKey(const QString &section, const QString &key) const;

    QString path_;
    QList<Line> lines_;
    bool dirty_ = false;
};

} // namespace support
