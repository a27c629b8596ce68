// The package as a whole: its tables, its members, what the login's purge finds in it, how
// the file is written, and its encryption.
#include "PackageDb.h"

#include "make-demo-package/CreditCode.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cstring>

#include <sqlite3.h>

#include "cipher/CodecApi.h"

namespace {

// `toHex` gives lowercase hex of the code's Latin-1 bytes, so the tests compare it with stored
// digests without regard to case.
QString Md5(const QString &code)
{
    return QString::fromLatin1(QCryptographicHash::hash(code.toLatin1(), QCryptographicHash::Md5).toHex());
}

// Tables must come back in sqlite_master rowid order, the order they were created, and match the
// list exactly, so an extra table also fails. Each table's columns are compared in declaration
// order.
TEST_F(PlainDemoPackage, HasTheTwelveTablesWithTheColumnsTheClientReads)
{
    const std::pair<const char *, const char *> expected[] = {
        {"Rept_Cust_Info", "CustCode,CustName,CustAddress,PostCode,PhoneNumber,FaxNumber,WebAddress,MajorProduct,"
                           "BusinessScope,OrganizationCode"},
        {"Rept_Item", "ReptCode,ReptName"},
        {"Rept_Params", "ParamCode,ParamName,TypeName,ParamMark,ParamOrder"},
        {"Rept_State", "StateCode,StateRoot,StateName"},
        {"Rept_Status", "StatusCode,StatusRoot,StatusName,IsReadOnly,StatusOrder"},
        {"Rept_Product", "ProductCode,ProductRoot,ProductName,IsReadOnly"},
        {"Rept_Params_Data", "ReptCode,ParamCode,CustCode,LastParamValue,ParamValue"},
        {"Rept_Product_Data", "ReptCode,ProductCode,CustCode,LastInventoryCount,LastInventoryValue,ProductionCount,"
                              "ProductionValue,SalesCount,SalesValue,ExportCount,ExportValue,InventoryCount,"
                              "InventoryValue"},
        {"Rept_Product_Export_Data", "ReptCode,CustCode,ProductCode,StateCode,ExportValue,ExportCount"},
        {"Rept_Status_Data", "ReptCode,CustCode,StatusCode,StatusIndex,StatusData"},
        {"Rept_Cust_Link", "CustCode,LinkCode,LinkName,DutyCode,PhoneNumber,FaxNumber,Email,QQNumber"},
        {"Rept_Cust_Duty", "DutyCode,DutyName"},
    };
    QStringList tables;
    for (const auto &row : db->rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")))
        tables.append(row[0].toString());
    QStringList expectedTables;
    for (const auto &[table, columns] : expected) {
        expectedTables.append(QString::fromLatin1(table));
        QStringList names;
        for (const auto &row : db->rows(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table))))
            names.append(row[1].toString());
        // The table name is streamed so that a failure shows which table differs.
        EXPECT_EQ(names.join(u','), QString::fromLatin1(columns)) << table;
    }
    EXPECT_EQ(tables, expectedTables);
}

TEST_F(PlainDemoPackage, OneReportingItem)
{
    const auto items = db->rows(QStringLiteral("SELECT ReptCode, ReptName FROM Rept_Item"));
    // Exactly one row; its code must be at least 1 and its name must not be empty.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_GE(items[0][0].toLongLong(), 1);
    EXPECT_FALSE(items[0][1].toString().isEmpty());
}

TEST_F(PlainDemoPackage, MembersAreFoundByTheDigestOfTheirCode)
{
    // The fixture builds three members, and all later indexing depends on that count.
    ASSERT_EQ(members.size(), 3u);
    int lowerCase = 0;
    for (const DemoMember &m : members) {
        SCOPED_TRACE(m.custCode.toStdString());
        EXPECT_TRUE(demo::IsValidCreditCode(m.creditCode)) << m.creditCode.toStdString();
        const auto rows =
            db->rows(QStringLiteral("SELECT CustName, OrganizationCode FROM Rept_Cust_Info WHERE CustCode='%1'")
                         .arg(m.custCode));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), m.custName);
        const QString stored = rows[0][1].toString();
        // The stored OrganizationCode must be the MD5 of the credit code in either letter case.
        EXPECT_EQ(stored.compare(Md5(m.creditCode), Qt::CaseInsensitive), 0);
        // Each digest must be all one case: if lowerCaseDigest is set it must equal its lowercase
        // form, otherwise its uppercase form. Mixed case fails both.
        EXPECT_EQ(stored, m.lowerCaseDigest ? stored.toLower() : stored.toUpper());
        lowerCase += m.lowerCaseDigest ? 1 : 0;
    }
    EXPECT_EQ(lowerCase, 1);
    EXPECT_TRUE(members[1].lowerCaseDigest);
}

