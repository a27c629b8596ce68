// Every action in every state of a dataset, with the events it fires and where it leaves the dataset.

#include "MemTableFixture.h"

#include "platform/data/DataErrors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The states SetUp puts a table into before the action under test. Name(Start) indexes its names
// array by the enumerator's int value, and the coverage test counts states as int(InsertModified)
// + 1, so a new state belongs at the end and needs a matching name.
enum class Start { Inactive, BrowseEmpty, Browse, ReadOnly, EditModified, EditUnmodified, InsertModified };
// The actions Run can perform. As with Start, Name(Action) follows this order and the coverage
// test counts actions as int(Refresh) + 1, so Refresh must stay last.
enum class Action { Open, Close, Append, Insert, Edit, Post, Cancel, Delete, Next, First, Refresh };

// One row of the state table: a start, an action, and everything expected once the action has run.
struct Case
{
    Start start;
    Action action;
    // When true, the action must raise EDatabaseError. The remaining fields are still checked
    // afterwards, so they also say where a refused action leaves the dataset.
    bool throws;
    TDataSetState state;
    // The expected RecordCount afterwards. A record being inserted already counts: Browse then
    // Append expects 4.
    int records;
    // The comma-joined names of the events fired, in firing order, exactly as Hook logs them. An
    // empty string means no event fired.
    const char *events;
    const char *currentName; // name of the current record afterwards ("" for none or a new one)
};

const char *Name(Start s)
{
    // The names array must list the states in enum order, because the enumerator's value is used
    // as the index.
    static const char *names[] = {"Inactive",     "BrowseEmpty",    "Browse",        "ReadOnly",
                                  "EditModified", "EditUnmodified", "InsertModified"};
    return names[int(s)];
}

const char *Name(Action a)
{
    static const char *names[] = {"Open",   "Close",  "Append", "Insert", "Edit",   "Post",
                                  "Cancel", "Delete", "Next",   "First",  "Refresh"};
    return names[int(a)];
}

// A parameterised fixture. Each Case gets a fresh table that SetUp brings into the case's start
// state before the action runs.
class StateMachine : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const Start start = GetParam().start;
        // Both empty starts use a table with no rows. The Inactive start also closes it, which
        // shows that MakeTable hands back an open table.
        if (start == Start::Inactive || start == Start::BrowseEmpty) {
            table = MakeTable({});
            if (start == Start::Inactive)
                table->Close();
        } else {
            // The other starts use three rows and step once from the first, so the current record
            // is "b". That lets Next, First and Delete be told apart by their results: "c", "a"
            // and "c".
            table = MakeTable(
                {{1, QStringLiteral("a"), "1"}, {2, QStringLiteral("b"), "2"}, {3, QStringLiteral("c"), "3"}});
            table->Next(); // on "b"
        }
        // Read-only is switched on after positioning, so the cursor still rests on "b".
        if (start == Start::ReadOnly)
            table->SetReadOnly(true);
        // EditModified types "B" over the stored "b". The capital letter shows whether the change
        // survived a post or was dropped by a cancel.
        if (start == Start::EditModified || start == Start::EditUnmodified) {
            table->Edit();
            if (start == Start::EditModified)
                table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("B"));
        }
        // InsertModified appends after "c" and names the new record "new", so RecordCount is 4
        // while it is being inserted.
        if (start == Start::InsertModified) {
            table->Append();
            table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("new"));
        }
        // The hooks are installed only after the start state is reached. The Open, Next, Edit or
        // Append done during setup therefore never enters the log, and the log holds just the
        // events of the action under test.
        Hook(table->BeforeOpen, "BeforeOpen");
        Hook(table->AfterOpen, "AfterOpen");
        Hook(table->BeforeClose, "BeforeClose");
        Hook(table->AfterClose, "AfterClose");
        Hook(table->BeforeInsert, "BeforeInsert");
        Hook(table->AfterInsert, "AfterInsert");
        Hook(table->BeforeEdit, "BeforeEdit");
        Hook(table->AfterEdit, "AfterEdit");
        Hook(table->BeforePost, "BeforePost");
        Hook(table->AfterPost, "AfterPost");
        Hook(table->BeforeCancel, "BeforeCancel");
        Hook(table->AfterCancel, "AfterCancel");
        Hook(table->BeforeDelete, "BeforeDelete");
        Hook(table->AfterDelete, "AfterDelete");
        Hook(table->BeforeScroll, "BeforeScroll");
        Hook(table->AfterScroll, "AfterScroll");
        Hook(table->BeforeRefresh, "BeforeRefresh");
        Hook(table->AfterRefresh, "AfterRefresh");
        Hook(table->OnNewRecord, "OnNewRecord");
    }

    // Hook replaces any handler the event had with one that appends the event's name to this
    // fixture's log. The name comes from a string literal, so capturing the pointer stays valid.
    void Hook(TDataSetNotifyEvent &event, const char *name)
    {
        event = [this, name](TDataSet *) { log.append(QString::fromLatin1(name)); };
    }

    // Run performs the action and lets exceptions pass through, so the test can expect or forbid
    // them.
    void Run(Action a)
    {
        switch (a) {
        case Action::Open: table->Open(); break;
        case Action::Close: table->Close(); break;
        case Action::Append: table->Append(); break;
        case Action::Insert: table->Insert(); break;
        case Action::Edit: table->Edit(); break;
        case Action::Post: table->Post(); break;
        case Action::Cancel: table->Cancel(); break;
        case Action::Delete: table->Delete(); break;
        case Action::Next: table->Next(); break;
        case Action::First: table->First(); break;
        case Action::Refresh: table->Refresh(); break;
        }
    }

    std::unique_ptr<TMemTableEh> table;
    QStringList log;
};

