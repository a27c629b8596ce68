// The editing-form base: deferred load, required-field check, re-finding the record, the
// question on closing, the key rule between actions and edits, and failures while a form is
// created or destroyed.
#include "ContactsForm.h"
#include "DataModuleFixture.h"

#include "platform/data/DataErrors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QTest>

#include <stdexcept>
#include <string>

namespace {

class FormBaseTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        form = ui::CreateForm<ContactsForm>(data);
    }
    void TearDown() override
    {
        form.reset();
        DataModuleTest::TearDown();
    }
    void Load() { ASSERT_TRUE(DM->DS_DO_DBLoad(form->MMMain_.get())); }
    void ShowActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TMemTableEh &Table() { return *form->MMMain_; }
    QString Current(const char *field) { return Table().FieldByName(QString::fromLatin1(field))->AsString(); }

    ContactsData data;
    ui::FormPtr<ContactsForm> form;
};

} // namespace

TEST_F(FormBaseTest, LoadsHalfASecondAfterCreationOnce)
{
    EXPECT_FALSE(Table().Active());
    QTest::qWait(200);
    EXPECT_EQ(form->loads, 0);
    QTRY_COMPARE_WITH_TIMEOUT(form->loads, 1, 2000);
    EXPECT_TRUE(Table().Active());
    QTest::qWait(700);
    EXPECT_EQ(form->loads, 1); // the timer stopped for good
}

TEST_F(FormBaseTest, AFailedFirstLoadLeavesAnEmptyGridWithoutAMessage)
{
    data.source.failOpen = true;
    QTRY_COMPARE_WITH_TIMEOUT(form->loads, 1, 2000);
    EXPECT_FALSE(Table().Active());
    EXPECT_EQ(form->grid->RowCount(), 0);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(FormBaseTest, ActionsFollowTheTableState)
{
    Load();
    EXPECT_TRUE(form->OP_New->Enabled());
    EXPECT_TRUE(form->OP_Mdf->Enabled());
    EXPECT_FALSE(form->OP_Save->Enabled());
    DM->DS_DO_Modify(&Table());
    EXPECT_FALSE(form->OP_New->Enabled());
    EXPECT_FALSE(form->OP_Mdf->Enabled());
    EXPECT_TRUE(form->OP_Save->Enabled());
    EXPECT_TRUE(form->OP_Undo->Enabled());
    EXPECT_FALSE(form->OP_Fresh->Enabled());
    EXPECT_TRUE(form->OP_Excel->Enabled()); // never disabled by the base
    DM->DS_DO_Cancel(&Table());
    EXPECT_TRUE(form->OP_Mdf->Enabled());
}

TEST_F(FormBaseTest, RequiredFieldWalkFocusesTheFirstEmptyEdit)
{
    ShowActive();
    Load();
    struct Step
    {
        const char *what;
        std::function<void()> fill;
        QWidget *expectFocus; // nil: the post goes through
    };
    const std::vector<Step> steps = {
        {"all empty: the name first (disabled, read-only edits passed by)", [] {}, form->name},
        {"name typed: the duty lookup (its key is Null)",
         [this] { Table().FieldByName(QStringLiteral("LinkName"))->SetAsString(QStringLiteral("钱七")); }, form->duty},
        {"duty chosen: the amount (a number edit, Null)", [this] { form->duty->SetKeyValue(2); }, form->amount},
        {"amount typed with separators: saved; phone (Tag 2) and nested edits may stay empty",
         [this] {
             form->amount->setText(QStringLiteral("1,234.50"));
             form->amount->UpdateData();
         },
         nullptr},
    };
    ASSERT_TRUE(DM->DS_DO_Insert(&Table()));
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.fill();
        const bool saved = DM->DS_DO_PostDB(&Table(), true);
        EXPECT_EQ(saved, s.expectFocus == nullptr);
        if (s.expectFocus) {
            EXPECT_EQ(Table().State(), dsInsert);
            EXPECT_TRUE(s.expectFocus->hasFocus());
        }
    }
    EXPECT_TRUE(boxes.Requests().empty()); // the veto is silent
    ASSERT_EQ(data.source.applied.size(), 1u);
    EXPECT_EQ(Current("Amount"), QStringLiteral("1234.5"));
    EXPECT_EQ(Current("DutyCode"), QStringLiteral("2"));
}

