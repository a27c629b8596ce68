/*
 * Tests the SQLite connection layer on the fixture's package file. Connection parameters are kept
 * as ordered name=value lines that are looked up without regard to case. The tests check when Open
 * refuses to run or creates a file, and that the journal mode stays on whatever JournalMode says.
 * Transactions either keep or drop a whole batch, and engine errors carry the fixed prefix
 * followed by the engine's own text. The fixture supplies the open `conn`, the package `path` and
 * `dir`, and the `ErrorOf` and `Scalar` helpers.
 */
#include "PackageTablesFixture.h"

#include <QFile>

using ConnectionTest = PackageTablesFixture;

TEST_F(ConnectionTest, ParametersAreLinesFoundByNameWithoutCase)
{
    TADConnectionParams p;
    p.Add(QStringLiteral("Database=a.db"));
    p.Add(QStringLiteral("JournalMode=Off"));
    // A name that differs only in case replaces the existing Database line where it stands, and
    // takes the new spelling of the name, so the list still has three lines in the original order.
    p.SetValue(QStringLiteral("DATABASE"), QStringLiteral("b.db"));
    p.Add(QStringLiteral("Password=VOLK_BEM"));
    EXPECT_EQ(p.Lines(), QStringList({"DATABASE=b.db", "JournalMode=Off", "Password=VOLK_BEM"}));
    EXPECT_EQ(p.Value(QStringLiteral("password")), "VOLK_BEM");
    // An absent name yields an empty string rather than an error.
    EXPECT_EQ(p.Value(QStringLiteral("Missing")), "");
}

TEST_F(ConnectionTest, MissingFileIsNotCreatedWhenOpenModeIsReadWrite)
{
    const QString missing = dir.filePath(QStringLiteral("none.DB3"));
    TADConnection c;
    c.Params().SetValue(QStringLiteral("Database"), missing);
    c.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadWrite"));
    // With OpenMode=ReadWrite a missing file is an error, reported with the standard prefix, and
    // no file is left behind.
    const QString error = ErrorOf([&] { c.Open(); });
    EXPECT_TRUE(error.startsWith(QLatin1String("[MIRDANE][DB][SQLite] ERROR: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("不存在")));
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(QFile::exists(missing));
    // Without the mode a missing file is created, as the engine does.
    c.Params().SetValue(QStringLiteral("OpenMode"), QString());
    // The same path now opens and creates the file, so the earlier refusal came only from the
    // mode.
    c.Open();
    EXPECT_TRUE(QFile::exists(missing));
}

TEST_F(ConnectionTest, JournalIsNeverSwitchedOff)
{
    TADConnection c;
    c.Params().SetValue(QStringLiteral("Database"), path);
    // Add appends after the Database line; JournalMode=Off is asked for here but must not take
    // effect.
    c.Params().Add(QStringLiteral("JournalMode=Off"));
    c.Params().Add(QStringLiteral("LockingMode=Normal"));
    c.Params().Add(QStringLiteral("StringFormat=Unicode"));
    c.Open();
    TADQuery q;
    q.SetConnection(&c);
    q.SQL().Add(QStringLiteral("PRAGMA journal_mode;"));
    q.Open();
    // The engine still reports its default rollback journal, so the Off request was overridden
    // when the connection opened.
    EXPECT_EQ(q.Fields(0)->AsString(), "delete");
}

TEST_F(ConnectionTest, RefusesAnotherDriverAndAnEmptyDatabase)
{
    TADConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("MSSQL"));
    c.Params().SetValue(QStringLiteral("Database"), path);
    // Any DriverID other than SQLite is refused, and so is an empty Database even with the right
    // driver.
    EXPECT_THROW(c.Open(), EDatabaseError);
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), QString());
    EXPECT_THROW(c.Open(), EDatabaseError);
}

TEST_F(ConnectionTest, TransactionsAreAllOrNothing)
{
    EXPECT_FALSE(conn.InTransaction());
    conn.StartTransaction();
    EXPECT_TRUE(conn.InTransaction());
    // Two statements in one text; the returned count is the total of changed rows: 3 links plus 2
    // duties gives 5.
    EXPECT_EQ(conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Link; DELETE FROM Rept_Cust_Duty;")), 5);
    conn.Rollback();
    EXPECT_FALSE(conn.InTransaction());
    // After Rollback both deletes are undone, so the link table again holds its 3 rows.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link")), "3");
    conn.StartTransaction();
    // Starting a second transaction while one is open throws, and the first stays usable, since
    // the following delete and Commit succeed.
    EXPECT_THROW(conn.StartTransaction(), EDatabaseError);
    conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Duty"));
    conn.Commit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Duty")), "0");
}

TEST_F(ConnectionTest, EngineErrorsCarryThePrefixAndTheEngineText)
{
    const QString error = ErrorOf([&] { conn.ExecSQL(QStringLiteral("SELECT * FROM Nope")); });
    // A "no such table" error has no explanatory sentence, so the message is the prefix and the
    // engine text alone.
    EXPECT_EQ(error, QStringLiteral("[MIRDANE][DB][SQLite] ERROR: no such table: Nope"));
    TADQuery q;
    q.SetConnection(&conn);
    q.SQL().Add(QStringLiteral("SELECT * FROM Rept_Cust_Link"));
    q.Open();
    conn.Close();
    EXPECT_FALSE(q.Active()); // queries close with their connection
    // With its connection closed, the query cannot be reopened.
    EXPECT_THROW(q.Open(), EDatabaseError);
}
