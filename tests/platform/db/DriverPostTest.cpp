// Posting and deleting through a memory table's data driver into a real SQLite file, with the update
// statements the contacts form uses.

#include "PackageTablesFixture.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADUpdateSQL.h"

#include <sqlite3.h>

namespace {

// A memory table fed through a data driver from a query on the contacts join. The update object's
// statements write each posted or deleted record back to the package.
class DriverPost : public PackageTablesFixture
{
protected:
    // Wiring order: the query gets its connection, SQL, update table and update object. The driver
    // takes the query as its provider, and the table takes the driver before it is opened.
    void SetUp() override
    {
        PackageTablesFixture::SetUp();
        query.SetConnection(&conn);
        // The join adds DutyName from the duty table; only Rept_Cust_Link columns are written
        // back.
        query.SQL().Assign({"SELECT      A.CustCode ,", "            A.LinkCode ,", "            A.LinkName ,",
                            "            A.DutyCode,", "            B.DutyName,", "            A.PhoneNumber ,",
                            "            A.FaxNumber ,", "            A.Email ,", "            A.QQNumber",
                            "FROM    Rept_Cust_Link A ", "LEFT JOIN Rept_Cust_Duty B ON A.DutyCode=B.DutyCode;"});
        query.UpdateOptions().UpdateTableName = QStringLiteral("Rept_Cust_Link");
        // The update options key on both CustCode and LinkCode, while the driver below identifies
        // records by LinkCode alone.
        query.UpdateOptions().KeyFields = QStringLiteral("CustCode;LinkCode");
        // NEW_ parameters bind the values the record holds after editing.
        update.InsertSQL().Assign({"INSERT INTO REPT_CUST_LINK",
                                   "(",
                                   "CUSTCODE, ",
                                   "LINKCODE, ",
                                   "LINKNAME, ",
                                   "DUTYCODE, ",
                                   "PHONENUMBER, ",
                                   "FAXNUMBER, ",
                                   "EMAIL, ",
                                   "QQNUMBER",
                                   ")",
                                   "",
                                   "VALUES ",
                                   "",
                                   "(",
                                   ":NEW_CUSTCODE, ",
                                   ":NEW_LINKCODE, ",
                                   ":NEW_LINKNAME, ",
                                   ":NEW_DUTYCODE, ",
                                   ":NEW_PHONENUMBER, ",
                                   ":NEW_FAXNUMBER, ",
                                   ":NEW_EMAIL, ",
                                   ":NEW_QQNUMBER)"});
        // Two statements: the UPDATE matches the row by its OLD_ key values, then the SELECT reads
        // the row back by its NEW_ key values so the record shows what the package now stores.
        update.ModifySQL().Assign(
            {"UPDATE REPT_CUST_LINK", "SET ", "LINKNAME = :NEW_LINKNAME, ", "DUTYCODE = :NEW_DUTYCODE, ",
             "PHONENUMBER = :NEW_PHONENUMBER, ", "FAXNUMBER = :NEW_FAXNUMBER, ", "EMAIL = :NEW_EMAIL, ",
             "QQNUMBER = :NEW_QQNUMBER", "WHERE ", "CUSTCODE = :OLD_CUSTCODE AND ", "LINKCODE = :OLD_LINKCODE;",
             "SELECT CUSTCODE, LINKCODE, LINKNAME, DUTYCODE, PHONENUMBER, FAXNUMBER, EMAIL, QQNUMBER",
             "FROM REPT_CUST_LINK", "WHERE CUSTCODE = :NEW_CUSTCODE AND LINKCODE = :NEW_LINKCODE"});
        update.DeleteSQL().Assign(
            {"DELETE FROM REPT_CUST_LINK", "WHERE CUSTCODE = :OLD_CUSTCODE AND LINKCODE = :OLD_LINKCODE"});
        // The row fetch binds plain field names, with no NEW_ or OLD_ prefix, and RefreshRecord
        // uses it to reread a single row.
        update.FetchRowSQL().Assign({"SELECT CUSTCODE, LINKCODE, LINKNAME, DUTYCODE, PHONENUMBER, FAXNUMBER, ",
                                     "  EMAIL, QQNUMBER", "FROM REPT_CUST_LINK",
                                     "WHERE CUSTCODE = :CUSTCODE AND LINKCODE = :LINKCODE"});
        query.SetUpdateObject(&update);
        driver.SetProviderDataSet(&query);
        driver.SetKeyFields(QStringLiteral("LinkCode"));
        table.SetDataDriver(&driver);
        table.Open();
    }