TEST_P(StateMachine, ActionLeavesTheExpectedStateAndEvents)
{
    const Case &c = GetParam();
    // Whether or not the action threw, the state, record count, events and current record are
    // compared below.
    if (c.throws) {
        EXPECT_THROW(Run(c.action), EDatabaseError);
    } else {
        EXPECT_NO_THROW(Run(c.action));
    }
    EXPECT_EQ(table->State(), c.state);
    EXPECT_EQ(table->RecordCount(), c.records);
    EXPECT_EQ(log.join(u','), QString::fromLatin1(c.events));
    // The current name is skipped while inserting, because a case gives "" for the new record even
    // after "new" was typed (InsertModified then Edit). It is also skipped when the table is
    // closed, since there is no current record.
    if (table->Active() && table->State() != dsInsert) {
        EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QString::fromLatin1(c.currentName));
    }
    // What the member typed survives a post and goes with a cancel, whichever action caused them.
    const QString typed = c.start == Start::EditModified     ? QStringLiteral("B")
                          : c.start == Start::InsertModified ? QStringLiteral("new")
                                                             : QString();
    // Only the EditModified and InsertModified starts typed anything. Column 1 holds the Name
    // values. For example, EditModified then Next logs AfterPost, so "B" must be in the column,
    // and InsertModified then Delete logs AfterCancel, so "new" must be gone.
    if (!typed.isEmpty() && table->Active()) {
        const QStringList names = Column(*table, 1);
        if (log.contains(QStringLiteral("AfterPost"))) {
            EXPECT_TRUE(names.contains(typed)) << names.join(u',').toStdString();
        }
        if (log.contains(QStringLiteral("AfterCancel"))) {
            EXPECT_FALSE(names.contains(typed)) << names.join(u',').toStdString();
        }
    }
}

// The events for beginning a new record. BeforeScroll comes before OnNewRecord, and AfterScroll
// comes last.
const char *const Ins = "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll";
// A delete also fires a scroll pair, and the cursor ends on the following record: deleting "b"
// leaves "c" current.
const char *const Del = "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll";
const char *const Scroll = "BeforeScroll,AfterScroll";

