#include "platform/text/Md5.h"

#include "platform/text/AnsiCodePage.h"
#include "platform/text/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace text {
namespace {

// Devices go through one buffer of at most 4 MiB per call.
constexpr qint64 kChunk = 4 * 1024 * 1024;

Md5Digest ToDigest(const QByteArray &result)
{
    Md5Digest d{};
    std::memcpy(d.data(), result.constData(), d.size());
    return d;
}

} // namespace

Md5Digest Md5Bytes(QByteArrayView bytes)
{
    return ToDigest(QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
}

Md5Digest Md5AnsiText(QStringView text)
{
    return Md5Bytes(ToAnsi(text));
}

QString Md5Text(const Md5Digest &digest)
{
    static const char kDigits[] = "0123456789ABCDEF";
    QString out(32, Qt::Uninitialized);
    for (size_t i = 0; i < digest.size(); ++i) {
        out[qsizetype(2 * i)] = QLatin1Char(kDigits[digest[i] >> 4]);
        out[qsizetype(2 * i + 1)] = QLatin1Char(kDigits[digest[i] & 0x0F]);
    }
    return out;
}

bool Md5Device(QIODevice &device, Md5Digest &digest, QString &error)
{
    const qint64 size = device.size();
    const qint64 oldPos = device.pos();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(qsizetype(std::min(std::max<qint64>(size, 0), kChunk)), Qt::Uninitialized);
    bool failed = false;
    if (size > 0 && device.seek(0)) {
        qint64 total = 0;
        while (total < size) {
            const qint64 got = device.read(buffer.data(), buffer.size());
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), qsizetype(got)));
            total += got;
        }
    } else if (size > 0) {
        failed = true;
    }
    device.seek(oldPos);
    if (failed) {
        error = device.errorString();
        return false;
    }
    digest = ToDigest(hash.result());
    return true;
}

bool Md5FileDigest(const QString &fileName, Md5Digest &digest, QString &error)
{
    // Only a regular file has an end to read to: a FIFO would wait for a writer, a device or a
    // folder has no size to digest. They are refused at once, as a file that cannot be opened.
    QFile file;
    QString reason;
    if (!OpenRegularFile(fileName, file, &reason)) {
        error = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason);
        return false;
    }
    if (Md5Device(file, digest, error))
        return true;
    error = QStringLiteral("Read error: %1").arg(error);
    return false;
}

} // namespace text
