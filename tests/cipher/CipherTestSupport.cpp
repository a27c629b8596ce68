/*
 * Implements the shared test helpers: a temporary folder that removes itself, connections opened
 * either through the codec's VFS (and keyed with sqlite3_key) or through SQLite's default VFS,
 * one-shot query helpers, raw file reads and writes, and a sample table with its digest.
 * Connection helpers return a Db owner, so a scope that ends closes the file before ReadFileBytes
 * or WriteFileBytes touch it; ZeroLastOverflowPage depends on that order when it writes a page,
 * closes the connection and then zeroes that page in the file.
 */
#include "CipherTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>

namespace ciphertest {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the pattern must be a writable
    // string; on failure the constructor throws.
    std::string pattern = (std::filesystem::temp_directory_path() / "mirdane-cipher-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Db OpenPackage(const std::string &path, const char *password, int *keyResult)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, CodecVfsName());
    // sqlite3_open_v2 can return a handle even when opening fails; owning it at once means it is
    // closed either way.
    Db owned(db);
    if (password) {
        const int rc = sqlite3_key(db, password, static_cast<int>(std::string(password).size()));
        // keyResult is optional; the sqlite3_key result is written only when both it and a
        // password are given.
        if (keyResult)
            *keyResult = rc;
    }
    return owned;
}

Db OpenPlain(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return Db(db);
}

int Exec(sqlite3 *db, const std::string &sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string Scalar(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::string value;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto *text = sqlite3_column_text(statement, 0);
            // A NULL value becomes the text "NULL". A statement that returns no row leaves the
            // result empty and still counts as success.
            value = text ? reinterpret_cast<const char *>(text) : "NULL";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    // sqlite3_finalize accepts a null statement, so this line also runs when prepare failed.
    return rc == SQLITE_OK ? value : "<error " + std::to_string(rc) + ">";
}

CodecError LastCodecError(sqlite3 *db)
{
    CodecError error;
    const char *text = nullptr;
    int length = 0;
    if (CodecGetLastError(db, &text, &length, &error.code))
        error.text.assign(text, static_cast<std::size_t>(length));
    return error;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void FillSampleRows(sqlite3 *db, int rows)
{
    // The recursive CTE counts from 1 to rows. Row i gets code 'C' plus i in six zero-padded
    // digits and a body of i * 7919 zero-padded to 120 digits; i = 1 gives "C000001".
    Exec(db, "CREATE TABLE IF NOT EXISTS sample(id INTEGER PRIMARY KEY, code TEXT, body TEXT);"
             "CREATE INDEX IF NOT EXISTS sample_code ON sample(code);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
                 + std::to_string(rows)
                 + ") INSERT INTO sample(code, body) SELECT printf('C%06d', i), printf('%0120d', i*7919) FROM n;");
}

std::string SampleDigest(sqlite3 *db)
{
    // count, total body length, total id and the extreme codes together change when rows are lost,
    // cut short or renumbered.
    return Scalar(db, "SELECT count(*) || ':' || total(length(body)) || ':' || total(id) || ':' ||"
                      " min(code) || ':' || max(code) FROM sample");
}

void PrintTo(const KeyAndPageSize &c, std::ostream *os)
{
    *os << c.key << " at " << c.pageSize;
}

std::uint32_t ZeroLastOverflowPage(const std::string &path, const char *password)
{
    int pageSize = 0;
    std::uint32_t last = 0;
    {
        Db db = OpenPackage(path, password);
        // In SQLite's printf, the precision of %c repeats the character, so the value is 12000 'x'
        // characters, longer than one page, which forces an overflow chain.
        Exec(db.get(), "CREATE TABLE longtext(v TEXT); INSERT INTO longtext VALUES(printf('%.*c', 12000, 'x'))");
        pageSize = std::stoi(Scalar(db.get(), "PRAGMA page_size"));
        // dbstat lists the overflow pages of longtext; sorting by path in descending order and
        // taking the first gives the last page of the chain, and 0 when none exists.
        last = static_cast<std::uint32_t>(
            std::stoul(Scalar(db.get(), "SELECT coalesce(max(pageno), 0) FROM (SELECT pageno FROM dbstat WHERE"
                                        " name='longtext' AND pagetype='overflow' ORDER BY path DESC LIMIT 1)")));
    }
    if (last == 0)
        return 0;
    auto bytes = ReadFileBytes(path);
    // Page numbers start at 1: page 5 of 4096 bytes covers bytes 16384..20479. The connection was
    // closed above, before the file is rewritten.
    std::fill_n(bytes.begin() + static_cast<long>(last - 1) * pageSize, pageSize, std::uint8_t{0});
    WriteFileBytes(path, bytes);
    return last;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    // A seeded mt19937 repeats its sequence, and each byte takes the low 8 bits of one draw.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto &b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

} // namespace ciphertest
