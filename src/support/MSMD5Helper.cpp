#include "support/MSMD5Helper.h"

#include "platform/text/Md5.h"
#include "support/SupportError.h"

#include <QFile>
#include <QIODevice>

TMD5Digest TMSMD5Helper::MD5Buffer(const void *Buffer, std::uint32_t Count)
{
    if (Count == 0 || !Buffer)
        return MD5StringA({});
    return MD5StringA(QByteArrayView(static_cast<const char *>(Buffer), qsizetype(Count)));
}

TMD5Digest TMSMD5Helper::MD5StringA(QByteArrayView Str)
{
    return text::Md5Bytes(Str);
}

TMD5Digest TMSMD5Helper::MD5String(QStringView Str)
{
    return text::Md5AnsiText(Str);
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
    TMD5Digest digest{};
    QString error;
    if (!text::Md5Device(Stream, digest, error))
        throw ESupportError(QStringLiteral("Read error: %1").arg(error));
    return digest;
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
    return text::Md5Text(D);
}
