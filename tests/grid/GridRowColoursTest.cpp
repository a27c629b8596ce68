// Row colours: the colour stage of the cell drawing (selection, focus, part and key colours and
// their precedence, seen on the pixels of a rendered grid), the part-colour cycle, the hiding of
// zeros, the GRIDCOLOR file, the colour dialog and the colour texts.
#include "GridRowsFixture.h"

#include "common/TestHooks.h"

#include "grid/DBGridEh.h"
#include "grid/GridColors.h"
#include "grid/TDBGridEhColorSetDlg.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/shell/ProgramLocation.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/UserError.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

// The three part colours these tests expect from the default part colour set, in the order values
// first get them. TColor keeps red in the low byte and blue in the high byte, so 0x00E2FEFD is red
// FD, green FE, blue E2, as StoredFormAndQtColours checks.
constexpr TColor kNearWhite = 0x00FCFCFC, kPaleYellow = 0x00E2FEFD, kPaleBlue = 0x00FEFBE4;

// Six records whose grid rows 0 to 5 hold codes 1 to 6 in order, so Locate on Code n makes row n-1
// current. The groups run A, A, B, C, C, D, giving four distinct part values. Row 5 has a Null
// amount and row 6 a Null flag.
std::vector<GridRows::Row> SixGroups()
{
    return {{1, "A", "0", false}, {2, "A", "0.5", false},   {3, "B", "2", true},
            {4, "C", "3", true},  {5, "C", nullptr, false}, {6, "D", "7", QVariant()}};
}

class RowColoursTest : public ::testing::Test
{
protected:
    // Each test starts from this state: a named grid over the six rows, multi-selection on, and
    // the default part colour set. No colour view is switched on yet.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The executable path is pointed into the temporary folder, so the grid's GRIDCOLOR file
        // lands where ColourFile looks for it and never beside the real program.
        shell::SetExecutablePath(temp.filePath(QStringLiteral("client")));
        grid = std::make_unique<TDBGridEh>();
        grid->SetName(QStringLiteral("DBGrid1"));
        // The grid is 260 pixels high and each of the three columns is 120 wide. That is room for
        // all six rows, which the pixel checks read.
        SetUpRowColumns(*grid, data, 260, 120);
        // dgMultiSelect lets Ctrl+click add whole rows to the selection, which
        // PrecedenceOnThePixels relies on.
        grid->SetOptions({dgTitles, dgIndicator, dgColLines, dgRowLines, dgMultiSelect});
        grid->OptionsEhColor().SetPartColorSet(TDBGridEhColorOptions::DefaultPartColorSet());
    }
    void TearDown() override
    {
        // The grid is destroyed first, while the executable path still points into the temporary
        // folder. The tests show that destroying the grid writes or removes its colour file, so
        // that has to happen before the path is cleared.
        grid.reset();
        shell::SetExecutablePath({});
    }

    void Show()
    {
        // The table opens before the grid shows, so the first paint already has records.
        // qWaitForWindowExposed then makes sure that paint has happened before any grab.
        data.table.Open();
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Part colours by the group, the grid shown.
    TDBGridEhColorOptions &ShowPartColoursByGroup()
    {
        // Part colours key on the Grp field, so rows with the same group text share one colour.
        TDBGridEhColorOptions &o = grid->OptionsEhColor();
        o.SetPartColorView(true);
        o.SetPartColorField(QStringLiteral("Grp"));
        Show();
        return o;
    }
    // The pixel is sampled 3 right and 2 down from the cell's top-left corner, inside the grid
    // lines. The background colour shows there, not the text.
    QColor Pixel(const QImage &shot, int row, int column) const
    {
        const QRect r = grid->CellRect(row, column);
        return shot.pixelColor(r.left() + 3, r.top() + 2);
    }
    QString ColourFile() const
    {
        // The file name is the MD5 of the grid name plus ".GRIDCOLOR". Any grid named DBGrid1
        // shares this file, as ClearedStylesRemoveTheFileAndAGridThatNeverReadItLeavesIt uses.
        return QDir(temp.path()).filePath(QStringLiteral("temp/") + StrToMD5(QStringLiteral("DBGrid1.GRIDCOLOR")));
    }
    void WriteColourFile(const QString &text) const
    {
        // The temp folder may not exist yet in a fresh temporary directory. The text is written in
        // the ANSI code page, the same one text::FromAnsi reads back below.
        QDir().mkpath(QFileInfo(ColourFile()).path());
        QFile f(ColourFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::ToAnsi(text));
    }
    // Gives the current record's key a style through the dialog, answered by hooks.
    bool AddKeyStyle(TColor back)
    {
        // The hook answers the modal dialog. It keeps the panel font, sets the back colour, then
        // clicks button 2, the button that makes SetRowStyle return true in
        // DrivenByTheFontAndColourHooks. The result is whatever UserRowStyleAdd returns.
        ui::ScopedModalFormHook hook([&](TForm &f) {
            auto &dlg = dynamic_cast<TDBGridEhColorSetDlg &>(f);
            dlg.SetPanelStyle(dlg.PanelFont(), back);
            dlg.BtnClick(2);
            return mrNone;
        });
        return grid->OptionsEhColor().UserRowStyleAdd();
    }

    // Members are destroyed in reverse order. The grid goes before its data source, and the
    // temporary folder goes last, after the grid has written its file.
    QTemporaryDir temp;
    GridRows data{SixGroups()};
    std::unique_ptr<TDBGridEh> grid;
};

} // namespace

