#pragma once
// The grid's own digests: the same operations and results as the support library's MD5
// helper, over the one implementation both share, so the grid needs nothing of the support
// library. Text digests are 32 upper-case hexadecimal digits over the text's CP936 bytes.
#include "platform/text/Md5.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <stdexcept>

class QIODevice;

using TMD5Digest = std::array<std::uint8_t, 16>;

// A file that cannot be opened or read.
class EMD5Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TMD5
{
public:
    static TMD5Digest MD5Buffer(const void *Buffer, std::uint32_t Count);
    static TMD5Digest MD5StringA(QByteArrayView Str);
    static TMD5Digest MD5String(QStringView Str);
    static TMD5Digest MD5StringW(QStringView Str);
    static TMD5Digest MD5File(const QString &FileName);
    // The whole device from position 0; its position is restored afterwards.
    static TMD5Digest MD5Stream(QIODevice &Stream);

    static QString MD5Buffer_(const void *Buffer, std::uint32_t Count);
    static QString MD5StringA_(QByteArrayView Str);
    static QString MD5String_(QStringView Str);
    static QString MD5StringW_(QStringView Str);
    static QString MD5File_(const QString &FileName);
    static QString MD5Stream_(QIODevice &Stream);

    static bool MD5Match(const TMD5Digest &D1, const TMD5Digest &D2) { return D1 == D2; }
};

// The MD5 text of a text.
QString GetMD5Text(const QString &text);
