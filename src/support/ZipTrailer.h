#pragma once
// The layout of the chunked zlib container: compressed chunks back to back,
// a table of their sizes (signed 64-bit, little-endian) and a 288-byte
// trailer at the very end that says where the table is and how large the
// original file was.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace support {

constexpr std::uint32_t kZipMagic = 0x71FB04CB;
constexpr std::int32_t kZipVersion = 287;
constexpr qint64 kZipTrailerSize = 288;
constexpr qint64 kZipChunkSize = 61440;
constexpr qsizetype kZipNameSize = 256;

struct ZipTrailer
{
    std::uint32_t Magic = 0xFFFFFFFF;
    std::int32_t Version = -1;
    std::int64_t FileSize = -1;
    QByteArray FileName = QByteArray(kZipNameSize, '\0');
    std::int64_t TableOffset = -1;
    std::int64_t TableSize = -1;

    bool Marked() const { return Magic == kZipMagic && Version == kZipVersion; }
};

// The 288 bytes as they are stored.
QByteArray TrailerBytes(const ZipTrailer &trailer);
ZipTrailer TrailerFromBytes(QByteArrayView bytes);

// The last 288 bytes of the file, unchecked. Nothing when the file is
// missing, unreadable or shorter than a trailer (a container of an empty
// file is the trailer alone).
std::optional<ZipTrailer> ReadTrailer(const QString &file);

// The name field: the ANSI bytes of `fileName`, cut after the last whole
// character that fits in 255 bytes, zero-padded to 256.
QByteArray TrailerFileName(const QString &fileName);

// The chunk sizes of an open container of `containerSize` bytes, once they
// agree with the trailer and the file: whole 8-byte entries, none negative,
// summing to TableOffset, the table ending where the trailer begins.
// Nothing when they do not, or when the table cannot be read.
std::optional<std::vector<std::int64_t>> ReadChunkTable(QIODevice &container, qint64 containerSize,
                                                        const ZipTrailer &trailer);

} // namespace support
