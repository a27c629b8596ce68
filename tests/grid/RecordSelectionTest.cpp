// Record selection and the operation flag: visiting every kind of selection, the selection
// methods, the flag protocol of a left-button release with its confirmation box, the Ctrl
// toggle, the copy to the clipboard and the summary of a selection in the grid's panel.
#include "GridRowsFixture.h"

#include "common/TestHooks.h"

#include "grid/DBGridEh.h"
#include "platform/data/DataErrors.h"
#include "platform/gridpack/GridSelectionEh.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Code runs 1 to 5 in row order, so row index i holds Code i+1. Selecting row 3 therefore yields
// key "4". The fourth record has Null in both Amount and Chk.
std::vector<GridRows::Row> FiveRows()
{
    return {{1, "B", "1.5", false},
            {2, "A", "2", true},
            {3, nullptr, "0.5", true},
            {4, "B", nullptr, QVariant()},
            {5, "A", "3", false}};
}

// Reads Chk of every record, first to last. The bookmark restores the position, so tests can check
// the position separately from the flags.
QList<QVariant> Flags(TDataSet &ds)
{
    QList<QVariant> flags;
    const TBookmark mark = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        flags.append(ds.FieldByName(QStringLiteral("Chk"))->Value());
    ds.GotoBookmark(mark);
    return flags;
}

// A shown grid with four 100-pixel columns, titles, indicator and multi-select. Columns and
// options are set before FinishLoading is called.
class SelectionGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.resize(520, 260);
        for (const char *name : {"Code", "Grp", "Amount", "Chk"}) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = QString::fromLatin1(name);
            c->Width = 100;
        }
        grid.SetOptions({dgTitles, dgIndicator, dgMultiSelect});
        grid.FinishLoading();
    }
    void Open(TDataSource &ds)
    {
        grid.SetDataSource(&ds);
        ds.DataSet()->Open();
        grid.show();
        // A failed exposure wait ends only this helper, since ASSERT returns from the function it
        // is in.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    void Click(int row, int column)
    {
        QWidget *vp = grid.View()->viewport();
        // The cell's centre is mapped from grid to viewport coordinates, because the click is sent
        // to the view's viewport.
        QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(&grid, grid.CellRect(row, column).center()));
        // The short wait lets queued handling finish before the test inspects the result.
        QTest::qWait(10);
    }
    TDataSet &Set() { return *grid.DataSet(); }

    TDBGridEh grid;
};

class MemSelection : public SelectionGrid
{
protected:
    void SetUp() override
    {
        SelectionGrid::SetUp();
        Open(data.ds);
    }
    GridRows data{FiveRows()};
};

} // namespace

TEST_F(MemSelection, VisitsEveryKindOfSelectionInItsOrder)
{
    GridSelectionEh &sel = grid.Selection();
    QStringList keys;
    data.table.SetRecNo(2);
    // With nothing selected, the current record (RecNo 2, Code "2") counts as the selection. Keys
    // are still filled, but EX_SelValue returns false.
    EXPECT_EQ(grid.EX_SelCount(), 1); // nothing selected: the current record
    EXPECT_FALSE(grid.EX_SelValue(QStringLiteral("Code"), &keys));
    EXPECT_EQ(keys, QStringList{"2"});

    // Listed rows come back in toggle order: row 3 then row 0 gives keys "4" then "1", not row
    // order.
    sel.ToggleRow(3);
    sel.ToggleRow(0);
    EXPECT_EQ(grid.EX_SelCount(), 2);
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys));
    EXPECT_EQ(keys, (QStringList{"4", "1"}));
    // The rectangle covers rows 1 to 3 and replaces the listed rows, giving Codes 2, 3 and 4.
    sel.SelectRectangle(1, 0, 3, 2);
    EXPECT_EQ(grid.EX_SelCount(), 3);
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys));
    EXPECT_EQ(keys, (QStringList{"2", "3", "4"}));
    // A selected column counts every record, here all five.
    sel.ToggleColumn(1);
    EXPECT_EQ(grid.EX_SelCount(), 5);
    sel.SelectAll();
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys));
    EXPECT_EQ(keys, (QStringList{"1", "2", "3", "4", "5"}));
    // The position is back where it was, and the dataset notifies again.
    EXPECT_EQ(data.table.RecNo(), 2);
    EXPECT_FALSE(data.table.ControlsDisabled());
    EXPECT_FALSE(grid.InUpdate());

    // Once the dataset is closed, the count is zero and EX_SelValue returns false without touching
    // the list it was given.
    data.table.Close();
    EXPECT_EQ(grid.EX_SelCount(), 0);
    keys = QStringList{"kept"};
    EXPECT_FALSE(grid.EX_SelValue(QStringLiteral("Code"), &keys));
    EXPECT_EQ(keys, QStringList{"kept"});
}