    // Field names pass through fromLatin1, so they must be ASCII.
    TField *F(const char *name) { return table.FieldByName(QString::fromLatin1(name)); }

    TADQuery query{QStringLiteral("ADQuery1")};
    TADUpdateSQL update{QStringLiteral("ADUpdateSQL1")};
    TDataSetDriverEh driver{QStringLiteral("DataSetDriverEh1")};
    TMemTableEh table{QStringLiteral("MMMain_")};
};

// The same, on a connection that waits only briefly for another program's lock.
class DriverPostBriefWait : public DriverPost
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp. 200 ms is how long a save waits on another connection's
        // lock before failing.
        conn.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("200"));
        DriverPost::SetUp();
    }
};

// A connection of another program on the same file.
struct OtherProgram
{
    // Opens its own connection to the same file with default parameters, as a second program
    // would.
    explicit OtherProgram(const QString &path)
    {
        connection.Params().SetValue(QStringLiteral("Database"), path);
        connection.Open();
    }
    QString Scalar(const QString &sql) { return ScalarOn(connection, sql); }
    TADConnection connection;
};

} // namespace

TEST_F(DriverPost, OpenReadsEveryRowWithTheJoinedColumn)
{
    EXPECT_EQ(table.RecordCount(), 3);
    // The first record's DutyName comes from the joined duty table.
    EXPECT_EQ(F("DutyName")->AsString(), QStringLiteral("经理"));
    EXPECT_EQ(F("LinkCode")->DataType(), ftInteger);
    EXPECT_EQ(F("LinkName")->Size(), 64);
    // All three rows are in the memory table, yet the provider query is not left active.
    EXPECT_FALSE(query.Active()); // the driver streams; the query itself stays closed
}

TEST_F(DriverPost, ModifyWritesAtOnceAndTheSecondStatementRefreshesTheRecord)
{
    // The trigger lowercases Email after every update, so the stored value differs from the one
    // posted.
    conn.ExecSQL(QStringLiteral("CREATE TRIGGER low AFTER UPDATE ON Rept_Cust_Link BEGIN "
                                "UPDATE Rept_Cust_Link SET Email=lower(NEW.Email) WHERE rowid=NEW.rowid; END;"));
    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 2));
    table.Edit();
    F("LinkName")->SetAsString(QStringLiteral("李四四"));
    F("Email")->SetAsString(QStringLiteral("LS@EXAMPLE.CN"));
    table.Post();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=2")), QStringLiteral("李四四"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Email FROM Rept_Cust_Link WHERE LinkCode=2")), "ls@example.cn");
    // The lowercase value in the record can only have come from the SELECT in ModifySQL, which
    // read the row back after the trigger ran.
    EXPECT_EQ(F("Email")->AsString(), "ls@example.cn"); // refreshed from the package
    EXPECT_EQ(table.State(), dsBrowse);
}

TEST_F(DriverPost, NewAndOldValuesBindToTheirFields)
{
    // Parameter prefixes and names are matched without regard to case: new_linkcode, New_LinkName
    // and Old_LinkCode all bind.
    update.ModifySQL().Assign({"UPDATE REPT_CUST_LINK SET LINKCODE = :new_linkcode, LINKNAME = :New_LinkName",
                               "WHERE CUSTCODE = :OLD_CUSTCODE AND LINKCODE = :Old_LinkCode"});
    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 7));
    table.Edit();
    // Changing the key 7 to 8 works because OLD_LINKCODE still binds the value from before the
    // edit.
    F("LinkCode")->SetAsInteger(8);
    F("LinkName")->SetAsString(QStringLiteral("赵六"));
    table.Post();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=7")), "0");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=8")), QStringLiteral("赵六"));
}

