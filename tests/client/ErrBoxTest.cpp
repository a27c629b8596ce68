// TErrBox: size and place, read-only trimmed report, closed by Esc or its close box,
// always freed by the modal runner.
#include "client/TErrBox.h"

#include "common/TestHooks.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The form pointer ShowModalForm fills; each test expects it null again once the run ends.
TErrBox *g_errBox = nullptr;

TEST(TErrBox, WindowAsWideAsTheWorkAreaLess100ResizableAndCentred)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The hook gets the shown box and checks it while it is up; it returns mrNone, so whatever
    // closes the box sets the result.
    ui::ScopedModalFormHook hook([&](TForm &f) {
        auto &box = static_cast<TErrBox &>(f);
        EXPECT_EQ(box.Caption(), QStringLiteral("错误提示"));
        // The whole window, its frame included.
        const QRect window = box.frameGeometry();
        // On a 1920-pixel-wide work area the whole window is 1820 by 300.
        EXPECT_EQ(window.size(), QSize(area.width() - 100, 300));
        // Centring may be off by a pixel or two after rounding.
        EXPECT_NEAR(window.center().x(), area.center().x(), 2);
        EXPECT_NEAR(window.center().y(), area.center().y(), 2);
        EXPECT_NE(box.minimumSize(), box.maximumSize()) << "resizable";
        EXPECT_TRUE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(box.Memo()->isReadOnly());
        EXPECT_EQ(box.Memo()->geometry(), box.rect()) << "the text box fills the window";
        // Outer blanks and line breaks go; the inner blank line and the second line's leading
        // spaces stay.
        EXPECT_EQ(box.Memo()->toPlainText(), QStringLiteral("参数[营业收入]不等于[主营业务收入]之和！\n\n  第二行"));
        return mrNone;
    });
    ui::ShowModalForm(g_errBox, nullptr,
                      QStringLiteral("\r\n \t参数[营业收入]不等于[主营业务收入]之和！\n\n  第二行 \r\n\r\n"));
    // The runner resets the pointer after freeing the box.
    EXPECT_EQ(g_errBox, nullptr);
}

TEST(TErrBox, EscClosesWithCloseTheCloseBoxWithCancel)
{
    const struct
    {
        const char *how;
        std::function<void(TErrBox &)> act;
        int result;
    } cases[] = {
        {"Esc in the text box", [](TErrBox &b) { QTest::keyClick(b.Memo(), Qt::Key_Escape); }, mrClose},
        {"close box", [](TErrBox &b) { b.Close(); }, mrCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // QPointer turns null when the box is deleted, which shows the box was freed.
        QPointer<TErrBox> seen;
        ui::ScopedModalFormHook hook([&](TForm &f) {
            seen = static_cast<TErrBox *>(&f);
            c.act(*seen);
            return mrNone;
        });
        EXPECT_EQ(ui::ShowModalForm(g_errBox, nullptr, QStringLiteral("report")), c.result);
        EXPECT_TRUE(seen.isNull()) << "freed after the run";
    }
}

TEST(TErrBox, TrimRemovesOnlyOuterBlanksAndLineBreaks)
{
    EXPECT_EQ(TErrBox::TrimReport(""), "");
    // A report of only blanks and line breaks trims to empty.
    EXPECT_EQ(TErrBox::TrimReport(" \r\n\t "), "");
    // Spaces next to inner line breaks are kept: "\n a \n b \n" gives "a \n b".
    EXPECT_EQ(TErrBox::TrimReport("\n a \n b \n"), "a \n b");
}

} // namespace