TEST_F(MemSelection, ValuesOrderedByTwoKeysWithNullsFirst)
{
    grid.Selection().SelectAll();
    QStringList keys;
    // Grp descending (Null first), then Amount ascending (Null first).
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys, false, QStringLiteral("Grp"), true,
                                 QStringLiteral("Amount"), false));
    // Traced: Grp Null puts 3 first. In group B, Amount Null puts 4 before 1 (1.5). Group A
    // follows with 2 (2) and then 5 (3).
    EXPECT_EQ(keys, (QStringList{"3", "4", "1", "2", "5"}));
    // True sorts Amount descending but still puts Null first: 4, then 5 (3), 2 (2), 1 (1.5) and 3
    // (0.5).
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys, false, QStringLiteral("Amount"), true));
    EXPECT_EQ(keys, (QStringList{"4", "5", "2", "1", "3"}));
    // A missing sort field leaves its values unassigned: no order among them.
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys, false, QStringLiteral("NoSuch"), false));
    EXPECT_EQ(keys.size(), 5);
}

TEST_F(MemSelection, SelectedEventsStopAtAKeyNoLongerThere)
{
    grid.Selection().SelectAll();
    QStringList seen;
    grid.EX_OnSelected = [&](TDataSet *ds) {
        seen << ds->FieldByName(QStringLiteral("Code"))->AsString();
        if (seen.size() == 1) { // the first event deletes the third record
            ds->Locate(QStringLiteral("Code"), 3);
            ds->Delete();
            ds->Locate(QStringLiteral("Code"), 1);
        }
    };
    QStringList keys;
    // With events on, keys are visited in selection order. Code 3 was deleted during the first
    // event, so the walk stops there after 1 and 2 and returns false.
    EXPECT_FALSE(grid.EX_SelValue(QStringLiteral("Code"), &keys, true));
    EXPECT_EQ(seen, (QStringList{"1", "2"}));
    seen.clear();
    // Code 3 is already gone before this sorted pass collects its keys. It sees only the four
    // remaining records, descending, and succeeds.
    EXPECT_TRUE(grid.EX_SelValue(QStringLiteral("Code"), &keys, true, QStringLiteral("Code"), true));
    EXPECT_EQ(seen, (QStringList{"5", "4", "2", "1"}));
}

TEST_F(MemSelection, CheckedRecordsRegardlessOfTheSelection)
{
    // The Null flag of Code 4 counts as neither true nor false, so two plus two of the five
    // records are counted.
    EXPECT_EQ(grid.EX_ChkCount(QStringLiteral("Chk"), true), 2);
    EXPECT_EQ(grid.EX_ChkCount(QStringLiteral("Chk"), false), 2);
    QStringList keys;
    EXPECT_TRUE(grid.EX_ChkValue(QStringLiteral("Chk"), true, QStringLiteral("Code"), &keys));
    EXPECT_EQ(keys, (QStringList{"2", "3"}));
    // RunEvent without a handler: False although records matched.
    EXPECT_FALSE(grid.EX_ChkValue(QStringLiteral("Chk"), true, QStringLiteral("Code"), &keys, true));
    // The unchecked records are Codes 1 and 5, here ordered by Code descending.
    EXPECT_TRUE(grid.EX_ChkValue(QStringLiteral("Chk"), false, QStringLiteral("Code"), &keys, false,
                                 QStringLiteral("Code"), true));
    EXPECT_EQ(keys, (QStringList{"5", "1"}));
}