// Each start paired with each action appears once, which CoversEveryActionInEveryStateOnce checks.
// Rows may come in any order, as the InsertModified block shows.
const Case cases[] = {
    // closed
    {Start::Inactive, Action::Open, false, dsBrowse, 0, "BeforeOpen,AfterOpen", ""},
    {Start::Inactive, Action::Close, false, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Append, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Insert, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Edit, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Post, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Cancel, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Delete, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Next, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::First, true, dsInactive, 0, "", ""},
    {Start::Inactive, Action::Refresh, true, dsInactive, 0, "", ""},
    // open and empty
    {Start::BrowseEmpty, Action::Open, false, dsBrowse, 0, "", ""},
    {Start::BrowseEmpty, Action::Close, false, dsInactive, 0, "BeforeClose,AfterClose", ""},
    {Start::BrowseEmpty, Action::Append, false, dsInsert, 1, Ins, ""},
    {Start::BrowseEmpty, Action::Insert, false, dsInsert, 1, Ins, ""},
    {Start::BrowseEmpty, Action::Edit, false, dsInsert, 1, Ins, ""}, // editing nothing inserts
    {Start::BrowseEmpty, Action::Post, false, dsBrowse, 0, "", ""},
    {Start::BrowseEmpty, Action::Cancel, false, dsBrowse, 0, "", ""},
    {Start::BrowseEmpty, Action::Delete, true, dsBrowse, 0, "", ""},
    {Start::BrowseEmpty, Action::Next, false, dsBrowse, 0, Scroll, ""},
    {Start::BrowseEmpty, Action::First, false, dsBrowse, 0, Scroll, ""},
    {Start::BrowseEmpty, Action::Refresh, false, dsBrowse, 0, "BeforeRefresh,AfterRefresh", ""},
    // browsing three records, on the second
    {Start::Browse, Action::Open, false, dsBrowse, 3, "", "b"},
    {Start::Browse, Action::Close, false, dsInactive, 0, "BeforeClose,AfterClose", ""},
    {Start::Browse, Action::Append, false, dsInsert, 4, Ins, ""},
    {Start::Browse, Action::Insert, false, dsInsert, 4, Ins, ""},
    {Start::Browse, Action::Edit, false, dsEdit, 3, "BeforeEdit,AfterEdit", "b"},
    {Start::Browse, Action::Post, false, dsBrowse, 3, "", "b"},
    {Start::Browse, Action::Cancel, false, dsBrowse, 3, "", "b"},
    {Start::Browse, Action::Delete, false, dsBrowse, 2, Del, "c"},
    {Start::Browse, Action::Next, false, dsBrowse, 3, Scroll, "c"},
    {Start::Browse, Action::First, false, dsBrowse, 3, Scroll, "a"},
    {Start::Browse, Action::Refresh, false, dsBrowse, 3, "BeforeRefresh,AfterRefresh", "b"},
    // read-only: changes are refused and leave everything as it was; reading goes on
    {Start::ReadOnly, Action::Open, false, dsBrowse, 3, "", "b"},
    {Start::ReadOnly, Action::Close, false, dsInactive, 0, "BeforeClose,AfterClose", ""},
    {Start::ReadOnly, Action::Append, true, dsBrowse, 3, "", "b"},
    {Start::ReadOnly, Action::Insert, true, dsBrowse, 3, "", "b"},
    {Start::ReadOnly, Action::Edit, true, dsBrowse, 3, "", "b"},
    {Start::ReadOnly, Action::Post, false, dsBrowse, 3, "", "b"}, // nothing in edit: nothing to refuse
    {Start::ReadOnly, Action::Cancel, false, dsBrowse, 3, "", "b"},
    {Start::ReadOnly, Action::Delete, true, dsBrowse, 3, "", "b"},
    {Start::ReadOnly, Action::Next, false, dsBrowse, 3, Scroll, "c"},
    {Start::ReadOnly, Action::First, false, dsBrowse, 3, Scroll, "a"},
    {Start::ReadOnly, Action::Refresh, false, dsBrowse, 3, "BeforeRefresh,AfterRefresh", "b"},
    // editing a changed record
    {Start::EditModified, Action::Open, false, dsEdit, 3, "", "B"},
    {Start::EditModified, Action::Close, false, dsInactive, 0, "BeforeClose,AfterClose", ""},
    {Start::EditModified, Action::Append, false, dsInsert, 4,
     "BeforePost,AfterPost,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", ""},
    {Start::EditModified, Action::Insert, false, dsInsert, 4,
     "BeforePost,AfterPost,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", ""},
    {Start::EditModified, Action::Edit, false, dsEdit, 3, "", "B"},
    {Start::EditModified, Action::Post, false, dsBrowse, 3, "BeforePost,AfterPost", "B"},
    {Start::EditModified, Action::Cancel, false, dsBrowse, 3, "BeforeCancel,AfterCancel", "b"},
    {Start::EditModified, Action::Delete, false, dsBrowse, 2, Del, "c"},
    {Start::EditModified, Action::Next, false, dsBrowse, 3, "BeforePost,AfterPost,BeforeScroll,AfterScroll", "c"},
    {Start::EditModified, Action::First, false, dsBrowse, 3, "BeforePost,AfterPost,BeforeScroll,AfterScroll", "a"},
    {Start::EditModified, Action::Refresh, false, dsBrowse, 3, "BeforePost,AfterPost,BeforeRefresh,AfterRefresh", "B"},
    // editing an unchanged record: leaving it cancels
    {Start::EditUnmodified, Action::Open, false, dsEdit, 3, "", "b"},
    {Start::EditUnmodified, Action::Close, false, dsInactive, 0, "BeforeClose,AfterClose", ""},
    {Start::EditUnmodified, Action::Append, false, dsInsert, 4,
     "BeforeCancel,AfterCancel,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", ""},
    {Start::EditUnmodified, Action::Insert, false, dsInsert, 4,
     "BeforeCancel,AfterCancel,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", ""},
    {Start::EditUnmodified, Action::Edit, false, dsEdit, 3, "", "b"},
    {Start::EditUnmodified, Action::Post, false, dsBrowse, 3, "BeforePost,AfterPost", "b"},
    {Start::EditUnmodified, Action::Cancel, false, dsBrowse, 3, "BeforeCancel,AfterCancel", "b"},
    {Start::EditUnmodified, Action::Delete, false, dsBrowse, 2, Del, "c"},
    {Start::EditUnmodified, Action::Next, false, dsBrowse, 3, "BeforeCancel,AfterCancel,BeforeScroll,AfterScroll", "c"},
    {Start::EditUnmodified, Action::First, false, dsBrowse, 3, "BeforeCancel,AfterCancel,BeforeScroll,AfterScroll",
     "a"},
    {Start::EditUnmodified, Action::Refresh, false, dsBrowse, 3, "BeforeCancel,AfterCancel,BeforeRefresh,AfterRefresh",
     "b"},
    // inserting a changed record (appended after "c")
    {Start::InsertModified, Action::Open, false, dsInsert, 4, "", ""},
    {Start::InsertModified, Action::Post, false, dsBrowse, 4, "BeforePost,AfterPost", "new"},
    {Start::InsertModified, Action::Cancel, false, dsBrowse, 3, "BeforeCancel,AfterCancel", "b"},
    {Start::InsertModified, Action::Delete, false, dsBrowse, 3, "BeforeCancel,AfterCancel", "b"},
    {Start::InsertModified, Action::Edit, false, dsInsert, 4, "", ""},
    {Start::InsertModified, Action::Append, false, dsInsert, 5,
     "BeforePost,AfterPost,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", ""},
    {Start::InsertModified, Action::Insert, false, dsInsert, 5,
     "BeforePost,AfterPost,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", ""},
    {Start::InsertModified, Action::Next, false, dsBrowse, 4, "BeforePost,AfterPost,BeforeScroll,AfterScroll",
     "new"}, // already last
    {Start::InsertModified, Action::First, false, dsBrowse, 4, "BeforePost,AfterPost,BeforeScroll,AfterScroll", "a"},
    {Start::InsertModified, Action::Refresh, false, dsBrowse, 4, "BeforePost,AfterPost,BeforeRefresh,AfterRefresh",
     "new"},
    {Start::InsertModified, Action::Close, false, dsInactive, 0, "BeforeClose,AfterClose", ""},
};

