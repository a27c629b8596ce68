// The other-major-items forms on a member's package: the list of one category's entries, the edit
// window built from the grid's titles, saving an entry (all or nothing, emptied texts removed, new
// entry numbers), deleting entries.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/UReptDataStatus.h"
#include "client/UReptDataStatusMdf.h"
#include "grid/DBGridEh.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"

#include <QGroupBox>
#include <QScrollArea>

#include <functional>

using formtest::Press;
using formtest::Type;

namespace {

class StatusFormTest : public MemberPackageTest
{
protected:
    void TearDown() override
    {
        form.reset();
        FrmReptDataStatus = nullptr;
        MemberPackageTest::TearDown();
    }

    // The list form with a category chosen.
    void Open(int category)
    {
        form = ui::CreateForm<TFrmReptDataStatus>();
        FrmReptDataStatus = form.get();
        DM->DS_DO_DBLoad(DM->MM_HY_Status_Root_.get());
        form->show();
        form->DBRootCode->SetKeyValue(category);
        ASSERT_TRUE(form->MMMain_->Active());
    }
    // Sets one category's entries of the member: code -> index -> text.
    void Entry(int code, int index, const QString &text)
    {
        Exec(QStringLiteral("INSERT INTO Rept_Status_Data VALUES (%1,'%2',%3,%4,'%5')")
                 .arg(DM->FDB3ReptCode)
                 .arg(DM->FDB3CustCode)
                 .arg(code)
                 .arg(index)
                 .arg(text));
    }
    QVariant StoredText(int code, int index)
    {
        return Scalar(QStringLiteral("SELECT StatusData FROM Rept_Status_Data WHERE StatusCode=%1 AND StatusIndex=%2")
                          .arg(code)
                          .arg(index));
    }
    int Rows(const QString &where)
    {
        return Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Status_Data WHERE %1").arg(where)).toInt();
    }
    static TDBEditEh *EditOf(TFrmReptDataStatusMdf &window, int code)
    {
        return window.findChild<TDBEditEh *>(QStringLiteral("DBEdit_StatusCode_%1").arg(code));
    }
    // Runs fn inside the edit window the next action opens.
    void InWindow(std::function<void(TFrmReptDataStatusMdf &)> fn) { inWindow = std::move(fn); }

    ui::FormPtr<TFrmReptDataStatus> form;
    std::function<void(TFrmReptDataStatusMdf &)> inWindow;
    int windowsOpened = 0;
    ui::ScopedModalFormHook hook{[this](TForm &f) {
        if (auto *window = dynamic_cast<TFrmReptDataStatusMdf *>(&f)) {
            ++windowsOpened;
            if (inWindow)
                inWindow(*window);
        }
        return mrNone;
    }};
};

TEST_F(StatusFormTest, OneRowPerEntryAndOneColumnPerTextItem)
{
    Open(1);
    EXPECT_EQ(form->Caption(),
              QStringLiteral("其它重大事项--%1--%2--重大投资项目").arg(DM->FDB3CustName, DM->FDB3ReptName));
    TDBGridEh *grid = form->DBGrid_Status_Data;
    ASSERT_EQ(grid->Columns().Count(), 5);
    QStringList titles;
    for (TColumnEh *column : grid->Columns()) {
        titles << column->TitleCaption();
        EXPECT_EQ(column->Width, 150);
    }
    // In display order: 计划完成时间 (order 5) after 项目进展 (order 4).
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("重大投资项目|项目名称"), QStringLiteral("重大投资项目|投资总额(万元)"),
                           QStringLiteral("重大投资项目|建设地点"), QStringLiteral("重大投资项目|项目进展"),
                           QStringLiteral("重大投资项目|计划完成时间")}));
    EXPECT_EQ(form->MMMain_->RecordCount(),
              Text(QStringLiteral("SELECT COUNT(DISTINCT StatusIndex) FROM "
                                  "Rept_Status_Data WHERE StatusCode IN (101,102,103,104,105)"))
                  .toInt());
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(StatusFormTest, AnEmptyCategoryGivesAnEmptyGridWithoutError)
{
    Open(4);
    EXPECT_EQ(form->MMMain_->RecordCount(), 0);
    EXPECT_TRUE(boxes.Requests().empty());
    // Choosing another category afterwards works as usual.
    form->DBRootCode->SetKeyValue(5);
    EXPECT_EQ(form->DBGrid_Status_Data->Columns().Count(), 2);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(StatusFormTest, ChoosingAnotherCategoryTitlesItsColumnsOnly)
{
    auto titles = [&] {
        QStringList list;
        for (TColumnEh *column : form->DBGrid_Status_Data->Columns())
            list << column->TitleCaption();
        return list;
    };
    // 获奖及荣誉 has a read-only item, 协会审核意见, whose title names no column.
    Open(3);
    // The catalogue moves that item to another category as a text item under a new name.
    Exec(QStringLiteral(
        "UPDATE Rept_Status SET StatusRoot=5, IsReadOnly=0, StatusName='整改措施' WHERE StatusCode=304"));
    const QStringList expected{QStringLiteral("安全生产与环保|事项类别"), QStringLiteral("安全生产与环保|情况说明"),
                               QStringLiteral("安全生产与环保|整改措施")};
    form->DBRootCode->SetKeyValue(5);
    EXPECT_EQ(titles(), expected);
    Press(form->OP_Fresh);
    EXPECT_EQ(titles(), expected);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(StatusFormTest, EditWindowOfItemsDirectlyUnderTheCategory)
{
    Open(1);
    InWindow([&](TFrmReptDataStatusMdf &window) {
        EXPECT_EQ(window.Caption(), QStringLiteral("重大投资项目"));
        EXPECT_EQ(window.ClientWidth(), 810);
        const QList<QGroupBox *> groups = window.ScrollBox1->widget()->findChildren<QGroupBox *>();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0]->title(), QString());
        // Two per row at 50 and 380, rows 50 apart, the first at 40; in the grid's column order.
        const int codes[] = {101, 102, 103, 105, 104};
        const QPoint places[] = {{50, 40}, {380, 40}, {50, 90}, {380, 90}, {50, 140}};
        for (int i = 0; i < 5; ++i) {
            TDBEditEh *edit = EditOf(window, codes[i]);
            ASSERT_NE(edit, nullptr) << codes[i];
            EXPECT_EQ(edit->parentWidget(), groups[0]);
            EXPECT_EQ(edit->geometry(), QRect(places[i], QSize(280, 24))) << codes[i];
        }
        EXPECT_EQ(groups[0]->height(), 140 + 24 + 10);
        QStringList labels;
        for (QLabel *label : groups[0]->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("投资总额(万元)")));
    });
    Press(form->OP_New);
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse); // closing the window drops what was not saved
}