TEST_F(MemSelection, SelectsRowsByKeyAndPutsTheOptionsBack)
{
    const TDBGridOptions options = grid.Options();
    // An unknown key field fails before anything is selected.
    EXPECT_FALSE(grid.EX_SetRowSelect(QStringLiteral("NoSuch"), 1));
    // The match selects row 3 alone and also moves the dataset to record 4.
    EXPECT_TRUE(grid.EX_SetRowSelect(QStringLiteral("Code"), 4));
    EXPECT_EQ(grid.SelectedRows(), QList<int>{3});
    EXPECT_EQ(data.table.RecNo(), 4);
    EXPECT_TRUE(grid.EX_SetRowSelect(QStringLiteral("Code"), 99)); // found nothing, still True
    // The failed search leaves no selection at all.
    EXPECT_EQ(grid.SelectionType(), gstNon);
    // Keys without a match, such as 77, are skipped. Rows follow the order of the key list: 5 then
    // 1 gives rows 4 and 0.
    EXPECT_TRUE(grid.EX_SetRowSelMul(QStringLiteral("Code"), {"5", "1", "77"}));
    EXPECT_EQ(grid.Selection().Rows(), (QList<int>{4, 0}));
    // An empty key list, or an empty field name, returns false.
    EXPECT_FALSE(grid.EX_SetRowSelMul(QStringLiteral("Code"), {}));
    EXPECT_FALSE(grid.EX_SetRowSelMul({}, {"1"}));
    // Options changed while selecting are put back, and dataset controls are enabled again.
    EXPECT_EQ(grid.Options(), options);
    EXPECT_FALSE(data.table.ControlsDisabled());
}

TEST_F(MemSelection, CopyDataPutsTheSelectionOnTheClipboardAndTakesTheRightBack)
{
    QGuiApplication::clipboard()->clear();
    // geaCopyEh is removed first, to show that the copy works without it and leaves EditActions as
    // it found them.
    grid.EditActions = {};
    grid.Selection().SelectRectangle(0, 0, 1, 1);
    EXPECT_TRUE(grid.EX_CopyData(false));
    // Rows 0 to 1 of columns 0 to 1: cells are tab-separated and each row ends with CRLF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\tB\r\n2\tA\r\n"));
    EXPECT_FALSE(grid.EditActions.Contains(geaCopyEh));
    // With true, the copy takes full rows of every record, not just the selection: five CRLF-ended
    // lines starting with record 1.
    EXPECT_TRUE(grid.EX_CopyData(true));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("1\tB\t1.5\tFalse\r\n")));
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 5);
    grid.EditActions = {geaCopyEh};
    EXPECT_TRUE(grid.EX_CopyData(false));
    // An action that was already present stays afterwards.
    EXPECT_TRUE(grid.EditActions.Contains(geaCopyEh));
}

