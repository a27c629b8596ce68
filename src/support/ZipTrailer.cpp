/*
 * Writes and reads the 288-byte trailer and checks the chunk table it points to. The trailer
 * holds, little-endian, the magic (4 bytes), version (4), original size (8), name field (256),
 * table offset (8) and table size (8), at offsets 0, 4, 8, 16, 272 and 280. TrailerBytes writes
 * that layout and TrailerFromBytes reads it; ReadTrailer takes it from the file's last bytes, and
 * ReadChunkTable uses the offsets only after checking them against the container size.
 */
#include "support/ZipTrailer.h"

#include "platform/text/AnsiCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace support {
namespace {

template <typename T>
void Put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T>
T Get(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

} // namespace

QByteArray TrailerBytes(const ZipTrailer &trailer)
{
    QByteArray out;
    out.reserve(kZipTrailerSize);
    Put(out, trailer.Magic);
    Put(out, trailer.Version);
    Put(out, trailer.FileSize);
    // The name is cut or zero-padded to exactly 256 bytes so the last two fields land at 272 and
    // 280.
    out.append(trailer.FileName.left(kZipNameSize).leftJustified(kZipNameSize, '\0'));
    Put(out, trailer.TableOffset);
    Put(out, trailer.TableSize);
    return out;
}

ZipTrailer TrailerFromBytes(QByteArrayView bytes)
{
    ZipTrailer t;
    // A wrong length gives the default trailer, whose fields fail both Marked and ReadChunkTable.
    if (bytes.size() != kZipTrailerSize)
        return t;
    t.Magic = Get<std::uint32_t>(bytes, 0);
    t.Version = Get<std::int32_t>(bytes, 4);
    t.FileSize = Get<std::int64_t>(bytes, 8);
    t.FileName = bytes.sliced(16, kZipNameSize).toByteArray();
    t.TableOffset = Get<std::int64_t>(bytes, 272);
    t.TableSize = Get<std::int64_t>(bytes, 280);
    return t;
}

std::optional<ZipTrailer> ReadTrailer(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < kZipTrailerSize || !f.seek(f.size() - kZipTrailerSize))
        return std::nullopt;
    const QByteArray bytes = f.read(kZipTrailerSize);
    if (bytes.size() != kZipTrailerSize)
        return std::nullopt;
    return TrailerFromBytes(bytes);
}

QByteArray TrailerFileName(const QString &fileName)
{
    QByteArray out;
    for (qsizetype i = 0; i < fileName.size();) {
        // A surrogate pair is converted as one character so that it is never split.
        const qsizetype width = (fileName.at(i).isHighSurrogate() && i + 1 < fileName.size()) ? 2 : 1;
        const QByteArray ansi = text::ToAnsi(QStringView(fileName).sliced(i, width));
        // At most 255 bytes are kept, which always leaves a zero at the end: 127 two-byte
        // characters fill 254 bytes, and the next would make 256, so the walk stops.
        if (out.size() + ansi.size() > kZipNameSize - 1)
            break;
        out += ansi;
        i += width;
    }
    return out.leftJustified(kZipNameSize, '\0');
}

std::optional<std::vector<std::int64_t>> ReadChunkTable(QIODevice &container, qint64 containerSize,
                                                        const ZipTrailer &trailer)
{
    // room is where the trailer starts, and the table must end exactly there: a 40,304-byte
    // container with a 16-byte table needs TableOffset 40,000.
    const qint64 room = containerSize - kZipTrailerSize;
    if (room < 0 || trailer.FileSize < 0 || trailer.TableSize < 0 || trailer.TableSize % 8 != 0
        || trailer.TableSize > room || trailer.TableOffset != room - trailer.TableSize)
        return std::nullopt;
    if (!container.seek(trailer.TableOffset))
        return std::nullopt;
    const QByteArray table = container.read(trailer.TableSize);
    if (table.size() != trailer.TableSize)
        return std::nullopt;
    std::vector<std::int64_t> sizes;
    sizes.reserve(std::size_t(table.size() / 8));
    std::int64_t left = trailer.TableOffset;
    for (qsizetype at = 0; at < table.size(); at += 8) {
        const std::int64_t size = Get<std::int64_t>(table, at);
        // Each size is checked against what is left, so the running sum never passes TableOffset
        // and cannot overflow; together the sizes must then use it up exactly.
        if (size < 0 || size > left)
            return std::nullopt;
        left -= size;
        sizes.push_back(size);
    }
    if (left != 0)
        return std::nullopt;
    return sizes;
}

} // namespace support