// Each test name joins the start, the action and the row index. For example, Browse with Delete is
// row 29, since each earlier state has eleven rows.
INSTANTIATE_TEST_SUITE_P(EveryActionInEveryState, StateMachine, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &p) {
                             return std::string(Name(p.param.start)) + "_" + Name(p.param.action) + "_"
                                    + std::to_string(p.index);
                         });

// Counts the table's rows for each start and action in a 7 by 11 grid. A missing pair shows up as
// 0 and a duplicate as 2, each reported with the two names.
TEST(StateMachineTable, CoversEveryActionInEveryStateOnce)
{
    constexpr int starts = int(Start::InsertModified) + 1;
    constexpr int actions = int(Action::Refresh) + 1;
    // Brace initialisation zeroes every count before the loop.
    int seen[starts][actions] = {};
    for (const Case &c : cases)
        ++seen[int(c.start)][int(c.action)];
    for (int s = 0; s < starts; ++s) {
        for (int a = 0; a < actions; ++a)
            EXPECT_EQ(seen[s][a], 1) << Name(Start(s)) << " x " << Name(Action(a));
    }
}

} // namespace

// ---- vetoes: a before-event that throws stops the action and leaves everything as it was ----

TEST(DataSetVeto, SilentAbortInBeforePostKeepsTheEdit)
{
    auto table = MakeTable({{1, QStringLiteral("a"), "1"}});
    // data::Abort is thrown from inside BeforePost, so the post must stop before anything is
    // stored.
    table->BeforePost = [](TDataSet *) { data::Abort(); };
    table->Edit();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    // A try block is used instead of EXPECT_THROW so the caught exception can be passed to
    // IsSilentAbort. If nothing is thrown, FAIL reports that the post went through.
    try {
        table->Post();
        FAIL() << "post went through";
    } catch (const std::exception &e) {
        EXPECT_TRUE(data::IsSilentAbort(e));
    }
    // After the veto the record is still in edit, and the typed value is still in the field.
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), "changed");
    // Once the handler is cleared, the same edit posts normally and lands in row 0, column 1.
    table->BeforePost = nullptr;
    table->Post();
    EXPECT_EQ(table->ViewValue(0, 1).toString(), "changed");
}

