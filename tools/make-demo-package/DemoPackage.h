// Builds a demo data package "ZELM.DB3": the twelve package tables with the association's
// catalogues and several members' data, encrypted with the package password as the client
// opens it. Used by the make-demo-package tool and as a fixture by tests.
//
// What the package holds, for tests that rely on it:
// - one reporting item; the catalogues of duties, parameters, countries, status items
//   (five categories, one of them without items) and products (headings over three levels,
//   a product name with a blank, one product no member reports);
// - members 0001, 0002, ... in that order. Member i follows profile i % 3:
//   0: every parameter filled in, the parameter check passes (export parameter exactly equal
//      to the export sum); 1: last year's values filled, this year's staff and finance values
//      still empty (the check stops at the first empty one); 2: a new member with no last
//      year's values whose this-year values pass the check.
//   Member 0002 has its OrganizationCode stored in lower-case hexadecimal, the others in
//   upper case. Each member has contacts, a data row for every parameter and for every
//   reported product (empty rows for products it does not make), export rows by country and
//   other-major-item entries;
// - one export row whose CustCode is NULL.
#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

// The package password. It is plain ASCII, so its bytes in the Chinese ANSI code page, which
// the codec takes as key material, are these same bytes.
inline constexpr char kDemoPackagePassword[] = "VOLK_BEM";

struct DemoPackageOptions
{
    int members = 3;       // 1 to 100000; about 9 KB each (1100 members: 10 MB)
    bool encrypted = true; // false: a plain SQLite file, for tests that look inside
};

struct DemoMember
{
    QString creditCode; // the unified social credit code the member logs in with
    QString custCode;
    QString custName;
    bool lowerCaseDigest = false;   // OrganizationCode stored in lower-case hexadecimal
    bool dataCheckPasses = false;   // this year's parameters are complete and pass the check
    bool hasLastYearValues = false; // some LastParamValue of the member is not NULL
};

struct DemoPackageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Writes the package to path (replacing a file there only once the new one is complete) and
// returns its members in order. Throws DemoPackageError with a readable message.
std::vector<DemoMember> WriteDemoPackage(const QString &path, const DemoPackageOptions &options = {});