// The round trip between the stored form and Qt colours: QColor(46,A3,FF) stores as 0xFFA346.
// System colours such as cl3DDkShadow are resolved through the given palette's Shadow and Midlight
// roles.
TEST(GridColours, StoredFormAndQtColours)
{
    EXPECT_EQ(ColorToQColor(0x00E2FEFD), QColor(0xFD, 0xFE, 0xE2));
    EXPECT_EQ(QColorToColor(QColor(0x46, 0xA3, 0xFF)), 0xFFA346);
    QPalette pal;
    pal.setColor(QPalette::Shadow, QColor(1, 2, 3));
    pal.setColor(QPalette::Midlight, QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(cl3DDkShadow, pal), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(cl3DLight, pal), QColor(4, 5, 6));

    EXPECT_EQ(ColorToString(0xFFFFFF), QStringLiteral("clWhite"));
    EXPECT_EQ(ColorToString(cl3DLight), QStringLiteral("cl3DLight"));
    // A colour with no name is written as "$" and eight hex digits.
    EXPECT_EQ(ColorToString(0x00E2FEFD), QStringLiteral("$00E2FEFD"));
    // Parsing accepts names in any case, "$" hex and signed decimal. For example, -16777201 is
    // 4294967296 - 16777201 = 0xFF00000F. Unknown names, bad hex and an empty text give nullopt.
    const std::map<QString, std::optional<TColor>> texts{{QStringLiteral("clwhite"), 0xFFFFFF},
                                                         {QStringLiteral("$00FCFCFC"), 0xFCFCFC},
                                                         {QStringLiteral("255"), 0xFF},
                                                         {QStringLiteral("-16777201"), TColor(0xFF00000Fu)},
                                                         {QStringLiteral("clNoSuch"), std::nullopt},
                                                         {QStringLiteral("$GG"), std::nullopt},
                                                         {QString(), std::nullopt}};
    for (const auto &[text, colour] : texts)
        EXPECT_EQ(StringToColor(text), colour) << text.toStdString();
}

TEST_F(RowColoursTest, AllSwitchesOffDrawEveryDataCellOnceAndFireTheEventOnce)
{
    Show();
    std::map<std::pair<int, int>, int> fired;
    // The handler is set after Show, so it only counts the paint that grab() causes below.
    grid->OnDrawColumnCell = [&](TBaseDBGridEh *, const QRect &r, int dataCol, TColumnEh *, TGridDrawStateEh) {
        // The cell rectangle is in grid coordinates. Its centre is mapped into the viewport to
        // find which row was drawn.
        const int row = grid->View()->rowAt(grid->View()->viewport()->mapFrom(grid.get(), r.center()).y());
        ++fired[{row, dataCol}];
    };
    const QImage plain = grid->grab().toImage();
    // Every data cell once: six rows of three columns.
    EXPECT_EQ(fired.size(), 18u);
    for (const auto &[cell, count] : fired)
        EXPECT_EQ(count, 1) << cell.first << "," << cell.second;
    // And the grid looks as a grid without colour options does.
    EXPECT_EQ(Pixel(plain, 3, 1), grid->Color());
}

