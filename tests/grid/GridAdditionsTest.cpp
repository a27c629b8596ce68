// The grid additions at work: the steps around the data link's activation, the click events
// with their cell information, the search events around a text search, the hidden zeros.
#include "common/ProductGridFixture.h"

#include "grid/DBGridEh.h"
#include "platform/ui/TForm.h"

#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Logs every link activation step into steps, calling the base grid first so each entry shows the
// state the base leaves behind.
class RecordingGrid : public TDBGridEh
{
public:
    using TDBGridEh::TDBGridEh;
    // One entry per LinkActivating or LinkActive call, in call order; SetUp clears it after the
    // table is opened, so each test sees only the steps it causes.
    QStringList steps;

protected:
    // The search text is read after the base call: on reactivation the expected log shows it empty
    // here and back again at LinkActive, so the base holds it aside in between.
    void LinkActivating(bool active) override
    {
        TDBGridEh::LinkActivating(active);
        steps << QStringLiteral("activating %1 search=%2").arg(active).arg(SearchText());
    }
    void LinkActive(bool active) override
    {
        TDBGridEh::LinkActive(active);
        // Counts columns whose title still carries a sort marker or a nonzero sort index; the bool
        // adds as 0 or 1, so a column with SortMarker smDownEh and SortIndex 1 counts once.
        int markers = 0;
        for (TColumnEh *c : Columns())
            markers += c->Title.SortMarker != smNoneEh || c->Title.SortIndex != 0;
        steps << QStringLiteral("active %1 markers=%2 search=%3").arg(active).arg(markers).arg(SearchText());
    }
};

class GridAdditionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The empty lambda leaves every column as the helper makes it.
        SetUpProductColumns(grid, data, 150, [](TColumnEh &) {});
        grid.SearchPanel.Enabled = true;
        // ApplyPanels runs after the search panel is enabled so the grid takes up that setting.
        grid.ApplyPanels();
        data.table.Open();
        grid.show();
        // The clicks below need real cell geometry; ASSERT stops the test at once if the window
        // never shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Opening the table already ran the activation steps; clearing here keeps them out of
        // every test's expected list.
        grid.steps.clear();
    }
    // Mouse events go to the view's viewport, so the centre of the cell rectangle is mapped from
    // grid coordinates into viewport coordinates before clicking.
    void Click(int row, int column, bool twice = false)
    {
        QWidget *vp = grid.View()->viewport();
        const QPoint at = vp->mapFrom(&grid, grid.CellRect(row, column).center());
        if (twice)
            QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(vp, Qt::LeftButton, {}, at);
        // Lets queued events run before the caller checks what fired.
        QTest::qWait(10);
    }

    // Declared before grid, so it is built first and destroyed after the grid that points at its
    // data source.
    ProductTree data{ProductTree::Sample()};
    RecordingGrid grid;
};

} // namespace

// Close gives the two "0" entries and Open the two "1" entries; the sort marker set below is
// already gone by the time LinkActive(false) is logged.
TEST_F(GridAdditionsTest, StepsAroundOpenAndClose)
{
    grid.SetSearchText(QStringLiteral("焊"));
    grid.Columns()[1]->Title.SortMarker = smDownEh;
    grid.Columns()[1]->Title.SortIndex = 1;
    data.table.Close();
    data.table.Open();
    EXPECT_EQ(grid.steps, (QStringList{
                              QStringLiteral("activating 0 search=焊"),
                              QStringLiteral("active 0 markers=0 search=焊"),
                              QStringLiteral("activating 1 search="), // the text is taken aside
                              QStringLiteral("active 1 markers=0 search=焊"),
                          }));
}