TEST_F(FormBaseTest, RequiredCheckTestsValuesInTheFieldsOwnType)
{
    Load();
    // A duty key the list lacks shows no text, yet the field holds a key: it passes. A zero
    // amount shows "0.00": a number, so it passes too; its text is never written as text.
    ASSERT_TRUE(DM->DS_DO_Modify(&Table()));
    Table().FieldByName(QStringLiteral("DutyCode"))->SetAsInteger(99);
    Table().FieldByName(QStringLiteral("Amount"))->SetAsString(QStringLiteral("0"));
    form->amount->DataChanged();
    EXPECT_TRUE(form->duty->text().isEmpty());
    EXPECT_TRUE(DM->DS_DO_PostDB(&Table(), true));
    EXPECT_EQ(Current("DutyCode"), QStringLiteral("99"));
    EXPECT_EQ(Current("Amount"), QStringLiteral("0"));
    // Blanks only are empty for a text field.
    ASSERT_TRUE(DM->DS_DO_Modify(&Table()));
    form->name->setText(QStringLiteral("   "));
    Table().FieldByName(QStringLiteral("LinkName"))->SetAsString(QStringLiteral("   "));
    EXPECT_FALSE(DM->DS_DO_PostDB(&Table(), true));
    // A number edit with text that is no number reports it.
    ASSERT_TRUE(DM->DS_DO_Cancel(&Table()));
    ASSERT_TRUE(DM->DS_DO_Modify(&Table()));
    form->amount->setText(QStringLiteral("1.2.3"));
    EXPECT_FALSE(DM->DS_DO_PostDB(&Table(), true));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QStringLiteral("1.2.3")));
}

TEST_F(FormBaseTest, RefindsTheRecordAfterAReloadAndACancelledInsert)
{
    Load();
    Table().Locate(QStringLiteral("LinkCode"), 3);
    DM->DS_DO_ReLoad(&Table(), form->grid);
    EXPECT_EQ(Current("LinkCode"), QStringLiteral("3"));
    EXPECT_EQ(form->grid->Row(), Table().RecNo() - 1);

    // Gone from the store: the cursor stays where the open left it.
    data.source.rows.erase(data.source.rows.begin() + 2);
    DM->DS_DO_ReLoad(&Table(), form->grid);
    EXPECT_EQ(Table().RecNo(), 1);

    Table().Locate(QStringLiteral("LinkCode"), 4);
    ASSERT_TRUE(DM->DS_DO_Insert(&Table()));
    ASSERT_TRUE(DM->DS_DO_Cancel(&Table()));
    EXPECT_EQ(Current("LinkCode"), QStringLiteral("4"));
}

