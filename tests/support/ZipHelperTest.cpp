/*
 * Tests the packer's container format against an independent reader. Parse walks a container from
 * its last 288 bytes: per-chunk deflate streams, then a table of little-endian 64-bit chunk sizes,
 * then the trailer. Build assembles such containers by hand so tests can feed the unpacker damaged
 * input, and Deflate and InflateAlone work on single zlib streams. The tests cover round trips
 * across sizes and levels, recognition by trailer, rejection of damage, and the rule that a failed
 * pack or unpack leaves no new output and keeps an existing one. They also cover self-targets,
 * source deletion, temporary names, and how file names are cut to fit the trailer.
 */
#include "platform/text/AnsiCodePage.h"
#include "support/MSZIPHelper.h"
#include "support/ZipChunk.h"
#include "support/ZipTrailer.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

namespace {

// Source bytes per chunk; a file of n bytes gives (n + 61439) / 61440 chunks.
constexpr qint64 kChunk = 61440;

// The container as this test reads it, independently of the code under test.
struct Parsed
{
    quint32 magic = 0;
    qint32 version = 0;
    // The source length recorded in the trailer, not the container length.
    qint64 fileSize = 0;
    QByteArray name;
    // Byte offset of the size table from the start of the container; for a well-formed file this
    // equals the sum of the chunk sizes.
    qint64 tableOffset = 0;
    qint64 tableSize = 0;
    QList<qint64> table;
    // Chunk i is cut from the front of the container at the sum of the earlier table entries,
    // independently of tableOffset.
    QList<QByteArray> chunks;
};

// The trailer is 4 + 4 + 8 + 256 + 8 + 8 = 288 bytes: magic, version, file size, name, table
// offset and table size, in that order.
Parsed Parse(const QByteArray &container)
{
    Parsed p;
    QDataStream in(container.right(288));
    in.setByteOrder(QDataStream::LittleEndian);
    in >> p.magic >> p.version >> p.fileSize;
    p.name.resize(256);
    in.readRawData(p.name.data(), 256);
    in >> p.tableOffset >> p.tableSize;
    // Only tableSize / 8 whole entries are read; a remainder of 1 to 7 bytes is ignored.
    QDataStream table(container.mid(p.tableOffset, p.tableSize));
    table.setByteOrder(QDataStream::LittleEndian);
    qint64 at = 0;
    for (qint64 i = 0; i < p.tableSize / 8; ++i) {
        qint64 size = 0;
        table >> size;
        p.table << size;
        p.chunks << container.mid(at, size);
        at += size;
    }
    return p;
}

// Eight bytes, least significant first, as both the table entries and the trailer fields are
// stored.
QByteArray LE64(qint64 v)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << v;
    return out;
}

// A container put together by hand from raw chunk streams.
QByteArray Build(const QList<QByteArray> &chunks, qint64 fileSize)
{
    QByteArray body;
    QByteArray table;
    for (const QByteArray &c : chunks) {
        body += c;
        table += LE64(c.size());
    }
    QByteArray trailer;
    QDataStream s(&trailer, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // The constants are the ones Parse and the tests expect, so anything Build makes passes the
    // magic and version checks.
    s << quint32(0x71FB04CB) << qint32(287) << fileSize;
    // The name field is left all zeros.
    s.writeRawData(QByteArray(256, '\0').constData(), 256);
    // The table starts right after the chunks, so its offset is the body length.
    s << qint64(body.size()) << qint64(table.size());
    return body + table + trailer;
}

// compress writes a zlib stream at the default level. compressBound is the worst-case size, and
// the buffer is then shrunk to what was written.
QByteArray Deflate(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
             uLong(data.size()));
    out.resize(qsizetype(size));
    return out;
}

// Inflates one chunk on its own; empty when it is not one whole stream of `expected` bytes.
QByteArray InflateAlone(const QByteArray &chunk, qint64 expected)
{
    // The buffer is exactly `expected` bytes, so a stream that inflates further fails with a
    // buffer error, and a shorter one leaves size below expected. Either way the marker text comes
    // back, and it never equals a source part.
    QByteArray out(qsizetype(expected), '\0');
    uLongf size = uLongf(expected);
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                              reinterpret_cast<const Bytef *>(chunk.constData()), uLong(chunk.size()));
    return (rc == Z_OK && qint64(size) == expected) ? out : QByteArray("<not one stream>");
}

