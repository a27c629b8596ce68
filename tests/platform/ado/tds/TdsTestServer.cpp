/*
 * Implements a test double of a TDS server on a loopback TCP port: an accept thread starts one
 * thread per connection, and each thread reads whole messages, answers pre-login itself, and
 * builds the replies to logins, batches and procedure calls from the onLogin, onBatch and onRpc
 * hooks. Reader and Writer do the little-endian field work, the free helpers turn an Answer into
 * reply tokens, and ReadTypeInfo, ReadValue and WriteValue let an output parameter go back in the
 * type it arrived with. Each login, batch and call is recorded under mutex_ before its hook runs,
 * and the accessors hand out copies. The destructor stops the accept loop first, then shuts down
 * the open connections and joins their threads.
 */
#include "TdsTestServer.h"

#include <QByteArray>
#include <QTimeZone>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tds {

namespace {

// Message types and tokens of the protocol (MS-TDS 2.2.3 and 2.2.7).
enum : quint8 {
    MsgBatch = 0x01,
    MsgRpc = 0x03,
    MsgReply = 0x04,
    MsgAttention = 0x06,
    MsgLogin7 = 0x10,
    MsgTransaction = 0x0E,
    MsgPreLogin = 0x12,
};
enum : quint8 {
    TokReturnStatus = 0x79,
    TokColMetadata = 0x81,
    TokError = 0xAA,
    TokLoginAck = 0xAD,
    TokReturnValue = 0xAC,
    TokRow = 0xD1,
    TokEnvChange = 0xE3,
    TokDone = 0xFD,
    TokDoneProc = 0xFE,
    TokDoneInProc = 0xFF,
};
// Status bits of a done token, combined with "|": a set followed by more tokens is DoneCount |
// DoneMore, 0x11, and DoneFinal alone is 0.
enum : quint16 { DoneFinal = 0x00, DoneMore = 0x01, DoneError = 0x02, DoneCount = 0x10, DoneAttn = 0x20 };

// Outgoing messages are cut into packets of at most this size, header included, and the login
// reply announces the same size.
constexpr int PacketSize = 4096;
const QByteArray Collation("\x09\x04\xD0\x00\x34", 5); // Latin1_General, case-insensitive

// Reads little-endian fields from a buffer it only refers to, so the buffer must outlive the
// Reader. A read that does not fit yields 0 or an empty array and leaves the position unchanged,
// so short input gives empty values instead of reading out of bounds.
class Reader
{
public:
    explicit Reader(const QByteArray &data, qsizetype pos = 0) : d_(data), p_(pos) {}
    bool AtEnd() const { return p_ >= d_.size(); }
    qsizetype Pos() const { return p_; }
    void Skip(qsizetype n) { p_ += n; }
    quint8 U8() { return Need(1) ? quint8(d_[p_++]) : 0; }
    // Low byte first: the bytes 0x34 0x12 give 0x1234, and the wider reads chain two narrower ones
    // the same way.
    quint16 U16()
    {
        quint16 v = U8();
        return quint16(v | (U8() << 8));
    }
    quint32 U32()
    {
        quint32 v = U16();
        return v | (quint32(U16()) << 16);
    }
    quint64 U64()
    {
        quint64 v = U32();
        return v | (quint64(U32()) << 32);
    }
    QByteArray Bytes(qsizetype n)
    {
        if (!Need(n))
            return {};
        QByteArray out = d_.mid(p_, n);
        p_ += n;
        return out;
    }
    // Reads that many UTF-16 code units, two bytes each; if too few bytes remain, the result is
    // empty.
    QString Ucs2(qsizetype chars)
    {
        const QByteArray b = Bytes(chars * 2);
        return QString(reinterpret_cast<const QChar *>(b.constData()), b.size() / 2);
    }

private:
    bool Need(qsizetype n) const { return p_ + n <= d_.size(); }
    const QByteArray &d_;
    qsizetype p_;
};

// Builds a byte stream in data by appending only, so a token whose length comes first is built in
// an inner Writer and its length taken from that.
class Writer
{
public:
    QByteArray data;
    void U8(quint8 v) { data.append(char(v)); }
    void U16(quint16 v)
    {
        U8(quint8(v));
        U8(quint8(v >> 8));
    }
    void U32(quint32 v)
    {
        U16(quint16(v));
        U16(quint16(v >> 16));
    }
    void U64(quint64 v)
    {
        U32(quint32(v));
        U32(quint32(v >> 32));
    }
    void Ucs2(const QString &s) { data.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); }
    // A one-byte character count, then the text; the count is cast to one byte.
    void BVarChar(const QString &s)
    {
        U8(quint8(s.size()));
        Ucs2(s);
    }
    void UsVarChar(const QString &s)
    {
        U16(quint16(s.size()));
        Ucs2(s);
    }
};

