#include "support/MSZIPHelper.h"

#include <zlib.h>

QString TMSZIPHelper::ZIPVER() const
{
    return QString::fromLatin1(zlibVersion());
}
