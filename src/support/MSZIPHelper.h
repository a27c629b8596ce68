#pragma once
// Packs one file into a container of independently zlib-compressed chunks of
// 61,440 source bytes, with a table of chunk sizes and a 288-byte trailer, and
// unpacks such a container. Failures answer False and never leave a partial
// output behind: the output is written under a temporary name in its folder
// and takes the target's place only when complete, so a failed call also
// leaves an existing target as it was.
#include <QString>

#include <cstdint>

// 0 stored, 1 fastest, 2 zlib's default, 3 best; any other value counts as 2.
using TFileZipLevel = int;

class TMSZIPHelper
{
public:
    TMSZIPHelper() = default;
    virtual ~TMSZIPHelper() = default;

    // Packs SFile into ZFile; ZSize becomes the bytes saved (negative when the
    // container is larger), or -1 on failure. A source that is itself a
    // container, or that is ZFile, is refused.
    bool DOZIP(const QString &SFile, const QString &ZFile, std::int64_t &ZSize, TFileZipLevel ZLevel,
               bool DelSource) const;
    // Packs into a new temporary file, whose name ZFile receives before packing starts.
    bool DOZIPEX(const QString &SFile, QString &ZFile, TFileZipLevel ZLevel, bool DelSource) const;
    // The file ends in a trailer with the container's marks.
    bool ISZIP(const QString &aFile) const;
    // Unpacks ZFile into SFile once its chunk table agrees with the file and
    // the trailer, never writing past the recorded size.
    bool UNZIP(const QString &ZFile, const QString &SFile, bool DelSource) const;
    // Unpacks into a new temporary file, whose name SFile receives before unpacking starts.
    bool UNZIPEX(const QString &ZFile, QString &SFile, bool DelSource) const;
    // The zlib library's version text.
    QString ZIPVER() const;
};