TEST_F(RowColoursTest, PrecedenceOnThePixels)
{
    TDBGridEhColorOptions &o = grid->OptionsEhColor();
    o.SetSelColorView(true);
    o.SetFocusColorView(true);
    o.SetPartColorView(true);
    o.SetPartColorField(QStringLiteral("Grp"));
    o.SetKeyColorView(true);
    o.SetKeyColorField(QStringLiteral("Code"));
    // Selected rows keep their selection colour even when focus is elsewhere, so the colour
    // precedence can be read from one grab.
    grid->SetOptions(grid->Options() + dgAlwaysShowSelection);
    Show();
    // Rows 3 and 4 ("C") get a key colour; row 3 also has a part colour.
    data.table.Locate(QStringLiteral("Code"), 4);
    ASSERT_TRUE(AddKeyStyle(0x0000FF)); // red
    data.table.Locate(QStringLiteral("Code"), 5);
    ASSERT_TRUE(AddKeyStyle(0x00FF00)); // lime
    // Select rows 1 and 3 (Ctrl+click), then make row 2 current.
    for (int row : {1, 3}) {
        const QPoint p = grid->View()->viewport()->mapFrom(grid.get(), grid->CellRect(row, 2).center());
        QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, Qt::ControlModifier, p);
    }
    ASSERT_TRUE(grid->IsRowSelected(1));
    ASSERT_TRUE(grid->IsRowSelected(3));
    grid->GotoRow(2);
    grid->SetSelectedIndex(1);
    grid->View()->setFocus();
    grid->activateWindow();
    // The short wait lets the focus and activation events arrive before the grab.
    QTest::qWait(20);
    const QImage shot = grid->grab().toImage();

    // Selected and focused: the focus colours.
    ASSERT_TRUE(grid->View()->hasFocus());
    EXPECT_EQ(Pixel(shot, 2, 1), ColorToQColor(TDBGridEhColorOptions::kFocusColorSet));
    // Selected: the selection colour, never the part or key colour.
    EXPECT_EQ(Pixel(shot, 1, 0), ColorToQColor(TDBGridEhColorOptions::kSelColorSet));
    EXPECT_EQ(Pixel(shot, 3, 0), ColorToQColor(TDBGridEhColorOptions::kSelColorSet));
    // Part and key together: the key colour; part alone: the part colour.
    EXPECT_EQ(Pixel(shot, 4, 0), QColor(0, 255, 0));
    EXPECT_EQ(Pixel(shot, 0, 0), ColorToQColor(kNearWhite));
    EXPECT_EQ(Pixel(shot, 5, 0), ColorToQColor(kNearWhite)); // D: the fourth value, round again
}

TEST_F(RowColoursTest, PartColoursCycleByValueAndStartAgainAfterAReopen)
{
    TDBGridEhColorOptions &o = ShowPartColoursByGroup();
    QImage shot = grid->grab().toImage();
    // Values take colours in the order first drawn: A first, B second, C third. D, the fourth
    // value, wraps back to the first of the three.
    const TColor expected[6] = {kNearWhite, kNearWhite, kPaleYellow, kPaleBlue, kPaleBlue, kNearWhite};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(Pixel(shot, row, 1), ColorToQColor(expected[row])) << row;

    // After a reopen the first value drawn gets the first colour, whichever it is.
    data.table.Close();
    data.table.Open();
    RRowStyle style;
    // Part values are looked up in EhStrToHex form. Asking for C before any repaint makes it the
    // first value seen after the reopen, so C gets the first colour and A, drawn next, the second.
    ASSERT_TRUE(o.GetPartColorStyle(EhStrToHex(QStringLiteral("C")), style));
    EXPECT_EQ(style.Color, kNearWhite);
    shot = grid->grab().toImage();
    EXPECT_EQ(Pixel(shot, 3, 1), ColorToQColor(kNearWhite));
    EXPECT_EQ(Pixel(shot, 0, 1), ColorToQColor(kPaleYellow));
}

