// The login window: its face, the code it remembers across starts, and what each attempt does.
#include "PackageFixture.h"

#include "client/UData.h"
#include "client/UData_App.h"
#include "client/UReptLogin.h"
#include "common/TestHooks.h"
#include "platform/db/TADConnection.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TLabel.h"
#include "support/MSINIHelper.h"
#include "support/MSMD5Helper.h"
#include "support/MSSYS.h"
#include "support/ProgramPath.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test runs the login with the program path set to the fixture's folder, because that folder
// is where the login looks for its package.
class LoginWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // DM() is called here only for its effect; its result is not used.
        f.DM();
        PlaceProgramIn(f.Folder());
    }
    // Clears the program path so that a later test does not inherit this fixture's folder.
    void TearDown() override { support::SetExecutablePath({}); }
    // The program's folder, where the login looks for its package.
    static void PlaceProgramIn(const QString &folder)
    {
        // The program's file name is appended because the path set is the executable's own, and
        // the login uses the folder that contains it.
        support::SetExecutablePath(folder + QStringLiteral("/mirdane"));
    }

    // One start of the login window; `act` plays the member.
    bool Run(const std::function<void(TFrmReptLogin &)> &act)
    {
        // The hook stands in for the modal loop: `act` runs against the shown window and the hook
        // itself returns mrNone. ReptLogin's answer therefore depends on what `act` did, and an
        // `act` that does nothing gives false.
        ui::ScopedModalFormHook hook([&](TForm &form) {
            act(static_cast<TFrmReptLogin &>(form));
            return mrNone;
        });
        // Returns true only when a login succeeded while the window was shown.
        return TFrmReptLogin::ReptLogin();
    }
    // setText fills the edit in one step instead of typing it key by key.
    static void Type(TFrmReptLogin &w, const QString &code) { w.LabeledEdit1->setText(code); }
    // Return is OP_Login's shortcut (see Face), so this triggers the login action the same way the
    // button does.
    static void PressEnter(TFrmReptLogin &w) { QTest::keyClick(w.LabeledEdit1, Qt::Key_Return); }

    // Reads a key from the SYS section of the data module's INI.
    QString Ini(const QString &key) { return f.DM().MSSYS1->INI()->GetINIStr(QStringLiteral("SYS"), key); }
    // Remembered codes are stored as upper-case hex of their Latin-1 bytes; for example, "AB"
    // becomes "4142".
    QString Hex(const QString &text) { return QString::fromLatin1(text.toLatin1().toHex().toUpper()); }

    PackageFixture f;
};

TEST_F(LoginWindow, Face)
{
    // The checks run inside `act` because the window exists only while the hook is running.
    Run([](TFrmReptLogin &w) {
        EXPECT_EQ(w.BorderStyle(), bsNone);
        EXPECT_EQ(w.size(), QSize(550, 389));
        EXPECT_EQ(w.Caption(), QStringLiteral("会员登录"));
        EXPECT_EQ(w.font().pixelSize(), 11);
        struct Place
        {
            QWidget *widget;
            QRect rect;
        };
        // The expected rectangles are in the window's own coordinates, and the picture covers the
        // whole 550×389 face.
        const Place places[] = {
            {w.Image1, QRect(0, 0, 550, 389)},       {w.LabeledEdit1, QRect(295, 224, 181, 21)},
            {w.CheckBox1, QRect(295, 273, 181, 17)}, {w.BitBtn1, QRect(295, 296, 85, 35)},
            {w.BitBtn2, QRect(391, 296, 85, 35)},
        };
        for (const Place &p : places)
            EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->objectName().toStdString();
        EXPECT_EQ(w.Image1->pixmap().size(), QSize(550, 389));
        EXPECT_EQ(w.LabeledEdit1->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.LabeledEdit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w.LabeledEdit1),
                  '*');
        const TLabel *label = w.LabeledEdit1->EditLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("社会统一信用代码"));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_LT(label->geometry().bottom(), 224) << "the label stands above the edit";
        EXPECT_EQ(w.CheckBox1->text(), QStringLiteral("保存登录信息"));
        EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("登录"));
        EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("取消"));
        EXPECT_EQ(w.OP_Login->ShortCut(), ui::ShortCut(QStringLiteral("Enter")));
        EXPECT_EQ(w.OP_Quit->ShortCut(), ui::ShortCut(QStringLiteral("Esc")));
        EXPECT_EQ(w.OP_Login->ImageIndex(), 23);
        EXPECT_EQ(w.OP_Quit->ImageIndex(), 7);
        EXPECT_EQ(w.OP_Login->Hint(), QStringLiteral("登录"));
        EXPECT_FALSE(w.BitBtn1->icon().isNull());
        // A press on the picture takes hold of the window (a no-op without a window manager).
        QTest::mousePress(w.Image1, Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseRelease(w.Image1, Qt::LeftButton, {}, QPoint(40, 40));
        // The window must still be shown after a press and release on the picture.
        EXPECT_TRUE(w.isVisible());
    });
}

