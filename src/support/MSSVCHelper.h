#pragma once
// One system service, named by ServiceName. Only the name stands so far.
#include <QString>

class TMSSVCHelper
{
public:
    TMSSVCHelper() = default;
    virtual ~TMSSVCHelper() = default;

    const QString &ServiceName() const { return FServiceName; }
    void SetServiceName(const QString &aName) { FServiceName = aName; }

private:
    QString FServiceName;
};
