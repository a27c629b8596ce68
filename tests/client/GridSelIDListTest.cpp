// The key values of a grid's selected rows, by the kind of selection: listed rows in the order they
// were chosen (the list cleared after), a rectangle's rows from its top to its bottom, every row for
// whole columns or the whole grid, the current row when nothing is selected; the walk runs with the
// controls disabled and ends on the record it started from.
#include "DataModuleFixture.h"
#include "common/ProductTreeFixture.h"

#include "grid/DBGridEh.h"
#include "platform/gridpack/GridSelectionEh.h"

#include <functional>

namespace {

class GridSelIDListTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        grid.SetDataSource(&data.ds);
        for (const char *f : {"ProductCode", "ProductName"})
            grid.Columns().Add()->FieldName = QString::fromLatin1(f);
        data.table.Open();
        data.table.AfterScroll = [this](TDataSet *ds) { scrolledWithControls << !ds->ControlsDisabled(); };
    }

    ProductTree data{ProductTree::Sample(), false};
    TDBGridEh grid;
    QList<bool> scrolledWithControls;
};

} // namespace

TEST_F(GridSelIDListTest, EachKindOfSelectionListsItsRows)
{
    struct Case
    {
        const char *name;
        std::function<void(GridSelectionEh &)> select;
        QStringList expected;
        TDBGridEhSelectionType after;
    };
    const QStringList every{"1", "2", "3", "4", "5", "6"};
    const Case cases[] = {
        {"none", [](GridSelectionEh &) {}, {"3"}, gstNon},
        {"listed rows",
         [](GridSelectionEh &s) {
             s.ToggleRow(4);
             s.ToggleRow(1);
             s.ToggleRow(5);
         },
         {"5", "2", "6"},
         gstNon},
        {"rectangle", [](GridSelectionEh &s) { s.SelectRectangle(3, 1, 1, 0); }, {"2", "3", "4"}, gstRectangle},
        {"rectangle to the last row",
         [](GridSelectionEh &s) { s.SelectRectangle(4, 0, 5, 1); },
         {"5", "6"},
         gstRectangle},
        {"columns", [](GridSelectionEh &s) { s.ToggleColumn(1); }, every, gstColumns},
        {"all", [](GridSelectionEh &s) { s.SelectAll(); }, every, gstAll},
    };
    for (const Case &c : cases) {
        grid.Selection().Clear();
        data.table.SetRecNo(3);
        c.select(grid.Selection());
        scrolledWithControls.clear();
        QStringList ids{"stale"};
        DM->DBGirdEH_SelIDList(&grid, QStringLiteral("ProductCode"), ids);
        EXPECT_EQ(ids, c.expected) << c.name;
        EXPECT_EQ(grid.SelectionType(), c.after) << c.name;
        EXPECT_EQ(data.table.RecNo(), 3) << c.name;
        EXPECT_FALSE(data.table.ControlsDisabled()) << c.name;
        EXPECT_FALSE(scrolledWithControls.contains(true)) << c.name;
    }
}
