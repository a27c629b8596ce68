// The member information and contacts forms on a member's package.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/UReptCust.h"
#include "client/UReptCustLink.h"
#include "grid/DBGridEh.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"
#include "platform/ui/TDBMemoEh.h"

#include <QClipboard>

using formtest::FieldText;
using formtest::Press;
using formtest::Type;

namespace {

// Tests of the member information form. Helpers inherited from MemberPackageTest read the package
// directly, so each test can compare what the form shows with what is stored.
class MemberInfoFormTest : public MemberPackageTest
{
protected:
    QString Stored(const char *column)
    {
        // Reads one column of the logged-in member's row straight from the package. The column
        // name is pasted into the SQL unquoted and the member code is pasted inside quotes.
        return Text(QStringLiteral("SELECT %1 FROM Rept_Cust_Info WHERE CustCode='%2'")
                        .arg(QString::fromLatin1(column), DM->FDB3CustCode));
    }
};

TEST_F(MemberInfoFormTest, ShowsTheMembersRecordWithCaptionLabels)
{
    // Checks the caption, the 810 by 610 client size, and that the name edit is read-only and
    // shows the data module's member name.
    auto form = formtest::Open(FrmReptCust);
    EXPECT_EQ(form->Caption(), QStringLiteral("会员信息编辑"));
    EXPECT_EQ(form->ClientWidth(), 810);
    EXPECT_EQ(form->ClientHeight(), 610);
    EXPECT_EQ(form->DBEditEh1->text(), DM->FDB3CustName);
    EXPECT_TRUE(form->DBEditEh1->ReadOnly());
    QStringList labels;
    // findChildren searches at any depth, so labels inside nested panels of Panel_Edit count too.
    for (QLabel *label : form->Panel_Edit->findChildren<QLabel *>())
        labels << label->text();
    for (const char *caption : {"会员名称", "联系地址", "电话", "传真", "邮编", "网站", "主要产品", "经营范围"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    formtest::Close(form, FrmReptCust);
}

TEST_F(MemberInfoFormTest, AnEmptyAddressIsRefusedSilently)
{
    // The stored address is read before the edit, so the test can show that the refused save wrote
    // nothing.
    const QString address = Stored("CustAddress");
    auto form = formtest::Open(FrmReptCust);
    Press(form->OP_Mdf);
    Type(form->DBEditEh2, QString());
    Press(form->OP_Save);
    // A refused save leaves the dataset in edit and puts the focus back on the empty address edit,
    // with no message box.
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    EXPECT_TRUE(form->DBEditEh2->hasFocus());
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(Stored("CustAddress"), address);
    formtest::Close(form, FrmReptCust);
}

TEST_F(MemberInfoFormTest, APostCodeStopsAtItsSizeAndAStoredLongOneGoesBackUnchanged)
{
    // A stored value longer than the edit's limit is still shown in full. Saving after a change to
    // another field writes it back unchanged.
    const QString stored = QStringLiteral("215000-215999-216000"); // 20 characters in a field of 8
    Exec(QStringLiteral("UPDATE Rept_Cust_Info SET PostCode='%1'").arg(stored));
    auto form = formtest::Open(FrmReptCust);
    EXPECT_EQ(form->DBEditEh5->text(), stored);
    Press(form->OP_Mdf);
    Type(form->DBEditEh2, QStringLiteral("江苏省苏州市新区1号"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_EQ(Stored("PostCode"), stored);
    EXPECT_EQ(Stored("CustAddress"), QStringLiteral("江苏省苏州市新区1号"));

    Press(form->OP_Mdf);
    QApplication::clipboard()->setText(QStringLiteral("21500012345678901234"));
    form->DBEditEh5->setFocus();
    form->DBEditEh5->selectAll();
    // A paste over the selection is cut at the field size: the first 8 of the 20 digits,
    // "21500012", remain.
    QTest::keyClick(form->DBEditEh5, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->DBEditEh5->text(), QStringLiteral("21500012"));
    Press(form->OP_Save);
    EXPECT_EQ(Stored("PostCode"), QStringLiteral("21500012"));
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
    formtest::Close(form, FrmReptCust);
}

TEST_F(MemberInfoFormTest, OptionalFieldsMayBeEmptyAndTheBusinessScopeIsStored)
{
    auto form = formtest::Open(FrmReptCust);
    Press(form->OP_Mdf);
    // The four edits DBEditEh3 to DBEditEh6 are cleared, and the save must still go through with
    // no box.
    for (TDBEditEh *edit : {form->DBEditEh3, form->DBEditEh4, form->DBEditEh5, form->DBEditEh6})
        Type(edit, QString());
    Type(form->DBMemo2, QStringLiteral("焊接设备的研发与销售"));
    Type(form->DBEditEh2, QStringLiteral("苏州市新区88号"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
    formtest::Close(form, FrmReptCust);

    // Checked after the form has closed, straight from the package.
    EXPECT_EQ(Stored("BusinessScope"), QStringLiteral("焊接设备的研发与销售"));
    EXPECT_EQ(Stored("CustAddress"), QStringLiteral("苏州市新区88号"));
    EXPECT_EQ(Stored("PhoneNumber"), QString());
    EXPECT_EQ(Stored("WebAddress"), QString());
    // Read back when the form opens again.
    auto again = formtest::Open(FrmReptCust);
    EXPECT_EQ(again->DBMemo2->toPlainText(), QStringLiteral("焊接设备的研发与销售"));
    EXPECT_EQ(again->DBEditEh2->text(), QStringLiteral("苏州市新区88号"));
    formtest::Close(again, FrmReptCust);
}

// A memo is left with the keyboard: Tab and Shift+Tab go to the next and previous field and type
// nothing; Enter still saves, and Shift+Enter types a line break.
TEST_F(MemberInfoFormTest, TabLeavesTheMainProductsMemoAndShiftEnterBreaksTheLine)
{
    auto form = formtest::Open(FrmReptCust);
    Press(form->OP_Mdf);
    ASSERT_EQ(form->MMMain_->State(), dsEdit);
    Type(form->DBMemo1, QStringLiteral("电焊机"));
    // Shift+Return puts a line break into the memo without saving, so the next text lands on a
    // second line.
    QTest::keyClick(form->DBMemo1, Qt::Key_Return, Qt::ShiftModifier);
    formtest::KeyText(form->DBMemo1, QStringLiteral("割炬"));

    // Tab leaves the memo for the next field instead of typing a tab character. Shift+Tab goes
    // back one field, twice.
    QTest::keyClick(form->DBMemo1, Qt::Key_Tab);
    EXPECT_TRUE(form->DBMemo2->hasFocus()) << "Tab reaches the business scope";
    QTest::keyClick(form->DBMemo2, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->DBMemo1->hasFocus());
    QTest::keyClick(form->DBMemo1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->DBEditEh6->hasFocus()) << "Shift+Tab reaches the web address";
    EXPECT_EQ(form->DBMemo1->toPlainText(), QStringLiteral("电焊机\n割炬")) << "no tab was typed";

    form->DBMemo1->setFocus();
    // Plain Return in the memo saves the record, and the line break typed earlier is stored as
    // "\n".
    QTest::keyClick(form->DBMemo1, Qt::Key_Return);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse) << "Enter saves";
    EXPECT_EQ(Stored("MajorProduct"), QStringLiteral("电焊机\n割炬"));
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
    formtest::Close(form, FrmReptCust);
}

// Tests of the contacts form. SetContacts puts the package into a known set of contact rows before
// the form opens.
class ContactsFormTest : public MemberPackageTest
{
protected:
    void SetContacts(const QList<int> &codes)
    {
        // Every contact row is replaced by one row per code, each with duty 1, name 联系人<code> and
        // phone 0512-<code>.
        Exec(QStringLiteral("DELETE FROM Rept_Cust_Link"));
        for (int code : codes)
            Exec(QStringLiteral("INSERT INTO Rept_Cust_Link VALUES ('%1',%2,'联系人%2',1,'0512-%2',NULL,NULL,NULL)")
                     .arg(DM->FDB3CustCode)
                     .arg(code));
    }
    // Types a new contact's required fields; an empty text leaves that field out.
    static void Fill(TFrmReptCustLink &form, const QString &name, int duty, const QString &phone)
    {
        // An empty name or phone, or a duty of zero or less, leaves that field untouched, which
        // the required-field cases rely on.
        if (!name.isEmpty())
            Type(form.DBEditEh1, name);
        if (duty > 0)
            form.DBLookupComboboxEh1->SetKeyValue(duty);
        if (!phone.isEmpty())
            Type(form.DBEditEh2, phone);
    }
};

TEST_F(ContactsFormTest, NewContactNumbers)
{
    struct Case
    {
        QList<int> existing;
        int expected;
    } cases[] = {{{}, 1}, {{1, 2, 7}, 8}};
    for (const Case &c : cases) {
        SetContacts(c.existing);
        auto form = formtest::Open(FrmReptCustLink);
        Press(form->OP_New);
        ASSERT_EQ(form->MMMain_->State(), dsInsert);
        EXPECT_EQ(form->MMMain_->FieldByName(QStringLiteral("LinkCode"))->AsInteger(), c.expected);
        // A new contact also gets the logged-in member's CustCode without typing.
        EXPECT_EQ(FieldText(form->MMMain_.get(), "CustCode"), DM->FDB3CustCode);
        Fill(*form, QStringLiteral("新联系人"), 2, QStringLiteral("0512-1"));
        Press(form->OP_Save);
        EXPECT_EQ(form->MMMain_->State(), dsBrowse);
        formtest::Close(form, FrmReptCustLink);
        EXPECT_EQ(Text(QStringLiteral("SELECT LinkName FROM Rept_Cust_Link WHERE LinkCode=%1").arg(c.expected)),
                  QStringLiteral("新联系人"));
    }
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
}

TEST_F(ContactsFormTest, TheDutyNameShowsAfterTheSave)
{
    SetContacts({1});
    // Duty code 6 must have a name in the demo package, or the test would pass on an empty name.
    const QString duty = Text(QStringLiteral("SELECT DutyName FROM Rept_Cust_Duty WHERE DutyCode=6"));
    ASSERT_FALSE(duty.isEmpty());
    auto form = formtest::Open(FrmReptCustLink);
    Press(form->OP_New);
    Fill(*form, QStringLiteral("王会计"), 6, QStringLiteral("0512-2"));
    Press(form->OP_Save);
    ASSERT_EQ(form->MMMain_->State(), dsBrowse);
    // The row was read again (the join gives the name) and the cursor found it by its code.
    EXPECT_EQ(form->MMMain_->FieldByName(QStringLiteral("LinkCode"))->AsInteger(), 2);
    EXPECT_EQ(FieldText(form->MMMain_.get(), "DutyName"), duty);
    const int row = form->DBGrid_Link_Data->Row();
    // The grid's current row shows the duty name in column 1, so the grid was refreshed as well as
    // the dataset.
    EXPECT_EQ(form->DBGrid_Link_Data->CellText(row, 1), duty);
    formtest::Close(form, FrmReptCustLink);
}

TEST_F(ContactsFormTest, NameDutyAndPhoneAreRequired)
{
    SetContacts({1});
    struct Case
    {
        const char *label;
        const char *name;
        int duty;
        const char *phone;
        const char *emptyEdit;
    } cases[] = {{"no name", "", 3, "0512-9", "DBEditEh1"},
                 {"no duty", "甲", 0, "0512-9", "DBLookupComboboxEh1"},
                 {"no phone", "甲", 3, "", "DBEditEh2"}};
    for (const Case &c : cases) {
        auto form = formtest::Open(FrmReptCustLink);
        Press(form->OP_New);
        Fill(*form, QString::fromUtf8(c.name), c.duty, QString::fromUtf8(c.phone));
        Press(form->OP_Save);
        // A refused save stays in insert, and the focus moves to the edit of the missing field,
        // matched by its object name.
        EXPECT_EQ(form->MMMain_->State(), dsInsert) << c.label;
        QWidget *focused = QApplication::focusWidget();
        EXPECT_EQ(focused ? focused->objectName() : QString(), QString::fromLatin1(c.emptyEdit)) << c.label;
        formtest::Close(form, FrmReptCustLink);
        // Read after the form has closed: the unsaved insert added no row, so the count stays at
        // the single contact.
        EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link")), QStringLiteral("1")) << c.label;
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ContactsFormTest, NoNewContactWhenTheNextNumberCannotBeRead)
{
    SetContacts({1, 2});
    auto form = formtest::Open(FrmReptCustLink);
    // The table is renamed after the form opened, so reading the next contact number fails at the
    // press of New.
    Exec(QStringLiteral("ALTER TABLE Rept_Cust_Link RENAME TO Rept_Cust_Link_Gone"));
    Press(form->OP_New);
    // The insert does not begin: the dataset stays in browse with its two rows, and exactly one
    // error box names the failure.
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_EQ(form->MMMain_->RecordCount(), 2);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_TRUE(boxes.Requests()[0].text.startsWith(QStringLiteral("无法读取新联系人的编号，不能新增：")))
        << boxes.Requests()[0].text.toStdString();
    formtest::Close(form, FrmReptCustLink);
}

TEST_F(ContactsFormTest, DeleteAsksAndRemovesTheContact)
{
    SetContacts({1, 2});
    auto form = formtest::Open(FrmReptCustLink);
    // Contact 2 is made current first, so the deletion targets it.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("LinkCode"), 2));
    // The recorder gives IDNO as the answer to the confirmation, so the first press must leave
    // both rows.
    boxes.Answer(ui::IDNO);
    Press(form->OP_Del);
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link")), QStringLiteral("2"));
    boxes.Answer(ui::IDYES);
    Press(form->OP_Del);
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=2")), QStringLiteral("0"));
    EXPECT_EQ(form->MMMain_->RecordCount(), 1);
    // Both presses asked once each, and the second box carries the confirmation text.
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].text, QStringLiteral("确定要删除选择的记录？"));
    formtest::Close(form, FrmReptCustLink);
}

} // namespace