TEST_F(DriverPost, AnUpdateThatChangesNoRowFailsAndKeepsTheEdit)
{
    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 2));
    // The row is removed behind the memory table, so the later UPDATE matches no row.
    conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Link WHERE LinkCode=2")); // gone behind its back
    table.Edit();
    F("PhoneNumber")->SetAsString(QStringLiteral("999"));
    // Zero changed rows counts as a failure with its own not-found sentence. The edit and its
    // typed value are kept for another try.
    const QString error = ErrorOf([&] { table.Post(); });
    EXPECT_TRUE(error.contains(QStringLiteral("找不到要修改的记录"))) << error.toStdString();
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(F("PhoneNumber")->AsString(), "999");
    // Only the direct delete took effect, leaving 2 rows; the failed post wrote nothing.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link")), "2");
    table.Cancel();
    // A delete that finds nothing fails as well, and the record stays.
    const QString deleteError = ErrorOf([&] { table.Delete(); });
    EXPECT_TRUE(deleteError.contains(QStringLiteral("找不到要删除的记录"))) << deleteError.toStdString();
    // The failed delete leaves the record in the memory table, so the count stays at 3.
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(DriverPost, AnSqlErrorRollsBackTheWholeTextAndKeepsTheEdit)
{
    // The first statement would succeed; the second fails, and the whole text is undone together.
    update.ModifySQL().Assign({"UPDATE REPT_CUST_LINK SET LINKNAME = :NEW_LINKNAME",
                               "WHERE CUSTCODE = :OLD_CUSTCODE AND LINKCODE = :OLD_LINKCODE;",
                               "UPDATE NO_SUCH_TABLE SET X = 1;"});
    // No Locate, so the edit applies to the first record, LinkCode 1.
    table.Edit();
    F("LinkName")->SetAsString(QStringLiteral("changed"));
    const QString error = ErrorOf([&] { table.Post(); });
    EXPECT_EQ(error, QStringLiteral("[MIRDANE][DB][SQLite] ERROR: no such table: NO_SUCH_TABLE"));
    EXPECT_EQ(table.State(), dsEdit);
    // LinkCode 1 keeps its stored name, so the first UPDATE of the failed text was rolled back.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=1")), QStringLiteral("张三"));
    // A parameter that names no field is refused rather than bound as Null.
    update.ModifySQL().Assign({"UPDATE REPT_CUST_LINK SET LINKNAME = :NEW_LINKNAMEX WHERE LINKCODE = :OLD_LINKCODE"});
    // The error names the parameter that matches no field, and the record stays in edit.
    EXPECT_TRUE(ErrorOf([&] { table.Post(); }).contains(QStringLiteral("NEW_LINKNAMEX")));
    EXPECT_EQ(table.State(), dsEdit);
}

TEST_F(DriverPost, SilentAbortInBeforePostWritesNothing)
{
    // data::Abort from BeforePost stops the post before anything is sent to the package.
    table.BeforePost = [](TDataSet *set) {
        if (set->FieldByName(QStringLiteral("LinkName"))->AsString().isEmpty())
            data::Abort();
    };
    table.Edit();
    F("LinkName")->SetAsString(QString());
    bool silent = false;
    try {
        table.Post();
    } catch (const std::exception &e) {
        // The abort arrives as a std::exception that IsSilentAbort recognizes, so a caller can
        // tell it from a real error.
        silent = data::IsSilentAbort(e);
    }
    EXPECT_TRUE(silent);
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=1")), QStringLiteral("张三"));
}

TEST_F(DriverPost, InsertAndDeleteReachThePackage)
{
    // OnNewRecord fills the key: the largest LinkCode in the package is 7, so the new record gets
    // 8.
    table.OnNewRecord = [&](TDataSet *set) {
        set->FieldByName(QStringLiteral("CustCode"))->SetAsString(QStringLiteral("C001"));
        set->FieldByName(QStringLiteral("LinkCode"))
            ->SetAsInteger(Scalar(QStringLiteral("SELECT MAX(LinkCode) FROM Rept_Cust_Link")).toInt() + 1);
    };
    table.Append();
    F("LinkName")->SetAsString(QStringLiteral("新人"));
    F("DutyCode")->SetAsInteger(2);
    table.Post();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=8")), QStringLiteral("新人"));
    // The posted insert also stays in the memory table, taking it from 3 to 4 records; the delete
    // then takes it back to 3.
    EXPECT_EQ(table.RecordCount(), 4);
    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 1));
    table.Delete();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=1")), "0");
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(DriverPost, RefreshRecordReadsTheRowAgain)
{
    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 7));
    conn.ExecSQL(QStringLiteral("UPDATE Rept_Cust_Link SET PhoneNumber='changed elsewhere' WHERE LinkCode=7"));
    // The memory table still holds its own copy of the row, so the change made elsewhere is not
    // visible yet.
    EXPECT_EQ(F("PhoneNumber")->AsString(), "010-7");
    table.RefreshRecord();
    EXPECT_EQ(F("PhoneNumber")->AsString(), "changed elsewhere");
    EXPECT_EQ(F("DutyName")->AsString(), ""); // not read by the fetch statement: kept
}

