#pragma once
// MD5 digests (RFC 1321) and their text form of 32 upper-case hexadecimal digits. Text
// digests are taken over the string's CP936 bytes, so they match the names the Windows
// program built. The support library's digests and the grid's settings-file names share
// this one implementation.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

class QIODevice;

namespace text {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5Bytes(QByteArrayView bytes);
Md5Digest Md5AnsiText(QStringView text);
QString Md5Text(const Md5Digest &digest);
// The whole device from position 0; its position is restored afterwards. False on a read
// error, with the device's error text.
bool Md5Device(QIODevice &device, Md5Digest &digest, QString &error);
// The whole file; false when it cannot be opened or read, or is no regular file (a FIFO, a device, a
// folder: refused without waiting), with the message.
bool Md5FileDigest(const QString &fileName, Md5Digest &digest, QString &error);

} // namespace text