// The flag protocol of a left-button release, one case per line.
TEST(FlagProtocol, Table)
{
    // One left-button release on row 2: the setup, the clicked column, the queued box answers, the
    // expected Chk values and how many boxes appear.
    struct Case
    {
        const char *name;
        std::function<void(TDBGridEh &)> setUp; // options and selection
        int clickColumn;
        std::vector<int> answers;   // message box answers
        QList<QVariant> flagsAfter; // flags start as F, T, T, Null, F
        int boxes;                  // confirmation boxes shown
    };
    // N is Null, as read back from a Null flag.
    const QVariant F(false), T(true), N;
    // The list is copied into a vector because the initializer_list's array does not outlive the
    // call that builds the returned lambda.
    auto rows = [](std::initializer_list<int> list) {
        return [r = std::vector<int>(list)](TDBGridEh &g) {
            for (int row : r)
                g.Selection().ToggleRow(row);
        };
    };
    const std::vector<Case> cases{
        {"no flag field", [](TDBGridEh &g) { g.OptionsEHSelect().SetFieldName({}); }, 1, {}, {F, T, T, N, F}, 0},
        {"uniform selection turns over", rows({1, 2}), 1, {}, {F, F, F, N, F}, 0},
        {"mixed selection takes AutoSelect", rows({0, 1}), 1, {}, {T, T, T, N, F}, 0},
        {"mixed selection, AutoSelect off",
         [&](TDBGridEh &g) {
             g.OptionsEHSelect().SetAutoSelect(false);
             // Rows 0, 1 and 3 hold F, T and Null, which is mixed. With AutoSelect off, all three
             // become False, including the Null.
             rows({0, 1, 3})(g);
         },
         1,
         {},
         {F, F, T, F, F},
         0},
        {"Null reads as False: uniform",
         [&](TDBGridEh &g) {
             // Null and F both read as False, so this uniform selection turns over to True.
             rows({3, 4})(g);
         },
         1,
         {},
         {F, T, T, T, T},
         0},
        {"AutoCancel off sets",
         [&](TDBGridEh &g) {
             g.OptionsEHSelect().SetAutoCancel(false);
             // Rows 1 and 4 hold T and F, which is mixed. With AutoCancel off, AutoSelect sets
             // both, so row 4 becomes True.
             rows({1, 4})(g);
         },
         1,
         {},
         {F, T, T, N, T},
         0},
        {"AutoCancel and AutoSelect off: nothing",
         [&](TDBGridEh &g) {
             g.OptionsEHSelect().SetAutoCancel(false);
             g.OptionsEHSelect().SetAutoSelect(false);
             // With both switches off, a mixed selection changes nothing.
             rows({1, 4})(g);
         },
         1,
         {},
         {F, T, T, N, F},
         0},
        {"nothing selected: nothing", [](TDBGridEh &) {}, 3, {}, {F, T, T, N, F}, 0},
        {"single support on the flag cell",
         [](TDBGridEh &g) {
             g.OptionsEHSelect().SetSingleSupport(true);
             // Column 3 is Chk: single support flips only the current row 2, from T to F, although
             // nothing is selected.
             g.OptionsEHSelect().SetAutoSelect(false);
         },
         3,
         {},
         {F, T, F, N, F},
         0},
        {"single support off the flag cell",
         [](TDBGridEh &g) { g.OptionsEHSelect().SetSingleSupport(true); },
         1,
         {},
         {F, T, T, N, F},
         0},
        {"menu Yes",
         [&](TDBGridEh &g) {
             g.OptionsEHSelect().SetShowMenu(true);
             // With the menu on, one Yes/No/Cancel box decides. Yes sets rows 0 and 1 to True, No
             // clears both, and Cancel changes nothing.
             g.Selection().SelectRectangle(0, 0, 1, 1);
         },
         1,
         {ui::IDYES},
         {T, T, T, N, F},
         1},
        {"menu No",
         [&](TDBGridEh &g) {
             g.OptionsEHSelect().SetShowMenu(true);
             g.Selection().SelectRectangle(0, 0, 1, 1);
         },
         1,
         {ui::IDNO},
         {F, F, T, N, F},
         1},
        {"menu Cancel",
         [&](TDBGridEh &g) {
             g.OptionsEHSelect().SetShowMenu(true);
             g.Selection().SelectRectangle(0, 0, 4, 1);
         },
         1,
         {ui::IDCANCEL},
         {F, T, T, N, F},
         1},
        {"whole grid", [](TDBGridEh &g) { g.Selection().SelectAll(); }, 1, {}, {T, T, T, T, T}, 0},
    };
    for (const Case &c : cases) {
        // The case name is attached to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        // A new dataset and grid per case, so no case sees another case's flag changes.
        GridRows data(FiveRows());
        TDBGridEh grid;
        grid.resize(520, 260);
        grid.SetOptions({dgTitles, dgIndicator});
        for (const char *name : {"Code", "Grp", "Amount", "Chk"})
            grid.Columns().Add()->FieldName = QString::fromLatin1(name);
        grid.SetDataSource(&data.ds);
        data.table.Open();
        grid.OptionsEHSelect().SetFieldName(QStringLiteral("Chk"));
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // The current record is put on row 2, the row that is clicked.
        grid.GotoRow(2);
        c.setUp(grid);
        // The recorder is in place before the click, so it captures the box and replies with the
        // answers queued by Answer.
        ui::MessageBoxRecorder boxes;
        for (int a : c.answers)
            boxes.Answer(a);
        QWidget *vp = grid.View()->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(&grid, grid.CellRect(2, c.clickColumn).center()));
        QTest::qWait(10);
        EXPECT_EQ(Flags(data.table), c.flagsAfter);
        // ASSERT stops here if no box appeared, so Requests()[0] is never read from an empty list.
        ASSERT_EQ(int(boxes.Requests().size()), c.boxes);
        if (c.boxes) {
            const ui::MessageBoxRequest &r = boxes.Requests()[0];
            EXPECT_EQ(r.text, QStringLiteral("数据选择确认。\r\n\r\n\r\n是：执行选中记录\r\n\r\n否：执行取消选中"));
            EXPECT_EQ(r.caption, QStringLiteral("数据选择"));
            EXPECT_EQ(r.icon, ui::MessageIcon::Question);
            EXPECT_EQ(r.buttons, (std::vector<int>{ui::IDYES, ui::IDNO, ui::IDCANCEL}));
        }
    }
}