TEST_F(RowColoursTest, PartColourSetOfTwoEntriesAndABadColourText)
{
    TDBGridEhColorOptions &o = grid->OptionsEhColor();
    // Entries are comma-separated "colour=font" pairs. An empty font part takes the grid's own
    // font family.
    o.SetPartColorSet(QStringLiteral("$00FCFCFC=,$0000FFFF="));
    ASSERT_EQ(o.PartColorStyles().size(), 2);
    EXPECT_EQ(o.PartColorStyles()[1].Color, 0x0000FFFF);
    EXPECT_EQ(o.PartColorStyles()[1].Font.Name, grid->font().family());
    o.SetPartColorSet(QStringLiteral("\"clRed=Name=宋体,Size=12,Color=255,Style=BI\""));
    ASSERT_EQ(o.PartColorStyles().size(), 1);
    EXPECT_EQ(o.PartColorStyles()[0].Color, 0x0000FF);
    EXPECT_EQ(o.PartColorStyles()[0].Font.Name, QStringLiteral("宋体"));
    EXPECT_EQ(o.PartColorStyles()[0].Font.Style, fsBold | fsItalic);

    // A bad text is refused where it is set, with a clear message, and changes nothing.
    for (const char *bad : {"$00FCFCFC=,clNoSuch=", "\"clRed=Name=A,Size=x,Color=1,Style=\""}) {
        try {
            o.SetPartColorSet(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("行颜色设置"))) << e.what();
        }
        EXPECT_EQ(o.PartColorStyles().size(), 1);
        EXPECT_TRUE(o.PartColorSet().startsWith(QStringLiteral("\"clRed")));
    }
}

TEST_F(RowColoursTest, AFailingColourRuleLeavesItsCellPlainAndPaintingGoesOn)
{
    // Values keep the part colour they were first given; a shorter part colour set leaves C
    // (the third colour) pointing at a colour that is gone. Its cells are drawn as the grid
    // would draw them; the other rows keep their colours, and the lookup itself says so.
    TDBGridEhColorOptions &o = ShowPartColoursByGroup();
    QImage shot = grid->grab().toImage();
    ASSERT_EQ(Pixel(shot, 3, 1), ColorToQColor(kPaleBlue));
    // With two colours, A and D keep index 0 and B keeps index 1, now 0x0000FFFF. C's index 2 no
    // longer exists.
    o.SetPartColorSet(QStringLiteral("$00FCFCFC=,$0000FFFF="));
    shot = grid->grab().toImage();
    EXPECT_EQ(Pixel(shot, 0, 1), ColorToQColor(kNearWhite));
    EXPECT_EQ(Pixel(shot, 2, 1), ColorToQColor(0x0000FFFF));
    EXPECT_EQ(Pixel(shot, 3, 1), grid->Color());
    EXPECT_EQ(Pixel(shot, 4, 1), grid->Color());
    EXPECT_EQ(Pixel(shot, 5, 1), ColorToQColor(kNearWhite));
    RRowStyle style;
    // The lookup for a value whose colour index is past the end of the set throws UserError. The
    // painter still draws that cell in the grid colour.
    EXPECT_THROW(o.GetPartColorStyle(EhStrToHex(QStringLiteral("C")), style), text::UserError);
    // The next reset gives every value a colour of the new set again.
    o.ResetPartColor();
    shot = grid->grab().toImage();
    EXPECT_EQ(Pixel(shot, 3, 1), ColorToQColor(kNearWhite));
}

TEST_F(RowColoursTest, PartViewWithoutStylesOrFieldRecoloursNothing)
{
    TDBGridEhColorOptions &o = grid->OptionsEhColor();
    // Part view is on but the style list is empty, and the key field names no field. Neither one
    // may change a cell.
    o.ClearPartColorStyle();
    o.SetPartColorView(true);
    o.SetPartColorField(QStringLiteral("Grp"));
    o.SetKeyColorView(true);
    o.SetKeyColorField(QStringLiteral("NoSuchField"));
    Show();
    const QImage shot = grid->grab().toImage();
    EXPECT_EQ(Pixel(shot, 3, 1), grid->Color());
    o.SetPartColorSet(TDBGridEhColorOptions::DefaultPartColorSet());
    // Styles are present now, but the part field no longer names a field, so cells stay in the
    // grid colour.
    o.SetPartColorField(QStringLiteral("NoSuchField"));
    EXPECT_EQ(Pixel(grid->grab().toImage(), 3, 1), grid->Color());
}