TEST(DataSetVeto, VetoesOfOtherActions)
{
    // arm installs a vetoing handler on one event and act performs the action that fires it. state
    // and records are what must remain afterwards.
    struct VetoCase
    {
        const char *name;
        std::function<void(TMemTableEh &)> arm;
        std::function<void(TMemTableEh &)> act;
        TDataSetState state;
        int records;
    };
    // Every case shares this handler, which throws through data::Abort. That is why each action is
    // expected to raise EAbort.
    auto veto = [](TDataSet *) { data::Abort(); };
    const VetoCase cases[] = {
        {"BeforeDelete", [&](TMemTableEh &t) { t.BeforeDelete = veto; }, [](TMemTableEh &t) { t.Delete(); }, dsBrowse,
         2},
        {"BeforeEdit", [&](TMemTableEh &t) { t.BeforeEdit = veto; }, [](TMemTableEh &t) { t.Edit(); }, dsBrowse, 2},
        {"BeforeInsert", [&](TMemTableEh &t) { t.BeforeInsert = veto; }, [](TMemTableEh &t) { t.Append(); }, dsBrowse,
         2},
        {"OnNewRecord", [&](TMemTableEh &t) { t.OnNewRecord = veto; }, [](TMemTableEh &t) { t.Insert(); }, dsBrowse, 2},
        {"BeforeClose", [&](TMemTableEh &t) { t.BeforeClose = veto; }, [](TMemTableEh &t) { t.Close(); }, dsBrowse, 2},
        {"BeforeScroll", [&](TMemTableEh &t) { t.BeforeScroll = veto; }, [](TMemTableEh &t) { t.Next(); }, dsBrowse, 2},
    };
    // Each case gets its own two-row table, positioned on "a". After the veto, the state must
    // still be browse, the count still 2 and the current record still "a". So a vetoed Next does
    // not move, a vetoed Delete keeps "a", and a vetoed Close leaves the table open.
    for (const VetoCase &c : cases) {
        auto table = MakeTable({{1, QStringLiteral("a"), "1"}, {2, QStringLiteral("b"), "2"}});
        c.arm(*table);
        EXPECT_THROW(c.act(*table), EAbort) << c.name;
        EXPECT_EQ(table->State(), c.state) << c.name;
        EXPECT_EQ(table->RecordCount(), c.records) << c.name;
        EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), "a") << c.name;
    }
    // BeforeOpen is tested on a table constructed directly. MakeTable would return one that is
    // already open.
    TMemTableEh closed;
    closed.BeforeOpen = veto;
    EXPECT_THROW(closed.Open(), EAbort);
    EXPECT_FALSE(closed.Active());
}

// Recognition goes by message, not by type. An EAbort counts, and so does a plain runtime_error
// whose text contains "ABORTED", while a database error with another text does not.
TEST(DataSetVeto, SilentAbortIsRecognisedByItsMessage)
{
    EXPECT_TRUE(data::IsSilentAbort(EAbort()));
    EXPECT_TRUE(data::IsSilentAbort(std::runtime_error("operation ABORTED")));
    EXPECT_FALSE(data::IsSilentAbort(EDatabaseError(QStringLiteral("something else"))));
}

TEST(DataSetEditing, CancelledInsertReturnsToTheRecordBefore)
{
    // Starts on "b", which is RecNo 2. Insert takes that position and Append takes RecNo 4, after
    // the three records. Cancelling either one brings the cursor back to "b" and leaves only a, b
    // and c.
    auto table =
        MakeTable({{1, QStringLiteral("a"), "1"}, {2, QStringLiteral("b"), "2"}, {3, QStringLiteral("c"), "3"}});
    table->Next();
    table->Insert();
    EXPECT_EQ(table->RecNo(), 2);
    table->Cancel();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), "b");
    table->Append();
    EXPECT_EQ(table->RecNo(), 4);
    table->Cancel();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), "b");
    EXPECT_EQ(Column(*table, 1), QStringList({"a", "b", "c"}));
}

TEST(DataSetEditing, InsertPlacesTheRecordBeforeTheCurrentOne)
{
    // Rows "a" and "c", with the cursor on "c" at RecNo 2. Insert puts the new record at position
    // 2, so the posted "b" lands between them and stays current at RecNo 2.
    auto table = MakeTable({{1, QStringLiteral("a"), "1"}, {3, QStringLiteral("c"), "3"}});
    table->Next();
    table->Insert();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("b"));
    table->Post();
    EXPECT_EQ(Column(*table, 1), QStringList({"a", "b", "c"}));
    EXPECT_EQ(table->RecNo(), 2);
}
