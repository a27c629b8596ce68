// The grid's five option objects: their defaults, and setters that copy the given object's
// properties into the grid's own object, which stays bound to its grid.
#include "grid/DBGridEh.h"

#include <gtest/gtest.h>

// Reads every option object of a fresh grid through its getters.
TEST(GridOptionObjects, DefaultsAsTheFormFilesExpectThem)
{
    TDBGridEh grid;
    const TDBGridEhSelectOptions &sel = grid.OptionsEHSelect();
    EXPECT_TRUE(sel.FieldName().isEmpty());
    EXPECT_TRUE(sel.FieldKey().isEmpty());
    EXPECT_FALSE(sel.ShowMenu());
    EXPECT_TRUE(sel.AutoSelect());
    EXPECT_TRUE(sel.AutoCancel());
    EXPECT_FALSE(sel.MultiSelCtrl());
    EXPECT_FALSE(sel.SingleSupport());
    EXPECT_TRUE(sel.SelectAllAllow());
    EXPECT_EQ(sel.SelectAllLimit(), 0);

    const TDBGridEhColorOptions &col = grid.OptionsEhColor();
    EXPECT_FALSE(col.KeyColorView());
    EXPECT_EQ(col.KeyColorSet(), 0x17FF17);
    EXPECT_FALSE(col.PartColorView());
    EXPECT_EQ(col.PartColorSet(), QStringLiteral("$00FCFCFC=,$00E2FEFD=,$00FEFBE4="));
    EXPECT_TRUE(col.PartColorSort());
    EXPECT_FALSE(col.SelColorView());
    EXPECT_EQ(col.SelColorSet(), 0xFFA346);
    EXPECT_FALSE(col.FocusColorView());
    EXPECT_EQ(col.FocusColorSet(), 0x1515FF);
    EXPECT_FALSE(col.MultiSortByFirst());

    const TDBGridEhSortOptions &sort = grid.OptionsEhSort();
    EXPECT_TRUE(sort.DefaultSort().isEmpty());
    EXPECT_TRUE(sort.ReplaceSort().isEmpty());
    EXPECT_FALSE(sort.SaveLastSort());
    EXPECT_FALSE(sort.GotoFirstAfterSort());

    const TDBGridEhStyleOptions &style = grid.OptionsEhStyle();
    EXPECT_EQ(style.ImageList(), nullptr);
    EXPECT_FALSE(style.DebugRect());
    EXPECT_FALSE(style.ShowStyle());
    EXPECT_FALSE(style.FlashImage());
    EXPECT_EQ(style.FlashTimes(), 5);
    EXPECT_EQ(style.ColorOnSel(), 0xF0CAA6);
    EXPECT_EQ(style.ColorOnNil(), TColor(0xFF000015u));
    EXPECT_EQ(style.ColorOnTit(), TColor(0xFF000016u));
    EXPECT_EQ(style.NLineStyle(), nsILine);
    // Each of the kPosts style posts, from 0 to kPosts - 1, starts at tpLeft with the rectangle
    // {2, 2, 80, 18}.
    for (int i = 0; i < TDBGridEhStyleOptions::kPosts; ++i) {
        EXPECT_EQ(style.StylePost(i).Post, tpLeft);
        EXPECT_EQ(style.StylePost(i).Rect, (TStyleRect{2, 2, 80, 18}));
    }

    EXPECT_TRUE(grid.OptionsEhExcel().Header().isEmpty());
}

// Fills b's objects, copies each into a through its setter, then checks values, grid binding and
// independence.
TEST(GridOptionObjects, SettersCopyAndKeepTheirOwnGrid)
{
    TDBGridEh a, b;
    b.OptionsEHSelect().SetFieldName(QStringLiteral("Chk"));
    b.OptionsEHSelect().SetSelectAllLimit(7);
    b.OptionsEhColor().SetPartColorField(QStringLiteral("Name"));
    b.OptionsEhColor().SetKeyColorSet(0x123456);
    b.OptionsEhSort().SetDefaultSort(QStringLiteral("A=ASC"));
    b.OptionsEhStyle().SetFlashTimes(8);
    // Only Post and the rectangle's width change; the equality check below compares the whole
    // post.
    TStylePost post;
    post.Post = tpRight;
    post.Rect.Width = 33;
    b.OptionsEhStyle().SetStylePost(3, post);
    b.OptionsEhExcel().SetHeader(QStringLiteral("H"));

    // Each setter copies b's properties into a's own object.
    a.SetOptionsEHSelect(b.OptionsEHSelect());
    a.SetOptionsEhColor(b.OptionsEhColor());
    a.SetOptionsEhSort(b.OptionsEhSort());
    a.SetOptionsEhStyle(b.OptionsEhStyle());
    a.SetOptionsEhExcel(b.OptionsEhExcel());

    EXPECT_EQ(a.OptionsEHSelect().FieldName(), QStringLiteral("Chk"));
    EXPECT_EQ(a.OptionsEHSelect().SelectAllLimit(), 7);
    EXPECT_EQ(a.OptionsEhColor().PartColorField(), QStringLiteral("Name"));
    EXPECT_EQ(a.OptionsEhColor().KeyColorSet(), 0x123456);
    EXPECT_EQ(a.OptionsEhSort().DefaultSort(), QStringLiteral("A=ASC"));
    EXPECT_EQ(a.OptionsEhStyle().FlashTimes(), 8);
    EXPECT_EQ(a.OptionsEhStyle().StylePost(3), post);
    EXPECT_EQ(a.OptionsEhExcel().Header(), QStringLiteral("H"));
    // Copies, not shared objects, each bound to its own grid.
    EXPECT_EQ(a.OptionsEHSelect().Grid(), &a);
    EXPECT_EQ(a.OptionsEhColor().Grid(), &a);
    EXPECT_EQ(a.OptionsEhSort().Grid(), &a);
    EXPECT_EQ(a.OptionsEhStyle().Grid(), &a);
    // A change to b after the copy leaves a's value as it was.
    b.OptionsEhSort().SetDefaultSort(QStringLiteral("B=DESC"));
    EXPECT_EQ(a.OptionsEhSort().DefaultSort(), QStringLiteral("A=ASC"));
}

TEST(GridOptionObjects, FlashTimesOutsideItsRangeIsFive)
{
    TDBGridEh grid;
    // 3 and 10 are stored as given, while 0, 2 and 11 come back as 5; streaming given names the
    // failing input.
    for (const auto &[given, stored] : std::vector<std::pair<int, int>>{{2, 5}, {3, 3}, {10, 10}, {11, 5}, {0, 5}}) {
        grid.OptionsEhStyle().SetFlashTimes(given);
        EXPECT_EQ(grid.OptionsEhStyle().FlashTimes(), stored) << given;
    }
}

// DoubleBuffer reads and writes the grid's own DoubleBuffered, so a change made through either one
// shows in the other.
TEST(GridOptionObjects, DoubleBufferIsTheGridsOwn)
{
    TDBGridEh grid;
    grid.OptionsEhColor().SetDoubleBuffer(true);
    EXPECT_TRUE(grid.DoubleBuffered);
    grid.DoubleBuffered = false;
    EXPECT_FALSE(grid.OptionsEhColor().DoubleBuffer());
}
