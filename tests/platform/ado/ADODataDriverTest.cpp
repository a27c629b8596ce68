// The memory table fed from the server through its ADO data driver: the select fills it from a
// procedure call written as ":Name" items, a post goes through the update procedure with the record's
// values and takes its output values back, the get-record command re-reads a record, and the memory
// table's filter shows only the rows its AND-lines allow.
#include "common/FakeSession.h"
#include "platform/ado/TADODataDriverEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TMemTableEh.h"

#include <gtest/gtest.h>

namespace {

// Tests the memory table over its ADO data driver against a scripted fake session that records
// every call and answers procedures by name. The fixture installs the script's session factory,
// wires connection, driver and table, and answers the select procedure with a result set built
// from the rows member at call time. Each test then drives the table through open, locate, edit,
// post, refresh or filter and checks either the calls the script recorded or the table's own
// state. The destructor closes the table before putting the previous factory back.
const QString kSel = QStringLiteral("[dbo].[XH_Sel]");
const QString kReset = QStringLiteral("[dbo].[XH_ReSet]");

class ADODataDriverTest : public ::testing::Test
{
protected:
    // SetSessionFactory hands back the factory it replaces, kept in previous_ for the destructor.
    // previous_ is declared after script, so script is already built when its factory is taken
    // here.
    ADODataDriverTest() : previous_(ado::SetSessionFactory(script.Factory()))
    {
        connection.SetConnectionString(QStringLiteral("UID={sa};"));
        driver.SetADOConnection(&connection);
        // The procedure name comes first, then one ":Name" item per parameter; the select test
        // checks that they are sent in this text order.
        driver.SelectCommand().SetCommandText({kSel, ":SelfID,", ":DoInit,", ":RegCode;"});
        TParameters &sel = driver.SelectCommand().Parameters();
        // These declared values are what the select sends: SelfID Null, DoInit true, RegCode "U1"
        // with size 8.
        sel.CreateParameter("SelfID", ftInteger, pdInput, 0, QVariant());
        sel.CreateParameter("DoInit", ftBoolean, pdInput, 0, true);
        sel.CreateParameter("RegCode", ftString, pdInput, 8, "U1");
        driver.UpdateCommand().SetCommandText({kReset, ":SelfID OUT,", ":CustCode,", ":Checked,", ":RegCode;"});
        TParameters &upd = driver.UpdateCommand().Parameters();
        // SelfID is input-output, so a value the update procedure returns flows back into the
        // record and this parameter.
        upd.CreateParameter("SelfID", ftInteger, pdInputOutput, 0, QVariant());
        upd.CreateParameter("CustCode", ftString, pdInput, 8, QVariant());
        upd.CreateParameter("Checked", ftBoolean, pdInput, 0, QVariant());
        upd.CreateParameter("RegCode", ftString, pdInput, 8, QVariant());
        table.SetDataDriver(&driver);

        // The lambda reads rows each time it is called, so a test that edits rows after opening
        // gets the new values on the next call. The g|a and g|b columns exist only for the filter
        // test.
        script.AnswerProc(kSel, [this](const std::vector<ado::ProcParam> &, int) {
            ado::ProcResult r;
            r.sets.push_back(ado::MakeResultSet({{"SelfID", ftInteger, 0},
                                                 {"Checked", ftBoolean, 0},
                                                 {"CustCode", ftWideString, 8},
                                                 {"g|a", ftBoolean, 0},
                                                 {"g|b", ftBoolean, 0}},
                                                rows));
            return r;
        });
    }
    ~ADODataDriverTest() override
    {
        // The table is closed while the scripted factory is still installed; only then is the
        // previous one restored.
        table.Close();
        ado::SetSessionFactory(std::move(previous_));
    }

    // Walks from First to Eof, so it moves the current record. With filtering on, it visits only
    // the rows the filter lets through.
    QStringList Codes()
    {
        QStringList out;
        for (table.First(); !table.Eof(); table.Next())
            out << table.FieldByName("CustCode")->AsString();
        return out;
    }

    ado::FakeSessionScript script;
    TADOConnection connection;
    TADODataDriverEh driver{"ADODataDriverEh1"};
    TMemTableEh table{"MMMain_"};
    // The g|a/g|b flags per row are true/true, true/false and false/true. So "a AND b" keeps only
    // 0001, and "b" alone keeps 0001 and 0003.
    std::vector<std::vector<QVariant>> rows = {
        {1, false, "0001", true, true}, {2, true, "0002", true, false}, {3, false, "0003", false, true}};

private:
    ado::SessionFactory previous_;
};

TEST_F(ADODataDriverTest, SelectCallsTheProcedureWithItsItemsInTextOrder)
{
    table.Open();
    EXPECT_EQ(table.RecordCount(), 3);
    // Index 1 skips the login call and gives the procedure call.
    ASSERT_EQ(script.Calls().size(), 2u); // login, then the call
    const auto &call = script.Calls()[1];
    EXPECT_EQ(call.kind, ado::FakeSessionScript::Call::Proc);
    EXPECT_EQ(call.text, kSel);
    ASSERT_EQ(call.params.size(), 3u);
    EXPECT_EQ(call.params[0].name, "SelfID");
    EXPECT_TRUE(call.params[0].value.isNull());
    EXPECT_EQ(call.params[1].type, ftBoolean);
    EXPECT_EQ(call.params[1].value.toBool(), true);
    EXPECT_EQ(call.params[2].size, 8);
    EXPECT_EQ(call.params[2].value.toString(), "U1");
    for (const auto &p : call.params)
        EXPECT_EQ(p.direction, ado::ParamDirection::Input);
}

TEST_F(ADODataDriverTest, PostSendsTheRecordsValuesAndTakesTheOutputBack)
{
    std::vector<ado::ProcParam> sent;
    script.AnswerProc(kReset, [&](const std::vector<ado::ProcParam> &p, int) {
        sent = p;
        ado::ProcResult r;
        r.params = p;
        // The answer echoes the sent parameters but sets SelfID to 42, and the post must copy that
        // value back.
        r.params[0].value = 42;
        return r;
    });
    table.Open();
    table.Locate("CustCode", "0003");
    table.Edit();
    table.FieldByName("Checked")->SetAsBoolean(true);
    table.Post();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].name, "SelfID");
    EXPECT_EQ(sent[0].direction, ado::ParamDirection::InputOutput);
    // The located record 0003 has SelfID 3, which goes out as the input half of the in-out
    // parameter.
    EXPECT_EQ(sent[0].value.toInt(), 3);
    EXPECT_EQ(sent[1].value.toString(), "0003");
    EXPECT_EQ(sent[2].value.toBool(), true);
    EXPECT_TRUE(sent[3].value.isNull()); // the record has no RegCode: the declared value goes
    EXPECT_EQ(table.FieldByName("SelfID")->AsInteger(), 42);
    EXPECT_EQ(driver.UpdateCommand().Parameters().ParamByName("SelfID")->Value.toInt(), 42);
}

