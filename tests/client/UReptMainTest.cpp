// The main window: its face, its caption after the login, and the actions of its buttons.
#include "PackageFixture.h"

#include "client/UData.h"
#include "client/UReptMain.h"
#include "common/TestHooks.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "support/ProgramPath.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application title is saved so TearDown can restore it for later tests.
        previousTitle = ui::Application().Title();
        ui::Application().SetTitle(QStringLiteral("MIRDANE（上报端）"));
        // The title and the report name are set before the form is created, because the caption is
        // built from them (see CaptionIsTitleAndReportingItem).
        f.DM().FDB3ReptName = QStringLiteral("2024年度统计");
        form = ui::CreateForm<TFrmReptMain>();
    }
    void TearDown() override
    {
        // The form is destroyed before the title is restored.
        form.reset();
        ui::Application().SetTitle(previousTitle);
    }

    PackageFixture f{1};
    ui::FormPtr<TFrmReptMain> form;
    QString previousTitle;
};

TEST_F(MainWindow, Face)
{
    TFrmReptMain &w = *form;
    EXPECT_EQ(w.size(), QSize(800, 600));
    EXPECT_EQ(w.BorderStyle(), bsSingle);
    EXPECT_EQ(w.BorderIcons(), biSystemMenu | biMinimize);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    struct Button
    {
        QToolButton *button;
        QPoint at;
        TAction *action;
        const char *caption;
        int image;
    };
    const Button buttons[] = {
        {w.SpeedButton5, {240, 234}, w.REPT_CUST_INFO, "会员信息", 0},
        {w.SpeedButton6, {480, 234}, w.REPT_CUST_LINK, "联系人信息", 4},
        {w.SpeedButton1, {136, 385}, w.REPT_DATA_PARAMS, "运行参数录入", 5},
        {w.SpeedButton2, {344, 385}, w.REPT_DATA_PRODUCT, "产品信息录入", 3},
        {w.SpeedButton4, {576, 385}, w.REPT_DATA_STATUS, "其它重大事项", 6},
        {w.SpeedButton3, {576, 500}, w.REPT_DATA_STATE, "出口信息录入", 4},
    };
    // The form is shown first so that the visibility checks reflect the live window.
    w.show();
    for (const Button &b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.at, QSize(100, 100))) << b.caption;
        EXPECT_EQ(b.action->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.action->Hint(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.action->Category(), QStringLiteral("REPT"));
        EXPECT_EQ(b.action->ImageIndex(), b.image) << b.caption;
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Every button is visible except SpeedButton3, the export button.
        EXPECT_EQ(b.button->isVisible(), b.button != w.SpeedButton3) << b.caption;
    }
    EXPECT_EQ(w.REPT_QUIT->Caption(), QStringLiteral("退出"));
    EXPECT_EQ(w.REPT_QUIT->ShortCut(), ui::ShortCut(QStringLiteral("Esc")));
    EXPECT_EQ(w.REPT_QUIT->ImageIndex(), 10);
    // The action list holds seven actions: the six button actions and REPT_QUIT.
    EXPECT_EQ(w.ActionListLink->Actions().size(), 7);
}

TEST_F(MainWindow, CaptionIsTitleAndReportingItem)
{
    form->show();
    // The caption joins the application title and the report name with "--".
    EXPECT_EQ(form->Caption(), QStringLiteral("MIRDANE（上报端）--2024年度统计"));
}

TEST_F(MainWindow, ExportButtonDoesNothingAndEscCloses)
{
    form->show();
    // The export action reports that it ran, yet the window stays as it was.
    EXPECT_TRUE(form->REPT_DATA_STATE->Execute());
    EXPECT_TRUE(form->isVisible());
    // Escape is REPT_QUIT's shortcut, so this key press hides the main window.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// Each editing form is owned by the main window that opened it, so the main window cannot be raised over
// the open form; and it is shown wholly on the screen.
TEST_F(MainWindow, EachEditingFormIsOwnedByTheMainWindowAndOnTheScreen)
{
    // Points the program path at the fixture's folder; the scope guard clears it when the test
    // ends.
    support::SetExecutablePath(f.Folder() + QStringLiteral("/mirdane"));
    const auto forget = qScopeGuard([] { support::SetExecutablePath({}); });
    TForm *const previousMain = ui::Application().MainForm();
    // Makes this form the application's main form, and the guard puts the previous one back.
    ui::Application().SetMainForm(form.get());
    const auto restore = qScopeGuard([&] { ui::Application().SetMainForm(previousMain); });
    form->show();
    // The package is connected and the first member logged in before any editing form is opened.
    ASSERT_TRUE(f.DM().DB3CON(f.PackagePath()));
    ASSERT_TRUE(f.DM().DB3Login(f.Members()[0].creditCode));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (TAction *open : {form->REPT_CUST_INFO, form->REPT_CUST_LINK, form->REPT_DATA_PARAMS, form->REPT_DATA_PRODUCT,
                          form->REPT_DATA_STATUS}) {
        SCOPED_TRACE(open->Caption().toStdString());
        QString opened;
        // Each editing form must be owned by the main window, have the main window as its native
        // transient parent, and fit inside the primary screen's available area.
        ui::ScopedModalFormHook hook([&](TForm &editing) {
            opened = editing.Name();
            EXPECT_EQ(editing.OwnerWindow(), form.get());
            EXPECT_EQ(editing.windowHandle()->transientParent(), form->windowHandle());
            EXPECT_TRUE(screen.contains(editing.frameGeometry()));
            return mrNone;
        });
        EXPECT_TRUE(open->Execute());
        // A non-empty name proves that a modal editing form was actually shown.
        EXPECT_FALSE(opened.isEmpty());
    }
    form->hide();
}

} // namespace
