// The grid's dataset tests and actions: every test against every dataset state, the delete
// confirmation, errors shown but never the silent abort, and the batch bracket undoing exactly
// what it did, also when a reopen fails.
#include "common/ProductTreeFixture.h"
#include "common/TestHooks.h"

#include "grid/DBGridEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTableEh.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// In-memory table with Code and Name, bound to its data source and filled with records Code
// 1..rows and Name N1..Nrows; rows 0 leaves it open and empty.
struct Table
{
    TMemTableEh table{QStringLiteral("MM")};
    TDataSource ds{QStringLiteral("DS")};
    explicit Table(int rows)
    {
        table.AddField(QStringLiteral("Code"), ftInteger);
        table.AddField(QStringLiteral("Name"), ftWideString, 20);
        ds.SetDataSet(&table);
        table.Open();
        for (int i = 1; i <= rows; ++i) {
            table.Append();
            table.FieldByName(QStringLiteral("Code"))->SetAsInteger(i);
            table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("N%1").arg(i));
            table.Post();
        }
        // The cursor goes back to the first record so each test starts there.
        table.First();
    }
    // Reads Code of the current record, which tells tests where the cursor is.
    int Code() const { return table.FieldByName(QStringLiteral("Code"))->AsInteger(); }
};

} // namespace

TEST(GridDataSetActions, EveryTestInEveryState)
{
    // Each kind is set up below from a fresh Table and a fresh grid.
    enum Kind { Nil, Closed, Empty, Browse, Edit, Insert, ReadOnly };
    // Columns: NotNull Open Closed Empty NotEmpty InIns InMdf InInsOrMdf InNotInsAndMdf
    //          CanSel CanDel CanMdf CanIns CanPost CanUndo CanFresh
    const std::vector<std::pair<Kind, std::vector<int>>> table = {
        {Nil, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Closed, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Empty, {1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}},
        {Browse, {1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1}},
        {Edit, {1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0}},
        {Insert, {1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0}},
        {ReadOnly, {1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}},
    };
    // Each row holds the 16 flags in the order of the column list above; for Edit, CanPost and
    // CanUndo are 1 while CanSel, CanDel, CanMdf and CanIns are 0.
    for (const auto &[kind, expected] : table) {
        // Empty is built with no rows; every other kind gets 3 rows so NotEmpty holds.
        Table t(kind == Empty ? 0 : 3);
        TDBGridEh grid;
        // Nil leaves the grid without a data source, which makes every test false.
        if (kind != Nil)
            grid.SetDataSource(&t.ds);
        if (kind == Closed)
            t.table.Close();
        if (kind == Edit)
            t.table.Edit();
        // Append puts the open table in insert state.
        if (kind == Insert)
            t.table.Append();
        // Read-only on an open table keeps CanSel and CanDel at 1 but turns CanMdf and CanIns to
        // 0.
        if (kind == ReadOnly)
            t.table.SetReadOnly(true);
        // Each bool becomes 0 or 1, in the same order as the table's columns.
        const std::vector<int> got = {grid.DSIsNotNull(),      grid.DSIsOpen(),  grid.DSIsClosed(), grid.DSIsEmpty(),
                                      grid.DSIsNotEmpty(),     grid.DSInIns(),   grid.DSInMdf(),    grid.DSInInsOrMdf(),
                                      grid.DSInNotInsAndMdf(), grid.DSCanSel(),  grid.DSCanDel(),   grid.DSCanMdf(),
                                      grid.DSCanIns(),         grid.DSCanPost(), grid.DSCanUndo(),  grid.DSCanFresh()};
        // The kind is streamed as its number to name the failing row.
        EXPECT_EQ(got, expected) << "state " << kind;
        if (kind == Nil) {
            // Records message box requests; an empty list afterwards shows that no action without
            // a data source raised a box.
            ui::MessageBoxRecorder boxes;
            EXPECT_FALSE(grid.DSDoIns());
            EXPECT_FALSE(grid.DSDoMdf());
            EXPECT_FALSE(grid.DSDoDel(false));
            EXPECT_FALSE(grid.DSDoPost());
            EXPECT_FALSE(grid.DSDoUndo(true));
            EXPECT_FALSE(grid.DSDoClose());
            EXPECT_FALSE(grid.DSDoOpen(false));
            EXPECT_FALSE(grid.DSReFresh(false));
            EXPECT_FALSE(grid.DSReLoad(false));
            EXPECT_FALSE(grid.EX_ReFresh());
            EXPECT_TRUE(boxes.Requests().empty());
        }
    }
}

