// package-probe PACKAGE: opens a data package the way the program does and prints what the end-to-end
// test checks, one fact a line:
//   integrity <result of PRAGMA integrity_check>
//   item <the reporting item's name>
//   <table> <distinct CustCode values, sorted, NULL for rows without one, '-' for an empty table>
// Exit status 0 when the package could be read, 1 otherwise (the engine's message on stderr).
#include "cipher/CodecApi.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *const kMemberTables[] = {"Rept_Cust_Info",           "Rept_Params_Data", "Rept_Product_Data",
                                     "Rept_Product_Export_Data", "Rept_Status_Data", "Rept_Cust_Link"};

std::string Column(sqlite3_stmt *stmt, int i)
{
    const unsigned char *text = sqlite3_column_text(stmt, i);
    return text ? reinterpret_cast<const char *>(text) : "NULL";
}

// The codec's own number and text when it holds one (a wrong key, a damaged page), else the engine's.
void ReportError(sqlite3 *db)
{
    const char *text = nullptr;
    int length = 0;
    int code = 0;
    if (CodecGetLastError(db, &text, &length, &code))
        std::fprintf(stderr, "package-probe: error %d: %.*s\n", code, length, text);
    else
        std::fprintf(stderr, "package-probe: %s\n", sqlite3_errmsg(db));
}

bool Query(sqlite3 *db, const std::string &sql, std::string &out)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ReportError(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!out.empty())
            out += ',';
        out += Column(stmt, 0);
    }
    if (rc != SQLITE_DONE) {
        ReportError(db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: package-probe PACKAGE\n", stderr);
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, CodecVfsName()) != SQLITE_OK) {
        std::fprintf(stderr, "package-probe: %s\n", db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return 1;
    }
    const char password[] = "VOLK_BEM";
    bool ok = sqlite3_key(db, password, int(std::strlen(password))) == SQLITE_OK;
    std::string integrity;
    ok = ok && Query(db, "PRAGMA integrity_check", integrity);
    if (ok)
        std::printf("integrity %s\n", integrity.c_str());
    std::string item;
    ok = ok && Query(db, "SELECT ReptName FROM Rept_Item LIMIT 1", item);
    if (ok)
        std::printf("item %s\n", item.c_str());
    for (const char *table : kMemberTables) {
        std::string codes;
        ok = ok && Query(db, std::string("SELECT DISTINCT CustCode FROM ") + table + " ORDER BY CustCode", codes);
        if (ok)
            std::printf("%s %s\n", table, codes.empty() ? "-" : codes.c_str());
    }
    sqlite3_close(db);
    return ok ? 0 : 1;
}