// Loops because recv may return fewer bytes than asked; a closed peer (0) or an error ends the
// read with false.
bool ReadFull(int fd, char *buffer, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::recv(fd, buffer, n, 0);
        if (got <= 0)
            return false;
        buffer += got;
        n -= size_t(got);
    }
    return true;
}

// One message, possibly over several packets.
bool ReadMessage(int fd, quint8 &type, QByteArray &payload)
{
    // Each packet has an 8-byte header: the type, a status whose bit 0 marks the last packet, and
    // a big-endian length that counts the header; the bodies are joined until the last packet, and
    // its type is the one kept.
    payload.clear();
    for (;;) {
        unsigned char header[8];
        if (!ReadFull(fd, reinterpret_cast<char *>(header), 8))
            return false;
        type = header[0];
        // Header bytes 0x10 0x00 give 4096, so 4088 body bytes follow.
        const int length = (header[2] << 8) | header[3];
        // A length below the header's own 8 bytes cannot be framed, so the connection is given up.
        if (length < 8)
            return false;
        QByteArray body(length - 8, '\0');
        if (!ReadFull(fd, body.data(), size_t(body.size())))
            return false;
        payload += body;
        if (header[1] & 0x01)
            return true;
    }
}

// Splits the payload into bodies of at most PacketSize - 8 = 4088 bytes: 5000 bytes go out as 4088
// and 912, with packet ids 1 and 2 and the last-packet flag only on the second. The do-while sends
// an empty payload as one header-only packet, and MSG_NOSIGNAL makes a closed peer a failed send
// rather than a signal.
bool SendMessage(int fd, quint8 type, const QByteArray &payload)
{
    qsizetype offset = 0;
    quint8 packetId = 1;
    do {
        const qsizetype chunk = std::min<qsizetype>(PacketSize - 8, payload.size() - offset);
        const bool last = offset + chunk >= payload.size();
        QByteArray packet;
        packet.append(char(type));
        packet.append(char(last ? 0x01 : 0x00));
        packet.append(char((chunk + 8) >> 8));
        packet.append(char((chunk + 8) & 0xFF));
        packet.append(char(0x00));
        packet.append(char(0x33)); // a process id of our choosing
        packet.append(char(packetId++));
        packet.append(char(0));
        packet += payload.mid(offset, chunk);
        const char *p = packet.constData();
        size_t left = size_t(packet.size());
        while (left > 0) {
            const ssize_t sent = ::send(fd, p, left, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            p += sent;
            left -= size_t(sent);
        }
        offset += chunk;
    } while (offset < payload.size());
    return true;
}

// The same layout serves TokDone, TokDoneProc and TokDoneInProc: token, status bits, command and a
// 64-bit row count.
void Done(Writer &w, quint8 token, quint16 status, quint64 count)
{
    w.U8(token);
    w.U16(status);
    w.U16(0xC1); // the current command: SELECT
    w.U64(count);
}

// The body is built first so that its 16-bit length can lead the token: number, state, severity,
// the message with a two-byte count, the server name, an empty procedure name, then the line
// number.
void Error(Writer &w, quint32 number, quint8 severity, const QString &message)
{
    Writer body;
    body.U32(number);
    body.U8(1); // state
    body.U8(severity);
    body.UsVarChar(message);
    body.BVarChar(QStringLiteral("TDSDOUBLE"));
    body.BVarChar(QString());
    body.U32(1); // line
    w.U8(TokError);
    w.U16(quint16(body.data.size()));
    w.data += body.data;
}

// Both values arrive already length-prefixed by BVarChar or BVarByte, so the token's length is the
// type byte plus both as given.
void EnvChange(Writer &w, quint8 type, const QByteArray &newValue, const QByteArray &oldValue)
{
    w.U8(TokEnvChange);
    w.U16(quint16(1 + newValue.size() + oldValue.size()));
    w.U8(type);
    w.data += newValue;
    w.data += oldValue;
}

QByteArray BVarChar(const QString &s)
{
    Writer w;
    w.BVarChar(s);
    return w.data;
}

// One length byte, then the bytes; an empty array gives the single byte 0.
QByteArray BVarByte(const QByteArray &b)
{
    return QByteArray(1, char(b.size())) + b;
}

// Days since 1900-01-01 and 1/300 seconds since midnight.
void DateTimeValue(Writer &w, const QDateTime &dt)
{
    // 07:08:09 is 25,689,000 ms, and (25,689,000 × 300 + 500) / 1000 = 7,706,700 ticks; the +500
    // rounds to the nearest tick instead of truncating, and days before 1900 go out as a negative
    // 32-bit count.
    const qint64 days = QDate(1900, 1, 1).daysTo(dt.date());
    const qint64 ms = dt.time().msecsSinceStartOfDay();
    w.U32(quint32(qint32(days)));
    w.U32(quint32((ms * 300 + 500) / 1000));
}

// Writes the type id and length of a column's TYPE_INFO. NVarChar's length is in bytes after
// clamping to 1..4000 characters, so a size of 20 becomes 40, and the collation follows;
// VarBinary's length is clamped to 1..8000 bytes.
void TypeInfo(Writer &w, const Column &c)
{
    switch (c.type) {
    case ColumnType::Int: w.U8(0x26), w.U8(4); break;
    case ColumnType::BigInt: w.U8(0x26), w.U8(8); break;
    case ColumnType::Float: w.U8(0x6D), w.U8(8); break;
    case ColumnType::Bit: w.U8(0x68), w.U8(1); break;
    case ColumnType::DateTime: w.U8(0x6F), w.U8(8); break;
    case ColumnType::NVarChar:
        w.U8(0xE7);
        w.U16(quint16(std::clamp(c.size, 1, 4000) * 2));
        w.data += Collation;
        break;
    case ColumnType::VarBinary:
        w.U8(0xA5);
        w.U16(quint16(std::clamp(c.size, 1, 8000)));
        break;
    }
}

void ColumnValue(Writer &w, ColumnType type, const QVariant &v)
{
    // An invalid and a null QVariant both count as NULL; fixed-width types send NULL as a zero
    // length byte, and the two variable types as length 0xFFFF.
    const bool null = !v.isValid() || v.isNull();
    switch (type) {
    case ColumnType::Int:
        if (null)
            return w.U8(0);
        w.U8(4);
        // Only the low 32 bits of the value are sent for Int.
        return w.U32(quint32(qint32(v.toLongLong())));
    case ColumnType::BigInt:
        if (null)
            return w.U8(0);
        w.U8(8);
        return w.U64(quint64(v.toLongLong()));
    case ColumnType::Float: {
        if (null)
            return w.U8(0);
        w.U8(8);
        const double d = v.toDouble();
        quint64 bits;
        // The double's bit pattern is copied into an integer so that it goes out in the same
        // little-endian order as the other fields.
        std::memcpy(&bits, &d, 8);
        return w.U64(bits);
    }
    case ColumnType::Bit:
        if (null)
            return w.U8(0);
        w.U8(1);
        return w.U8(v.toBool() ? 1 : 0);
    case ColumnType::DateTime:
        if (null)
            return w.U8(0);
        w.U8(8);
        return DateTimeValue(w, v.toDateTime());
    case ColumnType::NVarChar: {
        if (null)
            return w.U16(0xFFFF);
        const QString s = v.toString();
        // The length is in bytes, two per UTF-16 code unit.
        w.U16(quint16(s.size() * 2));
        return w.Ucs2(s);
    }
    case ColumnType::VarBinary: {
        if (null)
            return w.U16(0xFFFF);
        const QByteArray b = v.toByteArray();
        w.U16(quint16(b.size()));
        w.data += b;
        return;
    }
    }
}

// Each set becomes column metadata, its rows, and a done token carrying its row count. Every done
// but the last has DoneMore, and moreAfter keeps the last one open too when the caller writes more
// tokens after it: two sets with moreAfter false end with 0x11 and then 0x10.
void Sets(Writer &w, const std::vector<ResultSet> &sets, quint8 doneToken, bool moreAfter)
{
    for (size_t i = 0; i < sets.size(); ++i) {
        const ResultSet &set = sets[i];
        w.U8(TokColMetadata);
        w.U16(quint16(set.columns.size()));
        for (const Column &c : set.columns) {
            w.U32(0);      // user type
            w.U16(0x0001); // nullable
            TypeInfo(w, c);
            w.BVarChar(c.name);
        }
        for (const auto &row : set.rows) {
            w.U8(TokRow);
            // A row shorter than its columns is padded with NULLs; values beyond the columns are
            // not sent.
            for (size_t k = 0; k < set.columns.size(); ++k)
                ColumnValue(w, set.columns[k].type, k < row.size() ? row[k] : QVariant());
        }
        const bool last = i + 1 == sets.size() && !moreAfter;
        Done(w, doneToken, quint16(DoneCount | (last ? 0 : DoneMore)), quint64(set.rows.size()));
    }
}

// One parameter's type as sent, kept whole so that an output value goes back in the same type.
struct ParamType
{
    quint8 id = 0;
    int maxLength = 0;
    int scale = 0;
    QByteArray raw; // the TYPE_INFO bytes
};

// Keeps the length and scale that ReadValue and WriteValue need, by type id: a one-byte length; a
// length, a dropped byte, then the scale; a scale alone; a 16-bit length; a 16-bit length followed
// by five collation bytes; or a 32-bit length with or without those five bytes.
ParamType ReadTypeInfo(Reader &r)
{
    ParamType t;
    t.id = r.U8();
    switch (t.id) {
    case 0x26:
    case 0x6D:
    case 0x68:
    case 0x6F:
    case 0x6E:
    case 0x24: t.maxLength = r.U8(); break;
    case 0x6A:
    case 0x6C: t.maxLength = r.U8(), r.U8(), t.scale = r.U8(); break;
    case 0x29:
    case 0x2A:
    case 0x2B: t.scale = r.U8(); break;
    case 0xA5:
    case 0xAD: t.maxLength = r.U16(); break;
    case 0xA7:
    case 0xAF:
    case 0xE7:
    case 0xEF: t.maxLength = r.U16(), r.Skip(5); break;
    case 0x23:
    case 0x63: t.maxLength = int(r.U32()), r.Skip(5); break;
    case 0x22: t.maxLength = int(r.U32()); break;
    default: break; // fixed-length types and DATEN carry nothing more
    }
    return t; // raw is filled by the caller, which holds the buffer
}

// The ticks count 10^-scale seconds since midnight, and the loops bring them to milliseconds: at
// scale 7, 1,234,567 ticks become 123 ms, and at scale 1, 5 ticks become 500 ms. Days count from
// 0001-01-01.
QDateTime FromDateTime2(quint64 ticks, int scale, quint32 days)
{
    qint64 ms = qint64(ticks);
    for (int i = scale; i > 3; --i)
        ms /= 10;
    for (int i = scale; i < 3; ++i)
        ms *= 10;
    return QDateTime(QDate(1, 1, 1).addDays(days), QTime(0, 0).addMSecs(int(ms)));
}

// Reads one parameter value after its TYPE_INFO: fixed-width ids read just their bytes, nullable
// ones start with a length where 0 means NULL, and strings and binaries use a 16-bit length with
// 0xFFFF for NULL, or chunks when maxLength is 0xFFFF. An id not listed gives an invalid QVariant
// and reads nothing.
QVariant ReadValue(Reader &r, const ParamType &t)
{
    switch (t.id) {
    case 0x30: return qlonglong(r.U8());
    case 0x32: return r.U8() != 0;
    case 0x34: return qlonglong(qint16(r.U16()));
    case 0x38: return qlonglong(qint32(r.U32()));
    case 0x7F: return qlonglong(r.U64());
    // The width the client declared decides the read: 4 bytes are read as a signed 32-bit value
    // and 8 bytes as 64-bit, and a length of 0 means NULL.
    case 0x26: {
        const int len = r.U8();
        if (len == 1)
            return qlonglong(r.U8());
        if (len == 2)
            return qlonglong(qint16(r.U16()));
        if (len == 4)
            return qlonglong(qint32(r.U32()));
        if (len == 8)
            return qlonglong(r.U64());
        return {};
    }
    // The length byte is read first, and 0 means NULL; otherwise the value byte follows.
    case 0x68: return r.U8() == 0 ? QVariant() : QVariant(r.U8() != 0);
    case 0x6D: {
        const int len = r.U8();
        if (len == 8) {
            const quint64 bits = r.U64();
            double d;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        if (len == 4) {
            const quint32 bits = r.U32();
            float f;
            std::memcpy(&f, &bits, 4);
            return double(f);
        }
        return {};
    }
    case 0x6F: {
        const int len = r.U8();
        if (len != 8) {
            r.Skip(len);
            return {};
        }
        const qint32 days = qint32(r.U32());
        const quint32 ticks = r.U32();
        // This is the inverse of DateTimeValue: 7,706,700 ticks × 1000 / 300 = 25,689,000 ms,
        // which is 07:08:09 again.
        return QDateTime(QDate(1900, 1, 1).addDays(days), QTime(0, 0).addMSecs(int(qint64(ticks) * 1000 / 300)));
    }
    case 0x2A: {
        const int len = r.U8();
        if (len == 0)
            return {};
        // The last three bytes hold the day count and the rest the time, so a length of 8 leaves
        // five time bytes.
        const int timeBytes = len - 3;
        quint64 ticks = 0;
        for (int i = 0; i < timeBytes; ++i)
            ticks |= quint64(r.U8()) << (8 * i);
        const quint32 days = r.U8() | (r.U8() << 8) | (r.U8() << 16);
        return FromDateTime2(ticks, t.scale, days);
    }
    case 0x6A:
    case 0x6C: {
        const int len = r.U8();
        if (len == 0)
            return {};
        // A sign byte, 1 for positive, then a little-endian magnitude over len - 1 bytes, divided
        // by 10^scale: the bytes 0x39 0x30 0x00 0x00 give 12,345, which is 123.45 at scale 2.
        const bool positive = r.U8() == 1;
        double v = 0, f = 1;
        for (int i = 0; i < len - 1; ++i, f *= 256)
            v += r.U8() * f;
        for (int i = 0; i < t.scale; ++i)
            v /= 10;
        return positive ? v : -v;
    }
    case 0xA5:
    case 0xAD:
    case 0xA7:
    case 0xAF:
    case 0xE7:
    case 0xEF: {
        QByteArray bytes;
        // With maxLength 0xFFFF the value comes as a 64-bit total, all ones for NULL, then chunks
        // each led by a 32-bit length, until a zero length.
        if (t.maxLength == 0xFFFF) { // a value in chunks
            const quint64 total = r.U64();
            if (total == ~quint64(0))
                return {};
            for (quint32 n = r.U32(); n != 0; n = r.U32())
                bytes += r.Bytes(n);
        } else {
            const quint16 len = r.U16();
            if (len == 0xFFFF)
                return {};
            bytes = r.Bytes(len);
        }
        // 0xE7 and 0xEF are read as UTF-16 text, 0xA7 and 0xAF as Latin-1 text, and the binary ids
        // stay as bytes.
        if (t.id == 0xE7 || t.id == 0xEF)
            return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        if (t.id == 0xA7 || t.id == 0xAF)
            return QString::fromLatin1(bytes);
        return bytes;
    }
    case 0x23:
    case 0x63:
    case 0x22: {
        // A 32-bit length, with all ones for NULL.
        const quint32 len = r.U32();
        if (len == 0xFFFFFFFF)
            return {};
        const QByteArray bytes = r.Bytes(len);
        if (t.id == 0x63)
            return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        return t.id == 0x23 ? QVariant(QString::fromLatin1(bytes)) : QVariant(bytes);
    }
    default: return {};
    }
}

// An output value in the type the parameter came with.
void WriteValue(Writer &w, const ParamType &t, const QVariant &v)
{
    const bool null = !v.isValid() || v.isNull();
    switch (t.id) {
    case 0x26:
        if (null)
            return w.U8(0);
        // Answers in the width the client declared, 8, 2 or 1 bytes, with 4 for any other length:
        // the output 42 in a 4-byte parameter goes out as 04 2A 00 00 00.
        w.U8(quint8(t.maxLength));
        if (t.maxLength == 8)
            return w.U64(quint64(v.toLongLong()));
        if (t.maxLength == 2)
            return w.U16(quint16(v.toLongLong()));
        if (t.maxLength == 1)
            return w.U8(quint8(v.toLongLong()));
        return w.U32(quint32(qint32(v.toLongLong())));
    case 0x68: return ColumnValue(w, ColumnType::Bit, v);
    case 0x6D: return ColumnValue(w, ColumnType::Float, v);
    case 0x6F: return ColumnValue(w, ColumnType::DateTime, v);
    case 0xE7:
    case 0xEF:
        // A parameter declared with maxLength 0xFFFF is answered in the chunked form ReadValue
        // accepts: the total, one chunk holding the whole text, then a zero terminator. An empty
        // string sends only the total of 0 and the terminator, and NULL only an all-ones total.
        if (t.maxLength == 0xFFFF) {
            if (null)
                return w.U64(~quint64(0));
            const QString s = v.toString();
            w.U64(quint64(s.size() * 2));
            if (!s.isEmpty()) {
                w.U32(quint32(s.size() * 2));
                w.Ucs2(s);
            }
            return w.U32(0);
        }
        return ColumnValue(w, ColumnType::NVarChar, v);
    case 0xA5:
    case 0xAD: return ColumnValue(w, ColumnType::VarBinary, v);
    case 0xA7:
    case 0xAF: {
        if (null)
            return w.U16(0xFFFF);
        const QByteArray b = v.toString().toLatin1();
        w.U16(quint16(b.size()));
        w.data += b;
        return;
    }
    default: w.U8(0); return; // a type this double does not answer in: NULL of one-byte length
    }
}

// Builds the pre-login answer as a table of 5-byte entries (token, big-endian offset, big-endian
// length) closed by 0xFF, followed by each option's data in order. Offsets count from the
// payload's start, so with five options the data begins at 5 × 5 + 1 = 26, the first option's six
// bytes fill 26..31, and the next starts at 32.
QByteArray PreLoginReply()
{
    struct Option
    {
        quint8 token;
        QByteArray data;
    };
    const Option options[] = {
        {0x00, QByteArray("\x0A\x32\x06\x40\x00\x00", 6)}, // version 10.50.1600
        {0x01, QByteArray(1, '\x02')},                     // encryption not supported
        {0x02, QByteArray(1, '\x00')},                     // instance: fine
        {0x03, QByteArray()},                              // thread id: none
        {0x04, QByteArray(1, '\x00')},                     // MARS off
    };
    const int count = int(std::size(options));
    QByteArray head, body;
    int offset = count * 5 + 1;
    for (const Option &o : options) {
        head.append(char(o.token));
        head.append(char(offset >> 8)).append(char(offset & 0xFF));
        head.append(char(o.data.size() >> 8)).append(char(o.data.size() & 0xFF));
        body += o.data;
        offset += int(o.data.size());
    }
    head.append(char(0xFF));
    return head + body;
}

// After a 4-byte length comes the TDS version; each text field is found through a 16-bit offset
// and a 16-bit character count stored at a fixed place, from 36 for the host name to 68 for the
// database.
Login ParseLogin(const QByteArray &p)
{
    Reader r(p);
    Login login;
    // The offset counts from the start of the payload, and Reader's bounds make a field pointing
    // outside it an empty string.
    auto text = [&](int at) {
        Reader f(p, at);
        const quint16 offset = f.U16();
        const quint16 chars = f.U16();
        Reader s(p, offset);
        return s.Ucs2(chars);
    };
    r.Skip(4);
    login.tdsVersion = r.U32();
    login.hostName = text(36);
    login.userName = text(40);
    {
        Reader f(p, 44);
        const quint16 offset = f.U16();
        const quint16 chars = f.U16();
        // The password arrives scrambled: each byte is XORed with 0xA5 and its two four-bit halves
        // swapped to get the UTF-16 bytes back; mid cuts a field that runs past the end short.
        QByteArray bytes = p.mid(offset, chars * 2);
        for (char &c : bytes) {
            quint8 b = quint8(c) ^ 0xA5;
            c = char(quint8((b << 4) | (b >> 4)));
        }
        login.password = QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    }
    login.appName = text(48);
    login.serverName = text(52);
    login.language = text(64);
    login.database = text(68);
    return login;
}

// A refusal makes the whole reply error 18456 at severity 14 and a done with the error bit, with
// no acknowledgement, so the client reports the hook's text as the login failure. Otherwise the
// reply reports the database (master when none was asked for), the collation, the acknowledgement
// with server name and version, and the packet size.
QByteArray LoginReply(const Login &login, const QString &refusal)
{
    Writer w;
    if (!refusal.isEmpty()) {
        Error(w, 18456, 14, refusal);
        Done(w, TokDone, DoneError, 0);
        return w.data;
    }
    const QString database = login.database.isEmpty() ? QStringLiteral("master") : login.database;
    EnvChange(w, 1, BVarChar(database), BVarChar(QStringLiteral("master")));
    EnvChange(w, 7, BVarByte(Collation), BVarByte(QByteArray()));
    Writer ack;
    ack.U8(1);                                     // T-SQL
    ack.data += QByteArray("\x74\x00\x00\x04", 4); // 7.4
    ack.BVarChar(QStringLiteral("Microsoft SQL Server"));
    ack.data += QByteArray("\x0A\x32\x06\x40", 4); // 10.50.1600
    w.U8(TokLoginAck);
    w.U16(quint16(ack.data.size()));
    w.data += ack.data;
    EnvChange(w, 4, BVarChar(QString::number(PacketSize)), BVarChar(QString::number(PacketSize)));
    Done(w, TokDone, DoneFinal, 0);
    return w.data;
}

// A batch or call starts with its headers (TDS 7.2 and later): their total length comes first.
qsizetype SkipAllHeaders(const QByteArray &p)
{
    Reader r(p);
    const quint32 total = r.U32();
    // Returns where the statement or call begins, so a total of 22 puts the text at byte 22; a
    // total below 4 or beyond the payload is taken as no headers and gives 0.
    return total >= 4 && qsizetype(total) <= p.size() ? qsizetype(total) : 0;
}

// With an error, the sets go first, each left open, then the error and a done with the error bit.
// With a rowCount of 0 or more, the sets are followed by a done carrying that count. Otherwise the
// last set's done is final, or a bare final done is written when there are no sets, so the reply
// still ends with a done.
QByteArray BatchReply(const Answer &a)
{
    Writer w;
    if (a.error) {
        Sets(w, a.sets, TokDone, true);
        Error(w, 50000, 16, *a.error);
        Done(w, TokDone, DoneError, 0);
        return w.data;
    }
    const bool countAfter = a.rowCount >= 0;
    Sets(w, a.sets, TokDone, countAfter);
    if (countAfter)
        Done(w, TokDone, DoneCount, quint64(a.rowCount));
    else if (a.sets.empty())
        Done(w, TokDone, DoneFinal, 0);
    return w.data;
}

} // namespace

// port_ is known before the accept thread starts, so the port can be read as soon as the
// constructor returns; the backlog holds up to 8 pending connections.
TestServer::TestServer(Mode mode) : mode_(mode)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindLoopback(listenFd_);
    ::listen(listenFd_, 8);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The accept thread is joined first so that no new connection is added, then each open socket is
// shut down so that a Serve thread blocked in recv returns. The thread list is swapped out under
// the lock and joined outside it, because each Serve thread takes mutex_ as it finishes and would
// wait forever on a lock held here.
TestServer::~TestServer()
{
    stopping_ = true;
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
        threads.swap(connections_);
    }
    for (std::thread &t : threads)
        t.join();
}