// The keys go to the first field as the window opens, after 新增 and 修改 alike, and again after
// 新增 from the window itself, wherever the focus was.
TEST_F(StatusFormTest, TheFirstFieldTakesTheKeysWhenTheWindowOpens)
{
    Open(1);
    for (TAction *opens : {form->OP_New, form->OP_Mdf}) {
        SCOPED_TRACE(opens->Caption().toStdString());
        bool ran = false;
        InWindow([&](TFrmReptDataStatusMdf &window) {
            ran = true;
            EXPECT_EQ(window.focusWidget(), static_cast<QWidget *>(EditOf(window, 101)));
            EditOf(window, 103)->setFocus();
            Press(window.OP_Undo);
            Press(window.OP_New);
            EXPECT_EQ(window.focusWidget(), static_cast<QWidget *>(EditOf(window, 101)));
        });
        Press(opens);
        EXPECT_TRUE(ran);
    }
}

TEST_F(StatusFormTest, GroupBoxesInTheOrderTheColumnsNameThem)
{
    Open(2);
    InWindow([&](TFrmReptDataStatusMdf &window) {
        QStringList groups;
        for (QGroupBox *box : window.ScrollBox1->widget()->findChildren<QGroupBox *>())
            groups << box->title();
        EXPECT_EQ(groups, (QStringList{QStringLiteral("产品信息"), QStringLiteral("市场与认证"),
                                       QStringLiteral("市场与认证|出口市场"), QString()}));
        TDBEditEh *ce = EditOf(window, 222);
        ASSERT_NE(ce, nullptr);
        EXPECT_EQ(ce->parentWidget()->property("title").toString(), QStringLiteral("市场与认证"));
        QStringList labels;
        for (QLabel *label : ce->parentWidget()->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("CE 认证情况")));
        // Boxes stack from the top, each below the one made before it.
        const QList<QGroupBox *> boxes = window.ScrollBox1->widget()->findChildren<QGroupBox *>();
        for (int i = 1; i < boxes.size(); ++i)
            EXPECT_GE(boxes[i]->y(), boxes[i - 1]->y() + boxes[i - 1]->height());
    });
    Press(form->OP_New);
    EXPECT_EQ(windowsOpened, 1);
}