// Text-like runs mixed with noise: every level gives a different stream.
QByteArray Source(qint64 size)
{
    // Seeded by the size, so Source(n) gives the same bytes on every call; later tests compare
    // against a fresh Source(n) instead of keeping a copy.
    std::mt19937 rng{static_cast<unsigned>(size)};
    QByteArray out;
    out.reserve(size);
    while (out.size() < size) {
        // About one step in three appends one to five copies of a UTF-8 phrase; the other steps
        // append a single random byte. The truncate cuts off whatever the last step overshot.
        if (rng() % 3 == 0)
            out += QByteArray("会员单位经济参数 row ").repeated(int(rng() % 5 + 1));
        else
            out += char(rng() & 0xFF);
    }
    out.truncate(size);
    return out;
}

class ZipHelperTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    QString Path(const QString &name) const { return tmp.path() + u'/' + name; }

    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Checks the whole buffer was written, so a short write cannot pass as a smaller source.
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Hidden files are included, so a leftover temporary file also shows up in the name-sorted
    // list.
    QStringList Files() const { return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    TMSZIPHelper zip;
    QTemporaryDir tmp;
};

TEST_F(ZipHelperTest, RoundTripsEverySizeAtEveryLevel)
{
    // The sizes give 0, 1, 1, 1, 2 and 4 chunks; 3 * 61440 + 7 = 184327 needs a fourth chunk for
    // its last 7 bytes.
    const qint64 sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 7};
    // zlib writes its level class into the stream header: 0 for stored and fastest, 2 default, 3 best.
    const struct
    {
        int level;
        int headerLevel;
    } levels[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {7, 2}};
    for (const qint64 size : sizes) {
        const QByteArray source = Source(size);
        Write(Path("数据.bin"), source);
        for (const auto &l : levels) {
            SCOPED_TRACE(testing::Message() << "size " << size << " level " << l.level);
            // Starting at 12345 catches a DOZIP that succeeds without setting the saved byte
            // count.
            std::int64_t saved = 12345;
            ASSERT_TRUE(zip.DOZIP(Path("数据.bin"), Path("packed.mz"), saved, l.level, false));
            const QByteArray container = Read(Path("packed.mz"));
            // Saved is the source size minus the container size. At level 0 nothing is compressed,
            // and the zlib framing plus table and 288-byte trailer make it negative.
            EXPECT_EQ(saved, size - container.size());
            if (l.level == 0) {
                EXPECT_LT(saved, 0);
            }

            const Parsed p = Parse(container);
            EXPECT_EQ(p.magic, 0x71FB04CBu);
            EXPECT_EQ(p.version, 287);
            EXPECT_EQ(p.fileSize, size);
            // Only the file name, not its folder, is stored, in the ANSI code page and padded with
            // zeros to 256 bytes.
            EXPECT_EQ(p.name, text::ToAnsi(u"数据.bin").leftJustified(256, '\0'));
            const qint64 chunkCount = (size + kChunk - 1) / kChunk;
            ASSERT_EQ(p.table.size(), chunkCount);
            EXPECT_EQ(p.tableSize, 8 * chunkCount);
            qint64 sum = 0;
            for (qint64 c : p.table)
                sum += c;
            // The chunks are packed back to back from offset 0, so the table begins where their
            // sizes add up to.
            EXPECT_EQ(p.tableOffset, sum);
            // Chunks, table and trailer account for every byte; nothing sits between them or after
            // them.
            EXPECT_EQ(container.size(), sum + p.tableSize + 288);
            for (qsizetype i = 0; i < p.chunks.size(); ++i) {
                const QByteArray &chunk = p.chunks[i];
                ASSERT_GE(chunk.size(), 2);
                // The first byte of every chunk is a zlib header.
                EXPECT_EQ(quint8(chunk[0]), 0x78); // deflate, 32 KiB window
                // The top two bits of the second header byte hold the level class that zlib
                // records.
                EXPECT_EQ(quint8(chunk[1]) >> 6, l.headerLevel);
                const QByteArray part = source.mid(i * kChunk, kChunk);
                // Each chunk must inflate on its own to exactly its part of the source. No
                // dictionary or state carries over between chunks, and the last part may be
                // shorter than 61440.
                EXPECT_EQ(InflateAlone(chunk, part.size()), part) << "chunk " << i;
            }

            EXPECT_TRUE(zip.ISZIP(Path("packed.mz")));
            ASSERT_TRUE(zip.UNZIP(Path("packed.mz"), Path("unpacked.bin"), false));
            EXPECT_EQ(Read(Path("unpacked.bin")), source);
        }
    }
}

