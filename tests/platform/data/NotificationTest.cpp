/*
 * Tests what a memory table tells its listeners and a TDataSource. Recorder logs each
 * DataSetListener callback as a string, and each step clears the log, so both the events and their
 * order are checked. Row numbers are zero-based view rows.
 */
#include "MemTableFixture.h"

#include "platform/data/TDataSource.h"

#include <gtest/gtest.h>

namespace {

// Writes down what a grid model would be told.
struct Recorder : data::DataSetListener
{
    QStringList log;
    void RowsReset(TDataSet *) override { log.append(QStringLiteral("reset")); }
    void RowChanged(TDataSet *, int row) override { log.append(QStringLiteral("changed %1").arg(row)); }
    void RowsInserted(TDataSet *, int first, int count) override
    {
        log.append(QStringLiteral("inserted %1+%2").arg(first).arg(count));
    }
    void RowsRemoved(TDataSet *, int first, int count) override
    {
        log.append(QStringLiteral("removed %1+%2").arg(first).arg(count));
    }
    void CurrentRowMoved(TDataSet *, int from, int to) override
    {
        log.append(QStringLiteral("moved %1>%2").arg(from).arg(to));
    }
    void StateChanged(TDataSet *) override { log.append(QStringLiteral("state")); }
};

} // namespace

// Insert reports the new row, then the cursor moving from row 2, where the old current record was
// pushed, up to row 1. Sorting sends only a reset, and Close sends the state change before the
// reset.
TEST(Notification, GridIsToldOfEachChange)
{
    auto t = MakeTable({{1, QStringLiteral("a"), "1"}, {2, QStringLiteral("b"), "2"}});
    Recorder r;
    t->AddListener(&r);
    struct Step
    {
        const char *name;
        std::function<void()> act;
        QStringList expected;
    } steps[] = {
        {"next", [&] { t->Next(); }, {"moved 0>1"}},
        {"edit", [&] { t->Edit(); }, {"state"}},
        {"set", [&] { t->Fields(1)->SetAsString(QStringLiteral("B")); }, {"changed 1"}},
        {"post", [&] { t->Post(); }, {"changed 1", "state"}},
        {"insert", [&] { t->Insert(); }, {"inserted 1+1", "moved 2>1", "state"}},
        {"cancel", [&] { t->Cancel(); }, {"removed 1+1", "state"}},
        {"delete", [&] { t->Delete(); }, {"removed 1+1", "moved 1>0"}},
        {"sort", [&] { t->SetSortOrder(QStringLiteral("Name")); }, {"reset"}},
        {"readonly", [&] { t->SetReadOnly(true); }, {"state"}},
        {"close", [&] { t->Close(); }, {"state", "reset"}},
    };
    for (const Step &s : steps) {
        r.log.clear();
        s.act();
        EXPECT_EQ(r.log, s.expected) << s.name << ": " << r.log.join(u';').toStdString();
    }
    // r is destroyed before t, so it is removed from the table first.
    t->RemoveListener(&r);
}

// DisableControls nests, and listeners hear nothing until the matching last EnableControls. That
// call sends a single state and reset however much changed. AfterScroll is not suppressed, and a
// surplus enable is ignored.
TEST(Notification, DisableControlsIsCountedAndEndsWithOneReset)
{
    auto t = MakeTable({{1, QStringLiteral("a"), "1"}, {2, QStringLiteral("b"), "2"}});
    Recorder r;
    t->AddListener(&r);
    int scrolls = 0;
    t->AfterScroll = [&](TDataSet *) { ++scrolls; };
    t->DisableControls();
    t->DisableControls();
    t->Next();
    t->Edit();
    t->EnableControls();
    EXPECT_TRUE(t->ControlsDisabled());
    EXPECT_TRUE(r.log.isEmpty());
    EXPECT_EQ(scrolls, 1); // the dataset's own events still fire
    t->EnableControls();
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_EQ(r.log, QStringList({"state", "reset"}));
    t->EnableControls(); // an extra call does nothing
    EXPECT_EQ(r.log.size(), 2);
    t->RemoveListener(&r);
}

// During Post the data source calls OnUpdateData, so text an editor holds reaches the field before
// the record is stored. Destroying the table detaches the data source and makes it inactive.
TEST(DataSource, TellsStateChangesDataChangesAndAsksForPendingInput)
{
    auto t = MakeTable({{1, QStringLiteral("a"), "1"}});
    TDataSource ds(QStringLiteral("DS"));
    QStringList log;
    ds.OnStateChange = [&](TDataSource *s) { log.append(QStringLiteral("state %1").arg(int(s->State()))); };
    ds.OnDataChange = [&](TDataSource *, TField *f) { log.append(f ? f->FieldName() : QStringLiteral("record")); };
    // An edit control that holds typed text until the post asks for it.
    ds.OnUpdateData = [&](TDataSource *s) {
        s->DataSet()->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("typed"));
    };
    ds.SetDataSet(t.get());
    log.clear();
    t->Edit();
    EXPECT_EQ(log, QStringList({"state 2"}));
    log.clear();
    t->Post();
    EXPECT_EQ(t->Fields(1)->AsString(), "typed");
    EXPECT_TRUE(log.contains(QStringLiteral("Name")));
    EXPECT_EQ(log.last(), "state 1");
    log.clear();
    t->SetReadOnly(true); // no state change of the data source
    EXPECT_TRUE(log.isEmpty());
    t.reset();
    EXPECT_EQ(ds.DataSet(), nullptr);
    EXPECT_EQ(ds.State(), dsInactive);
}
