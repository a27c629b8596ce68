// The twelve tables of a data package, in the order the client's table list names them.
// Declared types: NVARCHAR(n) for wide text of at most n characters, TEXT for text without
// a length, INTEGER, DECIMAL(18,3) for the decimals and BOOLEAN for the flags (stored 0/1).
#pragma once

#include <array>

namespace demo {

struct PackageTableDdl
{
    const char *name;
    const char *createStatement;
};

extern const std::array<PackageTableDdl, 12> kPackageTables;

} // namespace demo