TEST_F(ADODataDriverTest, AnUpdateTheServerRefusesLeavesTheRecordInEdit)
{
    // Throwing from the answer stands for the server refusing the procedure.
    script.AnswerProc(kReset, [](const std::vector<ado::ProcParam> &, int) -> ado::ProcResult {
        throw EDatabaseError(QStringLiteral("Cannot reset."));
    });
    table.Open();
    table.Edit();
    table.FieldByName("Checked")->SetAsBoolean(true);
    EXPECT_THROW(table.Post(), EDatabaseError);
    EXPECT_EQ(table.State(), dsEdit);
}

TEST_F(ADODataDriverTest, ACommandTheDriverLacksIsRefusedNotDropped)
{
    table.Open();
    // The driver has no insert command, so posting the appended record must raise an error naming
    // the driver.
    table.Append();
    table.FieldByName("CustCode")->SetAsString("0009");
    try {
        table.Post();
        FAIL() << "an insert without an insert command was taken";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(data::ErrorMessage(e), QStringLiteral("数据驱动“ADODataDriverEh1”不能新增记录！"));
    }
}

TEST_F(ADODataDriverTest, GetRecordReadsTheRecordAgainByItsKey)
{
    // SelfID is the key the get-record command uses. Its DoInit is false, unlike the select's
    // true, which lets the test at the end tell the two calls apart.
    driver.SetKeyFields("SelfID");
    driver.GetrecCommand().SetCommandText({kSel, ":SelfID,", ":DoInit,", ":RegCode;"});
    driver.GetrecCommand().Parameters().CreateParameter("SelfID", ftInteger, pdInput, 0, QVariant());
    driver.GetrecCommand().Parameters().CreateParameter("DoInit", ftBoolean, pdInput, 0, false);
    driver.GetrecCommand().Parameters().CreateParameter("RegCode", ftString, pdInput, 8, "U1");
    table.Open();
    table.Locate("SelfID", 2);
    // The change lands in rows after opening, so only the re-read can bring "0002X" into the
    // record.
    rows[1][2] = QStringLiteral("0002X");
    table.RefreshRecord();
    EXPECT_EQ(table.FieldByName("CustCode")->AsString(), "0002X");
    EXPECT_EQ(script.Calls().back().params[0].value.toInt(), 2);
    EXPECT_EQ(script.Calls().back().params[1].value.toBool(), false);
}

TEST_F(ADODataDriverTest, PlainStatementsRunAsTheyAre)
{
    // Text with no ":Name" items runs as a plain batch, its lines joined by a newline as in the
    // scripted answer.
    driver.SelectCommand().SetCommandText({"SELECT  *", "FROM    dbo.XH_Rept_Params_Type();"});
    script.Answer("SELECT  *\nFROM    dbo.XH_Rept_Params_Type();",
                  ado::BatchResult{{ado::MakeResultSet({{"TypeCode", ftInteger, 0}}, {{1}, {2}})}, -1});
    table.Open();
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(ADODataDriverTest, FilterShowsOnlyRowsPassingEveryLine)
{
    table.Open();
    table.SetFilter("([g|a]=True)\nAND\n([g|b]=True)");
    // Setting the filter text alone does not filter; filtering starts only after
    // SetFiltered(true).
    EXPECT_EQ(Codes(), QStringList({"0001", "0002", "0003"})); // not filtering yet
    table.SetFiltered(true);
    EXPECT_EQ(Codes(), QStringList({"0001"}));
    EXPECT_FALSE(table.Locate("CustCode", "0002")) << "a hidden record is not found";
    // With only 0001 visible, the current record stays on it after the failed locate.
    EXPECT_EQ(table.FieldByName("CustCode")->AsString(), "0001");
    table.SetFilter("([g|b]=True)");
    EXPECT_EQ(Codes(), QStringList({"0001", "0003"}));
    table.SetFilter("");
    EXPECT_EQ(Codes(), QStringList({"0001", "0002", "0003"}));
    // An unknown field name in a filter line raises, and Filter() reads empty afterwards.
    EXPECT_THROW(table.SetFilter("([nope]=True)"), EDatabaseError);
    EXPECT_EQ(table.Filter(), "");
}

} // namespace