TEST_F(LoginWindow, CodeWithBlanksLogsInAndIsRememberedTrimmed)
{
    const DemoMember &member = f.Members()[0];
    // The code is typed with leading spaces and a trailing space and tab, with the save box
    // ticked.
    const bool ok = Run([&](TFrmReptLogin &w) {
        w.CheckBox1->setChecked(true);
        Type(w, QStringLiteral("  ") + member.creditCode + QStringLiteral(" \t"));
        PressEnter(w);
    });
    EXPECT_TRUE(ok);
    // The global FrmReptLogin pointer is null again once ReptLogin returns.
    EXPECT_EQ(FrmReptLogin, nullptr);
    EXPECT_EQ(f.DM().UserCode(), member.custCode);
    EXPECT_EQ(f.DM().FDB3CustCode, member.custCode);
    // CODE holds the hex of the trimmed code, and HIST is "1" because the box was ticked.
    EXPECT_EQ(Ini(QStringLiteral("CODE")), Hex(member.creditCode));
    EXPECT_EQ(Ini(QStringLiteral("HIST")), QStringLiteral("1"));
}

// A code typed in lower case and in full width (an input method's full-width mode) logs in; what is
// remembered is the code that found the member, in its usual form. A package whose member digest is of
// a code with a lower-case letter opens with that code, which is remembered as typed.
TEST_F(LoginWindow, ALowerCaseOrFullWidthCodeLogsInAndTheCodeThatMatchedIsRemembered)
{
    // The third member's credit code has letters; the ASSERT below confirms that lower-casing it
    // changes the code.
    const DemoMember &member = f.Members()[2];
    const QString lower = member.creditCode.toLower();
    ASSERT_NE(lower, member.creditCode);
    QString fullWidthLower = lower;
    // Adding 0xFEE0 moves each printable ASCII character to its full-width form; for example, 'a'
    // (0x61) becomes 0xFF41. The first case also puts an ideographic space (U+3000) in front.
    for (QChar &c : fullWidthLower)
        c = QChar(char16_t(c.unicode() + 0xFEE0));
    struct Case
    {
        const char *what;
        QString typed;
        bool digestOfTyped; // the package holds the digest of the code as typed
        QString remembered;
    } const cases[] = {
        {"full width, lower case", QStringLiteral("\u3000") + fullWidthLower, false, member.creditCode},
        {"as typed in the package's digest", lower, true, lower},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own package, and the program path points to it, so the digest change
        // in the second case never touches f's package.
        PackageFixture package;
        PlaceProgramIn(package.Folder());
        // Replaces the member's stored digest with the MD5 of the lower-case code, so only that
        // exact form matches the member.
        if (c.digestOfTyped)
            package.Exec(QStringLiteral("UPDATE Rept_Cust_Info SET OrganizationCode='%1' WHERE CustCode='%2'")
                             .arg(TMSMD5Helper::MD5StringW_(c.typed), member.custCode));
        // Restarting and recreating the data module makes the login read the newly placed package.
        f.Restart();
        f.DM();
        ui::MessageBoxRecorder boxes;
        EXPECT_TRUE(Run([&](TFrmReptLogin &w) {
            w.CheckBox1->setChecked(true);
            Type(w, c.typed);
            PressEnter(w);
        }));
        EXPECT_TRUE(boxes.Requests().empty());
        EXPECT_EQ(f.DM().FDB3CustCode, member.custCode);
        // The full-width case stores the usual upper-case half-width code, and the digest case
        // stores the lower-case code exactly as typed.
        EXPECT_EQ(Ini(QStringLiteral("CODE")), Hex(c.remembered));
    }
}

