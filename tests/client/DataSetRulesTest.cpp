// The data module's dataset rules (DS_IS_, DS_Can_) over every state a dataset can be in, and
// its actions (DS_DO_) with their confirmations, error reports and the silent abort.
#include "ContactsFixture.h"
#include "DataModuleFixture.h"

#include "common/FakeSession.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/DataErrors.h"
#include "platform/text/UserError.h"
#include "platform/ui/MessageBox.h"

#include <cstdlib>

namespace {

enum class Kind { Nil, Closed, ReadOnly, Empty, Browse, Edit, Insert };

struct PredicateCase
{
    Kind kind;
    const char *name;
    // IS_Active, IS_InEdit, IS_CanModify, Insert, Modify, Delete, DelAll, SaveDB, Cancel, ReLoad, DBLoad
    bool expected[11];
};

const PredicateCase kPredicateCases[] = {
    {Kind::Nil, "nil", {false, false, false, false, false, false, false, false, false, false, false}},
    {Kind::Closed, "closed", {false, false, false, false, false, false, false, false, false, false, true}},
    {Kind::ReadOnly, "read-only", {true, false, false, false, false, false, true, false, false, true, true}},
    {Kind::Empty, "empty", {true, false, true, true, false, false, false, false, false, true, true}},
    {Kind::Browse, "browse", {true, false, true, true, true, true, true, false, false, true, true}},
    {Kind::Edit, "edit", {true, true, true, false, false, false, false, true, true, false, false}},
    {Kind::Insert, "insert", {true, true, true, false, false, false, false, true, true, false, false}},
};

class DataSetRulesTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        data.Bind(table);
        source.SetDataSet(&table);
    }
    TField *Field(const char *name) { return table.FieldByName(QString::fromLatin1(name)); }

    ContactsData data;
    TMemTableEh table{QStringLiteral("MMMain_")};
    TDataSource source{QStringLiteral("DSMain_")};
};

} // namespace

TEST_F(DataSetRulesTest, PredicatesOverEveryState)
{
    for (const PredicateCase &c : kPredicateCases) {
        SCOPED_TRACE(c.name);
        ContactsData fresh;
        TMemTableEh t(QStringLiteral("MMMain_"));
        fresh.Bind(t);
        if (c.kind == Kind::Empty)
            fresh.source.rows.clear();
        if (c.kind != Kind::Nil && c.kind != Kind::Closed)
            t.Open();
        if (c.kind == Kind::ReadOnly)
            t.SetReadOnly(true);
        if (c.kind == Kind::Edit)
            t.Edit();
        if (c.kind == Kind::Insert)
            t.Append();
        TDataSet *ds = c.kind == Kind::Nil ? nullptr : &t;
        const bool got[11] = {DM->DS_IS_Active(ds),  DM->DS_IS_InEdit(ds),  DM->DS_IS_CanModify(ds),
                              DM->DS_Can_Insert(ds), DM->DS_Can_Modify(ds), DM->DS_Can_Delete(ds),
                              DM->DS_Can_DelAll(ds), DM->DS_Can_SaveDB(ds), DM->DS_Can_Cancel(ds),
                              DM->DS_Can_ReLoad(ds), DM->DS_Can_DBLoad(ds)};
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "predicate " << i;
        if (t.State() == dsEdit || t.State() == dsInsert)
            t.Cancel();
    }
}

TEST_F(DataSetRulesTest, ActionsOnANilDatasetDoNothing)
{
    EXPECT_FALSE(DM->DS_DO_Insert(nullptr));
    EXPECT_FALSE(DM->DS_DO_Modify(nullptr));
    EXPECT_FALSE(DM->DS_DO_Cancel(nullptr));
    EXPECT_FALSE(DM->DS_DO_Closed(nullptr));
    EXPECT_FALSE(DM->DS_DO_DBLoad(nullptr));
    EXPECT_FALSE(DM->DS_DO_ReLoad(nullptr));
    EXPECT_FALSE(DM->DS_DO_Delete(nullptr, true, nullptr, true));
    EXPECT_FALSE(DM->DS_DO_PostDB(nullptr, true));
    EXPECT_TRUE(DM->DS_DO_QuitDB(nullptr));
    EXPECT_TRUE(boxes.Requests().empty());
}