TEST_F(PlainDemoPackage, EveryPurgedTableHoldsRowsOfEveryMember)
{
    // Every member must have at least one row in each of the six purged tables.
    for (const QString &table : kPurgedTables) {
        for (const DemoMember &m : members) {
            EXPECT_GT(db->value(QStringLiteral("SELECT count(*) FROM %1 WHERE CustCode='%2'").arg(table, m.custCode))
                          .toLongLong(),
                      0)
                << table.toStdString() << " " << m.custCode.toStdString();
        }
    }
    // A row without a member, which no purge statement removes.
    qint64 withoutMember = 0;
    for (const QString &table : kPurgedTables)
        withoutMember +=
            db->value(QStringLiteral("SELECT count(*) FROM %1 WHERE CustCode IS NULL").arg(table)).toLongLong();
    // Summed over all purged tables there is exactly one such row; the next test finds it in
    // Rept_Product_Export_Data.
    EXPECT_EQ(withoutMember, 1);
}

TEST_F(PlainDemoPackage, PurgingForOneMemberKeepsAWholeReport)
{
    // What the login does for the second member, then what its forms need.
    const QString code = members[1].custCode;
    // `CustCode<>'x'` is NULL, not true, when CustCode is NULL, so this DELETE keeps the row
    // without a member.
    for (const QString &table : kPurgedTables)
        db->exec(QStringLiteral("DELETE FROM %1 WHERE (CustCode<>'%2');").arg(table, code));
    // VACUUM rebuilds the file after the deletes, and the integrity check at the end runs on the
    // rebuilt file.
    db->exec(QStringLiteral("VACUUM;"));

    for (const QString &table : kPurgedTables) {
        EXPECT_EQ(
            db->value(QStringLiteral("SELECT count(*) FROM %1 WHERE CustCode<>'%2'").arg(table, code)).toLongLong(), 0);
        // Each table must still hold rows after the purge, since the member's forms read them.
        EXPECT_GT(db->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong(), 0)
            << table.toStdString();
    }
    EXPECT_EQ(
        db->value(QStringLiteral("SELECT count(*) FROM Rept_Product_Export_Data WHERE CustCode IS NULL")).toLongLong(),
        1);
    // One data row per parameter, so the parameters form can store every value.
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM Rept_Params")).toLongLong(),
              db->value(QStringLiteral("SELECT count(*) FROM Rept_Params_Data")).toLongLong());
    // Together with the check above, the data rows equal the parameters in number and no ParamCode
    // repeats.
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(DISTINCT ParamCode) FROM Rept_Params_Data")).toLongLong(),
              db->value(QStringLiteral("SELECT count(*) FROM Rept_Params_Data")).toLongLong());
    EXPECT_EQ(db->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(PlainDemoPackage, IntegrityCheckPasses)
{
    EXPECT_EQ(db->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Sixty members stress code generation. Two builds from the same options are compared member by
// member and byte by byte.
TEST(DemoPackage, ManyMembersHaveDistinctCodesAndTheSameBuildTwice)
{
    QTemporaryDir dir;
    DemoPackageOptions options;
    options.encrypted = false;
    options.members = 60;
    const QString first = dir.filePath(QStringLiteral("a.db3"));
    const QString second = dir.filePath(QStringLiteral("b.db3"));
    const auto members = WriteDemoPackage(first, options);
    const auto again = WriteDemoPackage(second, options);

    ASSERT_EQ(members.size(), 60u);
    QSet<QString> codes, custCodes, names;
    for (const DemoMember &m : members) {
        EXPECT_TRUE(demo::IsValidCreditCode(m.creditCode)) << m.creditCode.toStdString();
        codes.insert(m.creditCode);
        custCodes.insert(m.custCode);
        names.insert(m.custName);
    }
    // The set sizes show that no credit code, CustCode or name repeats among the sixty.
    EXPECT_EQ(codes.size(), 60);
    EXPECT_EQ(custCodes.size(), 60);
    EXPECT_EQ(names.size(), 60);

    // Codes printed once must stay valid for every later build.
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i].creditCode, again[i].creditCode);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Whole files must be identical, so the plain build may depend on nothing but its options.
    EXPECT_TRUE(a.readAll() == b.readAll());

    PackageDb db(first);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Rept_Cust_Info")).toLongLong(), 60);
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST(DemoPackage, BadRequestsFailWithAMessageAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    DemoPackageOptions options;
    options.encrypted = false;

    struct Case
    {
        QString path;
        int members;
    };
    // The cases are a missing parent folder, zero members, negative members and an empty path.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("none/ZELM.DB3")), 3}, // folder missing
        {dir.filePath(QStringLiteral("ZELM.DB3")), 0},
        {dir.filePath(QStringLiteral("ZELM.DB3")), -5},
        {QString(), 3},
    };
    for (const Case &c : cases) {
        options.members = c.members;
        try {
            WriteDemoPackage(c.path, options);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << "no error for " << c.path.toStdString() << " " << c.members;
        } catch (const DemoPackageError &e) {
            // A message longer than ten characters rules out an empty or one-word error.
            EXPECT_GT(std::strlen(e.what()), 10u);
        }
    }
    // No case may leave a package or a `.part` file in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(DemoPackage, AFailedBuildLeavesTheExistingPackageUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELM.DB3"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the member's package");
    }
    // The build file beside it cannot be created: a folder stands in its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ZELM.DB3.part")));
    DemoPackageOptions options;
    options.encrypted = false;
    // The build writes to `path + ".part"` first, so failing there must not touch the file at
    // `path`.
    EXPECT_THROW(WriteDemoPackage(path, options), DemoPackageError);

    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the member's package"));
}