TEST(FlagProtocol, SelectAllLimitAndTheReportBeforeEachChange)
{
    std::vector<GridRows::Row> rows;
    for (int i = 1; i <= 101; ++i)
        rows.push_back({i, "A", "1", false});
    GridRows data(rows);
    TDBGridEh grid;
    grid.SetDataSource(&data.ds);
    data.table.Open();
    grid.Selection().SelectAll();
    TDBGridEhSelectOptions &o = grid.OptionsEHSelect();
    // A limit of 100 below the 101 selected records makes SetOperationFlag refuse, and no flag is
    // set.
    o.SetSelectAllLimit(100);
    EXPECT_FALSE(o.SetOperationFlag(QStringLiteral("Chk"), true, QStringLiteral("Code")));
    EXPECT_EQ(grid.EX_ChkCount(QStringLiteral("Chk"), true), 0);
    o.SetSelectAllLimit(0);
    o.SetSelectAllAllow(false);
    // With the limit at zero but SelectAllAllow off, select-all is refused as well.
    EXPECT_FALSE(o.SetOperationFlag(QStringLiteral("Chk"), true, QStringLiteral("Code")));

    o.SetSelectAllAllow(true);
    o.SetSelectAllLimit(101);
    // Rows 3 to 5, that is Codes 4, 5 and 6.
    grid.Selection().SelectRectangle(3, 0, 5, 0);
    QStringList reports;
    grid.EX_OnBoolFieldChange = [&](QVariant &key, bool checked) {
        // Reported before the record changes.
        reports << QStringLiteral("%1=%2/%3")
                       .arg(key.toString())
                       .arg(checked)
                       .arg(data.table.FieldByName(QStringLiteral("Chk"))->AsBoolean());
    };
    // An unrelated position, to check that the walk returns to it afterwards.
    data.table.SetRecNo(50);
    // The key field name is trimmed. A report such as 4=1/0 reads key 4, checked true, and Chk
    // still false when reported.
    EXPECT_TRUE(o.SetOperationFlag(QStringLiteral("Chk"), true, QStringLiteral(" Code ")));
    EXPECT_EQ(reports, (QStringList{"4=1/0", "5=1/0", "6=1/0"}));
    EXPECT_EQ(data.table.RecNo(), 50);
    // A key field that does not exist switches the reports off.
    grid.Selection().SelectAll();
    reports.clear();
    // An unknown key field still sets all 101 flags and returns true.
    EXPECT_TRUE(o.SetOperationFlag(QStringLiteral("Chk"), true, QStringLiteral("NoSuch")));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(grid.EX_ChkCount(QStringLiteral("Chk"), true), 101);
}