// With no update object, the query builds its own statements from UpdateTableName and the driver's
// key field.
TEST_F(DriverPost, WithoutUpdateStatementsTheQueryWritesOnlyChangedColumnsOfItsTable)
{
    // The member information form: no update object, the update table and the driver's key.
    TADQuery q;
    q.SetConnection(&conn);
    q.SQL().Assign({"SELECT CustCode,", "        CustName,", "        CustAddress,", "        PostCode",
                    " FROM   Rept_Cust_Info;"});
    q.UpdateOptions().UpdateTableName = QStringLiteral("Rept_Cust_Info");
    TDataSetDriverEh d;
    d.SetProviderDataSet(&q);
    d.SetKeyFields(QStringLiteral("CustCode"));
    TMemTableEh m;
    m.SetDataDriver(&d);
    m.Open();
    // CustName changes in the package after the memory table has loaded its older value.
    conn.ExecSQL(QStringLiteral("UPDATE Rept_Cust_Info SET CustName='renamed by the association'"));
    m.Edit();
    m.FieldByName(QStringLiteral("CustAddress"))->SetAsString(QStringLiteral("上海"));
    m.Post();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CustAddress FROM Rept_Cust_Info")), QStringLiteral("上海"));
    // The post changed only CustAddress; the outside CustName survives, so unchanged columns were
    // left out of the generated UPDATE.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CustName FROM Rept_Cust_Info")), "renamed by the association");
    // The generated fetch reads the record again.
    m.RefreshRecord();
    EXPECT_EQ(m.FieldByName(QStringLiteral("CustName"))->AsString(), "renamed by the association");
    // A changed key that is not in the package is refused, not lost.
    conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Info"));
    m.Edit();
    m.FieldByName(QStringLiteral("PostCode"))->SetAsString(QStringLiteral("200000"));
    EXPECT_THROW(m.Post(), EDatabaseError);
    EXPECT_EQ(m.State(), dsEdit);
}

// Another program reading past the busy wait refuses the commit of a save: the save is undone whole
// and reported, nothing stays pending on the connection, and the save once the reader is done lands.
TEST_F(DriverPostBriefWait, ACommitRefusedByAReaderUndoesTheSaveAndTheNextSaveLands)
{
    OtherProgram reader(path);
    // An open read transaction holds a shared lock. A write can proceed until its commit, which
    // must wait for the reader and gives up after the 200 ms timeout.
    reader.connection.ExecSQL(QStringLiteral("BEGIN; SELECT COUNT(*) FROM Rept_Cust_Link;"));
    ASSERT_TRUE(reader.connection.InTransaction());

    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 2));
    table.Edit();
    F("LinkName")->SetAsString(QStringLiteral("李四四"));
    const QString error = ErrorOf([&] { table.Post(); });
    EXPECT_TRUE(error.contains(QStringLiteral("正在被另一个程序使用"))) << error.toStdString();
    EXPECT_EQ(table.State(), dsEdit);
    // A nonzero autocommit means the failed save left no transaction open on the connection.
    EXPECT_NE(sqlite3_get_autocommit(conn.Handle()), 0);

    reader.connection.ExecSQL(QStringLiteral("COMMIT"));
    // Once the reader commits, the same pending edit posts with no error.
    EXPECT_EQ(ErrorOf([&] { table.Post(); }), QString());
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_NE(sqlite3_get_autocommit(conn.Handle()), 0);
    // A fresh connection confirms the value really reached the file.
    EXPECT_EQ(OtherProgram(path).Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=2")),
              QStringLiteral("李四四"));
}

// Inside a caller's own transaction a failed record undoes only itself; the caller's work and its
// transaction stay for the caller to finish.
TEST_F(DriverPost, AFailedRecordInsideACallersTransactionLeavesThatTransactionOpen)
{
    // The caller's own transaction starts first and contains an unrelated delete.
    conn.StartTransaction();
    conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Link WHERE LinkCode=7"));
    update.ModifySQL().Assign({"UPDATE REPT_CUST_LINK SET LINKNAME = :NEW_LINKNAME",
                               "WHERE CUSTCODE = :OLD_CUSTCODE AND LINKCODE = :OLD_LINKCODE;",
                               "UPDATE NO_SUCH_TABLE SET X = 1;"});
    ASSERT_TRUE(table.Locate(QStringLiteral("LinkCode"), 2));
    table.Edit();
    F("LinkName")->SetAsString(QStringLiteral("changed"));
    EXPECT_NE(ErrorOf([&] { table.Post(); }), QString());
    // The failed record undid only its own changes; the caller's transaction is still open.
    EXPECT_TRUE(conn.InTransaction());
    conn.Commit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=7")), "0");
    // After the caller commits, the delete of LinkCode 7 is kept, while LinkCode 2 keeps its
    // original name.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=2")), QStringLiteral("李四"));
}
