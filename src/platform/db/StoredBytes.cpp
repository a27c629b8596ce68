/*
 * Compares the main database files of two connections byte for byte beneath the cipher shim,
 * reading chunks through each file's own methods. StoredFile finds the underlying file of "main",
 * and Size reads its length. A missing file, a failed size or read, a length mismatch or an empty
 * file all count as different.
 */
#include "platform/db/StoredBytes.h"

#include "cipher/CodecVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace db {

namespace {

// The file below the cipher's shim; nullptr when there is none.
sqlite3_file *StoredFile(sqlite3 *handle)
{
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(handle, "main", notOurs);
    // Both the shim and a real file with methods are required; a connection not opened through the
    // cipher layer yields nullptr.
    return file && file->real && file->real->pMethods ? file->real : nullptr;
}

bool Size(sqlite3_file *file, sqlite3_int64 &size)
{
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK && size >= 0;
}

} // namespace

bool SameStoredBytes(sqlite3 *a, sqlite3 *b)
{
    sqlite3_file *first = StoredFile(a);
    sqlite3_file *second = StoredFile(b);
    sqlite3_int64 size = 0, otherSize = 0;
    if (!first || !second || !Size(first, size) || !Size(second, otherSize) || size != otherSize || size == 0)
        return false;
    constexpr sqlite3_int64 kChunk = 1 << 16;
    std::vector<char> left(kChunk), right(kChunk);
    for (sqlite3_int64 at = 0; at < size; at += kChunk) {
        // The last chunk is shorter: for a 100000-byte file, the second read is 34464 bytes.
        const int amount = int(std::min(kChunk, size - at));
        if (first->pMethods->xRead(first, left.data(), amount, at) != SQLITE_OK
            || second->pMethods->xRead(second, right.data(), amount, at) != SQLITE_OK
            || !std::equal(left.begin(), left.begin() + amount, right.begin()))
            return false;
    }
    return true;
}

} // namespace db
