/*
 * Exercises TADQuery on the fixture's temporary file: field types taken from declared column
 * types, named parameters, texts of several statements, exact decimal reads, and posting a query's
 * own edits. Every test uses the fixture's open connection and its seeded rows.
 */
#include "PackageTablesFixture.h"

using QueryTest = PackageTablesFixture;

// REAL, FLOAT and MONEY columns come back as ftBCD, like DECIMAL. The untyped column x comes back
// as ftFloat, and SUM as ftLargeint. Only the character columns carry a size, their declared
// length. DATE is read as ftDateTime, but its text shows no time.
TEST_F(QueryTest, FieldTypesFollowTheDeclaredColumnTypes)
{
    conn.ExecSQL(QStringLiteral(
        "CREATE TABLE T (i INT, bi BIGINT, d DECIMAL(18,3), n NUMERIC, r REAL, f FLOAT, m MONEY, c CHAR(8), "
        "v VARCHAR(20), nv NVARCHAR(64), t TEXT, bt BIT, bo BOOLEAN, dt DATETIME, da DATE, bl BLOB, x);"
        "INSERT INTO T VALUES (1,2,1.5,2,3,4,5,'c','v','nv','t',1,'True','2024-01-02 "
        "03:04:05','2024-01-02',x'00',1.5);"));
    TADQuery q;
    q.SetConnection(&conn);
    // The literal and the NULL column get ftWideMemo even though the NULL column has no value to
    // go by.
    q.SQL().Add(QStringLiteral("SELECT T.*, SUM(i) AS s, 'text' AS lit, NULL AS empty FROM T"));
    q.Open();
    struct Case
    {
        const char *field;
        TFieldType type;
        int size;
        const char *text;
    } cases[] = {
        {"i", ftInteger, 0, "1"},
        {"bi", ftLargeint, 0, "2"},
        {"d", ftBCD, 0, "1.5"},
        {"n", ftBCD, 0, "2"},
        {"r", ftBCD, 0, "3"},
        {"f", ftBCD, 0, "4"},
        {"m", ftBCD, 0, "5"},
        {"c", ftWideString, 8, "c"},
        {"v", ftWideString, 20, "v"},
        {"nv", ftWideString, 64, "nv"},
        {"t", ftWideMemo, 0, "t"},
        {"bt", ftBoolean, 0, "True"},
        {"bo", ftBoolean, 0, "True"},
        {"dt", ftDateTime, 0, "2024-01-02 03:04:05"},
        {"da", ftDateTime, 0, "2024-01-02"},
        {"bl", ftBlob, 0, nullptr},
        {"x", ftFloat, 0, "1.5"},
        {"s", ftLargeint, 0, "1"},
        {"lit", ftWideMemo, 0, "text"},
        {"empty", ftWideMemo, 0, ""},
    };
    for (const Case &c : cases) {
        // The upper-cased lookup shows FieldByName ignores case.
        TField *f = q.FieldByName(QString::fromLatin1(c.field).toUpper()); // by name, without case
        EXPECT_EQ(f->DataType(), c.type) << c.field;
        EXPECT_EQ(f->Size(), c.size) << c.field;
        // The blob has nullptr as its text, so its text is not compared.
        if (c.text) {
            EXPECT_EQ(f->AsString(), QString::fromLatin1(c.text)) << c.field;
        }
    }
}

