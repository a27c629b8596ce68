// The key rule: an enabled action's shortcut wins over the focused edit, a disabled
// one lets the key through; key preview; one dispatch per key press; idle updates.
#include "common/TestHooks.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImageList.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A form with a line edit, a label inside a panel, and three actions bound to Space, Enter and
// Ctrl+Del. The first two count their runs; the third throws on every run, to test error
// reporting. Key preview is on, so FormKeyDown sees every key.
class EditForm : public TForm
{
public:
    EditForm()
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        auto *panel = new QWidget(this);
        label = new QLabel("x", panel); // ignores keys: they travel up to the panel and the form
        layout->addWidget(edit);
        layout->addWidget(panel);
        list = new TActionList(this, "ActionListMain");
        list->SetImages(&SharedImageList());
        mdf = list->Add("OP_Mdf", "OP", "修改", "修改", img::Modify, ShortCut("Space"));
        save = list->Add("OP_Save", "OP", "保存", "保存", img::Save, ShortCut("Enter"));
        del = list->Add("OP_CLS", "OP", "全部删除", "全部删除", img::Delete, ShortCut("Ctrl+Del"));
        mdf->OnExecute = [this](TAction &) { ++mdfRuns; };
        save->OnExecute = [this](TAction &) { ++saveRuns; };
        del->OnExecute = [](TAction &) { throw std::runtime_error("删除失败"); };
        SetKeyPreview(true);
    }

    QLineEdit *edit;
    QLabel *label;
    TActionList *list;
    TAction *mdf, *save, *del;
    int mdfRuns = 0, saveRuns = 0, previewed = 0;

protected:
    // Counts each key the form previews. Only Escape is taken: it sets mrClose and marks the key
    // handled.
    void FormKeyDown(QKeyEvent *event, bool &handled) override
    {
        ++previewed;
        if (event->key() == Qt::Key_Escape) {
            SetModalResult(mrClose);
            handled = true;
        }
    }
};

class ActionTest : public ::testing::Test
{
protected:
    // Every test gets a new form, shown, with focus in the edit, so keys sent to the edit pass
    // through the form's shortcut handling.
    void SetUp() override
    {
        form = CreateForm<EditForm>();
        form->show();
        form->edit->setFocus();
    }
    FormPtr<EditForm> form;
};

TEST_F(ActionTest, EnabledShortcutWinsOverTheFocusedEditDisabledOneLetsTheKeyThrough)
{
    QTest::keyClick(form->edit, Qt::Key_Space);
    EXPECT_EQ(form->mdfRuns, 1);
    // The action took the Space, so the edit stays empty.
    EXPECT_EQ(form->edit->text(), "");

    form->mdf->SetEnabled(false); // a record in edit: Space types into the edit
    QTest::keyClick(form->edit, Qt::Key_Space);
    EXPECT_EQ(form->mdfRuns, 1);
    EXPECT_EQ(form->edit->text(), " ");

    // Keypad Enter and Return both run save, which brings saveRuns to 2.
    QTest::keyClick(form->edit, Qt::Key_Enter, Qt::KeypadModifier); // keypad Enter is Enter
    QTest::keyClick(form->edit, Qt::Key_Return);
    EXPECT_EQ(form->saveRuns, 2);
}

TEST_F(ActionTest, UpdateHandlerDecidesBeforeTheShortcutCounts)
{
    // OnUpdate runs before the shortcut is matched. Disabling the action there lets Space fall
    // through to the edit.
    form->mdf->OnUpdate = [](TAction &a) { a.SetEnabled(false); };
    QTest::keyClick(form->edit, Qt::Key_Space);
    EXPECT_EQ(form->mdfRuns, 0);
    EXPECT_EQ(form->edit->text(), " ");
}

TEST_F(ActionTest, KeyGoesToTheFormOnceEvenWhenItTravelsUp)
{
    form->mdf->SetEnabled(false);
    // The label ignores keys, so each press travels up through the panel to the form. previewed
    // must still rise by one per press, whether or not an action matched.
    QTest::keyClick(form->label, Qt::Key_Space);
    EXPECT_EQ(form->previewed, 1);
    QTest::keyClick(form->label, Qt::Key_A);
    EXPECT_EQ(form->previewed, 2);
    QTest::keyClick(form->label, Qt::Key_A);
    EXPECT_EQ(form->previewed, 3);
}

TEST_F(ActionTest, KeyPreviewSeesKeysTheActionsLeftAndCanTakeThem)
{
    form->hide();
    // The form is hidden first because ShowModal shows it. The hook presses Escape in the edit;
    // ShowModal then returns the mrClose that FormKeyDown set.
    ScopedModalFormHook hook([](TForm &f) {
        QTest::keyClick(static_cast<EditForm &>(f).edit, Qt::Key_Escape);
        return mrNone;
    });
    EXPECT_EQ(form->ShowModal(), mrClose);
}

TEST_F(ActionTest, FailingActionTakesTheKeyAndShowsItsError)
{
    MessageBoxRecorder boxes;
    form->edit->setText("abc");
    form->edit->setCursorPosition(0);
    QTest::keyClick(form->edit, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.Texts(), QStringList{"删除失败"});
    // The failing action still took Ctrl+Del, so the edit's text is not touched; the exception's
    // text is the only message.
    EXPECT_EQ(form->edit->text(), "abc");
}

TEST_F(ActionTest, IdleUpdateRunsForVisibleFormsOnly)
{
    int updates = 0;
    form->save->OnUpdate = [&](TAction &) { ++updates; };
    // A timed event loop lets the application go idle, as its own loop does, so idle updates get a
    // chance to run.
    auto idleFor = [](int ms) { // a loop that waits, as the program's does
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    idleFor(30);
    EXPECT_GT(updates, 0) << "the program went idle";
    form->hide();
    const int before = updates;
    // After hiding, the direct update and the following idle must not reach the hidden form's
    // handler. After showing again, the direct call reaches it at once.
    ui::UpdateActions();
    idleFor(30);
    EXPECT_EQ(updates, before);
    form->show();
    ui::UpdateActions();
    EXPECT_GT(updates, before);
}

TEST_F(ActionTest, ButtonsFollowTheirActions)
{
    auto *button = new QPushButton(form.get());
    BindAction(button, form->save);
    EXPECT_EQ(button->text(), "保存");
    EXPECT_FALSE(button->icon().isNull());
    button->click();
    EXPECT_EQ(form->saveRuns, 1);
    form->save->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    form->save->SetCaption("确定");
    EXPECT_EQ(button->text(), "确定");
    // Find matches the action name without regard to case.
    EXPECT_EQ(form->list->Find("op_save"), form->save);
    EXPECT_EQ(form->save->QtAction()->text(), "确定");
    // The QAction carries the caption but no shortcut, so keys reach actions only through the
    // form's handling tested above.
    EXPECT_TRUE(form->save->QtAction()->shortcut().isEmpty()) << "shortcuts go through the form only";
}

TEST(ShortCut, TextsOfTheFormsParse)
{
    // "Enter" maps to Return; keypad Enter counts as the same key, as the first test shows.
    EXPECT_EQ(ShortCut("Enter"), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(ShortCut("Esc"), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(ShortCut("Ins"), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(ShortCut("Del"), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(ShortCut("Ctrl+Del"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(ShortCut("F5"), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(ShortCut("Ctrl+Z"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // An empty text gives an empty key sequence.
    EXPECT_TRUE(ShortCut("").isEmpty());
}

} // namespace