// An empty source gives no chunks and an empty table, so the container is just the trailer and
// saved is 0 - 288.
TEST_F(ZipHelperTest, EmptySourceGivesATrailerOnlyContainerThatReadsBackEmpty)
{
    Write(Path("empty"), {});
    std::int64_t saved = 0;
    ASSERT_TRUE(zip.DOZIP(Path("empty"), Path("empty.mz"), saved, 2, false));
    const QByteArray container = Read(Path("empty.mz"));
    ASSERT_EQ(container.size(), 288);
    EXPECT_EQ(saved, -288);
    const Parsed p = Parse(container);
    EXPECT_EQ(p.tableOffset, 0);
    EXPECT_EQ(p.tableSize, 0);
    EXPECT_EQ(p.fileSize, 0);

    EXPECT_TRUE(zip.ISZIP(Path("empty.mz")));
    Write(Path("out"), "old");
    // Unpacking replaces "old" with an empty file rather than leaving it unchanged.
    ASSERT_TRUE(zip.UNZIP(Path("empty.mz"), Path("out"), false));
    EXPECT_EQ(Read(Path("out")), QByteArray());

    // Being a container, it is not packed again.
    saved = 0;
    EXPECT_FALSE(zip.DOZIP(Path("empty.mz"), Path("again.mz"), saved, 2, false));
    EXPECT_EQ(saved, -1);
    EXPECT_FALSE(QFile::exists(Path("again.mz")));
}

TEST_F(ZipHelperTest, RecognisesOnlyFilesEndingInTheMarkedTrailer)
{
    // One byte short of a trailer, so there is nothing to read a magic from.
    Write(Path("short"), QByteArray(287, '\0'));
    Write(Path("plain"), Source(5000));
    QByteArray wrongVersion = Build({Deflate("abc")}, 3);
    // Offset 4 of the trailer is the low byte of the version field.
    wrongVersion[wrongVersion.size() - 288 + 4] = char(30);
    Write(Path("version"), wrongVersion);
    // Magic and version right, table wrong: still recognised, not unpacked.
    QByteArray badTable = Build({Deflate("abc")}, 3);
    // size - 289 is the last byte of the table, the top byte of the only entry, so that entry
    // becomes a huge size.
    badTable[badTable.size() - 289] = char(99);
    Write(Path("table"), badTable);

    EXPECT_FALSE(zip.ISZIP(Path("missing")));
    EXPECT_FALSE(zip.ISZIP(tmp.path()));
    EXPECT_FALSE(zip.ISZIP(Path("short")));
    EXPECT_FALSE(zip.ISZIP(Path("plain")));
    EXPECT_FALSE(zip.ISZIP(Path("version")));
    EXPECT_TRUE(zip.ISZIP(Path("table")));
    // Neither the bad table nor the wrong version may create the output file.
    EXPECT_FALSE(zip.UNZIP(Path("table"), Path("out"), false));
    EXPECT_FALSE(zip.UNZIP(Path("version"), Path("out"), false));
    EXPECT_FALSE(QFile::exists(Path("out")));
}

// Packs one 4-chunk source at level 2 for every test, so each damage case starts from a fresh,
// valid copy.
class DamagedContainerTest : public ZipHelperTest
{
protected:
    void SetUp() override
    {
        ZipHelperTest::SetUp();
        source = Source(3 * kChunk + 7);
        Write(Path("source"), source);
        std::int64_t saved = 0;
        ASSERT_TRUE(zip.DOZIP(Path("source"), Path("good.mz"), saved, 2, false));
        good = Read(Path("good.mz"));
        parsed = Parse(good);
        ASSERT_EQ(parsed.table.size(), 4);
    }

