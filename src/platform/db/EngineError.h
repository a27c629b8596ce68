#pragma once
// How the data-access layer reports a failure of the engine or of the page cipher: a short prefix of our
// own naming the layer, then the cipher's text with its number (1602, 1603, 1604) when the cipher holds
// an error, else the engine's own message with its code.

#include <QString>

struct sqlite3;

namespace db {

// "[MIRDANE][DB][SQLite] ERROR: "
extern const char *const ErrorPrefix;

// The error the connection holds now, as thrown by the layer.
[[noreturn]] void ThrowEngineError(sqlite3 *handle, int resultCode);
// An error of the layer itself, behind the same prefix.
[[noreturn]] void ThrowLayerError(const QString &message, int code = 0);

} // namespace db