// Polls in 50 ms steps so that stopping_ is checked that often; each accepted socket and its Serve
// thread are added under one lock, so the destructor sees both or neither.
void TestServer::AcceptLoop()
{
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestServer::Serve(int fd)
{
    // In this mode nothing is ever answered: the thread only waits, peeking without consuming,
    // until the peer closes or the server stops, so the client runs into its own login timeout.
    if (mode_ == Mode::SilentAfterAccept) {
        char b;
        while (!stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::recv(fd, &b, 1, MSG_PEEK) <= 0)
                break;
        }
    } else {
        quint8 type = 0;
        QByteArray payload;
        // Answers one message at a time until the peer closes, a message cannot be framed, a reply
        // cannot be sent, or the server stops; each reply goes out as MsgReply.
        while (!stopping_ && ReadMessage(fd, type, payload)) {
            QByteArray reply;
            if (type == MsgPreLogin) {
                reply = PreLoginReply();
            } else if (type == MsgLogin7) {
                const Login login = ParseLogin(payload);
                {
                    std::lock_guard lock(mutex_);
                    logins_.push_back(login);
                }
                // With no hook, or an empty text from it, the login is accepted.
                reply = LoginReply(login, onLogin ? onLogin(login) : QString());
            } else if (type == MsgBatch) {
                const qsizetype start = SkipAllHeaders(payload);
                // The rest of the payload after the headers is the statement as UTF-16; an odd
                // trailing byte is dropped by the division.
                const QString sql(reinterpret_cast<const QChar *>(payload.constData() + start),
                                  (payload.size() - start) / 2);
                {
                    std::lock_guard lock(mutex_);
                    batches_.push_back(sql);
                }
                // With no hook, the empty Answer gives a bare final done.
                reply = BatchReply(onBatch ? onBatch(sql) : Answer());
            } else if (type == MsgRpc) {
                Reader r(payload, SkipAllHeaders(payload));
                RpcCall call;
                // The name is a character count followed by UTF-16 text, or 0xFFFF followed by a
                // numeric procedure id, which is recorded as "#" and the id.
                const quint16 nameLength = r.U16();
                if (nameLength == 0xFFFF)
                    call.procName = QStringLiteral("#%1").arg(r.U16());
                else
                    call.procName = r.Ucs2(nameLength);
                r.U16(); // option flags
                std::vector<ParamType> types;
                while (!r.AtEnd()) {
                    Param p;
                    // Each parameter is a one-byte name length, the name, status flags whose bit 0
                    // marks an output, the TYPE_INFO and the value; raw keeps the TYPE_INFO bytes
                    // as sent, for the return-value token.
                    p.name = r.Ucs2(r.U8());
                    p.output = (r.U8() & 0x01) != 0;
                    const qsizetype typeStart = r.Pos();
                    ParamType t = ReadTypeInfo(r);
                    t.raw = payload.mid(typeStart, r.Pos() - typeStart);
                    p.typeId = t.id;
                    p.value = ReadValue(r, t);
                    call.params.push_back(p);
                    types.push_back(t);
                    if (!r.AtEnd() && (quint8(payload[r.Pos()]) == 0x80 || quint8(payload[r.Pos()]) == 0xFF))
                        break; // a second call in the same message is not answered by this double
                }
                {
                    std::lock_guard lock(mutex_);
                    calls_.push_back(call);
                }
                const Answer a = onRpc ? onRpc(call) : Answer();
                Writer w;
                if (a.error) {
                    Error(w, 50000, 16, *a.error);
                    Done(w, TokDoneProc, DoneError, 0);
                } else {
                    // The sets are closed with TokDoneInProc and left open, since the return
                    // status, the return values and the final TokDoneProc follow.
                    Sets(w, a.sets, TokDoneInProc, true);
                    w.U8(TokReturnStatus);
                    w.U32(quint32(a.returnStatus));
                    size_t next = 0;
                    // Only output parameters get a return value, filled from a.outputs in their
                    // order: if positions 2 and 3 are the outputs, outputs[0] goes to 2 and
                    // outputs[1] to 3, and a missing entry becomes NULL.
                    for (size_t i = 0; i < call.params.size(); ++i) {
                        if (!call.params[i].output)
                            continue;
                        w.U8(TokReturnValue);
                        w.U16(quint16(i)); // the parameter's position in the call, from 0
                        w.BVarChar(call.params[i].name);
                        // A status byte, then the user type and nullable flags laid out as in
                        // column metadata, then the type as the client sent it.
                        w.U8(0x01);
                        w.U32(0);
                        w.U16(0x0001);
                        w.data += types[i].raw;
                        WriteValue(w, types[i], next < a.outputs.size() ? a.outputs[next] : QVariant());
                        ++next;
                    }
                    Done(w, TokDoneProc, DoneFinal, 0);
                }
                reply = w.data;
            } else if (type == MsgAttention) {
                Writer w;
                // An attention is acknowledged with a done carrying the attention bit.
                Done(w, TokDone, DoneAttn, 0);
                reply = w.data;
            } else {
                Writer w;
                // Any other message type, a transaction request among them, gets a plain final
                // done.
                Done(w, TokDone, DoneFinal, 0);
                reply = w.data;
            }
            if (!SendMessage(fd, MsgReply, reply))
                break;
        }
    }
    std::lock_guard lock(mutex_);
    // The descriptor is removed and closed under the same lock the destructor holds while shutting
    // sockets down, so the destructor never shuts down a number already closed here.
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

// Binding to port 0 lets the system choose a free port, and getsockname reads back which one,
// returned in host order.
int BindLoopback(int fd)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Binds to learn a free port number, then closes the socket, so a connection to that port is
// refused unless something else takes it in the meantime.
int ClosedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int port = BindLoopback(fd);
    ::close(fd);
    return port;
}

std::vector<Login> TestServer::Logins() const
{
    // Returns a copy under the lock, since Serve threads append while a test reads.
    std::lock_guard lock(mutex_);
    return logins_;
}

std::vector<QString> TestServer::Batches() const
{
    std::lock_guard lock(mutex_);
    return batches_;
}

std::vector<RpcCall> TestServer::Calls() const
{
    // A copy under the same lock, for the same reason as Logins.
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace tds
