#pragma once
// Machine-wide registry values (serial ports, automatic start, a service's
// program and description). Linux has no registry; until a stand-in for it
// exists every read answers empty, as for a key that is missing.
#include <QString>

class TMSREGHelper
{
public:
    TMSREGHelper() = default;
    virtual ~TMSREGHelper() = default;

    // The service's program path ("ImagePath"); empty when unknown.
    QString GetServiceFileName(const QString &aServiceName) const;
};
