// Test-only reading of a saved .xlsx: one zip entry by name (stored or deflated, read
// with zlib), and the cells, merged areas and shared strings of a sheet.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace xlsxtest {

// The entry's bytes; an empty array with *found false when the zip lacks it.
QByteArray ReadZipEntry(const QString &zipPath, const QString &entryName, bool *found = nullptr);
QStringList ZipEntryNames(const QString &zipPath);

struct SheetCell
{
    QString type;  // "s" shared text, "n" number, "b" boolean, "str"/"inlineStr"
    QString value; // text of a text cell (shared strings resolved), else the <v> text
    int style = 0;
};

struct Sheet
{
    QMap<QString, SheetCell> cells; // by reference, "A1"
    QStringList merges;             // "A1:B2", in file order
    QByteArray xml;
};

Sheet ReadSheet(const QString &xlsxPath, int sheetNumber = 1);

} // namespace xlsxtest
