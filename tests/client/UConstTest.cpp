// The caption table, formula tokens and package table list.
#include "client/UConst.h"

#include <gtest/gtest.h>

#include <QSet>

#if __has_include("make-demo-package/DemoPackage.h")
#include "make-demo-package/DemoPackage.h"

#include <QTemporaryDir>
#include <sqlite3.h>
// Defined only when the demo package writer's header is found, which enables the package check
// below.
#define HAVE_DEMO_PACKAGE 1
#endif

namespace {

TEST(UConstTest, TablesHaveTheirSizes)
{
    // The caption list counts all 98 entries, the doubled CustCount included.
    EXPECT_EQ(FieldCaptions.size(), 98u);
    EXPECT_EQ(FormulaItems.size(), 8u);
    EXPECT_EQ(DB3Tables.size(), 12u);
    EXPECT_EQ(FieldCaptionList().size(), 98);
}

TEST(UConstTest, EveryCaptionEntryIsNameEqualsCaption)
{
    // A stray blank or missing "=" would silently leave a column without its caption.
    QSet<QString> names;
    int repeated = 0;
    // The name is what precedes the first '='; repeats are counted case-insensitively, matching
    // how captions are looked up.
    for (QStringView entry : FieldCaptions) {
        const qsizetype eq = entry.indexOf(u'=');
        ASSERT_GT(eq, 0) << entry.toString().toStdString();
        const QString name = entry.left(eq).toString();
        EXPECT_EQ(name, name.trimmed()) << entry.toString().toStdString();
        EXPECT_FALSE(name.contains(u' ')) << entry.toString().toStdString();
        EXPECT_FALSE(entry.mid(eq + 1).trimmed().isEmpty()) << entry.toString().toStdString();
        if (names.contains(name.toLower()))
            ++repeated;
        names.insert(name.toLower());
    }
    EXPECT_EQ(repeated, 1); // CustCount only
}

TEST(UConstTest, CustCountStandsTwiceAndTakesTheFirstCaption)
{
    // Entry 43 precedes entry 61, so the lookup returns the first match.
    EXPECT_EQ(FieldCaptions[43], QStringView(u"CustCount=会员数量"));
    EXPECT_EQ(FieldCaptions[61], QStringView(u"CustCount=会员单位"));
    EXPECT_EQ(FieldCaption(u"CustCount"), QStringLiteral("会员数量"));
}

TEST(UConstTest, CaptionLookup)
{
    struct Case
    {
        const char16_t *field;
        const char16_t *caption; // nullptr: no entry
    };
    // Lookup ignores case and matches only whole names; AreaCode and AreaName share a caption, and
    // '|' separates header levels in multi-level captions.
    const Case cases[] = {
        {u"AreaCode", u"区域名称"},
        {u"AreaName", u"区域名称"},
        {u"DutyCode", u"职务名称"},
        {u"DutyName", u"职务名称"},
        {u"QQNumber", u"QQ"},
        {u"qqnumber", u"QQ"},
        {u"CUSTCOUNT", u"会员数量"},
        {u"OrganizationCode", u"社会统一信用代码"},
        {u"PageWidthPX", u"页面宽度(cm)"},
        {u"LastInventoryCount", u"上年库存|数量|台/套"},
        {u"InventoryValue", u"本年库存|价值|万元"},
        {u"SalesCount", u"本年内销|数量|台/套"},
        {u"AreaRootName", u"所属区域"},
        {u"ProductCode", nullptr}, // the products form's key has no caption
        {u"Area", nullptr},        // a prefix of a name is not the name
        {u"AreaCode=", nullptr},
        {u"", nullptr},
    };
    for (const Case &c : cases) {
        const QString got = FieldCaption(QStringView(c.field));
        if (c.caption) {
            EXPECT_EQ(got, QString::fromUtf16(c.caption)) << QString::fromUtf16(c.field).toStdString();
        } else {
            // A missing name gives a null string, not merely an empty one.
            EXPECT_TRUE(got.isNull()) << QString::fromUtf16(c.field).toStdString();
        }
    }
}

TEST(UConstTest, FormulaItemsInOrder)
{
    const QStringList expected{
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("+"),   QStringLiteral("-"),
        QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("ABS"), QStringLiteral("取绝对值如ABS(1-2)=1")};
    // FormulaItemCount bounds the loop; the last item is the explanatory text for ABS.
    for (int i = 0; i < FormulaItemCount; ++i)
        EXPECT_EQ(FormulaItems[size_t(i)], expected[i]);
}

TEST(UConstTest, PackageTablesAndPurgeFlags)
{
    // Purge 1 marks the tables whose rows the login purges.
    const std::pair<const char16_t *, int> expected[] = {
        {u"Rept_Cust_Info", 1},   {u"Rept_Item", 0},         {u"Rept_Params", 0},
        {u"Rept_State", 0},       {u"Rept_Status", 0},       {u"Rept_Product", 0},
        {u"Rept_Params_Data", 1}, {u"Rept_Product_Data", 1}, {u"Rept_Product_Export_Data", 1},
        {u"Rept_Status_Data", 1}, {u"Rept_Cust_Link", 1},    {u"Rept_Cust_Duty", 0},
    };
    for (size_t i = 0; i < DB3Tables.size(); ++i) {
        EXPECT_EQ(DB3Tables[i].TableName, QStringView(expected[i].first)) << i;
        EXPECT_EQ(DB3Tables[i].Purge, expected[i].second) << i;
    }
}

TEST(UConstTest, PurgeOrderOfTheLogin)
{
    // The purged tables keep the order of DB3Tables, filtered to Purge 1.
    EXPECT_EQ(PurgedDB3Tables(),
              (QStringList{QStringLiteral("Rept_Cust_Info"), QStringLiteral("Rept_Params_Data"),
                           QStringLiteral("Rept_Product_Data"), QStringLiteral("Rept_Product_Export_Data"),
                           QStringLiteral("Rept_Status_Data"), QStringLiteral("Rept_Cust_Link")}));
}

#ifdef HAVE_DEMO_PACKAGE
// The table list agrees with a package: every table is there, and exactly the purged ones
// carry the CustCode the purge statement filters on.
TEST(UConstTest, TableListMatchesAPackage)
{
    // An unencrypted demo package is written to a temporary folder and opened read-only, so plain
    // SQLite queries can read it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELM.DB3"));
    DemoPackageOptions options;
    options.encrypted = false;
    WriteDemoPackage(path, options);

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const TDB3Table &table : DB3Tables) {
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name='CustCode'")
                                   .arg(table.TableName)
                                   .toUtf8();
        const QByteArray exists =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='%1'").arg(table.TableName).toUtf8();
        // Each table must appear once in sqlite_master, and its CustCode column count must equal
        // its Purge flag, 0 or 1.
        for (const auto &[statement, expected] : {std::pair{exists, 1}, std::pair{sql, int(table.Purge)}}) {
            sqlite3_stmt *stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, statement.constData(), -1, &stmt, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(stmt, 0), expected) << statement.toStdString();
            // Each statement is finalized before the next one is prepared, and the database is
            // closed after the loop.
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
}
#endif

} // namespace
