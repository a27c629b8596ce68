/*
 * Packs one file into the chunked container and unpacks it again. DOZIP checks its inputs; Pack
 * then streams the source through CompressChunk in chunks of kZipChunkSize bytes, records each
 * compressed size and appends the table and trailer. The output is a QSaveFile that takes the
 * target's place only on commit. UNZIP reads the trailer, lets ReadChunkTable check it against the
 * file, then inflates the chunks in order from offset 0.
 */
#include "support/MSZIPHelper.h"

#include "support/FileTransfer.h"
#include "support/MSFLEHelper.h"
#include "support/ZipChunk.h"
#include "support/ZipTrailer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <vector>

using namespace support;

namespace {

bool SameTarget(const QString &a, const QString &b)
{
    // A target that matches the source by path, or that SameFile reports as the same file, is
    // refused, so packing never writes over the input it reads.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath())
           || SameFile(a, b);
}

bool WriteAll(QSaveFile &out, const QByteArray &bytes)
{
    return out.write(bytes) == bytes.size();
}

// Packs into `out`; the sizes read and written on success.
bool Pack(QFile &in, QSaveFile &out, int zlibLevel, const QString &sourceName, qint64 &read, qint64 &written)
{
    QByteArray table;
    QByteArray stream;
    read = 0;
    written = 0;
    for (;;) {
        const QByteArray chunk = in.read(kZipChunkSize);
        if (chunk.isEmpty()) {
            // An empty read counts as the end only when there was no error and the file is at its
            // end.
            if (in.error() != QFileDevice::NoError || !in.atEnd())
                return false;
            break;
        }
        if (!CompressChunk(chunk, zlibLevel, stream) || !WriteAll(out, stream))
            return false;
        read += chunk.size();
        written += stream.size();
        char entry[8];
        qToLittleEndian(std::int64_t(stream.size()), entry);
        // Each entry holds the chunk's compressed size in eight little-endian bytes. A
        // 100,000-byte file gives chunks of 61,440 and 38,560 source bytes and a 16-byte table; an
        // empty file gives no chunk, so its container is the trailer alone.
        table.append(entry, sizeof entry);
    }
    ZipTrailer trailer;
    trailer.Magic = kZipMagic;
    trailer.Version = kZipVersion;
    trailer.FileSize = read;
    trailer.FileName = TrailerFileName(sourceName);
    // Chunks start at offset 0 and lie back to back, so the table begins right after the
    // compressed bytes.
    trailer.TableOffset = written;
    trailer.TableSize = table.size();
    const QByteArray tail = table + TrailerBytes(trailer);
    if (!WriteAll(out, tail))
        return false;
    written += tail.size();
    return true;
}

} // namespace

bool TMSZIPHelper::DOZIP(const QString &SFile, const QString &ZFile, std::int64_t &ZSize, TFileZipLevel ZLevel,
                         bool DelSource) const
{
    ZSize = -1;
    if (!QFileInfo(SFile).isFile() || ISZIP(SFile) || ZFile.isEmpty() || SameTarget(SFile, ZFile))
        return false;
    QFile in(SFile);
    QSaveFile out(ZFile);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    qint64 read = 0;
    qint64 written = 0;
    if (!Pack(in, out, ZlibLevel(ZLevel), QFileInfo(SFile).fileName(), read, written) || !out.commit())
        return false;
    in.close();
    // The table and trailer count against the saving: a 100,000-byte source in a 40,304-byte
    // container gives 59,696, and an empty source gives -288.
    ZSize = read - written;
    if (DelSource)
        QFile::remove(SFile);
    return true;
}

bool TMSZIPHelper::DOZIPEX(const QString &SFile, QString &ZFile, TFileZipLevel ZLevel, bool DelSource) const
{
    ZFile = TMSFLEHelper().NewTemp();
    std::int64_t saved = 0;
    return DOZIP(SFile, ZFile, saved, ZLevel, DelSource);
}

bool TMSZIPHelper::ISZIP(const QString &aFile) const
{
    const std::optional<ZipTrailer> trailer = ReadTrailer(aFile);
    return trailer && trailer->Marked();
}

bool TMSZIPHelper::UNZIP(const QString &ZFile, const QString &SFile, bool DelSource) const
{
    const std::optional<ZipTrailer> trailer = ReadTrailer(ZFile);
    if (!trailer || !trailer->Marked() || SFile.isEmpty() || SameTarget(ZFile, SFile))
        return false;
    QFile in(ZFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const std::optional<std::vector<std::int64_t>> chunks = ReadChunkTable(in, in.size(), *trailer);
    // ReadChunkTable leaves the position at the table, but the first chunk starts at offset 0.
    if (!chunks || !in.seek(0))
        return false;
    QSaveFile out(SFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    qint64 room = trailer->FileSize;
    // Each InflateChunk reads exactly its chunk's size, which leaves the device at the next chunk,
    // and all chunks draw on the one budget in room.
    for (const std::int64_t size : *chunks) {
        if (!InflateChunk(in, size, out, room))
            return false;
    }
    // Budget left over means the chunks held fewer bytes than the trailer recorded.
    if (room != 0 || !out.commit())
        return false;
    in.close();
    if (DelSource)
        QFile::remove(ZFile);
    return true;
}

bool TMSZIPHelper::UNZIPEX(const QString &ZFile, QString &SFile, bool DelSource) const
{
    SFile = TMSFLEHelper().NewTemp();
    return UNZIP(ZFile, SFile, DelSource);
}

QString TMSZIPHelper::ZIPVER() const
{
    return QString::fromLatin1(zlibVersion());
}
