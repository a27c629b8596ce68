/*
 * Reads the whole zip into memory and finds the end-of-central-directory record by searching
 * backwards for its signature. It walks the central directory into Entry records, then finds each
 * entry's data through that entry's local header. Stored entries are returned as they are, and
 * other entries are inflated as raw deflate. Each public call reads the file again, so ReadSheet
 * reads it twice: once for the shared strings and once for the sheet. ReadSheet resolves
 * shared-string indices and gathers merge ranges and cells from the sheet XML.
 */
#include "common/XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <zlib.h>

#include <stdexcept>

namespace xlsxtest {

namespace {

// Zip fields are little-endian: bytes 50 4B 01 02 read as 0x02014b50.
quint32 U32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 U16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

struct Entry
{
    QString name;
    quint16 method = 0;
    quint32 compressed = 0, size = 0, localOffset = 0;
};

QList<Entry> CentralDirectory(const QByteArray &zip)
{
    qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        throw std::runtime_error("no end of central directory");
    // Within the end record, offset 10 holds the total entry count and offset 16 holds the start
    // of the central directory.
    const quint16 count = U16(zip, eocd + 10);
    qsizetype at = U32(zip, eocd + 16);
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        if (U32(zip, at) != 0x02014b50)
            throw std::runtime_error("bad central directory entry");
        Entry e;
        e.method = U16(zip, at + 10);
        e.compressed = U32(zip, at + 20);
        e.size = U32(zip, at + 24);
        const quint16 nameLen = U16(zip, at + 28), extraLen = U16(zip, at + 30), commentLen = U16(zip, at + 32);
        e.localOffset = U32(zip, at + 42);
        e.name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        entries.append(e);
        // The next entry follows the 46 fixed bytes and three variable fields. For example, a
        // 19-byte name with no extra or comment moves `at` by 65.
        at += 46 + nameLen + extraLen + commentLen;
    }
    return entries;
}

QByteArray Inflate(const QByteArray &raw, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    // A negative window size selects raw deflate without a zlib header, which is how zip stores
    // data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("inflateInit2");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // The output buffer is exactly the uncompressed size from the central directory. So a single
    // Z_FINISH call must reach stream end, or the function throws.
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("inflate failed");
    return out;
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    return f.readAll();
}

QByteArray EntryBytes(const QByteArray &zip, const Entry &e)
{
    const qsizetype local = e.localOffset;
    // The local header is 30 fixed bytes, followed by a name and an extra field whose lengths are
    // read here. The local extra length may differ from the central one. For example, a 13-byte
    // name with no extra puts the data at local+43.
    const qsizetype data = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
    const QByteArray raw = zip.mid(data, e.compressed);
    // Method 0 means stored; any other method is inflated.
    return e.method == 0 ? raw : Inflate(raw, e.size);
}

// All <t> texts inside one <si> are joined into one string, so rich-text runs become one string. A
// <t> outside any <si> is ignored.
QStringList SharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inItem) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            strings.append(current);
            inItem = false;
        }
    }
    return strings;
}

} // namespace

QByteArray ReadZipEntry(const QString &zipPath, const QString &entryName, bool *found)
{
    const QByteArray zip = ReadFileBytes(zipPath);
    for (const Entry &e : CentralDirectory(zip))
        if (e.name == entryName) {
            if (found)
                *found = true;
            return EntryBytes(zip, e);
        }
    if (found)
        *found = false;
    return {};
}

QStringList ZipEntryNames(const QString &zipPath)
{
    QStringList names;
    for (const Entry &e : CentralDirectory(ReadFileBytes(zipPath)))
        names.append(e.name);
    return names;
}

Sheet ReadSheet(const QString &xlsxPath, int sheetNumber)
{
    bool haveStrings = false;
    // A workbook without this entry gives an empty byte array, and so an empty string list.
    const QStringList strings =
        SharedStrings(ReadZipEntry(xlsxPath, QStringLiteral("xl/sharedStrings.xml"), &haveStrings));
    Sheet sheet;
    sheet.xml = ReadZipEntry(xlsxPath, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber));
    QXmlStreamReader r(sheet.xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("mergeCell")) {
            sheet.merges.append(r.attributes().value(QLatin1String("ref")).toString());
        } else if (r.name() == QLatin1String("c")) {
            const QString ref = r.attributes().value(QLatin1String("r")).toString();
            SheetCell cell;
            cell.type = r.attributes().value(QLatin1String("t")).toString();
            // A cell with no "t" attribute is numeric in the xlsx format.
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
            cell.style = r.attributes().value(QLatin1String("s")).toInt();
            // The loop scans to this cell's end tag and keeps the text of the last <v> or <t>.
            // This also covers an inline string's <is><t>.
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")))
                    cell.value = r.readElementText();
            }
            if (cell.type == QLatin1String("s"))
                cell.value = strings.value(cell.value.toInt());
            sheet.cells.insert(ref, cell);
        }
    }
    return sheet;
}

} // namespace xlsxtest
