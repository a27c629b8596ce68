#pragma once
// MD5 digests (RFC 1321) of buffers, strings, files and streams. The text form
// is 32 upper-case hexadecimal digits; text digests are taken over the
// string's CP936 bytes, so they match the names the Windows program built.
// Stateless: every call has its own digest state, on any thread.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

class QIODevice;

using TMD5Digest = std::array<std::uint8_t, 16>;

class TMSMD5Helper
{
public:
    TMSMD5Helper() = default;
    virtual ~TMSMD5Helper() = default;

    static TMD5Digest MD5Buffer(const void *Buffer, std::uint32_t Count);
    static TMD5Digest MD5StringA(QByteArrayView Str);
    static TMD5Digest MD5String(QStringView Str);
    static TMD5Digest MD5StringW(QStringView Str);
    // Raises ESupportError when the file cannot be opened or read.
    static TMD5Digest MD5File(const QString &FileName);
    // The whole device from position 0; its position is restored afterwards.
    // Raises ESupportError on a read error (after restoring the position).
    static TMD5Digest MD5Stream(QIODevice &Stream);

    static QString MD5Buffer_(const void *Buffer, std::uint32_t Count);
    static QString MD5StringA_(QByteArrayView Str);
    static QString MD5String_(QStringView Str);
    static QString MD5StringW_(QStringView Str);
    static QString MD5File_(const QString &FileName);
    static QString MD5Stream_(QIODevice &Stream);

    static bool MD5Match(const TMD5Digest &D1, const TMD5Digest &D2);
    static QString MD5Text(const TMD5Digest &D);
};
