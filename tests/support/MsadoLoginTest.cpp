// The login dialog: its layout, focus, buttons and the test it runs before closing with OK.
#include "MsadoFixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Only the server, user and password vary between tests; the database and application name stay
// fixed.
TMSADOParams Start(const QString &svr, const QString &uid, const QString &pwd)
{
    TMSADOParams p;
    p.SVR = svr;
    p.UID = uid;
    p.PWD = pwd;
    p.DAT = "ZELM";
    p.APP = "APPNAME";
    return p;
}

TEST_F(MsadoTest, DialogLayoutFollowsItsControls)
{
    // Geometry and texts are checked after RunCreate has built the dialog.
    ui::FormPtr<TMSADOLogin> d(TMSADOLogin::CreateEX(nullptr, Start("s", "u", "p")));
    d->RunCreate();
    EXPECT_EQ(d->Caption(), "SQL Server 数据库登录 ...");
    EXPECT_EQ(d->BorderStyle(), bsSingle);
    EXPECT_EQ(d->BorderIcons(), int(biSystemMenu));
    EXPECT_EQ(d->Position(), poScreenCenter);
    EXPECT_EQ(d->font().family(), "Tahoma");
    EXPECT_EQ(d->font().pointSize(), 9);
    EXPECT_EQ(d->Edit1()->geometry(), QRect(40, 40, 280, 21));
    EXPECT_EQ(d->Edit2()->geometry(), QRect(40, 101, 280, 21));
    EXPECT_EQ(d->Edit3()->geometry(), QRect(40, 162, 280, 21));
    EXPECT_EQ(d->Edit3()->echoMode(), QLineEdit::Password);
    d->Edit3()->setText("abc");
    // Three typed characters show as three asterisks.
    EXPECT_EQ(d->Edit3()->displayText(), "***");
    EXPECT_EQ(d->BitBtn1()->geometry(), QRect(40, 223, 90, 35));
    EXPECT_EQ(d->BitBtn2()->geometry(), QRect(140, 223, 85, 35));
    EXPECT_EQ(d->BitBtn3()->geometry(), QRect(235, 223, 85, 35));
    EXPECT_EQ(d->BitBtn1()->text(), "默认值");
    EXPECT_EQ(d->BitBtn2()->text(), "登录");
    EXPECT_EQ(d->BitBtn3()->text(), "取消");
    // QRect built from two corner points counts both corners, so this is 280 by 60 pixels: x 40 to
    // 319 and y 278 to 337, the same width as the edit boxes.
    EXPECT_EQ(d->StatusRect(), QRect(QPoint(40, 278), QPoint(319, 337)));
    EXPECT_EQ(TMSADOLogin::StatusColor(), QColor(27, 4, 225));
    QStringList labels;
    // Each label is keyed as "text@y" and the list is sorted, so the order findChildren returns
    // them in does not matter.
    for (QLabel *l : d->findChildren<QLabel *>())
        labels << QStringLiteral("%1@%2").arg(l->text()).arg(l->y());
    labels.sort();
    EXPECT_EQ(labels, QStringList({"数据库服务器名称或IP地址@19", "登录密码@141", "登录用户@80"}));
    EXPECT_TRUE(d->isWindow());
    EXPECT_EQ(d->parentWidget(), nullptr);
}

TEST_F(MsadoTest, DialogFocusFollowsTheFirstEmptyBox)
{
    // Focus goes to the first empty box among server, user and password. If all three are filled,
    // it goes to the login button.
    struct Case
    {
        TMSADOParams p;
        int focus; // 1..3 edits, 4 the login button
    } cases[] = {
        {Start("s", "u", "p"), 4}, {Start("s", "u", ""), 3}, {Start("s", "", "p"), 2}, {Start("", "u", "p"), 1}};
    for (const Case &c : cases) {
        QWidget *focused = nullptr;
        TMSADOLogin *dialog = nullptr;
        // The focus is read at the moment the dialog is shown modally. Returning mrCancel closes
        // it at once.
        ui::ScopedModalFormHook hook([&](TForm &f) {
            dialog = qobject_cast<TMSADOLogin *>(&f);
            focused = f.focusWidget();
            return mrCancel;
        });
        // Copied because c is const and a fresh value is needed for each case.
        TMSADOParams p = c.p;
        ui::FormPtr<TMSADOLogin> d(TMSADOLogin::CreateEX(nullptr, p));
        d->RunCreate();
        d->ShowModal();
        QWidget *expected[] = {d->Edit1(), d->Edit2(), d->Edit3(), d->BitBtn2()};
        EXPECT_EQ(focused, expected[c.focus - 1]) << c.focus;
        // The server box is filled from SVR whichever box gets the focus.
        EXPECT_EQ(d->Edit1()->text(), c.p.SVR);
    }
}