TEST_F(LoginWindow, RememberedCodeAcrossStarts)
{
    const DemoMember &member = f.Members()[0];
    // Start 1: tick the box and log in.
    ASSERT_TRUE(Run([&](TFrmReptLogin &w) {
        // On a first start with a fresh INI, the box is unticked and the edit is empty.
        EXPECT_FALSE(w.CheckBox1->isChecked());
        EXPECT_TRUE(w.LabeledEdit1->text().isEmpty());
        w.CheckBox1->setChecked(true);
        Type(w, member.creditCode);
        w.BitBtn1->click();
    }));
    // Start 2: the code is there (shown as stars) with the box ticked; untick it and cancel.
    f.Restart();
    f.DM();
    // Escape is OP_Quit's shortcut, so this start ends without a login and Run gives false.
    EXPECT_FALSE(Run([&](TFrmReptLogin &w) {
        EXPECT_TRUE(w.CheckBox1->isChecked());
        EXPECT_EQ(w.LabeledEdit1->text(), member.creditCode);
        EXPECT_EQ(w.LabeledEdit1->displayText(), QString(member.creditCode.size(), u'*'));
        w.CheckBox1->setChecked(false);
        QTest::keyClick(w.LabeledEdit1, Qt::Key_Escape);
    }));
    // Cancelling still writes HIST as "0" from the unticked box, but it leaves CODE alone.
    EXPECT_EQ(Ini(QStringLiteral("HIST")), QStringLiteral("0"));
    EXPECT_EQ(Ini(QStringLiteral("CODE")), Hex(member.creditCode)) << "cancel leaves the code as it was";
    // Start 3: an empty edit; logging in without the box stores an empty code.
    f.Restart();
    f.DM();
    EXPECT_TRUE(Run([&](TFrmReptLogin &w) {
        EXPECT_FALSE(w.CheckBox1->isChecked());
        EXPECT_TRUE(w.LabeledEdit1->text().isEmpty());
        Type(w, member.creditCode);
        PressEnter(w);
    }));
    // Logging in with the box unticked overwrites CODE with an empty value.
    EXPECT_EQ(Ini(QStringLiteral("CODE")), QString());
    EXPECT_EQ(Ini(QStringLiteral("HIST")), QStringLiteral("0"));
}

TEST_F(LoginWindow, FailedAttemptsThenTheRightCode)
{
    const DemoMember &member = f.Members()[1];
    ui::MessageBoxRecorder boxes;
    EXPECT_TRUE(Run([&](TFrmReptLogin &w) {
        // Pressing Enter on an empty edit makes no attempt, so the package stays unconnected.
        PressEnter(w); // empty: nothing happens
        EXPECT_FALSE(f.DM().SQLITE->Connected());
        // Each wrong code, including one made of quotes, clears the edit while the window stays
        // open with modal result mrNone.
        for (const char *wrong : {"WRONG-1", "WRONG-2", "' OR '1'='1"}) {
            Type(w, QString::fromLatin1(wrong));
            PressEnter(w);
            EXPECT_TRUE(w.LabeledEdit1->text().isEmpty()) << wrong;
            EXPECT_EQ(w.ModalResult(), mrNone) << wrong;
            EXPECT_TRUE(w.isVisible());
        }
        Type(w, member.creditCode);
        PressEnter(w);
    }));
    EXPECT_TRUE(boxes.Requests().empty()) << "a code that matches no member is not reported";
    EXPECT_EQ(f.DM().FDB3CustCode, member.custCode);
}