    // Offset of the first trailer byte within `good`.
    qsizetype TrailerAt() const { return good.size() - 288; }

    QByteArray source;
    QByteArray good;
    Parsed parsed;
};

TEST_F(DamagedContainerTest, GivesFalseLeavesNoOutputAndKeepsAnExistingOne)
{
    const qsizetype table = parsed.tableOffset;
    // `entry` overwrites table entry i. `field` overwrites a trailer field at its offset: 8 is
    // FileSize, 272 is TableOffset and 280 is TableSize.
    const auto entry = [table](QByteArray &c, int i, qint64 v) { c.replace(table + 8 * i, 8, LE64(v)); };
    const auto field = [](QByteArray &c, int offset, qint64 v) { c.replace(c.size() - 288 + offset, 8, LE64(v)); };
    const QList<qint64> t = parsed.table;
    // Most cases break one rule while keeping the others. "negative entry" writes t0+t1+5 and -5,
    // which still add up to t0+t1, so only the sign of the entry exposes it. "chunk boundary
    // moved" likewise keeps the total and only misplaces where chunks 0 and 1 meet.
    const struct
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"flipped chunk byte", [&](QByteArray &c) { c[t[0] + t[1] / 2] = char(c[t[0] + t[1] / 2] ^ 0x5A); }},
        {"flipped checksum byte", [&](QByteArray &c) { c[t[0] - 1] = char(c[t[0] - 1] ^ 0x01); }},
        {"table sum too large", [&](QByteArray &c) { entry(c, 0, t[0] + 1); }},
        {"table sum too small", [&](QByteArray &c) { entry(c, 3, t[3] - 1); }},
        {"chunk boundary moved", [&](QByteArray &c) { entry(c, 0, t[0] + 1), entry(c, 1, t[1] - 1); }},
        {"negative entry", [&](QByteArray &c) { entry(c, 0, t[0] + t[1] + 5), entry(c, 1, -5); }},
        {"TableSize not a multiple of 8",
         [&](QByteArray &c) {
             // Four zero bytes between the table and the trailer keep every offset consistent, but
             // the table size becomes 36, which is not a multiple of 8.
             c.insert(c.size() - 288, QByteArray(4, '\0'));
             field(c, 280, parsed.tableSize + 4);
         }},
        {"TableSize counting a chunk as table",
         [&](QByteArray &c) {
             // Moving TableOffset back by the last chunk's size and growing TableSize by the same
             // amount keeps the layout adding up, but reads chunk 3 as table entries.
             field(c, 272, parsed.tableOffset - t[3]);
             field(c, 280, parsed.tableSize + t[3]);
         }},
        {"TableOffset off by 8", [&](QByteArray &c) { field(c, 272, parsed.tableOffset + 8); }},
        {"negative TableOffset", [&](QByteArray &c) { field(c, 272, -8); }},
        {"huge TableSize", [&](QByteArray &c) { field(c, 280, 0x7FFFFFFFFFFFFFF8); }},
        {"negative TableSize", [&](QByteArray &c) { field(c, 280, -8); }},
        {"FileSize one larger", [&](QByteArray &c) { field(c, 8, source.size() + 1); }},
        {"FileSize one smaller", [&](QByteArray &c) { field(c, 8, source.size() - 1); }},
        {"negative FileSize", [&](QByteArray &c) { field(c, 8, -1); }},
        {"file cut short", [&](QByteArray &c) { c.remove(0, 1); }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray damaged = good;
        k.damage(damaged);
        Write(Path("damaged.mz"), damaged);
        // deleteSource is true here, so the check below also proves that a failed unpack keeps the
        // container.
        EXPECT_FALSE(zip.UNZIP(Path("damaged.mz"), Path("new.out"), true));
        EXPECT_FALSE(QFile::exists(Path("new.out")));
        Write(Path("old.out"), "keep me");
        EXPECT_FALSE(zip.UNZIP(Path("damaged.mz"), Path("old.out"), true));
        EXPECT_EQ(Read(Path("old.out")), "keep me");
        EXPECT_EQ(Read(Path("damaged.mz")), damaged); // a failed unpack keeps its container
        // No temporary file may be left behind after a failure.
        EXPECT_EQ(Files(), (QStringList{"damaged.mz", "good.mz", "old.out", "source"}));
    }
}