TEST_F(StatusFormTest, ANewEntryTakesTheNextNumberOverAllItemsOfTheCategory)
{
    Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
    Entry(211, 1, QStringLiteral("老产品"));
    Entry(201, 9, QStringLiteral("协会填写")); // a read-only item's row
    Open(2);
    InWindow([&](TFrmReptDataStatusMdf &window) {
        Type(EditOf(window, 211), QStringLiteral("新产品"));
        Type(EditOf(window, 203), QStringLiteral("备注文字"));
        Press(window.OP_Save);
        EXPECT_EQ(form->MMMain_->State(), dsBrowse); // saved; the window stays open
        EXPECT_TRUE(window.isVisible());
        // "新增" from the open window starts another entry in the same window.
        Press(window.OP_New);
        EXPECT_EQ(form->MMMain_->State(), dsInsert);
    });
    Press(form->OP_New);
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(StoredText(211, 10).toString(), QStringLiteral("新产品"));
    EXPECT_EQ(StoredText(203, 10).toString(), QStringLiteral("备注文字"));
    EXPECT_EQ(Rows(QStringLiteral("StatusIndex=10")), 2);
    EXPECT_EQ(StoredText(201, 9).toString(), QStringLiteral("协会填写")); // the other entry is untouched
    EXPECT_EQ(Text(QStringLiteral("SELECT CustCode FROM Rept_Status_Data WHERE StatusIndex=10 LIMIT 1")),
              DM->FDB3CustCode);
    form->MMMain_->Locate(QStringLiteral("StatusIndex"), 10);
    EXPECT_EQ(form->MMMain_->FieldByName(QStringLiteral("StatusCode_211"))->AsString(), QStringLiteral("新产品"));
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
}

TEST_F(StatusFormTest, ANewEntryCountsReadOnlyItemsOfTheListsCategory)
{
    Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
    Entry(211, 5, QStringLiteral("老产品"));
    Entry(201, 7, QStringLiteral("协会填写")); // a read-only item, not a column of the list
    Entry(101, 20, QStringLiteral("另一类别"));
    Open(2);
    // The box cleared and the category chosen again: the list is built for category 2 once more.
    QTest::keyClick(form->DBRootCode, Qt::Key_Backspace);
    form->DBRootCode->SetKeyValue(2);
    InWindow([&](TFrmReptDataStatusMdf &window) {
        Type(EditOf(window, 211), QStringLiteral("新产品"));
        Press(window.OP_Save);
    });
    Press(form->OP_New);
    EXPECT_EQ(StoredText(211, 8).toString(), QStringLiteral("新产品"));
    EXPECT_EQ(StoredText(211, 5).toString(), QStringLiteral("老产品"));
}

TEST_F(StatusFormTest, AClearedCategoryBoxClosesTheListAndSavesNothing)
{
    Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
    Entry(211, 1, QStringLiteral("老产品"));
    Entry(203, 1, QStringLiteral("老备注"));
    Open(2);
    QTest::keyClick(form->DBRootCode, Qt::Key_Backspace);
    EXPECT_FALSE(form->MMMain_->Active());
    for (TAction *action : {form->OP_New, form->OP_Mdf, form->OP_Del, form->OP_CLS})
        EXPECT_FALSE(action->Enabled()) << action->Name().toStdString();
    Press(form->OP_New);
    EXPECT_EQ(windowsOpened, 0);

    // Cleared while a new entry is in the edit window: the save writes nothing over entry 1.
    form->DBRootCode->SetKeyValue(2);
    InWindow([&](TFrmReptDataStatusMdf &window) {
        Type(EditOf(window, 211), QStringLiteral("新产品"));
        form->DBRootCode->SetKeyValue(QVariant());
        Press(window.OP_Save);
    });
    Press(form->OP_New);
    EXPECT_EQ(StoredText(211, 1).toString(), QStringLiteral("老产品"));
    EXPECT_EQ(StoredText(203, 1).toString(), QStringLiteral("老备注"));
    EXPECT_EQ(Rows(QStringLiteral("1")), 2);
}

TEST_F(StatusFormTest, AnEmptiedTextIsRemoved)
{
    Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
    Entry(101, 1, QStringLiteral("项目甲"));
    Entry(102, 1, QStringLiteral("500"));
    Entry(103, 1, QStringLiteral("苏州"));
    Open(1);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("StatusIndex"), 1));
    InWindow([&](TFrmReptDataStatusMdf &window) {
        Type(EditOf(window, 102), QString());
        Type(EditOf(window, 101), QStringLiteral("项目乙"));
        Press(window.OP_Save);
    });
    Press(form->OP_Mdf);
    EXPECT_EQ(StoredText(101, 1).toString(), QStringLiteral("项目乙"));
    EXPECT_FALSE(StoredText(102, 1).isValid());
    EXPECT_EQ(StoredText(103, 1).toString(), QStringLiteral("苏州"));
    // The reload shows the entry as stored: the emptied text does not come back.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("StatusIndex"), 1));
    EXPECT_EQ(form->MMMain_->FieldByName(QStringLiteral("StatusCode_102"))->AsString(), QString());
}