TEST(FlagProtocol, AFailedPostMidwayIsCancelledAndEverythingRestored)
{
    GridRows data(FiveRows());
    TDBGridEh grid;
    grid.SetDataSource(&data.ds);
    data.table.Open();
    data.table.SetRecNo(5);
    int posts = 0;
    // The second post fails, partway through the walk.
    data.table.BeforePost = [&](TDataSet *) {
        if (++posts == 2)
            throw EDatabaseError(QStringLiteral("无法保存"));
    };
    grid.Selection().SelectAll();
    try {
        grid.OptionsEHSelect().SetOperationFlag(QStringLiteral("Chk"), true, {});
        ADD_FAILURE() << "the error must reach the caller";
    } catch (const EDatabaseError &e) {
        EXPECT_STREQ(e.what(), "无法保存");
    }
    // After the error, the pending edit is cancelled back to browse. The position, the enabled
    // controls and the grid's update state are all restored.
    EXPECT_EQ(data.table.State(), dsBrowse);
    EXPECT_EQ(data.table.RecNo(), 5);
    EXPECT_FALSE(data.table.ControlsDisabled());
    EXPECT_FALSE(grid.InUpdate());
    data.table.BeforePost = nullptr;
    // The post that succeeded before the failure stays: record 1 is now True. The Null and False
    // records are untouched.
    EXPECT_EQ(Flags(data.table), (QList<QVariant>{true, true, true, QVariant(), false}));
}

TEST_F(MemSelection, MenuItemsSetAndClearTheFlags)
{
    TDBGridEhSelectOptions &o = grid.OptionsEHSelect();
    o.SetFieldName(QStringLiteral("Chk"));
    const QList<QAction *> items = o.PopupMenu()->actions();
    // The first item sets the flags of the selection and the second clears them.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("(&S)选中【操作标志】"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("(&C)取消【操作标志】"));
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_FALSE(items[1]->icon().isNull());
    // Rows 0 and 1 are set. Row 2 was already True, so three records are checked.
    grid.Selection().SelectRectangle(0, 0, 1, 0);
    items[0]->trigger();
    EXPECT_EQ(grid.EX_ChkCount(QStringLiteral("Chk"), true), 3);
    grid.Selection().SelectAll();
    items[1]->trigger();
    EXPECT_EQ(grid.EX_ChkCount(QStringLiteral("Chk"), true), 0);
}

TEST_F(MemSelection, CtrlReleaseTogglesMultiRowSelectionAndRestoresTheLoadedOptions)
{
    // The options as loaded, which a second Ctrl release must bring back.
    const TDBGridOptions loaded = grid.EX_Options_Old();
    grid.SetOptionsEh({dghClearSelection});
    QList<bool> events;
    grid.EX_OnMultiSelCtrl = [&](bool on) { events << on; };
    grid.View()->setFocus();
    // A Ctrl release does nothing while MultiSelCtrl is off.
    QTest::keyRelease(grid.View(), Qt::Key_Control);
    EXPECT_TRUE(events.isEmpty()); // MultiSelCtrl off
    grid.OptionsEHSelect().SetMultiSelCtrl(true);
    // A Shift release is ignored. The next Ctrl release turns multi-row selection on, adding
    // dgRowSelect and dgMultiSelect and dropping dghClearSelection.
    QTest::keyRelease(grid.View(), Qt::Key_Shift);
    QTest::keyRelease(grid.View(), Qt::Key_Control);
    EXPECT_EQ(events, QList<bool>{true});
    EXPECT_TRUE(grid.Options().Contains(dgRowSelect));
    EXPECT_TRUE(grid.Options().Contains(dgMultiSelect));
    EXPECT_FALSE(grid.OptionsEh().Contains(dghClearSelection));
    // A second Ctrl release turns it off and restores both option sets to their loaded values.
    QTest::keyRelease(grid.View(), Qt::Key_Control);
    EXPECT_EQ(events, (QList<bool>{true, false}));
    EXPECT_EQ(grid.Options(), loaded);
    EXPECT_EQ(grid.OptionsEh(), grid.EX_OptionsEH_Old());
}

// Turns on the sum list and a scroll-bar panel showing the navigator and selection summary before
// opening. It uses PlainGridRows, whose selection summary is filled in.
class PlainSelection : public SelectionGrid
{
protected:
    void SetUp() override
    {
        SelectionGrid::SetUp();
        grid.SumList.Active = true;
        grid.HorzScrollBar.ExtraPanel.Visible = true;
        grid.HorzScrollBar.ExtraPanel.VisibleItems = {gsbiNavigator, gsbiSelAggregationInfoEh};
        grid.ApplyPanels();
        Open(data.ds);
    }
    PlainGridRows data{FiveRows()};
};

