#pragma once
// MD5 digests (RFC 1321) of buffers, strings, files and streams. The text form
// is 32 upper-case hexadecimal digits; text digests are taken over the
// string's CP936 bytes, so they match the names the Windows program built.
// Stateless: every call has its own digest state, on any thread. A file that
// cannot be read raises ESupportError, and so, at once, does a FIFO, a device
// or a folder given as a file.
#include "platform/text/Md5Operations.h"
#include "support/SupportError.h"

using TMD5Digest = text::Md5Digest;

class TMSMD5Helper : public text::Md5Operations<ESupportError>
{
public:
    TMSMD5Helper() = default;
    virtual ~TMSMD5Helper() = default;
};