TEST_F(ZipHelperTest, AChunkInflatingPastTheRecordedSizeIsRefused)
{
    // Four MiB of zeros deflate to a few KiB, while Build records only 61440 bytes for the file.
    const QByteArray bomb = Deflate(QByteArray(4 * 1024 * 1024, '\0'));
    Write(Path("bomb.mz"), Build({bomb}, kChunk));
    Write(Path("old.out"), "keep me");
    EXPECT_FALSE(zip.UNZIP(Path("bomb.mz"), Path("old.out"), false));
    EXPECT_EQ(Read(Path("old.out")), "keep me");

    // The chunk reader stops before it writes past the room it is given.
    QBuffer in;
    in.setData(bomb);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Room starts at 100000; the reader may write no more than that, even though the stream holds
    // 4 MiB.
    qint64 room = 100000;
    EXPECT_FALSE(support::InflateChunk(in, bomb.size(), out, room));
    EXPECT_LE(out.data().size(), 100000);
}

TEST_F(ZipHelperTest, ChunkReaderWantsOneWholeStreamFillingItsBytes)
{
    const QByteArray stream = Deflate(Source(200000));
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"whole stream", stream, true},
        {"stream cut short", stream.left(stream.size() - 1), false},
        {"bytes after the stream", stream + "x", false},
        {"no bytes", QByteArray(), false},
        {"raw deflate without zlib header", stream.mid(2), false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QBuffer in;
        in.setData(k.bytes);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // On success, room is reduced by the bytes written, so 200000 bytes of output leave 0.
        qint64 room = 200000;
        EXPECT_EQ(support::InflateChunk(in, k.bytes.size(), out, room), k.ok);
        if (k.ok) {
            EXPECT_EQ(out.data(), Source(200000));
            EXPECT_EQ(room, 0);
        }
    }
}

TEST_F(ZipHelperTest, PackingFailuresLeaveNoContainerAndKeepAnExistingOne)
{
    Write(Path("source"), Source(1000));
    std::int64_t saved = 0;
    ASSERT_TRUE(zip.DOZIP(Path("source"), Path("packed.mz"), saved, 2, false));
    Write(Path("old.mz"), "keep me");

    saved = 0;
    // A missing source sets saved to -1 and creates nothing.
    EXPECT_FALSE(zip.DOZIP(Path("missing"), Path("new.mz"), saved, 2, true));
    EXPECT_EQ(saved, -1);
    // A container given as the source is refused, and even with deleteSource true it stays in
    // place.
    EXPECT_FALSE(zip.DOZIP(Path("packed.mz"), Path("new.mz"), saved, 2, true));
    EXPECT_EQ(Read(Path("packed.mz")).size(), QFile(Path("packed.mz")).size()); // still there
    EXPECT_FALSE(zip.DOZIP(Path("source"), Path("no/such/folder/new.mz"), saved, 2, true));
    EXPECT_EQ(saved, -1);
    EXPECT_FALSE(QFile::exists(Path("new.mz")));
    // A source that fails while it is read leaves the old container as it was.
    EXPECT_FALSE(zip.DOZIP(QStringLiteral("/proc/self/mem"), Path("old.mz"), saved, 2, false));
    EXPECT_EQ(saved, -1);
    EXPECT_EQ(Read(Path("old.mz")), "keep me");
    EXPECT_TRUE(QFile::exists(Path("source")));
    // Only the files written above remain; neither new.mz nor a temporary file was left.
    EXPECT_EQ(Files(), (QStringList{"old.mz", "packed.mz", "source"}));
}