// A record still in edit in a dataset of the SQL Server connection is saved only in batch mode (its changes go
// to the server as they are posted); any other dataset, or one not in edit, is saved.
TEST_F(DataSetRulesTest, SaveDBRefusesAServerRecordInEditOutsideBatchMode)
{
    const struct
    {
        const char *name;
        TADOLockType lockType;
        bool edit;
        bool expected;
    } cases[] = {
        {"optimistic, in edit", ltOptimistic, true, false},
        {"pessimistic, in edit", ltPessimistic, true, false},
        {"batch-optimistic, in edit", ltBatchOptimistic, true, true},
        {"optimistic, browsing", ltOptimistic, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TADODataSet server;
        server.SetLockType(c.lockType);
        server.SetResultSet(ado::MakeResultSet({{"A", ftWideString, 10}}, {{QStringLiteral("x")}}));
        server.Open();
        if (c.edit)
            server.Edit();
        EXPECT_EQ(DM->DS_DO_SaveDB(&server, nullptr), c.expected);
        if (c.edit)
            server.Cancel();
    }
    table.Open();
    table.Edit();
    EXPECT_TRUE(DM->DS_DO_SaveDB(&table, nullptr));
    table.Cancel();
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(DataSetRulesTest, DBLoadReportsWhetherTheDatasetOpened)
{
    EXPECT_TRUE(DM->DS_DO_DBLoad(&table));
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 4);
    // A failing open is swallowed without a message, and reported as the failure it is.
    data.source.failOpen = true;
    EXPECT_FALSE(DM->DS_DO_DBLoad(&table));
    EXPECT_FALSE(table.Active());
    EXPECT_TRUE(boxes.Requests().empty());
    // In edit nothing happens.
    data.source.failOpen = false;
    ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
    table.Edit();
    EXPECT_FALSE(DM->DS_DO_DBLoad(&table));
    EXPECT_EQ(table.State(), dsEdit);
}

TEST_F(DataSetRulesTest, ReLoadPassesAnOpenFailureOn)
{
    ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
    data.source.failOpen = true;
    EXPECT_THROW(DM->DS_DO_ReLoad(&table), std::exception);
    EXPECT_FALSE(table.ControlsDisabled()); // controls are enabled again after the failure
}

// A handler of the data source that raises while the reload gives the controls back reaches the reload's
// caller, with the controls enabled again, whether the dataset reopened or failed to. The reload runs in a
// child process, so that a reload that ended the program only fails this test.
TEST_F(DataSetRulesTest, ReLoadPassesARaisingDataChangeHandlerOnToTheCaller)
{
    for (const bool failOpen : {false, true}) {
        SCOPED_TRACE(failOpen ? "open fails" : "reopened");
        ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
        const auto raise = [] { throw text::UserError(QStringLiteral("控件刷新失败")); };
        source.OnDataChange = [raise](TDataSource *, TField *) { raise(); };
        source.OnStateChange = [raise](TDataSource *) { raise(); };
        data.source.failOpen = failOpen;
        EXPECT_EXIT(
            {
                try {
                    DM->DS_DO_ReLoad(&table);
                } catch (const std::exception &) {
                    std::_Exit(table.ControlsDisabled() ? 2 : 0);
                }
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0), "");
        source.OnDataChange = nullptr;
        source.OnStateChange = nullptr;
        data.source.failOpen = false;
    }
}

TEST_F(DataSetRulesTest, PostSavesAndReportsErrorsButNeverTheSilentAbort)
{
    ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
    ASSERT_TRUE(DM->DS_DO_Modify(&table));
    Field("LinkName")->SetAsString(QStringLiteral("张三丰"));
    EXPECT_TRUE(DM->DS_DO_PostDB(&table, true));
    EXPECT_EQ(table.State(), dsBrowse);
    ASSERT_EQ(data.source.applied.size(), 1u);

    // A veto after the user was told: no message, still in edit.
    table.BeforePost = [](TDataSet *) { data::Abort(); };
    ASSERT_TRUE(DM->DS_DO_Modify(&table));
    EXPECT_FALSE(DM->DS_DO_PostDB(&table, true));
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_TRUE(boxes.Requests().empty());

    // The store refuses: the message shows, the record stays in edit to be corrected.
    table.BeforePost = nullptr;
    data.source.failMessage = QStringLiteral("磁盘已满");
    EXPECT_FALSE(DM->DS_DO_PostDB(&table, true));
    EXPECT_EQ(table.State(), dsEdit);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(boxes.Requests()[0].caption, QStringLiteral("系统提示"));
}

TEST_F(DataSetRulesTest, DeleteAsksAndReloadsAfterAnError)
{
    ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
    boxes.Answer(ui::IDNO);
    EXPECT_FALSE(DM->DS_DO_Delete(&table, true, nullptr, true));
    EXPECT_EQ(table.RecordCount(), 4);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("确定要删除选择的记录？"));
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Warning);
    EXPECT_EQ(boxes.Requests()[0].buttons, (std::vector<int>{ui::IDYES, ui::IDNO}));

    boxes.Answer(ui::IDYES);
    EXPECT_TRUE(DM->DS_DO_Delete(&table, true, nullptr, true));
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_TRUE(DM->DS_DO_Delete(&table, true, nullptr, false)); // no question
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(boxes.Requests().size(), 2u);

    // A refused deletion: message, then the table is read again from the store.
    data.source.failMessage = QStringLiteral("记录已被锁定");
    EXPECT_FALSE(DM->DS_DO_Delete(&table, true, nullptr, false));
    EXPECT_EQ(boxes.Requests().back().text, QStringLiteral("记录已被锁定"));
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.State(), dsBrowse);
}

