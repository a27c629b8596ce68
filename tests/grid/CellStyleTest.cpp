// Cell style markup: the parse of a cell's pieces, the hit test of a click on the clicked cell,
// the split title, the "/" cell's line and the flashing of second pictures under the timer.
#include "GridRowsFixture.h"

#include "grid/CellStyleMarkup.h"
#include "grid/DBGridEh.h"
#include "grid/GridColors.h"
#include "platform/ui/TImageList.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Six plain pictures, none of them white.
TImageList &Pictures()
{
    static TImageList list = [] {
        TImageList l(16, 16);
        for (int i = 0; i < 6; ++i) {
            QPixmap pix(16, 16);
            pix.fill(QColor::fromHsv(i * 50, 255, 200));
            l.Add(QIcon(pix));
        }
        return l;
    }();
    return list;
}

constexpr unsigned kFixed = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

TEST(CellStyleMarkup, ParseTable)
{
    TStylePost posts[10];
    posts[3].Post = tpRight;
    posts[3].Rect = {1, 1, 40, 12};
    posts[3].Font.Name = QStringLiteral("Courier");
    const QRect cell(0, 0, 200, 20);
    const QFont font(QStringLiteral("Tahoma"), 8);

    // The worked example: a left-aligned text and a picture with a second one and a flag.
    TCellStyleParse r = ParseCellStyleText(QStringLiteral("txt=OK,pts=0-0-30-14-L;imx=2-5,pts=34-0-16-16,idx=F1"), cell,
                                           font, posts, &Pictures());
    ASSERT_EQ(r.Parts.size(), 2);
    EXPECT_EQ(r.Parts[0]._TYPE, cpTXT);
    EXPECT_EQ(r.Parts[0]._TEXT, QStringLiteral("OK"));
    EXPECT_EQ(r.Parts[0]._RECT, QRect(2, 2, 30, 14));
    EXPECT_EQ(r.Parts[0]._TFMT, DT_LEFT | kFixed);
    EXPECT_EQ(r.Parts[0]._IMNO, -1);
    EXPECT_EQ(r.Parts[1]._TYPE, cpIMG);
    EXPECT_EQ(r.Parts[1]._RECT, QRect(36, 2, 16, 16));
    EXPECT_EQ(r.Parts[1]._IMNO, 1);
    EXPECT_EQ(r.Parts[1]._IMXA, 2);
    EXPECT_EQ(r.Parts[1]._IMXB, 5);
    EXPECT_EQ(r.Parts[1]._FLAG, QStringLiteral("F1"));
    EXPECT_FALSE(r.Parts[1]._IMGB.isNull());
    EXPECT_TRUE(r.SecondPicture);

    // A slash between blanks is a "/" cell.
    r = ParseCellStyleText(QStringLiteral("  /  "), cell, font, posts, &Pictures());
    EXPECT_TRUE(r.Null);
    EXPECT_TRUE(r.Parts.isEmpty());

    // css 3 takes the style post and ignores pts and fts; css 12 is no post: pts and fts apply.
    r = ParseCellStyleText(QStringLiteral("css=3,pts=50-0-10-10,fts=Arial-20,txt=A"), cell, font, posts, nullptr);
    ASSERT_EQ(r.Parts.size(), 1);
    EXPECT_EQ(r.Parts[0]._RECT, QRect(3, 3, 40, 12));
    EXPECT_EQ(r.Parts[0]._TFMT, DT_RIGHT | kFixed);
    EXPECT_EQ(r.Parts[0]._FONT.family(), QStringLiteral("Courier"));
    r = ParseCellStyleText(QStringLiteral("css=12,pts=50-0-10-10,fts=Arial-20-$FF-BI,txt=A"), cell, font, posts,
                           nullptr);
    ASSERT_EQ(r.Parts.size(), 1);
    EXPECT_EQ(r.Parts[0]._RECT, QRect(52, 2, 10, 10));
    EXPECT_EQ(r.Parts[0]._TFMT, DT_CENTER | kFixed);
    EXPECT_EQ(r.Parts[0]._FONT.family(), QStringLiteral("Arial"));
    EXPECT_EQ(r.Parts[0]._FONT.pointSize(), 20);
    EXPECT_TRUE(r.Parts[0]._FONT.bold() && r.Parts[0]._FONT.italic());
    EXPECT_EQ(r.Parts[0]._COLOR, QColor(255, 0, 0));

    // Equal pictures: nothing to flash to. Unknown pictures or no image list: no part.
    r = ParseCellStyleText(QStringLiteral("imx=4-4"), cell, font, posts, &Pictures());
    ASSERT_EQ(r.Parts.size(), 1);
    EXPECT_EQ(r.Parts[0]._IMXB, -1);
    EXPECT_FALSE(r.SecondPicture);
    EXPECT_TRUE(ParseCellStyleText(QStringLiteral("imx=9"), cell, font, posts, &Pictures()).Parts.isEmpty());
    EXPECT_TRUE(ParseCellStyleText(QStringLiteral("imx=1"), cell, font, posts, nullptr).Parts.isEmpty());
    EXPECT_TRUE(ParseCellStyleText(QStringLiteral("foo=1;;idx=x"), cell, font, posts, nullptr).Parts.isEmpty());

    // A blank shows in txt, but stays the marker in a font name; a text wider than the cell is
    // cut 2 short of its right edge and drawn with an ellipsis.
    r = ParseCellStyleText(QStringLiteral("txt=A B,fts=Times New-9,pts=0-0-500-40"), QRect(10, 10, 60, 20), font, posts,
                           nullptr);
    ASSERT_EQ(r.Parts.size(), 1);
    EXPECT_EQ(r.Parts[0]._TEXT, QStringLiteral("A B"));
    EXPECT_EQ(r.Parts[0]._FONT.family(), QStringLiteral("Times^20%^New"));
    EXPECT_EQ(r.Parts[0]._RECT, QRect(12, 12, 56, 16));

    QImage image(80, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QString wide = QStringLiteral("一段比格子宽得多的文字");
    const QString shown = QFontMetrics(p.font()).elidedText(wide, Qt::ElideRight, 56);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    DrawStyleText(&p, QRect(2, 2, 56, 16), DT_LEFT | kFixed, wide);
    p.end();
    for (int x = 59; x < 80; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST(CellStyleMarkup, HitTestTakesTheLastPartUnderThePoint)
{
    auto part = [](TCellStylePartType type, const char *flag, const QRect &rect) {
        RCellStylePart p;
        p._TYPE = type;
        p._FLAG = QString::fromLatin1(flag);
        p._RECT = rect;
        return p;
    };
    TCellStylePart parts{part(cpTXT, "T", QRect(0, 0, 50, 20)), part(cpIMG, "I", QRect(40, 0, 16, 16)),
                         part(cpNil, "N", QRect(0, 0, 100, 100))};
    parts[0]._TEXT = QStringLiteral("text");
    parts[1]._IMNO = 1;
    parts[1]._IMXA = 2;
    parts[1]._IMXB = 5;
    TCellRectInfo info = GetCellRectInfo(QPoint(45, 5), parts);
    EXPECT_TRUE(info.ISIMG);
    EXPECT_FALSE(info.ISTXT);
    EXPECT_EQ(info.IMGNO, 1);
    EXPECT_EQ(info.IMGXA, 2);
    EXPECT_EQ(info.IMGXB, 5);
    EXPECT_EQ(info.FLAG_, QStringLiteral("I"));
    info = GetCellRectInfo(QPoint(10, 5), parts);
    EXPECT_TRUE(info.ISTXT);
    EXPECT_EQ(info.TEXT_, QStringLiteral("text"));
    // Right and bottom edges are outside.
    info = GetCellRectInfo(QPoint(56, 5), parts);
    EXPECT_FALSE(info.ISIMG || info.ISTXT);
    EXPECT_EQ(info.IMGNO, -1);
}

TEST(CellStyleMarkup, SplitTitle)
{
    QRect l, r, c;
    QString lt, rt;
    EXPECT_FALSE(SplitStyleTitle(QRect(0, 0, 100, 40), 0, 1, QStringLiteral("AB"), l, r, c, lt, rt));
    ASSERT_TRUE(SplitStyleTitle(QRect(0, 0, 100, 40), 0, 1, QStringLiteral("A \\ B"), l, r, c, lt, rt));
    EXPECT_EQ(lt, QStringLiteral("A"));
    EXPECT_EQ(rt, QStringLiteral("B"));
    EXPECT_EQ(l, QRect(0, 16, 50, 24));
    EXPECT_EQ(r, QRect(50, 0, 50, 24));
    EXPECT_EQ(c, QRect(0, 1, 100, 38));
}

class StyleGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpRowColumns(grid, data, 200, 150);
        grid.OptionsEhStyle().SetImageList(&Pictures());
        grid.OptionsEhStyle().SetShowStyle(true);
        data.table.Open();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    GridRows data{{{1, "txt=一,pts=0-0-30-14-L;imx=1-3,pts=40-0-16-16,idx=R1", "1", {}},
                   {2, "txt=二,pts=0-0-30-14-L;imx=2-5,pts=40-0-16-16,idx=R2", "2", {}},
                   {3, " / ", "3", {}}}};
    TDBGridEh grid;
};

TEST_F(StyleGridTest, ClickOnThePictureOfTheClickedCell)
{
    std::vector<TCellRectInfo> seen;
    grid.OnCellClickEX = [&](TColumnEh *, TCellRectInfo &info) { seen.push_back(info); };
    // Row 0 is current and drawn last; the click goes to the picture of row 1.
    grid.repaint();
    QWidget *vp = grid.View()->viewport();
    const QRect cell = grid.CellRect(1, 1);
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(&grid, cell.topLeft() + QPoint(2 + 40 + 8, 2 + 8)));
    QTest::qWait(10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ISIMG);
    EXPECT_EQ(seen[0].IMGNO, 1);
    EXPECT_EQ(seen[0].IMGXA, 2);
    EXPECT_EQ(seen[0].IMGXB, 5);
    EXPECT_EQ(seen[0].FLAG_, QStringLiteral("R2"));

    // With the style off nothing is reported.
    grid.OptionsEhStyle().SetShowStyle(false);
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(&grid, cell.topLeft() + QPoint(2 + 40 + 8, 2 + 8)));
    QTest::qWait(10);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].ISIMG || seen[1].ISTXT);
    EXPECT_TRUE(seen[1].FLAG_.isEmpty());
}

