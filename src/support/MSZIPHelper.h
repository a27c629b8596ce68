#pragma once
// The chunked zlib file container. Only its place in the support component
// stands so far; packing and unpacking come with the container itself.
#include <QString>

class TMSZIPHelper
{
public:
    TMSZIPHelper() = default;
    virtual ~TMSZIPHelper() = default;

    // The zlib library's version text.
    QString ZIPVER() const;
};
