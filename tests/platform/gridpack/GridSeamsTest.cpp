// The steps a derived grid builds on: after-load before the form's create handler, cell
// clicks and double clicks, the one drawing pipeline of a data cell, the title drawing, the
// sort step of a title click and the step before the data link's activation.
#include "common/ProductGridFixture.h"

#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"
#include "platform/ui/TForm.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records which of the grid's overridable steps run and in what order, by appending a name to
// steps; its colour, parts and zero steps record only the cell at row 1, data column 1, so one
// cell's pipeline can be traced without the noise of the others.
class RecordingGrid : public TBaseDBGridEh
{
public:
    using TBaseDBGridEh::TBaseDBGridEh;

    // Step names in call order; the fixture clears it after showing, so a test sees only the steps
    // it causes.
    QStringList steps;
    QList<TGridCellHitEh> clicks, dblClicks;
    // Draw states passed to the colour step for the traced cell only, the last one being its
    // latest painting.
    QList<TGridDrawStateEh> states;
    bool titleDrawn = false;
    // When set, the zero step hides the traced cell, which the test expects to leave only its
    // background.
    bool hideZeros = false;
    // An invalid colour leaves the background as the grid chose it; a valid one replaces it.
    QColor colour;

protected:
    void Loaded() override { steps << QStringLiteral("Loaded"); }
    void LinkActivating(bool active) override { steps << QStringLiteral("Activating %1").arg(active); }
    void LinkActive(bool active) override { steps << QStringLiteral("Active %1").arg(active); }
    // Records the hit, then hands it to the base step, which the click test needs for OnCellClick
    // to fire and the current row to move.
    void CellClick(const TGridCellHitEh &hit) override
    {
        clicks << hit;
        TBaseDBGridEh::CellClick(hit);
    }
    void CellDblClick(const TGridCellHitEh &hit) override { dblClicks << hit; }
    // Logs before calling the base step, which still applies the sort and its marker.
    void DefaultApplySorting() override
    {
        steps << QStringLiteral("Sorting");
        TBaseDBGridEh::DefaultApplySorting();
    }
    void GetCellColors(int row, int dataCol, TColumnEh *, TGridDrawStateEh state, TCellPaintEh &paint) override
    {
        if (row == 1 && dataCol == 1) {
            steps << QStringLiteral("colours");
            states << state;
            if (colour.isValid())
                paint.Background = colour;
        }
    }
    // Returning false lets the later stages run; the stage test expects the OnDrawColumnCell event
    // right after this step.
    bool DrawCellParts(QPainter *, const QRect &, int row, int dataCol, TColumnEh *, TGridDrawStateEh,
                       const TCellPaintEh &) override
    {
        if (row == 1 && dataCol == 1)
            steps << QStringLiteral("parts");
        return false;
    }
    // Logs every time it is asked for the traced cell, but answers true only there and only with
    // hideZeros set.
    bool HideCellZero(int row, int dataCol, TColumnEh *) override
    {
        if (row == 1 && dataCol == 1)
            steps << QStringLiteral("zeros");
        return hideZeros && row == 1 && dataCol == 1;
    }

public:
    // Takes over column 2's title, filling it green and returning true; any other column returns
    // false and gets the default title drawing.
    bool DrawTitleCell(QPainter *p, const QRect &r, int dataCol, TColumnEh *, const QString &) override
    {
        if (dataCol != 2)
            return false;
        titleDrawn = true;
        p->fillRect(r, Qt::green);
        return true;
    }
};

class GridSeamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProductColumns(grid, data, 150, [](TColumnEh &c) { c.Title.TitleButton = true; });
        grid.SetOptions({dgTitles, dgIndicator, dgColLines, dgRowLines});
        data.table.Open();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Drops the load and activation steps of showing, so ActivationStepsAroundTheLink can
        // expect exactly its four steps.
        grid.steps.clear();
    }

    // Centre in the grid's coordinates; callers map it into the viewport they click.
    QPoint CellCentre(int row, int column) const { return grid.CellRect(row, column).center(); }

    ProductTree data{ProductTree::Sample()};
    RecordingGrid grid;
};

class FormWithGrid : public TForm
{
public:
    FormWithGrid()
    {
        // The form is the grid's parent, so the grid is loaded along with the form.
        grid = new RecordingGrid(this);
        grid->SetName(QStringLiteral("DBGrid1"));
    }
    RecordingGrid *grid;
    QStringList seenAtCreate;

protected:
    void FormCreate() override
    {
        // A copy of the steps at this moment shows which steps ran before the create handler.
        seenAtCreate = grid->steps;
        seenAtCreate << QStringLiteral("FormCreate");
    }
};

} // namespace

TEST(GridAfterLoad, RunsOnceForGridsOfCodeBuiltFormsBeforeTheCreateHandler)
{
    auto form = ui::CreateForm<FormWithGrid>();
    EXPECT_EQ(form->seenAtCreate, (QStringList{"Loaded", "FormCreate"}));
    EXPECT_TRUE(form->grid->IsLoaded());
    // A second finish of loading must not run the after-load step again.
    form->grid->FinishLoading();
    EXPECT_EQ(form->grid->steps, QStringList{"Loaded"});
}