TEST_F(StatusFormTest, ASaveWritesAllTextsOrNone)
{
    // A refused text fails the save of a changed and of a new entry; a retry without the cause
    // writes every text under the entry's number.
    struct Case
    {
        bool isNew;
        int badCode; // the item that gets the refused text
        TDataSetState inEdit;
        int savedIndex;
        int rowsAfter;
    };
    const Case cases[] = {{false, 102, dsEdit, 3, 2}, {true, 103, dsInsert, 4, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.isNew ? "new entry" : "changed entry");
        Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
        Entry(101, 3, QStringLiteral("项目甲"));
        Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Rept_Status_Data WHEN NEW.StatusData='坏' "
                            "BEGIN SELECT RAISE(ABORT, '写入被拒绝'); END"));
        const size_t boxesBefore = boxes.Requests().size();
        Open(1);
        ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("StatusIndex"), 3));
        InWindow([&](TFrmReptDataStatusMdf &window) {
            Type(EditOf(window, 101), QStringLiteral("项目乙")); // written first, then taken back
            Type(EditOf(window, c.badCode), QStringLiteral("坏"));
            Press(window.OP_Save);

            // Nothing half-written, the error shown, and the typed texts still there to retry.
            EXPECT_EQ(StoredText(101, 3).toString(), QStringLiteral("项目甲"));
            EXPECT_EQ(Rows(QStringLiteral("1")), 1);
            EXPECT_FALSE(DM->SQLITE->InTransaction());
            ASSERT_EQ(boxes.Requests().size(), boxesBefore + 1);
            EXPECT_EQ(boxes.Requests().back().icon, ui::MessageIcon::Error);
            EXPECT_TRUE(boxes.Requests().back().text.contains(QStringLiteral("写入被拒绝")))
                << boxes.Requests().back().text.toStdString();
            EXPECT_EQ(form->MMMain_->State(), c.inEdit);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(EditOf(window, 101)->text(), QStringLiteral("项目乙"));
            EXPECT_EQ(EditOf(window, c.badCode)->text(), QStringLiteral("坏"));
            EXPECT_TRUE(window.OP_Save->Enabled());

            // With the cause gone the same texts go in, all of them.
            Exec(QStringLiteral("DROP TRIGGER refuse"));
            Press(window.OP_Save);
            EXPECT_EQ(form->MMMain_->State(), dsBrowse);
        });
        Press(c.isNew ? form->OP_New : form->OP_Mdf);
        EXPECT_EQ(StoredText(101, c.savedIndex).toString(), QStringLiteral("项目乙"));
        EXPECT_EQ(StoredText(c.badCode, c.savedIndex).toString(), QStringLiteral("坏"));
        EXPECT_EQ(Rows(QStringLiteral("1")), c.rowsAfter);
        EXPECT_EQ(boxes.Requests().size(), boxesBefore + 1);
    }
}

TEST_F(StatusFormTest, SavingWithEveryTextEmptyWritesNothing)
{
    Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
    Open(1);
    InWindow([&](TFrmReptDataStatusMdf &window) {
        Press(window.OP_Save);
        EXPECT_EQ(form->MMMain_->State(), dsInsert);
        EXPECT_EQ(window.focusWidget(), static_cast<QWidget *>(EditOf(window, 101)));
    });
    Press(form->OP_New);
    EXPECT_EQ(Rows(QStringLiteral("1")), 0);
    EXPECT_TRUE(boxes.Requests().empty());
    // Without the edit window the list form's save does nothing either.
    Press(form->OP_Save);
    EXPECT_EQ(Rows(QStringLiteral("1")), 0);
}

TEST_F(StatusFormTest, DeletingOneEntryOrAll)
{
    Exec(QStringLiteral("DELETE FROM Rept_Status_Data"));
    Entry(211, 1, QStringLiteral("一"));
    Entry(201, 1, QStringLiteral("只读的一"));
    Entry(211, 2, QStringLiteral("二"));
    Entry(101, 1, QStringLiteral("另一类别"));
    Open(2);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("StatusIndex"), 1));
    boxes.Answer(ui::IDNO);
    Press(form->OP_Del);
    EXPECT_EQ(Rows(QStringLiteral("1")), 4);
    boxes.Answer(ui::IDYES);
    Press(form->OP_Del);
    EXPECT_EQ(Rows(QStringLiteral("StatusIndex=1 AND StatusCode IN (201,211)")), 0);
    EXPECT_EQ(Rows(QStringLiteral("1")), 2);
    EXPECT_EQ(form->MMMain_->RecordCount(), 1);
    boxes.Answer(ui::IDYES);
    Press(form->OP_CLS);
    EXPECT_EQ(Rows(QStringLiteral("StatusCode<>101")), 0);
    EXPECT_EQ(StoredText(101, 1).toString(), QStringLiteral("另一类别"));
    EXPECT_EQ(form->MMMain_->RecordCount(), 0);
    ASSERT_EQ(boxes.Requests().size(), 3u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("确定要删除选中的记录？"));
    EXPECT_EQ(boxes.Requests()[2].text, QStringLiteral("确定要删除【全部】的记录？"));
}

} // namespace
