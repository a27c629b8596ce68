// The fake session behind the connection, dataset and stored-procedure stand-ins: what the system's code
// sees through them, and what the script records.
#include "common/FakeSession.h"
#include "platform/ado/TADOConnection.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/TField.h"

#include <gtest/gtest.h>

namespace {

class FakeSessionTest : public ::testing::Test
{
protected:
    // The script's factory replaces the session factory for the whole test, and the previous one
    // is kept so that the destructor can put it back for the tests that follow.
    FakeSessionTest() : previous_(ado::SetSessionFactory(script_.Factory())) {}
    ~FakeSessionTest() override { ado::SetSessionFactory(std::move(previous_)); }

    ado::FakeSessionScript script_;
    ado::SessionFactory previous_;
};

TEST_F(FakeSessionTest, ConnectionLogsInByTheRuleAndRecordsItsStatements)
{
    // Any connection string without PWD={good} is refused with the given server text, so the first
    // Open fails and the second succeeds.
    script_.login = [](const ado::LoginRequest &r) {
        return r.connectionString.contains("PWD={good}") ? QString() : QStringLiteral("Login failed for user 'sa'.");
    };
    TADOConnection c;
    c.SetConnectionString("UID={sa};PWD={bad};");
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
    c.SetConnectionString("UID={sa};PWD={good};");
    c.Open();
    EXPECT_TRUE(c.Connected());

    // Answer ties an exact statement text to a canned result, here one set of two rows; Fail ties
    // a text to an error message that Execute turns into an EDatabaseError.
    script_.Answer("SELECT 1;", ado::BatchResult{{ado::MakeResultSet({{"N", ftInteger, 0}}, {{1}, {2}})}, -1});
    script_.Fail("BAD;", "Incorrect syntax near 'BAD'.");
    _Recordset rs = c.Execute("SELECT 1;");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields(0).toInt(), 1);
    rs->MoveNext();
    // Field names are matched case-insensitively: "n" finds column "N".
    EXPECT_EQ(rs->FieldByName("n").toInt(), 2);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_THROW(c.Execute("BAD;"), EDatabaseError);
    // A statement is recorded even when its scripted answer is a failure.
    EXPECT_EQ(script_.Statements(), QStringList({"SELECT 1;", "BAD;"}));
    // Both login attempts are recorded, the refused one included.
    EXPECT_EQ(script_.Logins().size(), 2);

    c.Close();
    EXPECT_FALSE(c.Connected());
    // Once the connection is closed, Execute throws instead of reaching the script.
    EXPECT_THROW(c.Execute("SELECT 1;"), EDatabaseError);
}

TEST_F(FakeSessionTest, StoredProcSendsTypedParametersAndReadsOutputs)
{
    // The handler gets the parameters as sent and returns them with a return value of 0 and the
    // output set to the input plus one, so 41 comes back as 42.
    script_.AnswerProc("[dbo].[XH_New]", [](const std::vector<ado::ProcParam> &p, int) {
        ado::ProcResult r;
        r.params = p;
        r.params[0].value = 0;
        r.params[2].value = p[1].value.toInt() + 1;
        return r;
    });
    TADOConnection c;
    TADOStoredProc proc;
    proc.SetConnection(&c);
    proc.SetProcedureName("[dbo].[XH_New]");
    proc.Parameters().CreateParameter("@Result", ftInteger, pdReturnValue, 4, 0);
    proc.Parameters().CreateParameter("@ReptCode", ftInteger, pdInput, 4, 41);
    proc.Parameters().CreateParameter("@NewCode", ftInteger, pdOutput, 4, QVariant());
    proc.ExecProc(); // the active check opens the connection
    EXPECT_TRUE(c.Connected());
    // Parameter names are matched case-insensitively, as "@result" finds "@Result".
    EXPECT_EQ(proc.Parameters().ParamByName("@result")->Value.toInt(), 0);
    EXPECT_EQ(proc.Parameters().ParamByName("@NewCode")->Value.toInt(), 42);

    // The recorded call keeps each parameter's name, type, direction and value as the system's
    // code set them.
    const auto &call = script_.Calls().back();
    ASSERT_EQ(call.kind, ado::FakeSessionScript::Call::Proc);
    EXPECT_EQ(call.text, "[dbo].[XH_New]");
    ASSERT_EQ(call.params.size(), 3u);
    EXPECT_EQ(call.params[1].name, "@ReptCode");
    EXPECT_EQ(call.params[1].type, ftInteger);
    EXPECT_EQ(call.params[1].direction, ado::ParamDirection::Input);
    EXPECT_EQ(call.params[1].value.toInt(), 41);
    EXPECT_EQ(call.params[2].direction, ado::ParamDirection::Output);
}

TEST_F(FakeSessionTest, DataSetOpensOnTheFirstResultSetAndStaysReadOnly)
{
    script_.AnswerProc("[dbo].[Titles]", [](const std::vector<ado::ProcParam> &, int) {
        ado::ProcResult r;
        r.sets.push_back(ado::MakeResultSet({{"Code", ftInteger, 0}, {"Name", ftWideString, 20}},
                                            {{1, QStringLiteral("产量")}, {2, QStringLiteral("销量")}}));
        return r;
    });
    TADOConnection c;
    TADOStoredProc proc;
    proc.SetConnection(&c);
    proc.SetProcedureName("[dbo].[Titles]");
    // Open reads the first result set the procedure answers with.
    proc.Open();
    ASSERT_EQ(proc.RecordCount(), 2);
    EXPECT_EQ(proc.FieldByName("Name")->AsString(), QStringLiteral("产量"));
    proc.Next();
    EXPECT_EQ(proc.Fields(0)->AsInteger(), 2);
    proc.Edit();
    proc.FieldByName("Name")->SetAsString("x");
    // The dataset is read-only, so Post of an edited field throws, and Cancel drops the pending
    // edit.
    EXPECT_THROW(proc.Post(), EDatabaseError);
    proc.Cancel();

    TADODataSet given;
    // A dataset given a result set directly opens on it without any connection or command.
    given.SetResultSet(ado::MakeResultSet({{"A", ftWideString, 10}}, {{QStringLiteral("x")}}));
    given.Open();
    EXPECT_EQ(given.FieldByName("A")->AsString(), "x");
    given.Refresh(); // the same rows again, no command
    EXPECT_EQ(given.RecordCount(), 1);
}

} // namespace