TEST_F(StyleGridTest, SlashCellDrawsItsLine)
{
    grid.OptionsEhStyle().SetNLineStyle(nsHLine);
    const QImage shot = grid.grab().toImage();
    const QRect cell = grid.CellRect(2, 1);
    const QRect r = cell.adjusted(cell.width() / 3, cell.height() / 3, -(cell.width() / 3), -(cell.height() / 3));
    const QColor line = ColorToQColor(cl3DDkShadow, grid.palette());
    EXPECT_EQ(shot.pixel(r.center().x(), r.top() + r.height() / 2), line.rgb());
    // Outside the middle third nothing is drawn in that colour.
    EXPECT_NE(shot.pixel(cell.left() + 3, r.top() + r.height() / 2), line.rgb());
}

TEST_F(StyleGridTest, FlashingTogglesUnderTheTimer)
{
    TDBGridEhStyleOptions &style = grid.OptionsEhStyle();
    style.SetFlashTimes(2);
    EXPECT_EQ(style.FlashTimes(), 5);
    style.SetFlashTimes(11);
    EXPECT_EQ(style.FlashTimes(), 5);
    style.SetFlashImage(true);
    grid.FinishLoading();
    EXPECT_TRUE(style.FlashRunning());
    grid.repaint(); // a drawn cell with a second picture opens the flashing
    ASSERT_TRUE(style.StyleFlashOpen());
    QStringList states;
    for (int tick = 1; tick <= 10; ++tick) {
        style.FlashTick();
        states << QString::number(style.StyleFlashImg2());
    }
    EXPECT_EQ(states.join(QString()), QStringLiteral("0000111110"));
    // Without open data nothing toggles.
    data.table.Close();
    for (int tick = 0; tick < 5; ++tick)
        style.FlashTick();
    EXPECT_FALSE(style.StyleFlashImg2());
    style.StopFlash();
    EXPECT_FALSE(style.FlashRunning());
}