// Only the two real markers count as parameters: the one after the comment sign and the one inside
// the quoted literal are ignored. The second keeps the case it was written in. Opening with no
// values fails and names CustCode, rather than binding Null.
TEST_F(QueryTest, NamedParametersWithoutCaseAndNoSilentNull)
{
    TADQuery q;
    q.SetConnection(&conn);
    q.SQL().Add(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link"));
    q.SQL().Add(QStringLiteral("WHERE CustCode=:CustCode AND LinkCode>=:code -- :notAParam"));
    q.SQL().Add(QStringLiteral("AND LinkName<>':quoted' ORDER BY LinkCode;"));
    ASSERT_EQ(q.Params().Count(), 2);
    EXPECT_EQ(q.Params().Items(1)->Name(), "code");
    const QString error = ErrorOf([&] { q.Open(); });
    EXPECT_TRUE(error.contains(QStringLiteral("CustCode"))) << error.toStdString();
    // Parameter lookup ignores case. LinkCode>=2 leaves links 2 and 7, in that order.
    q.ParamByName(QStringLiteral("CUSTCODE"))->SetAsString(QStringLiteral("C001"));
    q.ParamByName(QStringLiteral("Code"))->SetAsInteger(2);
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names.append(q.FieldByName(QStringLiteral("linkname"))->AsString());
    EXPECT_EQ(names, QStringList({"李四", "王五"}));
    // A new text closes the query and takes its own parameters, each to be given again.
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE CustCode=:custcode"));
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), EDatabaseError);
    q.ParamByName(QStringLiteral("CustCode"))->SetValue(QStringLiteral("C001"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
    EXPECT_THROW(q.ParamByName(QStringLiteral("code")), EDatabaseError);
}

// The DELETE matches no row, since every fixture link is C001. The UPDATE matches LinkCodes 2 and
// 7, so 2 rows are reported. The trailing comment adds no statement.
TEST_F(QueryTest, ExecSqlWalksEveryStatementAndCountsRows)
{
    TADQuery q;
    q.SetConnection(&conn);
    q.SQL().Add(QStringLiteral("DELETE FROM Rept_Cust_Link WHERE (CustCode<>'C001');"));
    q.SQL().Add(QStringLiteral("UPDATE Rept_Cust_Link SET FaxNumber='x' WHERE LinkCode>1;"));
    q.SQL().Add(QStringLiteral("/* nothing more */"));
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.RowsAffected(), 2);
    // A text of several statements opens on the one that returns rows.
    TADQuery open;
    open.SetConnection(&conn);
    open.SQL().Add(QStringLiteral("CREATE TEMP TABLE X(a INT); INSERT INTO X VALUES (5); SELECT a FROM X;"));
    open.Open();
    EXPECT_EQ(open.Fields(0)->AsInteger(), 5);
    open.Close();
    open.SQL().SetText(QStringLiteral("SELECT 1; SELECT 2;"));
    EXPECT_THROW(open.Open(), EDatabaseError);
}

TEST_F(QueryTest, DecimalsAreReadExactly)
{
    // The recursive CTE inserts ten rows of 0.1.
    conn.ExecSQL(QStringLiteral("CREATE TABLE D (v DECIMAL(18,3)); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                "SELECT i+1 FROM n WHERE i<10) INSERT INTO D SELECT 0.1 FROM n;"));
    TADQuery q;
    q.SetConnection(&conn);
    q.SQL().Add(QStringLiteral("SELECT v FROM D"));
    q.Open();
    data::Decimal sum;
    double binary = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        sum += q.Fields(0)->AsDecimal();
        binary += q.Fields(0)->AsFloat();
    }
    // Ten decimal 0.1s add up to exactly 1, while the same values added as doubles miss 1.0.
    EXPECT_EQ(sum, data::Decimal::FromInt(1));
    EXPECT_NE(binary, 1.0); // what binary doubles would have given
}

// With no update object, a query filtered to one item posts its own Edit or Append to the table it
// selects from.
TEST_F(QueryTest, AQueryStoresItsOwnEditsWithStatementsOfItsOwn)
{
    // The other-major-items form: find an item's row, change it or append one, post.
    auto write = [&](int code, int index, const QString &text) {
        TADQuery q;
        q.SetConnection(&conn);
        q.SQL().Add(QStringLiteral("SELECT ReptCode,CustCode,StatusCode,StatusIndex,StatusData FROM Rept_Status_Data"));
        q.SQL().Add(QStringLiteral("WHERE (StatusCode=%1) AND (StatusIndex=%2)").arg(code).arg(index));
        q.Open();
        if (!q.IsEmpty()) {
            q.Edit();
        } else {
            q.Append();
            q.FieldByName(QStringLiteral("ReptCode"))->SetAsInteger(2024);
            q.FieldByName(QStringLiteral("CustCode"))->SetAsString(QStringLiteral("C001"));
            q.FieldByName(QStringLiteral("StatusCode"))->SetAsInteger(code);
            q.FieldByName(QStringLiteral("StatusIndex"))->SetAsInteger(index);
        }
        q.FieldByName(QStringLiteral("StatusData"))->SetAsString(text);
        q.Post();
    };
    write(12, 1, QStringLiteral("first"));
    write(13, 1, QStringLiteral("other"));
    // The third call finds the row made by the first and edits it, so there are 2 rows, not 3.
    write(12, 1, QStringLiteral("second"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Status_Data")), "2");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT StatusData FROM Rept_Status_Data WHERE StatusCode=12")), "second");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT StatusData FROM Rept_Status_Data WHERE StatusCode=13")), "other");
}