TEST(GridDataSetActions, DeleteAsksYesNoOrNot)
{
    Table t(3);
    TDBGridEh grid;
    grid.SetDataSource(&t.ds);
    ui::MessageBoxRecorder boxes;
    // The answer is set before the call that asks.
    boxes.Answer(ui::IDNO);
    // With confirmation asked and No given, nothing is deleted and exactly one prompt was shown.
    EXPECT_FALSE(grid.DSDoDel(true));
    EXPECT_EQ(t.table.RecordCount(), 3);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("确定要删除选择的记录？"));
    EXPECT_EQ(boxes.Requests()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Warning);
    boxes.Answer(ui::IDYES);
    EXPECT_TRUE(grid.DSDoDel(true));
    EXPECT_EQ(t.table.RecordCount(), 2);
    int stateCalls = 0;
    // State changes are counted only from here on.
    t.ds.OnStateChange = [&](TDataSource *) { ++stateCalls; };
    // Deleting one of two records leaves the dataset non-empty and raises no state change.
    EXPECT_TRUE(grid.DSDoDel(false));
    EXPECT_EQ(stateCalls, 0);
    EXPECT_TRUE(grid.DSDoDel(false)); // the last one: the form hears of the empty dataset
    EXPECT_GE(stateCalls, 1);
    // Only the two confirmed deletes asked; deleting with false never shows a box.
    EXPECT_EQ(boxes.Requests().size(), 2u);
    // Nothing left to delete.
    EXPECT_FALSE(grid.DSDoDel(false));
}

TEST(GridDataSetActions, PostErrorsShownButNeverTheSilentAbort)
{
    Table t(1);
    TDBGridEh grid;
    grid.SetDataSource(&t.ds);
    ui::MessageBoxRecorder boxes;
    // EAbort from BeforePost makes the post fail without any box.
    t.table.BeforePost = [](TDataSet *) { throw EAbort(); };
    // DSDoMdf puts the record in edit so there is something to post; ASSERT because the posts
    // below depend on it.
    ASSERT_TRUE(grid.DSDoMdf());
    EXPECT_FALSE(grid.DSDoPost());
    EXPECT_TRUE(boxes.Requests().empty());
    // Any other error is shown with its own text, the Error icon and the same caption as the
    // delete prompt.
    t.table.BeforePost = [](TDataSet *) { throw std::runtime_error("名称不能为空"); };
    EXPECT_FALSE(grid.DSDoPost());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("名称不能为空"));
    EXPECT_EQ(boxes.Requests()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    // With the handler removed the same record posts.
    t.table.BeforePost = nullptr;
    EXPECT_TRUE(grid.DSDoPost());
}

TEST(GridDataSetActions, InsertThenUndoGoesBack)
{
    Table t(5);
    TDBGridEh grid;
    grid.SetDataSource(&t.ds);
    // The record is remembered before the insert, so the undo returns to Code 3 and not to
    // wherever the cancel leaves the cursor.
    t.table.SetRecNo(3);
    EXPECT_TRUE(grid.DSDoIns());
    EXPECT_TRUE(grid.DSDoUndo(true));
    EXPECT_EQ(t.Code(), 3);
    EXPECT_FALSE(grid.HasSavedBookmark()); // used once, then cleared
}