TEST_F(FormBaseTest, ClosingAsksOnlyInEditAndEscDiscards)
{
    ShowActive();
    Load();
    // Browse: closes without a question.
    {
        ContactsData other;
        auto f = ui::CreateForm<ContactsForm>(other);
        f->show();
        EXPECT_TRUE(f->close());
    }
    EXPECT_TRUE(boxes.Requests().empty());

    ASSERT_TRUE(DM->DS_DO_Modify(&Table()));
    Table().FieldByName(QStringLiteral("PhoneNumber"))->SetAsString(QStringLiteral("119"));
    boxes.Answer(ui::IDCANCEL);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(Table().State(), dsEdit);
    // Yes with an empty required field: stays open, the focus in that field, no message.
    Table().FieldByName(QStringLiteral("LinkName"))->Clear();
    boxes.Answer(ui::IDYES);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(Table().State(), dsEdit);
    EXPECT_TRUE(form->name->hasFocus());
    EXPECT_EQ(boxes.Requests().size(), 2u);
    // Esc: discards without asking and closes.
    QTest::keyClick(form->grid->View(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Table().State(), dsBrowse);
    EXPECT_EQ(boxes.Requests().size(), 2u);
    EXPECT_TRUE(data.source.applied.empty());
}

TEST_F(FormBaseTest, EnabledShortcutsWinOverTheFocusedEdit)
{
    ShowActive();
    Load();
    form->name->setFocus();
    ASSERT_TRUE(form->name->hasFocus());
    // Browse: Space modifies (the edit is read-only anyway).
    QTest::keyClick(form->name, Qt::Key_Space);
    ASSERT_EQ(Table().State(), dsEdit);
    EXPECT_FALSE(form->name->isReadOnly());
    // Edit: Space types, Enter saves.
    form->name->setFocus();
    form->name->end(false);
    QTest::keyClicks(form->name, QStringLiteral("x y"));
    EXPECT_EQ(Table().State(), dsEdit);
    EXPECT_TRUE(Current("LinkName").endsWith(QStringLiteral("x y")));
    QTest::keyClick(form->name, Qt::Key_Return);
    EXPECT_EQ(Table().State(), dsBrowse);
    ASSERT_EQ(data.source.applied.size(), 1u);
    EXPECT_TRUE(Current("LinkName").endsWith(QStringLiteral("x y")));
    EXPECT_TRUE(form->name->isReadOnly());
    // Edit again: Del deletes a character, Ctrl+Z cancels the record.
    QTest::keyClick(form->name, Qt::Key_Space);
    ASSERT_EQ(Table().State(), dsEdit);
    form->name->setFocus();
    form->name->home(false);
    QTest::keyClick(form->name, Qt::Key_Delete);
    EXPECT_EQ(Table().State(), dsEdit);
    QTest::keyClick(form->name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Table().State(), dsBrowse);
    EXPECT_EQ(data.source.applied.size(), 1u);
}

TEST_F(FormBaseTest, ActionsCarryTheirCaptionsAndShortcuts)
{
    struct A
    {
        TAction *action;
        const char *caption;
        int image;
        const char *key;
    } actions[] = {
        {form->FM_Quit, "退出", 5, "Esc"},         {form->OP_New, "新增", 0, "Ins"},
        {form->OP_Mdf, "修改", 1, "Space"},        {form->OP_Del, "删除", 2, "Del"},
        {form->OP_CLS, "全部删除", 2, "Ctrl+Del"}, {form->OP_Set, "设置", 21, "F2"},
        {form->OP_Save, "保存", 6, "Enter"},       {form->OP_Undo, "取消", 7, "Ctrl+Z"},
        {form->OP_Fresh, "刷新数据", 4, "F5"},     {form->OP_Print, "打印", 20, "Ctrl+P"},
        {form->OP_SumDB, "数据汇总", 46, ""},      {form->OP_Excel, "导出Excel", 9, ""},
    };
    for (const A &a : actions) {
        SCOPED_TRACE(a.caption);
        EXPECT_EQ(a.action->Caption(), QString::fromUtf8(a.caption));
        EXPECT_EQ(a.action->ImageIndex(), a.image);
        EXPECT_EQ(a.action->ShortCut(), *a.key ? ui::ShortCut(QString::fromLatin1(a.key)) : QKeySequence());
    }
    EXPECT_EQ(form->OP_Export->Hint(), QStringLiteral("导出数据为文件..."));
    EXPECT_EQ(form->ActionListMain->Actions().size(), 28);
}

// A data module that was handed no member-selection dialogs (the program start hands them over) makes
// each of the base's member selections raise the wiring error, where it once selected nothing and said
// nothing.
TEST_F(FormBaseTest, MemberSelectionWithoutTheServerDialogsRaisesTheWiringError)
{
    int dialogs = 0;
    ui::ScopedModalFormHook hook([&](TForm &) {
        ++dialogs;
        return int(mrCancel);
    });
    form->FMReptCode = 7;
    for (TAction *action : {form->OP_Query_EX, form->OP_Query_EX1, form->OP_Query_EX2}) {
        SCOPED_TRACE(action->Name().toStdString());
        try {
            action->Execute();
            ADD_FAILURE() << "the selection ran without its dialogs";
        } catch (const std::logic_error &e) {
            EXPECT_NE(std::string(e.what()).find("SetMemberDialogs"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(form->FMCustSele);
}

TEST(FormLifecycle, AFailingCreationFreesTheFormAndLeavesNoEdit)
{
    DM = new TDM();
    ContactsData data;
    // An edit whose data field names no field: the set-up raises, the form is freed.
    EXPECT_THROW(ui::CreateForm<ContactsForm>(data, QStringLiteral("NoSuchField")), std::exception);
    EXPECT_FALSE(data.duties.Active());
    delete DM;
    DM = nullptr;
}

TEST(FormLifecycle, AFailingDestructionStillDropsTheEditAndClosesEverything)
{
    DM = new TDM();
    ui::MessageBoxRecorder boxes;
    ContactsData data;
    {
        auto form = ui::CreateForm<ContactsForm>(data);
        ASSERT_TRUE(DM->DS_DO_DBLoad(form->MMMain_.get()));
        ASSERT_TRUE(DM->DS_DO_DBLoad(&data.duties));
        data.duties.Edit();
        data.duties.BeforeClose = [](TDataSet *) { throw EDatabaseError(QStringLiteral("无法关闭")); };
        ASSERT_TRUE(DM->DS_DO_Modify(form->MMMain_.get()));
    }
    // The form is gone; the error went to the default box; nothing was left in edit.
    EXPECT_EQ(data.duties.State(), dsBrowse);
    EXPECT_TRUE(data.source.applied.empty());
    EXPECT_TRUE(boxes.Texts().join(QLatin1Char('\n')).contains(QStringLiteral("无法关闭")));
    data.duties.BeforeClose = nullptr;
    delete DM;
    DM = nullptr;
}
