#pragma once
// The digest operations the support library and the grid both offer, under their names, over
// the one implementation of Md5.h. Error is what each raises for a file or device that cannot
// be read; it is built from the message.
#include "platform/text/Md5.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace text {

template <class Error>
struct Md5Operations
{
    static Md5Digest MD5Buffer(const void *Buffer, std::uint32_t Count)
    {
        if (Count == 0 || !Buffer)
            return MD5StringA({});
        return MD5StringA(QByteArrayView(static_cast<const char *>(Buffer), qsizetype(Count)));
    }
    static Md5Digest MD5StringA(QByteArrayView Str) { return Md5Bytes(Str); }
    static Md5Digest MD5String(QStringView Str) { return Md5AnsiText(Str); }
    // The wide and the plain string kind are one kind here: same bytes, same digest.
    static Md5Digest MD5StringW(QStringView Str) { return MD5String(Str); }
    static Md5Digest MD5File(const QString &FileName)
    {
        Md5Digest digest{};
        QString error;
        if (!Md5FileDigest(FileName, digest, error))
            throw Error(error);
        return digest;
    }
    // The whole device from position 0; its position is restored afterwards.
    static Md5Digest MD5Stream(QIODevice &Stream)
    {
        Md5Digest digest{};
        QString error;
        if (!Md5Device(Stream, digest, error))
            throw Error(QStringLiteral("Read error: %1").arg(error));
        return digest;
    }

    static QString MD5Buffer_(const void *Buffer, std::uint32_t Count) { return Md5Text(MD5Buffer(Buffer, Count)); }
    static QString MD5StringA_(QByteArrayView Str) { return Md5Text(MD5StringA(Str)); }
    static QString MD5String_(QStringView Str) { return Md5Text(MD5String(Str)); }
    static QString MD5StringW_(QStringView Str) { return Md5Text(MD5StringW(Str)); }
    static QString MD5File_(const QString &FileName) { return Md5Text(MD5File(FileName)); }
    static QString MD5Stream_(QIODevice &Stream) { return Md5Text(MD5Stream(Stream)); }

    static bool MD5Match(const Md5Digest &D1, const Md5Digest &D2) { return D1 == D2; }
    static QString MD5Text(const Md5Digest &D) { return Md5Text(D); }
};

} // namespace text
