#pragma once
// How the data-access layer reports a failure of the engine or of the page cipher. The engine's common
// errors (not a database, damaged, full, read-only, in use, I/O, cannot open, constraint) become a Chinese
// sentence that names the file or the fields, followed on its own line by the detail: a short prefix of our
// own naming the layer and the engine's text. Other engine errors show the prefix and the engine's text
// alone. The cipher's errors (1602, 1603, 1604) keep the cipher's own text and number.

#include <QString>

#include <exception>

struct sqlite3;

namespace db {

// "[MIRDANE][DB][SQLite] ERROR: "
extern const char *const ErrorPrefix;

// The message for an engine result code (extended codes too) of an operation on `file`.
QString EngineMessage(int resultCode, const QString &engineText, const QString &file);
// The message for a cipher error of an operation on `file`.
QString CodecMessage(int codecCode, const QString &codecText, const QString &file);

// The error the connection holds now, as thrown by the layer.
[[noreturn]] void ThrowEngineError(sqlite3 *handle, int resultCode);
// A check that read on past damage (`finding` is its first finding): the cipher's error of the page that
// did not decrypt when one failed, else the engine's message for a damaged file.
[[noreturn]] void ThrowDamage(sqlite3 *handle, const QString &finding);
// An error of the layer itself, behind the same prefix.
[[noreturn]] void ThrowLayerError(const QString &message, int code = 0);

// For an error that names a table or column missing from `file`: a Chinese sentence saying the file is
// not a package this program can use, the error's own message below it. Empty for any other error.
QString MissingPartMessage(const std::exception &error, const QString &file);

// True when the error says that another connection holds the file's lock beyond the busy time-out.
bool IsInUseError(const std::exception &error);
// True when the package is sound but its place is not: in use, read-only, or on a full disk. The member
// is told that, and nothing that would make the package itself look broken.
bool IsPlaceError(const std::exception &error);

} // namespace db
