#include "support/MSREGHelper.h"

QString TMSREGHelper::GetServiceFileName(const QString &aServiceName) const
{
    Q_UNUSED(aServiceName);
    return {};
}