TEST_F(LoginWindow, CancelAndCloseDoNotLogIn)
{
    // Three ways to end without a login: the cancel button, closing the window, and leaving it
    // untouched.
    EXPECT_FALSE(Run([](TFrmReptLogin &w) { w.BitBtn2->click(); }));
    EXPECT_FALSE(Run([](TFrmReptLogin &w) { w.close(); }));
    EXPECT_FALSE(Run([](TFrmReptLogin &) {}));
    EXPECT_EQ(FrmReptLogin, nullptr);
    // None of the three opened the package.
    EXPECT_FALSE(f.DM().SQLITE->Connected());
}

TEST_F(LoginWindow, MissingPackageIsReportedAndNothingIsWritten)
{
    // The program is placed in a folder that does not exist; the message must name the package
    // path the login derives from that folder.
    const QString missing = f.Folder() + QStringLiteral("/gone/ZELM.DB3");
    PlaceProgramIn(f.Folder() + QStringLiteral("/gone"));
    ui::MessageBoxRecorder boxes;
    EXPECT_FALSE(Run([&](TFrmReptLogin &w) {
        Type(w, f.Members()[0].creditCode);
        PressEnter(w);
        // Unlike a wrong code, a missing package keeps the window open with the typed code still
        // in the edit.
        EXPECT_EQ(w.ModalResult(), mrNone) << "the window stays open";
        EXPECT_EQ(w.LabeledEdit1->text(), f.Members()[0].creditCode);
    }));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains(missing));
    // The failed login does not create the package file.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(LoginWindow, EditIsSetOnceFromTheFirstLogin)
{
    const DemoMember *withLastYear = nullptr;
    const DemoMember *withoutLastYear = nullptr;
    for (const DemoMember &m : f.Members())
        (m.hasLastYearValues ? withLastYear : withoutLastYear) = &m;
    ASSERT_TRUE(withLastYear && withoutLastYear);
    // EDIT is expected to hold TAPP::YearDigest of the current four-digit year.
    const QString thisYear = TAPP::YearDigest(QDate::currentDate().toString(QStringLiteral("yyyy")));
    const QString year1899 = QStringLiteral("6BE5336DB2C119736CF48F475E051BFE");

    // The member had no last year's values: EDIT holds this year.
    ASSERT_TRUE(Run([&](TFrmReptLogin &w) {
        Type(w, withoutLastYear->creditCode);
        PressEnter(w);
    }));
    EXPECT_EQ(Ini(QStringLiteral("EDIT")), thisYear);

    // A later login leaves EDIT as it is.
    PackageFixture other;
    PlaceProgramIn(other.Folder());
    f.Restart();
    f.DM();
    ASSERT_TRUE(Run([&](TFrmReptLogin &w) {
        Type(w, withLastYear->creditCode);
        PressEnter(w);
    }));
    EXPECT_EQ(Ini(QStringLiteral("EDIT")), thisYear);

    // With EDIT empty, a member with last year's values gives the digest of 1899.
    f.DM().MSSYS1->INI()->SetINIStr(QStringLiteral("SYS"), QStringLiteral("EDIT"), QString());
    PackageFixture third;
    PlaceProgramIn(third.Folder());
    f.Restart();
    f.DM();
    ASSERT_TRUE(Run([&](TFrmReptLogin &w) {
        Type(w, withLastYear->creditCode);
        PressEnter(w);
    }));
    EXPECT_EQ(Ini(QStringLiteral("EDIT")), year1899);
}

} // namespace