TEST_F(StyleGridTest, TheCellStyleRoutinesUnderTheirOwnNames)
{
    // ShowStyle switches the grid's stock drawing the other way.
    EXPECT_FALSE(grid.DefaultDrawing());
    grid.OptionsEhStyle().SetShowStyle(false);
    EXPECT_TRUE(grid.DefaultDrawing());
    grid.OptionsEhStyle().SetShowStyle(true);
    EXPECT_FALSE(grid.DefaultDrawing());

    // Outside drawing a column parses its cell of the current record (row 0).
    TColumnEh *grp = grid.Columns()[1];
    const QRect cell(0, 0, 150, 20);
    grp->ParseCellStyle(cell);
    EXPECT_FALSE(grp->FCellStyleNull);
    ASSERT_EQ(grp->FCellStylePart.size(), 2);
    EXPECT_EQ(grp->FCellStylePart[0]._TEXT, QStringLiteral("一"));
    EXPECT_EQ(grp->FCellStylePart[1]._RECT, QRect(42, 2, 16, 16));
    TCellStylePart copy;
    grp->CopyCellStyle(copy);
    ASSERT_EQ(copy.size(), 2);
    TCellRectInfo info;
    grp->GetCellRectInfo(QPoint(45, 5), copy, info);
    EXPECT_TRUE(info.ISIMG);
    EXPECT_EQ(info.IMGNO, 1);
    EXPECT_EQ(info.IMGXA, 1);
    EXPECT_EQ(info.IMGXB, 3);
    EXPECT_EQ(info.FLAG_, QStringLiteral("R1"));
    grp->GetCellRectInfo(QPoint(5, 5), copy, info);
    EXPECT_TRUE(info.ISTXT);
    EXPECT_EQ(info.TEXT_, QStringLiteral("一"));
    grp->ClearCellStyle();
    EXPECT_TRUE(grp->FCellStylePart.isEmpty());

    // Drawing a cell of the current record keeps its parts for clicks and draws its picture;
    // the stock drawing is off afterwards.
    grid.SetDefaultDrawing(true);
    QImage image(cell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TGridDrawStateEh current;
    current.Current = true;
    grid.DrawDataCellStyle(&p, grp, cell, current, true);
    p.end();
    EXPECT_FALSE(grid.DefaultDrawing());
    EXPECT_EQ(grid.OptionsEhStyle().StyleSelPart().size(), 2);
    EXPECT_EQ(image.pixel(50, 10), QColor::fromHsv(50, 255, 200).rgb());
    EXPECT_EQ(image.pixel(100, 10), QColor(Qt::white).rgb());

    // A "/" cell has no parts.
    data.table.SetRecNo(3);
    grp->ParseCellStyle(cell);
    EXPECT_TRUE(grp->FCellStyleNull);
    EXPECT_TRUE(grp->FCellStylePart.isEmpty());

    // A split title, only with the style on.
    QRect l, r, c;
    QString lt, rt;
    ASSERT_TRUE(
        grid.DrawTitleCellStyle(nullptr, QRect(0, 0, 100, 40), 0, 1, QStringLiteral("A \\ B"), l, r, c, lt, rt));
    EXPECT_EQ(lt, QStringLiteral("A"));
    EXPECT_EQ(rt, QStringLiteral("B"));
    EXPECT_EQ(c, QRect(0, 1, 100, 38));

    // With the style off: no hit, no split title.
    grid.OptionsEhStyle().SetShowStyle(false);
    grp->GetCellRectInfo(QPoint(45, 5), copy, info);
    EXPECT_FALSE(info.ISIMG || info.ISTXT);
    EXPECT_FALSE(
        grid.DrawTitleCellStyle(nullptr, QRect(0, 0, 100, 40), 0, 1, QStringLiteral("A \\ B"), l, r, c, lt, rt));
}

TEST_F(StyleGridTest, AdvancedDrawingEventFiresForStyledCellsAlreadyProcessed)
{
    QList<bool> processed;
    grid.OnAdvDrawDataCell = [&](TBaseDBGridEh *, const QRect &, int, TColumnEh *, TGridDrawStateEh, bool &Processed) {
        processed << Processed;
    };
    grid.grab();
    ASSERT_FALSE(processed.isEmpty());
    EXPECT_FALSE(processed.contains(false));
    // Without the style the grid draws the cells itself, unless the handler says it did.
    grid.OptionsEhStyle().SetShowStyle(false);
    processed.clear();
    grid.grab();
    ASSERT_FALSE(processed.isEmpty());
    EXPECT_FALSE(processed.contains(true));
}

} // namespace