TEST_F(GridAdditionsTest, ClickEventsWithTheirCellInformation)
{
    QStringList seen;
    // The throw must not keep EX2 from running nor escape the click, as the expected list and the
    // plain Click call show.
    grid.OnCellClickEX = [&](TColumnEh *c, TCellRectInfo &info) {
        seen << QStringLiteral("EX %1 img=%2 txt=%3").arg(c->FieldName).arg(info.ISIMG).arg(info.ISTXT);
        throw std::runtime_error("a handler's error");
    };
    QRect rect;
    int left = -1, x = -1, tree = -1;
    grid.OnCellClickEX2 = [&](TColumnEh *c, QRect &r, int cellLeft, int treeWidth, int mx, int) {
        seen << QStringLiteral("EX2 %1").arg(c->FieldName);
        rect = r;
        left = cellLeft;
        tree = treeWidth;
        x = mx;
    };
    // Row 2 of column 0, the ProductName column.
    Click(2, 0);
    EXPECT_EQ(seen, (QStringList{"EX ProductName img=0 txt=0", "EX2 ProductName"}));
    EXPECT_EQ(rect, grid.CellRect(2, 0));
    // cellLeft is the click's offset inside the cell: with a rect left of 20 and a mouse x of 95
    // it is 75.
    EXPECT_EQ(left, x - rect.left());
    EXPECT_GT(tree, 0); // the tree column's indentation and button

    seen.clear();
    grid.OnCellClickEX = nullptr;
    grid.OnCellClickEX2 = nullptr;
    // The double-click handlers fire only with the indicator column, so it is added first.
    grid.SetOptions(grid.Options() + dgIndicator);
    grid.OnCellDblClick = [&](TColumnEh *c) { seen << QStringLiteral("Dbl %1").arg(c->FieldName); };
    grid.OnCellDblClickEX = [&](TColumnEh *, TCellRectInfo &) {
        seen << QStringLiteral("DblEX");
        throw std::runtime_error("dropped");
    };
    grid.OnCellDbClickEX2 = [&](TColumnEh *, QRect &, int, int, int, int) { seen << QStringLiteral("DblEX2"); };
    Click(1, 2, true);
    // Order is Dbl, DblEX, DblEX2; the exception thrown in DblEX is dropped and DblEX2 still runs.
    EXPECT_EQ(seen, (QStringList{"Dbl SalesValue", "DblEX", "DblEX2"}));

    // Without the indicator column, or on an empty dataset, none fires.
    seen.clear();
    grid.SetOptions(grid.Options() - dgIndicator);
    Click(1, 2, true);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(GridAdditionsTest, SearchEventsHoldBackAfterScroll)
{
    QStringList seen;
    data.table.AfterScroll = [&](TDataSet *) { seen << QStringLiteral("scroll"); };
    // Searches ProductName for any part of the text in all nodes; returns whether a record was
    // found.
    const auto find = [&](const char *text) {
        return grid.LocateText(&grid, QStringLiteral("ProductName"), QString::fromUtf8(text), {}, ltdAllEh,
                               ltmAnyPartEh, lttInAllNodesEh, 0);
    };
    // Without a begin handler: no events, AfterScroll as every move runs it.
    grid.EX_OnSearchEnd = [&](TDataSet *) { seen << QStringLiteral("end"); };
    // With only an end handler no search events fire, and AfterScroll runs as on any move.
    EXPECT_TRUE(find("埋弧"));
    EXPECT_EQ(seen, QStringList{"scroll"});

    seen.clear();
    data.table.First();
    // First() itself may run AfterScroll, so the list is cleared again after it.
    seen.clear();
    bool failSearch = false;
    grid.EX_OnSearchBegin = [&](TDataSet *ds) {
        seen << QStringLiteral("begin");
        // AfterScroll is detached during the search, so the moves the search makes do not each
        // call it.
        EXPECT_FALSE(ds->AfterScroll);
        if (failSearch)
            throw std::runtime_error("search failed");
    };
    EXPECT_TRUE(find("等离子"));
    // The held-back AfterScroll is called once after the search, between begin and end.
    EXPECT_EQ(seen, (QStringList{"begin", "scroll", "end"}));

    // A search that raises still puts AfterScroll back, calls it once and ends the search.
    seen.clear();
    data.table.First();
    seen.clear();
    failSearch = true;
    // The begin handler's error reaches the caller, yet the list below shows the restore, the
    // single call and the end all happened.
    EXPECT_ANY_THROW(find("等离子"));
    // Reset before the checks so later searches do not throw.
    failSearch = false;
    EXPECT_EQ(seen, (QStringList{"begin", "scroll", "end"}));
    // ASSERT because the Next below relies on the handler being back.
    ASSERT_TRUE(data.table.AfterScroll);
    seen.clear();
    data.table.Next();
    EXPECT_EQ(seen, QStringList{"scroll"});

    // AfterScroll unassigned: nothing to call, the end still fires.
    data.table.AfterScroll = nullptr;
    seen.clear();
    // With AfterScroll unassigned there is no call to make, and the end handler still fires.
    EXPECT_TRUE(find("切割"));
    EXPECT_EQ(seen, (QStringList{"begin", "end"}));
}

TEST(GridHideZeros, ListTakenAfterLoadingBlanksZeroCells)
{
    ProductTree data{ProductTree::Sample()};
    TForm form;
    auto *grid = new TDBGridEh(&form);
    // The quoted name keeps its space and loses its quotes once split.
    grid->SetOptionsEhHideZerosFields(QStringLiteral("SalesCount,\"Sales Value\""));
    EXPECT_TRUE(grid->HideZerosFields().isEmpty()); // split only by the after-load step
    // RunCreate runs the after-load step that fills HideZerosFields.
    form.RunCreate();
    EXPECT_EQ(grid->HideZerosFields(), (QStringList{"SalesCount", "Sales Value"}));
    grid->SetDataSource(&data.ds);
    grid->Columns().Add()->FieldName = QStringLiteral("SalesCount");
    grid->Columns()[0]->Width = 200;
    grid->resize(400, 300);
    data.table.Open();
    // RecNo is 1-based while CellRect rows start at 0, so record 3 is row 2 below.
    data.table.SetRecNo(3);
    data.table.Edit();
    data.table.FieldByName(QStringLiteral("SalesCount"))->SetAsString(QStringLiteral("0"));
    data.table.Post();
    form.resize(400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // One grab of the whole grid after it is exposed serves both cell checks.
    const QImage shot = grid->grab().toImage();
    const auto inked = [&](int row) {
        // Shrinking the cell by 3 pixels on each side keeps the grid lines out; its top-left pixel
        // is taken as the background, and any other colour inside means text was drawn.
        const QRect r = grid->CellRect(row, 0).adjusted(3, 3, -3, -3);
        const QColor bg = shot.pixelColor(r.topLeft());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.pixelColor(x, y) != bg)
                    return true;
        return false;
    };
    EXPECT_FALSE(inked(2)); // "0": blank
    EXPECT_TRUE(inked(3));  // 2.25 shows
}
