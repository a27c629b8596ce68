// The message box: flags to icon and buttons, the hook, and the real box answered by
// keys on the offscreen screen.
#include "platform/ui/MessageBox.h"
#include "common/TestHooks.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Flags use the Windows MessageBox encoding: 52 is MB_YESNO (4) plus the warning icon (48), 51 is
// MB_YESNOCANCEL (3) plus 48, and 36 is MB_YESNO plus the question icon (32). A fourth-default
// flag on a two-button box falls back to the first button. The abort/retry/ignore box has no
// escape button, reported as 0.
TEST(MessageBox, FlagsGiveIconButtonsDefaultAndEscape)
{
    const struct
    {
        int flags;
        MessageIcon icon;
        std::vector<int> buttons;
        int def, esc;
    } cases[] = {
        {16, MessageIcon::Error, {IDOK}, IDOK, IDOK},
        {48, MessageIcon::Warning, {IDOK}, IDOK, IDOK},
        {64, MessageIcon::Information, {IDOK}, IDOK, IDOK},
        {52, MessageIcon::Warning, {IDYES, IDNO}, IDYES, IDNO},
        {51, MessageIcon::Warning, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {36, MessageIcon::Question, {IDYES, IDNO}, IDYES, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, MessageIcon::None, {IDYES, IDNO}, IDNO, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON4, MessageIcon::None, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_ABORTRETRYIGNORE, MessageIcon::None, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        const MessageBoxRequest r = DescribeMessageBox("t", "c", c.flags);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.defaultButton, c.def);
        EXPECT_EQ(r.escapeButton, c.esc);
    }
}

// With a recorder installed, ShowMessageBox returns queued answers without showing anything, and
// falls back to the default button when nothing is queued. A queued answer that is not among the
// box's buttons throws logic_error.
TEST(MessageBox, HookAnswersAndRecordsWithoutShowing)
{
    MessageBoxRecorder boxes;
    boxes.Answer(IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "确定要删除选择的记录？", "系统提示", 52), IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "second", "系统提示", 64), IDOK) << "default button when no answer is queued";
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[0].caption, "系统提示");
    EXPECT_EQ(boxes.Requests()[0].flags, 52);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "nothing was shown";
    boxes.Answer(IDYES);
    EXPECT_THROW(ShowMessageBox(nullptr, "ok only", "c", 16), std::logic_error) << "Yes is no button of an OK box";
}

TEST(MessageBox, RealBoxEscapeGivesNoOnYesNoAndCancelOnYesNoCancel)
{
    const struct
    {
        int flags;
        int key;
        int expected;
    } cases[] = {
        {52, Qt::Key_Escape, IDNO},
        {51, Qt::Key_Escape, IDCANCEL},
        {16, Qt::Key_Escape, IDOK},
        {52, Qt::Key_Return, IDYES},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        QStringList texts;
        // The single-shot fires once the modal box's own event loop runs, so it finds the box as
        // the active modal widget, collects its button texts and presses the key. ShowMessageBox
        // returns only after that key closes the box.
        QTimer::singleShot(0, [&texts, c] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton *b : box->buttons())
                texts.append(b->text());
            QTest::keyClick(box, Qt::Key(c.key));
        });
        EXPECT_EQ(ShowMessageBox(nullptr, "text", "系统提示", c.flags), c.expected);
        // Only the Yes/No/Cancel case checks the localized button texts, with mnemonics on Yes and
        // No.
        if (c.flags == 51) {
            EXPECT_TRUE(texts.contains("是(&Y)"));
            EXPECT_TRUE(texts.contains("否(&N)"));
            EXPECT_TRUE(texts.contains("取消"));
        }
    }
}

// HandleException shows only the exception text, under the application title, with OK and the
// error icon. A message reading "Operation aborted" in any letter case shows no box. Guarded
// reports a thrown exception the same way and returns false, or returns true when nothing throws.
TEST(MessageBox, DefaultExceptionBoxShowsOnlyTheMessage)
{
    MessageBoxRecorder boxes;
    Application().SetTitle("MIRDANE（上报端）");
    Application().HandleException(std::runtime_error("数据库已经连接！！！"));
    Application().HandleException(std::runtime_error("Operation aborted")); // the silent abort
    Application().HandleException(std::runtime_error("operation ABORTED")); // in any case
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("second"); }));
    EXPECT_TRUE(Guarded([] {}));
    ASSERT_EQ(boxes.Texts(), (QStringList{"数据库已经连接！！！", "second"}));
    EXPECT_EQ(boxes.Requests()[0].caption, "MIRDANE（上报端）");
    EXPECT_EQ(boxes.Requests()[0].flags, MB_OK | MB_ICONERROR);
}

} // namespace
