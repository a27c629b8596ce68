// Package sums and lookups, the value conversions and the check of a returned package.
#include "PackageFixture.h"

#include "client/UData.h"
#include "common/TestHooks.h"
#include "platform/data/Decimal.h"
#include "platform/db/TADConnection.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Figures with known sums; product 2 also has a row of another member (the sums do not filter by
// member) and product 3 has no figures at all.
const char *const kProductRows =
    "DELETE FROM Rept_Product_Data;"
    "INSERT INTO Rept_Product_Data (ReptCode,ProductCode,CustCode,ProductionCount,ProductionValue,SalesCount,"
    "SalesValue,ExportCount,ExportValue) VALUES"
    " (1,1,'A',10,100.5,4,40.25,3,30.125),"
    " (1,2,'A',5.5,0.001,NULL,2,1.5,0.875),"
    " (1,2,'B',NULL,NULL,NULL,NULL,NULL,1),"
    " (1,3,'A',NULL,NULL,NULL,NULL,NULL,NULL);";

// Each test starts with the fixture's package opened through DB3CON, so every sum reads a
// connected SQLite database. Tests that close SQLITE themselves are checking the answer a closed
// package gives.
class Sums : public ::testing::Test
{
protected:
    // ASSERT_TRUE in SetUp ends the test before its body runs if the package cannot be opened,
    // because no case below means anything without a connection.
    void SetUp() override { ASSERT_TRUE(f.DM().DB3CON(f.PackagePath())); }
    // Opens the package again with the same call as SetUp.
    void Reopen() { ASSERT_TRUE(f.DM().DB3CON(f.PackagePath())); }
    TDM &dm() { return f.DM(); }
    // Runs raw SQL directly on the data module's SQLite connection, without going through TDM. The
    // tests use it to seed a table or to empty or drop one before calling the method under test.
    void Exec(const QString &sql) { dm().SQLITE->ExecSQL(sql); }

    PackageFixture f;
};

TEST_F(Sums, ProductFigures)
{
    // Worked sums from the seeded rows, with NULL cells ignored. Export count is 3 + 1.5 = 4.5 and
    // export value is 30.125 + 0.875 + 1 = 32.0. Production count is 10 + 5.5 = 15.5 and
    // production value is 100.5 + 0.001 = 100.501. Sales count is 4 and sales value is 40.25 + 2 =
    // 42.25.
    Exec(QLatin1String(kProductRows));
    struct Case
    {
        const char *what;
        double value;
        double expected;
    };
    // Codes 0 and -1 both give the sum over all products (4.5), so a code of zero or below applies
    // no product filter. Product 3, whose figures are all NULL, and product 99, which has no rows,
    // both come back as 0 rather than failing.
    const Case cases[] = {
        {"export count, all", dm().DB3GetSumExportCount(0), 4.5},
        {"export count, negative code", dm().DB3GetSumExportCount(-1), 4.5},
        {"export count, product 1", dm().DB3GetSumExportCount(1), 3},
        {"export count, product 3 (NULL)", dm().DB3GetSumExportCount(3), 0},
        {"export count, no such product", dm().DB3GetSumExportCount(99), 0},
        {"export value, all", dm().DB3GetSumExportValue(-1), 32.0},
        {"export value, product 2 (two members)", dm().DB3GetSumExportValue(2), 1.875},
        {"production count", dm().DB3GetSumProductCount(), 15.5},
        {"production value", dm().DB3GetSumProductValue(), 100.501},
        {"sales count", dm().DB3GetSumSalesCount(), 4},
        {"sales value", dm().DB3GetSumSalesValue(), 42.25},
    };
    // A tolerance of 1e-9 is used instead of exact equality because sums such as 100.5 + 0.001 are
    // not exact in double arithmetic.
    for (const Case &c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-9) << c.what;
}

TEST_F(Sums, EmptyTableClosedPackageAndMissingTableGiveZero)
{
    Exec(QStringLiteral("DELETE FROM Rept_Product_Data"));
    // Collects all six sums in a fixed order so that one vector comparison covers every method.
    // The argument 0 means all products, as the previous test shows.
    auto all = [this] {
        return std::vector<double>{dm().DB3GetSumExportCount(0), dm().DB3GetSumExportValue(0),
                                   dm().DB3GetSumProductCount(), dm().DB3GetSumProductValue(),
                                   dm().DB3GetSumSalesCount(),   dm().DB3GetSumSalesValue()};
    };
    // Three states must each give six zeros: an empty table, a dropped table, and a closed
    // connection.
    const std::vector<double> zeros(6, 0.0);
    EXPECT_EQ(all(), zeros);
    Exec(QStringLiteral("DROP TABLE Rept_Product_Data"));
    // The recorder is created only after the empty-table check and captures every box from here
    // on. The last expectation therefore proves that a failing query on a missing table or a
    // closed package shows nothing to the member.
    ui::MessageBoxRecorder boxes;
    EXPECT_EQ(all(), zeros);
    dm().SQLITE->Close();
    EXPECT_EQ(all(), zeros);
    EXPECT_TRUE(boxes.Requests().empty()) << "the sums say nothing";
}

