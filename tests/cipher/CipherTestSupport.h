// Shared helpers of the cipher tests: a temporary folder, connections through the codec's VFS, and a few
// one-line queries.
#pragma once

#include "cipher/CodecApi.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace ciphertest {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string File(const std::string &name) const { return (path_ / name).string(); }
    const std::filesystem::path &Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct CloseDb
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// Opens path through the codec's VFS (created when missing) and keys it when password is given.
Db OpenPackage(const std::string &path, const char *password, int *keyResult = nullptr);
// The same through SQLite's default VFS, for files that must stay plain.
Db OpenPlain(const std::string &path);

// Runs sql; the SQLite result code.
int Exec(sqlite3 *db, const std::string &sql);
// The first column of the first row as text, or "<error N>" when the statement fails.
std::string Scalar(sqlite3 *db, const std::string &sql);

// The codec's error of the main database: code 0 and empty text when none.
struct CodecError
{
    int code = 0;
    std::string text;
};
CodecError LastCodecError(sqlite3 *db);

// n bytes of a fixed pseudo-random sequence: the same for the same seed.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed);

std::vector<std::uint8_t> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);

// A table of rows whose content can be checked: "Fill" writes `rows` rows, "Digest" summarises them.
void FillSampleRows(sqlite3 *db, int rows);
std::string SampleDigest(sqlite3 *db);

// A key (with its mode prefix) and a page size: a row of the tables of cases that run in every mode.
struct KeyAndPageSize
{
    const char *key;
    int pageSize;
};
void PrintTo(const KeyAndPageSize &c, std::ostream *os);

// Writes a 12,000-character text into table `longtext` and zeroes, in the file, the last page of its
// overflow chain, as a power cut may leave it; the page number, 0 when none was found.
std::uint32_t ZeroLastOverflowPage(const std::string &path, const char *password);

} // namespace ciphertest
