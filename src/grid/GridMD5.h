#pragma once
// The grid's own digests: the same operations and results as the support library's MD5
// helper, over the one implementation both share, so the grid needs nothing of the support
// library. Text digests are 32 upper-case hexadecimal digits over the text's CP936 bytes.
#include "platform/text/Md5Operations.h"

#include <QString>

#include <stdexcept>

using TMD5Digest = text::Md5Digest;

// A file or device that cannot be read.
class EMD5Error : public std::runtime_error
{
public:
    explicit EMD5Error(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class TMD5 : public text::Md5Operations<EMD5Error>
{
};

// The MD5 text of a text.
QString GetMD5Text(const QString &text);
