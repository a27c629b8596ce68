#include "support/MSMD5Helper.h"

#include "platform/text/AnsiCodePage.h"
#include "support/SupportError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Files and streams go through one buffer of at most 4 MiB per call.
constexpr qint64 kChunk = 4 * 1024 * 1024;

TMD5Digest ToDigest(const QByteArray &result)
{
    TMD5Digest d{};
    std::memcpy(d.data(), result.constData(), d.size());
    return d;
}

} // namespace

TMD5Digest TMSMD5Helper::MD5Buffer(const void *Buffer, std::uint32_t Count)
{
    if (Count == 0 || !Buffer)
        return MD5StringA({});
    return MD5StringA(QByteArrayView(static_cast<const char *>(Buffer), qsizetype(Count)));
}

TMD5Digest TMSMD5Helper::MD5StringA(QByteArrayView Str)
{
    return ToDigest(QCryptographicHash::hash(Str, QCryptographicHash::Md5));
}

TMD5Digest TMSMD5Helper::MD5String(QStringView Str)
{
    return MD5StringA(text::ToAnsi(Str));
}

TMD5Digest TMSMD5Helper::MD5StringW(QStringView Str)
{
    // The wide and the plain string kind are one kind here: same bytes, same digest.
    return MD5String(Str);
}

TMD5Digest TMSMD5Helper::MD5File(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESupportError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    return MD5Stream(file);
}

TMD5Digest TMSMD5Helper::MD5Stream(QIODevice &Stream)
{
    const qint64 size = Stream.size();
    const qint64 oldPos = Stream.pos();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(qsizetype(std::min(std::max<qint64>(size, 0), kChunk)), Qt::Uninitialized);
    bool failed = false;
    if (size > 0 && Stream.seek(0)) {
        qint64 total = 0;
        while (total < size) {
            const qint64 got = Stream.read(buffer.data(), buffer.size());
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
    Stream.seek(oldPos);
    if (failed)
        throw ESupportError(QStringLiteral("Read error: %1").arg(Stream.errorString()));
    return ToDigest(hash.result());
}

QString TMSMD5Helper::MD5Buffer_(const void *Buffer, std::uint32_t Count)
{
    return MD5Text(MD5Buffer(Buffer, Count));
}

QString TMSMD5Helper::MD5StringA_(QByteArrayView Str)
{
    return MD5Text(MD5StringA(Str));
}

QString TMSMD5Helper::MD5String_(QStringView Str)
{
    return MD5Text(MD5String(Str));
}

QString TMSMD5Helper::MD5StringW_(QStringView Str)
{
    return MD5Text(MD5StringW(Str));
}

QString TMSMD5Helper::MD5File_(const QString &FileName)
{
    return MD5Text(MD5File(FileName));
}

QString TMSMD5Helper::MD5Stream_(QIODevice &Stream)
{
    return MD5Text(MD5Stream(Stream));
}

bool TMSMD5Helper::MD5Match(const TMD5Digest &D1, const TMD5Digest &D2)
{
    return D1 == D2;
}

QString TMSMD5Helper::MD5Text(const TMD5Digest &D)
{
    static const char kDigits[] = "0123456789ABCDEF";
    QString out(32, Qt::Uninitialized);
    for (size_t i = 0; i < D.size(); ++i) {
        out[qsizetype(2 * i)] = QLatin1Char(kDigits[D[i] >> 4]);
        out[qsizetype(2 * i + 1)] = QLatin1Char(kDigits[D[i] & 0x0F]);
    }
    return out;
}