TEST(DemoPackage, ReplacesAnOlderPackage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELM.DB3"));
    DemoPackageOptions options;
    options.encrypted = false;
    options.members = 5;
    WriteDemoPackage(path, options);
    options.members = 4;
    // A count of 4, not 9, shows the second build replaced the file instead of adding to it.
    WriteDemoPackage(path, options);
    PackageDb db(path);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Rept_Cust_Info")).toLongLong(), 4);
    // The build's `.part` file is gone once the package is in place.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

class EncryptedDemoPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ZELM.DB3"));
        members = WriteDemoPackage(path); // encrypted by default
    }

    QTemporaryDir dir;
    QString path;
    std::vector<DemoMember> members;
};

TEST_F(EncryptedDemoPackage, OpensWithThePackagePasswordOnly)
{
    // The package opens only through the codec VFS with kDemoPackagePassword.
    PackageDb keyed(path, CodecVfsName(), kDemoPackagePassword);
    ASSERT_TRUE(keyed.ok()) << keyed.error().toStdString();
    EXPECT_EQ(keyed.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")).toLongLong(), 12);
    for (const DemoMember &m : members)
        EXPECT_EQ(keyed.value(QStringLiteral("SELECT CustName FROM Rept_Cust_Info WHERE CustCode='%1'").arg(m.custCode))
                      .toString(),
                  m.custName);
    EXPECT_EQ(keyed.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const char *name = nullptr;
    int length = 0;
    // The cipher name comes back as a pointer and a length, so the string is built from both.
    ASSERT_EQ(CodecGetCipherName(keyed.handle(), &name, &length), 0);
    EXPECT_EQ(std::string(name, size_t(length)), "aes-256");

    // A wrong password and a plain open both fail, and PackageDb's first schema read reports it.
    PackageDb wrong(path, CodecVfsName(), "VOLK_BEN");
    EXPECT_FALSE(wrong.ok());
    PackageDb unkeyed(path);
    EXPECT_FALSE(unkeyed.ok());
}

TEST_F(EncryptedDemoPackage, StoresASaltAndTheEnvelopeReserve)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    ASSERT_EQ(header.size(), 100);
    // The standard SQLite magic must not open the file; a salt stands there instead.
    EXPECT_NE(header.left(16), QByteArray("SQLite format 3\0", 16));
    // Byte 20 of the SQLite header is the count of reserved bytes at the end of each page.
    EXPECT_EQ(quint8(header[20]), 32); // room for the nonce and the tag of every page
    // Member names do not appear in the file as plain text.
    file.seek(0);
    // The whole file is searched for the first member's name as UTF-8 bytes.
    EXPECT_FALSE(file.readAll().contains(members[0].custName.toUtf8()));
}

} // namespace
