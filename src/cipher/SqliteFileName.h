// A database file name as SQLite reads it when it opens or attaches a database: a plain path, or a URI
// ("file:...") with its query parameters, percent-decoded, with the rules SQLite applies to repeated and
// empty parameters, "%00", a fragment and an authority. Deciding from the name's text alone ("contains
// mode=memory") would misjudge names that SQLite reads otherwise.
#pragma once

#include <optional>
#include <string>

namespace cipher {

struct SqliteFileName
{
    // False when SQLite refuses the name (a bad authority, an unknown mode or cache value).
    bool valid = true;
    bool uri = false;
    std::string path;               // decoded; empty for a temporary database
    std::optional<std::string> vfs; // the last "vfs" parameter, as SQLite takes it
    bool memoryMode = false;        // the last "mode" parameter is "memory"

    // A database SQLite keeps in memory and never gives a file of its own.
    bool InMemory() const { return valid && (path == ":memory:" || memoryMode); }
    // A temporary database: kept in memory while the connection keeps temporary storage in memory.
    bool Temporary() const { return valid && path.empty() && !memoryMode; }
};

// The name as SQLite reads it; `uri` says whether SQLite takes "file:" names as URIs on the connection.
SqliteFileName ParseSqliteFileName(const std::string &name, bool uri = true);

} // namespace cipher