TEST_F(MsadoTest, DialogDefaultsRefusalsFailureAndSuccess)
{
    TMSADOParams p = Start("(Local)", "sa", "");
    const TMSADOParams before = p;
    QString statusAfterFailure;
    QWidget *focusAfterFailure = nullptr;
    QStringList steps;
    // One hook drives the whole exchange in order: defaults, two refusals, one failed test and
    // then success.
    ui::ScopedModalFormHook hook(AnswerLogin([&](TMSADOLogin &d) {
        // Typed values, then the defaults back (also the empty password).
        d.Edit1()->setText("elsewhere");
        d.Edit3()->setText("typed");
        // BitBtn1 brings back the values the dialog was opened with, "(Local)", "sa" and an empty
        // password, and moves focus to the password box.
        d.BitBtn1()->click();
        steps << d.Edit1()->text() + "|" + d.Edit2()->text() + "|" + d.Edit3()->text();
        EXPECT_EQ(d.focusWidget(), d.Edit3());
        // An empty server, then an empty user: refused without a test.
        d.Edit1()->clear();
        d.BitBtn2()->click();
        EXPECT_EQ(d.focusWidget(), d.Edit1());
        // A single blank is accepted as a server, so the next click reaches the user check.
        d.Edit1()->setText(" ");
        d.Edit2()->clear();
        d.BitBtn2()->click();
        EXPECT_EQ(d.focusWidget(), d.Edit2());
        // No login was attempted, so both refusals happened before any test connection.
        EXPECT_TRUE(script.Logins().isEmpty());
        // A failed test: its text in the status line, the focus in the password box.
        d.Edit2()->setText("sa");
        d.Edit3()->setText("bad");
        // The fixture accepts only the password "good", so the script's refusal text becomes MSG
        // and ModalResult stays mrNone, leaving the dialog open.
        d.BitBtn2()->click();
        statusAfterFailure = d.Params().MSG;
        focusAfterFailure = d.focusWidget();
        EXPECT_EQ(d.ModalResult(), mrNone);
        // Success: OK.
        d.Edit3()->setText("good");
        // With the right password the test succeeds and the dialog closes with OK.
        d.BitBtn2()->click();
        steps << d.Params().MSG;
    }));
    // Returns true only when the dialog closes with OK. p then holds the dialog's final values and
    // the connection string built from them.
    ASSERT_TRUE(TMSADOLogin::SetSQLParams(p, true, false));
    EXPECT_EQ(steps, QStringList({"(Local)|sa|", "登录成功！"}));
    EXPECT_EQ(statusAfterFailure, "Login failed for user 'sa'.");
    EXPECT_EQ(p.SVR, " "); // a lone blank counts as a server
    EXPECT_EQ(p.UID, "sa");
    EXPECT_EQ(p.PWD, "good");
    EXPECT_EQ(p.DAT, "ZELM");
    EXPECT_EQ(p.APP, "APPNAME");
    EXPECT_EQ(p.MSG, "登录成功！");
    EXPECT_EQ(LoginValue(p.CON, "Password"), "good");
    EXPECT_EQ(LoginValue(p.CON, "Application Name"), "APPNAME");
    (void)before;
}

// Cancel and closing the window both return false, and p keeps its values, MSG included.
TEST_F(MsadoTest, DialogCancelChangesNothing)
{
    TMSADOParams p = Start("s", "u", "p");
    p.MSG = "keep";
    ui::ScopedModalFormHook hook(AnswerLogin([](TMSADOLogin &d) {
        d.Edit1()->setText("changed");
        d.BitBtn3()->click();
    }));
    EXPECT_FALSE(TMSADOLogin::SetSQLParams(p, true, false));
    EXPECT_EQ(p.SVR, "s");
    EXPECT_EQ(p.MSG, "keep");
    // Closing the window counts as Cancel.
    ui::ScopedModalFormHook closing(AnswerLogin([](TMSADOLogin &d) { d.close(); }));
    EXPECT_FALSE(TMSADOLogin::SetSQLParams(p, true, false));
}

// A 400-character refusal fills the status line. Every pixel in the status colour must fall inside
// StatusRect, so long text must be clipped to that area.
TEST_F(MsadoTest, DialogStatusLineIsDrawnInItsColourWithinItsRectangle)
{
    goodPassword = "never";
    QImage shot;
    ui::ScopedModalFormHook hook(AnswerLogin([&](TMSADOLogin &d) {
        d.Edit3()->setText(QString(200, 'w'));
        d.BitBtn2()->click();
        shot = d.grab().toImage();
        d.BitBtn3()->click();
    }));
    TMSADOParams p = Start("s", "u", "");
    goodUser = "nobody";
    // Replaces the fixture's login check: every login is refused with this message, so goodUser
    // and goodPassword play no part.
    script.login = [](const ado::LoginRequest &) { return QString(400, 'x'); };
    TMSADOLogin::SetSQLParams(p, true, false);
    ASSERT_FALSE(shot.isNull());
    const QColor blue(27, 4, 225);
    int inside = 0, below = 0;
    // The bounds 278..337 and 40..319 are StatusRect's; a pixel in the colour anywhere else counts
    // as below.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == blue)
                (y >= 278 && y < 338 && x >= 40 && x < 320 ? inside : below)++;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(below, 0);
}

} // namespace