TEST_F(Sums, NewLinkCode)
{
    // Worked codes: an empty table gives 1. With link codes 1, 2 and 7 spread over members A and
    // B, the answer is 8, one past the highest code across all members. That is neither a
    // per-member maximum nor the row count plus one, which would be 4. A closed package gives 0.
    Exec(QStringLiteral("DELETE FROM Rept_Cust_Link"));
    EXPECT_EQ(dm().DB3GetNewLinkCode(), 1);
    Exec(QStringLiteral(
        "INSERT INTO Rept_Cust_Link (CustCode,LinkCode,LinkName) VALUES ('A',1,'a'),('A',2,'b'),('B',7,'c')"));
    EXPECT_EQ(dm().DB3GetNewLinkCode(), 8);
    dm().SQLITE->Close();
    EXPECT_EQ(dm().DB3GetNewLinkCode(), 0);
}

TEST_F(Sums, LastYearDataEmptyByMember)
{
    const DemoMember *withLastYear = nullptr;
    const DemoMember *withoutLastYear = nullptr;
    // The conditional expression chooses which pointer to assign, so each pointer ends on the last
    // member of its kind in the fixture's list.
    for (const DemoMember &m : f.Members())
        (m.hasLastYearValues ? withLastYear : withoutLastYear) = &m;
    // The fixture must supply at least one member with last year's values and one without;
    // otherwise the cases below cannot be built.
    ASSERT_TRUE(withLastYear && withoutLastYear);
    struct Case
    {
        QString userCode;
        bool expected;
    };
    // A member with last year's values gives false; one without, or an unknown code, gives true.
    // Both quoted strings are compared as plain values, so they match no member and also give
    // true.
    const Case cases[] = {
        {withLastYear->custCode, false},
        {withoutLastYear->custCode, true},
        {QStringLiteral("NOBODY"), true},      // no rows at all
        {QStringLiteral("' OR '1'='1"), true}, // bound: no widening, no error
        {withLastYear->custCode + QStringLiteral("' OR 1=1 --"), true},
    };
    for (const Case &c : cases) {
        // DB3GetLastYearDataEmpty takes no argument; it reads the user code stored on the data
        // module, so SetUserCode must come first.
        dm().SetUserCode(c.userCode);
        EXPECT_EQ(dm().DB3GetLastYearDataEmpty(), c.expected) << c.userCode.toStdString();
    }
    // A member without last year's values would give true while the package is open. Closing the
    // package shows that failure is reported as false, not as empty.
    dm().SetUserCode(withoutLastYear->custCode);
    dm().SQLITE->Close();
    EXPECT_FALSE(dm().DB3GetLastYearDataEmpty()) << "a package that cannot answer gives false";
}

TEST_F(Sums, ParamsValue)
{
    // Seeds four kinds of parameter: 9001 with a catalogue name and a value, 9002 with a data row
    // but no catalogue row, 9004 with a NULL value, and 9003 with no row at all.
    Exec(QStringLiteral("DELETE FROM Rept_Params_Data;"
                        "INSERT INTO Rept_Params (ParamCode,ParamName) VALUES (9001,'测试指标');"
                        "INSERT INTO Rept_Params_Data (ReptCode,ParamCode,CustCode,ParamValue) VALUES"
                        " (1,9001,'A',12.345),(1,9002,'A',7),(1,9004,'A',NULL);"));
    struct Case
    {
        int code;
        bool found;
        QString name;
        double value;
    };
    // A found code sets the name from the catalogue, or to empty when there is no catalogue row,
    // and sets a NULL value to 0. A missing code returns false and leaves both outputs untouched,
    // which the sentinels show.
    const Case cases[] = {
        {9001, true, QStringLiteral("测试指标"), 12.345},
        {9002, true, QString(), 7}, // a data row without a catalogue row
        {9004, true, QString(), 0}, // no value yet
        {9003, false, QStringLiteral("unchanged"), -1},
    };
    for (const Case &c : cases) {
        // The sentinels are reset on every pass so that an untouched output can be told apart from
        // one written as empty or zero.
        QString name = QStringLiteral("unchanged");
        double value = -1;
        EXPECT_EQ(dm().DB3GetParamsValue(name, value, c.code), c.found) << c.code;
        EXPECT_EQ(name, c.name) << c.code;
        EXPECT_DOUBLE_EQ(value, c.value) << c.code;
    }
}