TEST_F(RowColoursTest, GridColorFileRoundTrip)
{
    // keylists names the key sections in file order. Each section name is the key in EhStrToHex
    // form, so 4142 is read back as key AB. [keyhosts] holds the last style used.
    WriteColourFile(QStringLiteral("[KeyColor]\r\nkeylists=4142,4344\r\n"
                                   "[4142]\r\nBACK_COLOR=255\r\nFONT_NAME=宋体\r\nFONT_SIZE=11\r\n"
                                   "FONT_COLOR=65280\r\nFONT_STYLE=ub\r\n"
                                   "[4344]\r\nFONT_NAME=Arial\r\n"
                                   "[keyhosts]\r\nBACK_COLOR=16711680\r\n"));
    Show();
    TDBGridEhColorOptions &o = grid->OptionsEhColor();
    ASSERT_EQ(o.KeyColorStyles().size(), 2);
    EXPECT_EQ(o.KeyColorStyles()[0].key, QStringLiteral("AB"));
    EXPECT_EQ(o.KeyColorStyles()[0].style.Color, 255);
    EXPECT_EQ(o.KeyColorStyles()[0].style.Font.Name, QStringLiteral("宋体"));
    EXPECT_EQ(o.KeyColorStyles()[0].style.Font.Size, 11);
    EXPECT_EQ(o.KeyColorStyles()[0].style.Font.Color, 65280);
    // Style letters are read in any case: "ub" gives bold and underline.
    EXPECT_EQ(o.KeyColorStyles()[0].style.Font.Style, fsBold | fsUnderline);
    // Without BACK_COLOR: the key colour default.
    EXPECT_EQ(o.KeyColorStyles()[1].style.Color, 0x17FF17);
    EXPECT_EQ(o.KeyColorLast().Color, 0xFF0000);
    // The file stays while the grid lives: a crash now loses nothing.
    EXPECT_TRUE(QFile::exists(ColourFile()));

    // Destroying the grid writes the file. The style letters come back in upper case as "BU", and
    // a section's keys keep their file order.
    grid.reset();
    QFile f(ColourFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = text::FromAnsi(f.readAll());
    EXPECT_TRUE(
        written.startsWith(QStringLiteral("[KeyColor]\r\nkeylists=4142,4344\r\n[4142]\r\nBACK_COLOR=255\r\n"
                                          "FONT_NAME=宋体\r\nFONT_SIZE=11\r\nFONT_COLOR=65280\r\nFONT_STYLE=BU\r\n")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("[keyhosts]\r\nBACK_COLOR=16711680\r\n")));
}

TEST_F(RowColoursTest, ThousandsOfKeyColoursReadAndWriteBackWhole)
{
    // 3,200 keys of five values each: every key keeps its own values, in file order.
    const int keys = 3200;
    QStringList sections;
    QString body;
    for (int i = 0; i < keys; ++i) {
        const QString section = EhStrToHex(QStringLiteral("K%1").arg(i));
        sections << section;
        // Each key gets distinct values that can be checked. For key 1777 the colour is 1777, the
        // size is 8 + 1777 % 5 = 10, and the font colour is 3200 - 1777 = 1423.
        body += QStringLiteral("[%1]\r\nBACK_COLOR=%2\r\nFONT_NAME=Arial\r\nFONT_SIZE=%3\r\nFONT_COLOR=%4\r\n"
                               "FONT_STYLE=b\r\n")
                    .arg(section)
                    .arg(i)
                    .arg(8 + i % 5)
                    .arg(keys - i);
    }
    WriteColourFile(QStringLiteral("[KeyColor]\r\nkeylists=%1\r\n").arg(sections.join(u',')) + body);
    Show();
    const QList<TDBGridEhColorOptions::KeyStyle> &styles = grid->OptionsEhColor().KeyColorStyles();
    ASSERT_EQ(styles.size(), keys);
    for (int i : {0, 1, 1777, keys - 1}) {
        EXPECT_EQ(styles[i].key, QStringLiteral("K%1").arg(i));
        EXPECT_EQ(styles[i].style.Color, i);
        EXPECT_EQ(styles[i].style.Font.Size, 8 + i % 5);
        EXPECT_EQ(styles[i].style.Font.Color, keys - i);
    }
    grid.reset();
    QFile f(ColourFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = text::FromAnsi(f.readAll());
    // One BACK_COLOR per key, plus the one in the [keyhosts] section.
    EXPECT_EQ(written.count(QStringLiteral("BACK_COLOR=")), keys + 1); // and the last style's
    EXPECT_TRUE(written.contains(QStringLiteral("[%1]\r\nBACK_COLOR=%2\r\n").arg(sections.last()).arg(keys - 1)));
}

TEST_F(RowColoursTest, ASecondWindowCreationKeepsTheStylesGivenSince)
{
    WriteColourFile(QStringLiteral("[KeyColor]\r\nkeylists=4142\r\n[4142]\r\nBACK_COLOR=255\r\n"));
    grid->OptionsEhColor().SetKeyColorField(QStringLiteral("Code"));
    Show();
    data.table.Locate(QStringLiteral("Code"), 2);
    ASSERT_TRUE(AddKeyStyle(0x00FF00));
    ASSERT_EQ(grid->OptionsEhColor().KeyColorStyles().size(), 2);
    QWidget holder;
    // Reparenting makes a new native window. The styles count stays at two, the file's one plus
    // the one added, so the file is not read in again.
    grid->setParent(&holder); // a new parent, a new window
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    EXPECT_EQ(grid->OptionsEhColor().KeyColorStyles().size(), 2);
    // The grid is taken back from the holder before the holder is destroyed. A QWidget deletes its
    // children, and this grid is owned by the unique_ptr.
    grid->setParent(nullptr);
}

TEST_F(RowColoursTest, ClearedStylesRemoveTheFileAndAGridThatNeverReadItLeavesIt)
{
    WriteColourFile(QStringLiteral("[KeyColor]\r\nkeylists=4142\r\n[4142]\r\nBACK_COLOR=255\r\n"));
    {
        // Never shown: the file was not read, so it is not this grid's to delete.
        TDBGridEh other;
        other.SetName(QStringLiteral("DBGrid1"));
    }
    EXPECT_TRUE(QFile::exists(ColourFile()));
    Show();
    ASSERT_EQ(grid->OptionsEhColor().KeyColorStyles().size(), 1);
    // Clearing the styles makes the grid remove its file when destroyed, instead of writing an
    // empty one.
    EXPECT_TRUE(grid->OptionsEhColor().UserRowStyleCls());
    grid.reset();
    EXPECT_FALSE(QFile::exists(ColourFile()));
}

TEST_F(RowColoursTest, UserRowStylesThroughTheDialog)
{
    TDBGridEhColorOptions &o = grid->OptionsEhColor();
    Show();
    {
        // Without a key field, UserRowStyleAdd returns false before any dialog opens. The hook
        // fails the test if one does.
        ui::ScopedModalFormHook hook([](TForm &) -> int {
            ADD_FAILURE() << "no dialog without a key field";
            return mrCancel;
        });
        EXPECT_FALSE(o.UserRowStyleAdd());
    }
    o.SetKeyColorField(QStringLiteral("Grp"));
    // Code 3 is group B, so a style added now is keyed on B.
    data.table.Locate(QStringLiteral("Code"), 3);
    int dialogs = 0;
    {
        ui::ScopedModalFormHook hook([&](TForm &) {
            ++dialogs;
            return mrCancel;
        });
        EXPECT_FALSE(o.UserRowStyleAdd());
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(o.KeyColorStyles().isEmpty());
    ASSERT_TRUE(AddKeyStyle(0x123456));
    ASSERT_EQ(o.KeyColorStyles().size(), 1);
    EXPECT_EQ(o.KeyColorStyles()[0].key, QStringLiteral("B"));
    EXPECT_EQ(o.KeyColorStyles()[0].style.Color, 0x123456);
    EXPECT_EQ(o.KeyColorLast().Color, 0x123456);
    // Taken away again; a second time finds nothing.
    EXPECT_TRUE(o.UserRowStyleDel());
    EXPECT_FALSE(o.UserRowStyleDel());

    // A cancelled dialog for a selection is offered once more, with the current record's value too.
    grid->Selection().ToggleRow(0);
    grid->Selection().ToggleRow(3);
    data.table.Locate(QStringLiteral("Code"), 3);
    dialogs = 0;
    {
        ui::ScopedModalFormHook hook([&](TForm &f) {
            if (++dialogs == 2)
                dynamic_cast<TDBGridEhColorSetDlg &>(f).BtnClick(2);
            return mrNone;
        });
        EXPECT_TRUE(grid->EX_UserRowStyle_Add());
    }
    EXPECT_EQ(dialogs, 2);
    QStringList keys;
    for (const auto &k : o.KeyColorStyles())
        keys << k.key;
    // The selected rows' values come first in row order, and the current record's value comes
    // last.
    EXPECT_EQ(keys, (QStringList{"A", "C", "B"}));
}

TEST(ColourDialog, DrivenByTheFontAndColourHooks)
{
    ui::FontDialogRecorder fonts;
    ui::ColorDialogRecorder colours;
    QFont chosen(QStringLiteral("Arial"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    // The recorders answer the font and colour dialogs in place of real ones. Each answer is used
    // when its button is clicked.
    fonts.Answer(ui::FontChoice{chosen, QColor(0x11, 0x22, 0x33)});
    colours.Answer(QColor(0x40, 0x80, 0xC0));
    QString caption, title;
    QRect panel;
    ui::ScopedModalFormHook hook([&](TForm &f) {
        auto &dlg = dynamic_cast<TDBGridEhColorSetDlg &>(f);
        title = dlg.Caption();
        panel = dlg.Panel()->geometry();
        // Button 0 opens the font dialog and button 1 opens the colour dialog. The panel text is
        // read before button 2 accepts.
        dlg.Button(0)->click();
        dlg.Button(1)->click();
        caption = dlg.Panel()->text();
        dlg.Button(2)->click();
        return mrNone;
    });
    RRowFont font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 9;
    TColor back = 0x17FF17;
    ASSERT_TRUE(TDBGridEhColorSetDlg::SetRowStyle(font, back));
    EXPECT_EQ(title, QStringLiteral("自定义表格行颜色"));
    EXPECT_EQ(panel, QRect(10, 20, 372, 70));
    ASSERT_EQ(fonts.Requests().size(), 1u);
    EXPECT_EQ(fonts.Requests()[0].font.family(), QStringLiteral("Tahoma"));
    ASSERT_EQ(colours.Requests().size(), 1u);
    // The colour dialog starts from the current back colour 0x17FF17, turned into
    // QColor(17,FF,17).
    EXPECT_EQ(colours.Requests()[0], QColor(0x17, 0xFF, 0x17));
    EXPECT_EQ(font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(font.Size, 14);
    EXPECT_EQ(font.Style, fsBold);
    // The chosen font colour QColor(11,22,33) is stored with blue high, as 0x332211. Likewise the
    // back colour (40,80,C0) becomes 0xC08040.
    EXPECT_EQ(font.Color, 0x332211);
    EXPECT_EQ(back, 0xC08040);
    // The panel caption is the family, the point size and ColorToString of the back colour.
    EXPECT_EQ(caption, QStringLiteral("Arial 14 $00C08040"));
}

TEST(ColourDialog, ClosingIsACancelAndChangesNothing)
{
    ui::ScopedModalFormHook hook([](TForm &f) {
        // Closing the form without a button counts as a cancel. SetRowStyle returns false and
        // leaves both arguments as they were.
        f.Close();
        return mrNone;
    });
    RRowFont font;
    TColor back = 0x17FF17;
    const RRowFont before = font;
    EXPECT_FALSE(TDBGridEhColorSetDlg::SetRowStyle(font, back));
    EXPECT_EQ(font, before);
    EXPECT_EQ(back, 0x17FF17);
}