TEST_F(GridSeamsTest, CellClickGivesRowColumnRectangleAndPoint)
{
    TColumnEh *clicked = nullptr;
    grid.OnCellClick = [&](TBaseDBGridEh *, TColumnEh *c) { clicked = c; };
    const QPoint pos = CellCentre(2, 1);
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, grid.View()->viewport()->mapFrom(&grid, pos));
    QTest::qWait(20);
    ASSERT_EQ(grid.clicks.size(), 1);
    const TGridCellHitEh &hit = grid.clicks.first();
    EXPECT_EQ(hit.Row, 2);
    EXPECT_EQ(hit.Column, 1);
    EXPECT_EQ(hit.Pos, pos);
    EXPECT_EQ(hit.CellRect, grid.CellRect(2, 1));
    // Data column 1 plus the indicator column gives 2; likewise data row 2 plus the title row
    // gives 3.
    EXPECT_EQ(hit.Coord.X, 2); // indicator column first
    EXPECT_EQ(hit.Coord.Y, 3); // title row first
    EXPECT_EQ(hit.TreeAreaWidth, 0);
    EXPECT_EQ(clicked, grid.Columns()[1]);
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(GridSeamsTest, DoubleClickReachesTheStepAlsoOnAFrozenColumn)
{
    grid.SetFrozenCols(1);
    QTest::qWait(20);
    int dbl = 0;
    grid.OnDblClick = [&](TBaseDBGridEh *) { ++dbl; };
    const QPoint pos = CellCentre(1, 0);
    // With one frozen column, column 0 lies in the frozen view, so the double click goes to that
    // view's viewport.
    QWidget *frozen = grid.FrozenView()->viewport();
    QTest::mouseDClick(frozen, Qt::LeftButton, {}, frozen->mapFrom(&grid, pos));
    ASSERT_EQ(grid.dblClicks.size(), 1);
    EXPECT_EQ(grid.dblClicks.first().Row, 1);
    EXPECT_EQ(grid.dblClicks.first().Column, 0);
    EXPECT_GT(grid.dblClicks.first().TreeAreaWidth, 0); // the tree column
    EXPECT_EQ(dbl, 1);

    const QPoint other = CellCentre(3, 2);
    QTest::mouseDClick(grid.View()->viewport(), Qt::LeftButton, {}, grid.View()->viewport()->mapFrom(&grid, other));
    ASSERT_EQ(grid.dblClicks.size(), 2);
    EXPECT_EQ(grid.dblClicks.last().Column, 2);
    EXPECT_EQ(dbl, 2);
}

TEST_F(GridSeamsTest, CellDrawingRunsItsStagesInOrder)
{
    grid.OnDrawColumnCell = [&](TBaseDBGridEh *g, const QRect &, int, TColumnEh *, TGridDrawStateEh) {
        // Logs "event" only right after the traced cell's "parts", so the expected order shows
        // that the event comes between the parts and zero steps.
        if (!grid.steps.isEmpty() && grid.steps.last() == QStringLiteral("parts"))
            grid.steps << QStringLiteral("event");
        EXPECT_NE(g->CellCanvas(), nullptr);
    };
    grid.colour = QColor(200, 10, 10);
    const QImage shot = grid.grab().toImage();
    ASSERT_GE(grid.steps.size(), 4);
    EXPECT_EQ(grid.steps.mid(0, 4), (QStringList{"colours", "parts", "event", "zeros"}));
    // The colour stage's choice is what the cell is filled with.
    const QRect cell = grid.CellRect(1, 1);
    // A pixel a few points inside the cell's corner, off the text and the lines.
    EXPECT_EQ(shot.pixelColor(cell.left() + 3, cell.top() + 2), grid.colour);
    // Hiding the zero blanks the cell in its background, text and all.
    grid.hideZeros = true;
    const QImage blank = grid.grab().toImage();
    // Every pixel across the cell's middle, margins aside, must be the background, so no digit
    // remains.
    for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
        ASSERT_EQ(blank.pixelColor(x, cell.center().y()), grid.colour) << x;
}

TEST_F(GridSeamsTest, CellStateTellsCurrentFocusedAndSelected)
{
    grid.GotoRow(1);
    grid.SetSelectedIndex(1);
    grid.View()->setFocus();
    grid.activateWindow();
    // Cleared before each grab so the last state is the one from that painting.
    grid.states.clear();
    grid.grab();
    ASSERT_FALSE(grid.states.isEmpty());
    EXPECT_TRUE(grid.states.last().Current);
    grid.GotoRow(3);
    grid.states.clear();
    grid.grab();
    ASSERT_FALSE(grid.states.isEmpty());
    // Row 1 is no longer current once row 3 is, and is neither focused nor selected.
    EXPECT_FALSE(grid.states.last().Current);
    EXPECT_FALSE(grid.states.last().Focused);
    EXPECT_FALSE(grid.states.last().Selected);
}

TEST_F(GridSeamsTest, TitleDrawingStepAndSortStep)
{
    const QImage shot = grid.grab().toImage();
    EXPECT_TRUE(grid.titleDrawn);
    TitleHeaderEh *h = grid.TitleHeader();
    // 40 points into the section, well inside column 2's title rectangle.
    const QPoint inTitle = h->mapTo(&grid, QPoint(h->sectionViewportPosition(2) + 40, h->height() / 2));
    EXPECT_EQ(shot.pixelColor(inTitle), QColor(Qt::green));

    grid.SetOptionsEh({dghAutoSortMarking});
    grid.SortLocal = true;
    const int x = h->sectionViewportPosition(1) + h->sectionSize(1) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() - 4));
    EXPECT_TRUE(grid.steps.contains(QStringLiteral("Sorting")));
    // With automatic sort marking, a first click on a title marks its column ascending.
    EXPECT_EQ(grid.Columns()[1]->Title.SortMarker, smUpEh);
}

TEST_F(GridSeamsTest, ActivationStepsAroundTheLink)
{
    data.table.Close();
    data.table.Open();
    // Closing and then opening gives two pairs, each running the preparing step before the active
    // step, with the flag printed as 0 or 1.
    EXPECT_EQ(grid.steps, (QStringList{"Activating 0", "Active 0", "Activating 1", "Active 1"}));
}