TEST_F(DataSetRulesTest, QuitAnswersYesNoCancel)
{
    ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
    // Browse: nothing to ask.
    EXPECT_TRUE(DM->DS_DO_QuitDB(&table));
    EXPECT_TRUE(boxes.Requests().empty());

    struct Case
    {
        int answer;
        bool vetoed;
        bool result;
        TDataSetState after;
        size_t saved;
    } cases[] = {
        {ui::IDCANCEL, false, false, dsEdit, 0},
        {ui::IDNO, false, true, dsBrowse, 0},
        {ui::IDYES, true, false, dsEdit, 0}, // a record that fails its checks keeps the form open
        {ui::IDYES, false, true, dsBrowse, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        if (table.State() == dsBrowse)
            table.Edit();
        Field("PhoneNumber")->SetAsString(QStringLiteral("110"));
        table.BeforePost = c.vetoed ? TDataSetNotifyEvent([](TDataSet *) { data::Abort(); }) : nullptr;
        data.source.applied.clear();
        boxes.Answer(c.answer);
        const size_t asked = boxes.Requests().size();
        EXPECT_EQ(DM->DS_DO_QuitDB(&table), c.result);
        EXPECT_EQ(table.State(), c.after);
        EXPECT_EQ(data.source.applied.size(), c.saved);
        ASSERT_EQ(boxes.Requests().size(), asked + 1); // the question only, never the abort
        EXPECT_EQ(boxes.Requests().back().text, QStringLiteral("数据已经改变，是否保存？"));
        EXPECT_EQ(boxes.Requests().back().buttons, (std::vector<int>{ui::IDYES, ui::IDNO, ui::IDCANCEL}));
    }
}

TEST_F(DataSetRulesTest, InsertModifyCancelFollowThePredicates)
{
    ASSERT_TRUE(DM->DS_DO_DBLoad(&table));
    table.SetRecNo(2);
    EXPECT_TRUE(DM->DS_DO_Insert(&table));
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_FALSE(DM->DS_DO_Insert(&table));
    EXPECT_FALSE(DM->DS_DO_Modify(&table));
    EXPECT_TRUE(DM->DS_DO_Cancel(&table));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_FALSE(DM->DS_DO_Cancel(&table));
    table.SetReadOnly(true);
    EXPECT_FALSE(DM->DS_DO_Modify(&table));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_TRUE(DM->DS_DO_Closed(&table));
    EXPECT_FALSE(DM->DS_DO_Closed(&table));
}
