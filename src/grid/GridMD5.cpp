#include "grid/GridMD5.h"

#include <QFile>

TMD5Digest TMD5::MD5Buffer(const void *Buffer, std::uint32_t Count)
{
    if (Count == 0 || !Buffer)
        return MD5StringA({});
    return MD5StringA(QByteArrayView(static_cast<const char *>(Buffer), qsizetype(Count)));
}

TMD5Digest TMD5::MD5StringA(QByteArrayView Str)
{
    return text::Md5Bytes(Str);
}

TMD5Digest TMD5::MD5String(QStringView Str)
{
    return text::Md5AnsiText(Str);
}

TMD5Digest TMD5::MD5StringW(QStringView Str)
{
    return MD5String(Str);
}

TMD5Digest TMD5::MD5File(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EMD5Error(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()).toStdString());
    return MD5Stream(file);
}

TMD5Digest TMD5::MD5Stream(QIODevice &Stream)
{
    TMD5Digest digest{};
    QString error;
    if (!text::Md5Device(Stream, digest, error))
        throw EMD5Error(QStringLiteral("Read error: %1").arg(error).toStdString());
    return digest;
}

QString TMD5::MD5Buffer_(const void *Buffer, std::uint32_t Count)
{
    return text::Md5Text(MD5Buffer(Buffer, Count));
}

QString TMD5::MD5StringA_(QByteArrayView Str)
{
    return text::Md5Text(MD5StringA(Str));
}

QString TMD5::MD5String_(QStringView Str)
{
    return text::Md5Text(MD5String(Str));
}

QString TMD5::MD5StringW_(QStringView Str)
{
    return text::Md5Text(MD5StringW(Str));
}

QString TMD5::MD5File_(const QString &FileName)
{
    return text::Md5Text(MD5File(FileName));
}

QString TMD5::MD5Stream_(QIODevice &Stream)
{
    return text::Md5Text(MD5Stream(Stream));
}

QString GetMD5Text(const QString &text)
{
    return TMD5::MD5String_(text);
}
