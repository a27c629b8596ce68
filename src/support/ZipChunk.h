#pragma once
// One chunk of the container: a complete zlib-format stream (window bits 15,
// memory level 8, default strategy), made and read on its own.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

namespace support {

// The container's level 0..3 as a zlib level (stored, fastest, default,
// best); any other value counts as 2.
int ZlibLevel(int zipLevel);

// `data` as one zlib stream; nothing on a compression error.
bool CompressChunk(QByteArrayView data, int zlibLevel, QByteArray &stream);

// Reads exactly `size` bytes of `in` as one zlib stream and writes what it
// inflates to `out`. Fails on a damaged or unfinished stream, on bytes left
// after its end, and before writing more than `room` bytes; `room` shrinks by
// what was written. Memory stays at a few buffers of one chunk whatever the sizes.
bool InflateChunk(QIODevice &in, qint64 size, QIODevice &out, qint64 &room);

} // namespace support