TEST(GridDataSetActions, OpenRefreshReloadAndGoto)
{
    ProductTree t{ProductTree::Sample(), false};
    TDBGridEh grid;
    grid.SetDataSource(&t.ds);
    const auto code = [&] { return t.table.FieldByName(QStringLiteral("ProductCode"))->AsInteger(); };
    int scrolls = 0;
    bool loadingSeen = false;
    // Captures DSInLoading while the open runs; it is true inside and false after.
    t.table.AfterOpen = [&](TDataSet *) { loadingSeen = grid.DSInLoading(); };
    t.table.AfterScroll = [&](TDataSet *) { ++scrolls; };
    // Opens and moves to the record whose ProductCode is 4, which runs AfterScroll at least once.
    EXPECT_TRUE(grid.DSDoOpen(QStringLiteral("ProductCode"), 4, false));
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(grid.DSInLoading());
    EXPECT_EQ(code(), 4);
    EXPECT_GE(scrolls, 1);
    EXPECT_FALSE(grid.DSDoOpen(false)); // already open
    // A blank field name gives false.
    EXPECT_FALSE(grid.DSDoGoto(QStringLiteral("  "), 2));
    EXPECT_TRUE(grid.DSDoGoto(QStringLiteral("ProductCode"), 2));

    t.table.Edit();
    // Refresh is refused while editing and leaves the edit state as it was.
    EXPECT_FALSE(grid.DSReFresh(false)); // not while editing
    EXPECT_EQ(t.table.State(), dsEdit);
    t.table.Cancel();
    // Refresh moves to ProductCode 5 afterwards.
    EXPECT_TRUE(grid.DSReFresh(QStringLiteral("ProductCode"), 5, false));
    EXPECT_EQ(code(), 5);
    t.table.Edit();
    // Reload drops the edit, ends in browse state and reads all 6 records back.
    EXPECT_TRUE(grid.DSReLoad(false)); // reloads also while editing
    EXPECT_EQ(t.table.State(), dsBrowse);
    EXPECT_EQ(t.table.RecordCount(), 6);
}

TEST(GridDataSetActions, FailedReopenLeavesNothingStopped)
{
    Table t(3);
    TDBGridEh grid;
    grid.SetDataSource(&t.ds);
    ui::MessageBoxRecorder boxes;
    // The failing open leaves DSReLoad false, its error text shown once, controls enabled, no
    // update running and no bookmark kept.
    t.table.BeforeOpen = [](TDataSet *) { throw std::runtime_error("cannot open"); };
    EXPECT_FALSE(grid.DSReLoad(false));
    EXPECT_FALSE(t.table.ControlsDisabled());
    EXPECT_FALSE(grid.InUpdate());
    EXPECT_FALSE(grid.HasSavedBookmark());
    EXPECT_EQ(boxes.Texts(), QStringList{"cannot open"});

    t.table.BeforeOpen = nullptr;
    // BeforeOpen is cleared first, or this open would throw too.
    t.table.Open();
    t.table.BeforeOpen = [](TDataSet *) { throw std::runtime_error("cannot open"); };
    // EX_ReFresh passes the error on but still undoes its bracket, as the two checks after it
    // show.
    EXPECT_THROW(grid.EX_ReFresh(), std::runtime_error); // its errors reach the caller
    EXPECT_FALSE(t.table.ControlsDisabled());
    EXPECT_FALSE(grid.InUpdate());
}

TEST(GridDataSetActions, UpdateBracketUndoesWhatItDid)
{
    Table t(5);
    TDBGridEh grid;
    // With no begin and no data source the end has nothing to undo and does not throw.
    grid.UpdateEnd(); // without a begin: nothing to undo
    grid.SetDataSource(&t.ds);
    // The bracket remembers record 4 when it begins and returns to it at the end, after First has
    // moved the cursor.
    t.table.SetRecNo(4);
    grid.UpdateBegin();
    EXPECT_TRUE(t.table.ControlsDisabled());
    EXPECT_TRUE(grid.InUpdate());
    t.table.First();
    grid.UpdateEnd();
    EXPECT_FALSE(t.table.ControlsDisabled());
    EXPECT_FALSE(grid.InUpdate());
    EXPECT_EQ(t.Code(), 4);
    EXPECT_FALSE(grid.HasSavedBookmark());

    // Begun on a closed dataset: the end after opening does not enable what was never disabled.
    t.table.Close();
    // A closed dataset gets no DisableControls from the bracket, so the end leaves the other
    // caller's disable in place.
    grid.UpdateBegin();
    t.table.Open();
    t.table.DisableControls(); // somebody else's
    grid.UpdateEnd();
    EXPECT_TRUE(t.table.ControlsDisabled());
    // Balances the other caller's DisableControls so the table ends with its controls enabled.
    t.table.EnableControls();
}