TEST_F(ZipHelperTest, PackingOrUnpackingAFileOntoItselfIsRefused)
{
    const QByteArray data = Source(70000);
    Write(Path("self"), data);
    ASSERT_TRUE(QFile::link(Path("self"), Path("link")));
    std::int64_t saved = 0;
    // The same file reached by its plain path, through "./" and through a symbolic link are all
    // refused, with saved set to -1 and the data unchanged.
    for (const QString &target : {Path("self"), tmp.path() + "/./self", Path("link")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(zip.DOZIP(Path("self"), target, saved, 2, true));
        EXPECT_EQ(saved, -1);
        EXPECT_EQ(Read(Path("self")), data);
    }
    ASSERT_TRUE(zip.DOZIP(Path("self"), Path("self.mz"), saved, 2, false));
    const QByteArray container = Read(Path("self.mz"));
    ASSERT_TRUE(QFile::link(Path("self.mz"), Path("mzlink")));
    for (const QString &target :
         {Path("self.mz"), tmp.path() + "/../" + QDir(tmp.path()).dirName() + "/self.mz", Path("mzlink")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(zip.UNZIP(Path("self.mz"), target, true));
        EXPECT_EQ(Read(Path("self.mz")), container);
    }
}

TEST_F(ZipHelperTest, SourceIsDeletedOnlyAfterSuccess)
{
    Write(Path("source"), Source(100));
    std::int64_t saved = 0;
    ASSERT_TRUE(zip.DOZIP(Path("source"), Path("packed.mz"), saved, 2, true));
    EXPECT_FALSE(QFile::exists(Path("source")));

    // A failed unpack keeps the container even though deleteSource is true; only the successful
    // unpack below removes it.
    EXPECT_FALSE(zip.UNZIP(Path("packed.mz"), Path("no/folder/out"), true));
    EXPECT_TRUE(QFile::exists(Path("packed.mz")));
    ASSERT_TRUE(zip.UNZIP(Path("packed.mz"), Path("out"), true));
    EXPECT_FALSE(QFile::exists(Path("packed.mz")));
    EXPECT_EQ(Read(Path("out")), Source(100));
}

TEST_F(ZipHelperTest, TemporaryNamesAreGivenBeforeTheWorkStarts)
{
    const QByteArray data = Source(kChunk + 1);
    Write(Path("source"), data);
    QString packed;
    // DOZIPEX picks an output name under the system temporary folder and reports it through
    // `packed`.
    ASSERT_TRUE(zip.DOZIPEX(Path("source"), packed, 3, false));
    EXPECT_TRUE(packed.startsWith(QDir::tempPath()));
    EXPECT_TRUE(zip.ISZIP(packed));
    QString unpacked;
    ASSERT_TRUE(zip.UNZIPEX(packed, unpacked, true));
    EXPECT_NE(unpacked, packed);
    EXPECT_FALSE(QFile::exists(packed));
    EXPECT_EQ(Read(unpacked), data);
    QFile::remove(unpacked);

    QString failed;
    // A failed call still reports the name it chose, but no file by that name may remain.
    EXPECT_FALSE(zip.UNZIPEX(Path("source"), failed, false));
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_FALSE(QFile::exists(failed));
    failed.clear();
    EXPECT_FALSE(zip.DOZIPEX(Path("missing"), failed, 2, false));
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_FALSE(QFile::exists(failed));
}

// The name field is 256 bytes and its last byte is always zero, so at most 255 bytes of name fit,
// and a character that would cross that limit is dropped whole. With 'a' + 127 two-byte characters
// + 'b', the 'b' would end at byte 256, so it goes and 255 bytes stay.
TEST(ZipTrailerName, CutsAfterTheLastWholeCharacterThatFits)
{
    const struct
    {
        QString name;
        QByteArray stored;
    } cases[] = {
        {QStringLiteral("data.bin"), "data.bin"},
        {QStringLiteral("报表.db"), text::ToAnsi(u"报表.db")},
        {QString(255, u'a'), QByteArray(255, 'a')},
        {QString(300, u'a'), QByteArray(255, 'a')},
        // 128 two-byte characters: the 128th would end at byte 256, so 127 stay.
        {QString(128, QChar(0x4E2D)), text::ToAnsi(QString(127, QChar(0x4E2D)))},
        {u'a' + QString(127, QChar(0x4E2D)) + u'b', "a" + text::ToAnsi(QString(127, QChar(0x4E2D)))},
        {QString(), QByteArray()},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name.left(20).toStdString());
        const QByteArray field = support::TrailerFileName(k.name);
        ASSERT_EQ(field.size(), 256);
        EXPECT_EQ(field, k.stored.leftJustified(256, '\0'));
        EXPECT_EQ(field[255], '\0');
    }
}

} // namespace
