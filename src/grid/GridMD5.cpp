/*
 * Gives a text its MD5 text by handing it to the TMD5 string digest, the same digest the header's
 * TMD5 operations produce.
 */
#include "grid/GridMD5.h"

QString GetMD5Text(const QString &text)
{
    return TMD5::MD5String_(text);
}
