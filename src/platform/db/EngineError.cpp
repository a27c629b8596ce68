#include "platform/db/EngineError.h"

#include "platform/data/DataErrors.h"

#include "cipher/CodecApi.h"
#include "platform/text/AnsiCodePage.h"

#include <sqlite3.h>

namespace db {

const char *const ErrorPrefix = "[MIRDANE][DB][SQLite] ERROR: ";

void ThrowLayerError(const QString &message, int code)
{
    throw EDatabaseError(QString::fromLatin1(ErrorPrefix) + message, code);
}

void ThrowEngineError(sqlite3 *handle, int resultCode)
{
    const char *text = nullptr;
    int length = 0;
    int code = 0;
    if (handle && CodecGetLastError(handle, &text, &length, &code) && code != 0 && text) {
        ThrowLayerError(text::FromAnsi(QByteArrayView(text, length)), code);
    }
    const char *message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(resultCode);
    ThrowLayerError(QString::fromUtf8(message), handle ? sqlite3_extended_errcode(handle) : resultCode);
}

} // namespace db