TEST_F(PlainSelection, StatusTextsOfATextAndANumericColumn)
{
    GridSelectionEh &sel = grid.Selection();
    // Grp is text, so only a count is shown.
    sel.SelectRectangle(0, 1, 2, 1);
    EXPECT_EQ(grid.StatusInfo(), QStringLiteral("计数: 3"));
    EXPECT_EQ(sel.InfoText(), QStringLiteral("计数: 3"));
    // Summary of the first selected column, Amount. The Null counts as zero: count 5, sum
    // 1.5+2+0.5+3=7, average 1.4, minimum 0.
    sel.SelectRectangle(0, 2, 4, 3);
    EXPECT_EQ(grid.StatusInfo(), QStringLiteral("计数: 5   求和: 7   平均值: 1.4   最大值: 3   最小值: 0"));
    sel.ToggleColumn(2);
    EXPECT_EQ(grid.StatusInfo(), QStringLiteral("计数: 5   求和: 7   平均值: 1.4   最大值: 3   最小值: 0"));
    // Listed rows sum the first column.
    sel.ToggleRow(0);
    sel.ToggleRow(2);
    // Rows 0 and 2 hold Codes 1 and 3: sum 4, average 2, maximum 3, minimum 1.
    EXPECT_EQ(grid.StatusInfo(), QStringLiteral("计数: 2   求和: 4   平均值: 2   最大值: 3   最小值: 1"));
    // Fifteen significant figures.
    sel.SelectRectangle(0, 2, 2, 2);
    // The sum is 1.5+2+0.5=4, and 4/3 is printed to fifteen significant figures.
    EXPECT_EQ(grid.StatusInfo(),
              QStringLiteral("计数: 3   求和: 4   平均值: 1.33333333333333   最大值: 2   最小值: 0.5"));
    // A redirect to another numeric field; a redirect to a missing one computes nothing.
    grid.SelectionInfoGoto = QStringLiteral("Grp=Amount,Code=NoSuch");
    sel.SelectRectangle(0, 1, 1, 1);
    // Rows 0 and 1 of Grp are summarised from Amount: 1.5 and 2 give sum 3.5 and average 1.75.
    EXPECT_EQ(grid.StatusInfo(), QStringLiteral("计数: 2   求和: 3.5   平均值: 1.75   最大值: 2   最小值: 1.5"));
    sel.SelectRectangle(0, 0, 1, 0);
    // The redirect to a field that does not exist leaves the status empty.
    EXPECT_EQ(grid.StatusInfo(), QString());
    // The handler has the last word.
    grid.EX_OnSelectionInfo = [](QObject *, const QString &info, const QString &field, bool onlyCount, int count,
                                 double sum, double, double, double, QString &status) {
        // The handler replaces the status with its own text, built from the computed info, field,
        // only-count flag, count and sum.
        status = QStringLiteral(" %1|%2|%3|%4|%5 ").arg(info, field).arg(onlyCount).arg(count).arg(sum);
    };
    sel.SelectRectangle(3, 2, 4, 2);
    // Rows 3 and 4 of Amount are Null and 3: count 2, sum 3. The handler's leading and trailing
    // spaces are gone, so the status is trimmed after it.
    EXPECT_EQ(grid.StatusInfo(),
              QStringLiteral("计数: 2   求和: 3   平均值: 1.5   最大值: 3   最小值: 0|Amount|0|2|3"));
}

TEST_F(MemSelection, NoSummaryOverAMemoryTable)
{
    grid.SumList.Active = true;
    grid.HorzScrollBar.ExtraPanel.Visible = true;
    grid.HorzScrollBar.ExtraPanel.VisibleItems = {gsbiSelAggregationInfoEh};
    grid.SetStatusInfo(QStringLiteral("untouched"));
    grid.Selection().SelectRectangle(0, 1, 2, 1);
    // Over the memory table, the summary never runs and the status keeps the text set before.
    EXPECT_EQ(grid.StatusInfo(), QStringLiteral("untouched"));
}