TEST(ValueConversions, Table)
{
    struct Case
    {
        QVariant v;
        double dub;
        int integer;
        int bit;
    };
    // VarToInt gives 0 whenever the value has a fraction (12.5, 2.5, 12500 thousandths) or does
    // not fit an int (99999999999), yet 12.0 and 12000 thousandths give 12. A grouped "1,000"
    // gives 0 throughout. VarToBit gives -1 only for true and for "True" in any letter case, and 0
    // for everything else, including the number 7.
    const Case cases[] = {
        {QVariant(), 0, 0, 0},
        {QVariant(QStringLiteral("12")), 12, 12, 0},
        {QVariant(QStringLiteral("12.5")), 12.5, 0, 0},
        {QVariant(QStringLiteral("abc")), 0, 0, 0},
        {QVariant(QStringLiteral("1,000")), 0, 0, 0},
        {QVariant(QStringLiteral("True")), 0, 0, -1},
        {QVariant(QStringLiteral("tRUE")), 0, 0, -1},
        {QVariant(true), 0, 0, -1},
        {QVariant(false), 0, 0, 0},
        {QVariant(qlonglong(7)), 7, 7, 0},
        {QVariant(12.0), 12, 12, 0},
        {QVariant(2.5), 2.5, 0, 0},
        {data::DecimalVariant(data::Decimal::FromThousandths(12500)), 12.5, 0, 0},
        {data::DecimalVariant(data::Decimal::FromThousandths(12000)), 12, 12, 0},
        {QVariant(QStringLiteral("99999999999")), 99999999999.0, 0, 0},
        {QVariant(QStringLiteral("-42")), -42, -42, 0},
    };
    for (const Case &c : cases) {
        // The value's text labels a failing expectation so the row that broke can be identified.
        const std::string shown = c.v.toString().toStdString();
        EXPECT_DOUBLE_EQ(TDM::VarToDub(c.v), c.dub) << shown;
        EXPECT_EQ(TDM::VarToInt(c.v), c.integer) << shown;
        EXPECT_EQ(TDM::VarToBit(c.v), c.bit) << shown;
    }
    // "1,5" is one and a half only where the comma is the decimal separator.
    const double commaHalf = QLocale::system().decimalPoint() == QStringLiteral(",") ? 1.5 : 0;
    EXPECT_DOUBLE_EQ(TDM::VarToDub(QStringLiteral("1,5")), commaHalf);
}

TEST(ValueConversions, IntToCode4)
{
    // Worked padding: 7 becomes "0007", while 12345 is longer than four digits and stays as it is.
    // A negative number keeps its sign in front of the padded digits, so -7 becomes "-0007".
    const std::pair<int, const char *> cases[] = {
        {7, "0007"}, {123, "0123"}, {12345, "12345"}, {0, "0000"}, {-7, "-0007"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(TDM::IntToCode4(value), QByteArray(text)) << value;
}

TEST(DB3Check, ReturnedPackageOfOneMember)
{
    // A package holding exactly one member is the form DB3Check accepts.
    PackageFixture f(1);
    ui::MessageBoxRecorder boxes;
    TDM &dm = f.DM();
    // A successful check fills the customer code and name from that member and sets a report code
    // of at least 1. It also leaves the connection open and shows no box.
    ASSERT_TRUE(dm.DB3Check(f.PackagePath()));
    EXPECT_EQ(dm.FDB3CustCode, f.Members()[0].custCode);
    EXPECT_EQ(dm.FDB3CustName, f.Members()[0].custName);
    EXPECT_GE(dm.FDB3ReptCode, 1);
    EXPECT_TRUE(dm.SQLITE->Connected());
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST(DB3Check, PackagesThatCannotBeChecked)
{
    struct Case
    {
        int members;
        const char *change;
        const char *message;
        ui::MessageIcon icon;
    };
    // Three members give an information box. An emptied Rept_Cust_Info gives an information box
    // with the other text. A dropped Rept_Item or Rept_Status_Data gives that same text with an
    // error icon, so only the icon tells those two failures apart.
    const Case cases[] = {
        {3, nullptr, "数据包没有修改的数据！", ui::MessageIcon::Information},
        {1, "DELETE FROM Rept_Cust_Info", "无法识别的数据包！", ui::MessageIcon::Information},
        {1, "DROP TABLE Rept_Item", "无法识别的数据包！", ui::MessageIcon::Error},
        {1, "DROP TABLE Rept_Status_Data", "无法识别的数据包！", ui::MessageIcon::Error},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each case keeps one case's damage to the package from reaching the
        // next case.
        PackageFixture f(c.members);
        if (c.change)
            f.Exec(QLatin1String(c.change));
        // Row counts are read before the check. After Restart reopens from disk they must be
        // equal, which shows a refused check writes nothing to the package.
        const QMap<QString, int> before = f.RowCounts();
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        EXPECT_FALSE(dm.DB3Check(f.PackagePath())) << c.members << " " << (c.change ? c.change : "");
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Requests()[0].icon, c.icon);
        // A refused check must leave the connection closed.
        EXPECT_FALSE(dm.SQLITE->Connected());
        f.Restart();
        EXPECT_EQ(f.RowCounts(), before);
    }
}

} // namespace
