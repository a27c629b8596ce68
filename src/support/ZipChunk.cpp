/*
 * Turns one source chunk into a complete zlib stream and back. Each call makes a fresh deflate or
 * inflate state, so no chunk depends on another. The state sits in a small guard that ends it only
 * if it was set up. Inflation uses input and output buffers of kZipChunkSize bytes and charges
 * each output byte against the caller's budget.
 */
#include "support/ZipChunk.h"

#include "support/ZipTrailer.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace support {
namespace {

constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

struct InflateStream
{
    z_stream z{};
    // z is declared before ready, so it is already zeroed when inflateInit2 reads it;
    // DeflateStream keeps the same order for its constructor.
    bool ready = inflateInit2(&z, kWindowBits) == Z_OK;
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&z);
    }
};

struct DeflateStream
{
    explicit DeflateStream(int level)
        : ready(deflateInit2(&z, level, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK)
    {
    }
    ~DeflateStream()
    {
        if (ready)
            deflateEnd(&z);
    }
    z_stream z{};
    bool ready;
};

} // namespace

int ZlibLevel(int zipLevel)
{
    switch (zipLevel) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 9;
    // Level 2 and any unknown value map to zlib's default: 3 gives 9, and 7 gives
    // Z_DEFAULT_COMPRESSION.
    default: return Z_DEFAULT_COMPRESSION;
    }
}

bool CompressChunk(QByteArrayView data, int zlibLevel, QByteArray &stream)
{
    DeflateStream s(zlibLevel);
    if (!s.ready)
        return false;
    // deflateBound is the most output this input can need, so a single Z_FINISH call must end the
    // stream, and anything short of Z_STREAM_END fails.
    stream.resize(qsizetype(deflateBound(&s.z, uLong(data.size()))));
    s.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    s.z.avail_in = uInt(data.size());
    s.z.next_out = reinterpret_cast<Bytef *>(stream.data());
    s.z.avail_out = uInt(stream.size());
    if (deflate(&s.z, Z_FINISH) != Z_STREAM_END)
        return false;
    stream.resize(qsizetype(s.z.total_out));
    return true;
}

bool InflateChunk(QIODevice &in, qint64 size, QIODevice &out, qint64 &room)
{
    InflateStream s;
    if (!s.ready || size < 0)
        return false;
    std::vector<char> input(static_cast<std::size_t>(kZipChunkSize));
    std::vector<char> output(static_cast<std::size_t>(kZipChunkSize));
    qint64 left = size;
    int ret = Z_OK;
    bool outputFull = false; // inflate may hold more output for the input it has
    while (ret != Z_STREAM_END) {
        // While the last call filled the output buffer, inflate may still hold output for input it
        // has already taken, so no new input is read until that output drains.
        if (s.z.avail_in == 0 && !outputFull) {
            if (left == 0)
                return false; // the stream stops short of its end
            const qint64 got = in.read(input.data(), std::min<qint64>(left, kZipChunkSize));
            if (got <= 0)
                return false;
            left -= got;
            s.z.next_in = reinterpret_cast<Bytef *>(input.data());
            s.z.avail_in = uInt(got);
        }
        s.z.next_out = reinterpret_cast<Bytef *>(output.data());
        s.z.avail_out = uInt(output.size());
        ret = inflate(&s.z, Z_NO_FLUSH);
        // Z_BUF_ERROR means only that no progress was possible this round; the loop goes on with
        // more input or a fresh buffer.
        if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
            return false;
        outputFull = s.z.avail_out == 0;
        const qint64 made = qint64(output.size()) - s.z.avail_out;
        // The budget is checked before writing, so no byte beyond room reaches out.
        if (made > room)
            return false;
        if (made > 0 && out.write(output.data(), made) != made)
            return false;
        room -= made;
    }
    // Bytes left in the buffer or in size after the stream's end mean the chunk holds more than
    // one stream.
    return s.z.avail_in == 0 && left == 0;
}

} // namespace support
