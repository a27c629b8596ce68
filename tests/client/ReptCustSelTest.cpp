// The member check list on a fake server: the remembered choice ticked, the caption counting, the two
// groups, select-all, the quoted result and the bare remembered codes, cancel, a failing procedure
// and the column sort.
#include "ServerFixture.h"

#include "client/UReptCustSel.h"
#include "platform/data/DataErrors.h"
#include "platform/ui/TAction.h"
#include "support/MSMD5Helper.h"

#include <QTreeWidget>

#include <functional>

namespace {

// The fake member procedure records the report code sent as its second parameter and throws when
// failure is set. Otherwise it returns the rows as code and name.
class ReptCustSelTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // The remembered choice is stored under a key derived from this object name, in the user's
        // own section.
        sender.setObjectName("FrmReptDataParam");
        script.AnswerProc("[dbo].[XH_Rept_Cust_SumDB_Sel]", [this](const std::vector<ado::ProcParam> &p, int) {
            sentReptCode = p.at(1).value.toInt();
            if (!failure.isEmpty())
                throw EDatabaseError(failure);
            ado::ProcResult r;
            r.sets.push_back(
                ado::MakeResultSet({{"CustCode", ftWideString, 8}, {"CustName", ftWideString, 256}}, rows));
            r.params = p;
            return r;
        });
    }
    // MD5 of the sender's object name; the dialog reads and writes the remembered codes under this
    // key.
    QString Key() const { return TMSMD5Helper::MD5StringW_(QStringLiteral("FrmReptDataParam")); }
    QString Remembered() { return dm->MSSYS1->INI()->GetINIStr(dm->UserCode(), Key()); }
    void Remember(const QString &codes) { dm->MSSYS1->INI()->SetINIStr(dm->UserCode(), Key(), codes); }

    // Runs the dialog; act works on the open form and returns the modal result.
    bool Run(QString &list, std::function<int(TFrmReptCustSel &)> act)
    {
        ui::ScopedModalFormHook hook([&](TForm &form) {
            auto *dialog = qobject_cast<TFrmReptCustSel *>(&form);
            EXPECT_NE(dialog, nullptr);
            EXPECT_EQ(dialog, FrmReptCustSel);
            return dialog ? act(*dialog) : mrCancel;
        });
        // The sender is passed so that its name selects the remembered choice; 7 is the report
        // code sent to the procedure.
        const bool ok = TFrmReptCustSel::ReptCustSel(&sender, list, 7);
        EXPECT_EQ(FrmReptCustSel, nullptr);
        return ok;
    }
    static QStringList Codes(QTreeWidgetItem *group)
    {
        QStringList out;
        for (int i = 0; i < group->childCount(); ++i)
            out << group->child(i)->text(0);
        return out;
    }

    QWidget sender;
    // Listed unsorted, with the first row padded by spaces that the dialog trims.
    std::vector<std::vector<QVariant>> rows = {
        {" 0003 ", " 丙公司 "}, {"0001", "甲公司"}, {"0002", "乙公司"}, {"0005", "戊公司"}, {"0004", "丁公司"}};
    QString failure;
    int sentReptCode = 0;
};

TEST_F(ReptCustSelTest, RememberedCodesTickedAndTheCaptionCounts)
{
    Remember("0002,0004");
    QString list = "unchanged";
    Run(list, [&](TFrmReptCustSel &f) {
        EXPECT_EQ(sentReptCode, 7);
        EXPECT_EQ(f.Caption(), "会员选择 已选 2 / 5");
        // Group 0 holds the ticked codes and group 1 the rest, each in load order. The caption
        // counts ticked against total.
        EXPECT_EQ(Codes(f.Group(0)), QStringList({"0002", "0004"}));
        EXPECT_EQ(Codes(f.Group(1)), QStringList({"0003", "0001", "0005"}));
        EXPECT_EQ(f.Items()[0]->text(1), "丙公司") << "names and codes trimmed";
        // Items()[0] is 0003, the first row loaded. Ticking it moves it to group 0 ahead of 0002,
        // since groups keep load order.
        f.SetChecked(f.Items()[0], true);
        EXPECT_EQ(f.Caption(), "会员选择 已选 3 / 5");
        EXPECT_EQ(Codes(f.Group(0)), QStringList({"0003", "0002", "0004"}));
        f.SetChecked(f.Items()[2], false);
        EXPECT_EQ(f.Caption(), "会员选择 已选 2 / 5");
        EXPECT_EQ(Codes(f.Group(1)), QStringList({"0001", "0002", "0005"}));
        // A double-click toggles the current item, here 0001, raising the count back to 3.
        f.ListView1->setCurrentItem(f.Items()[1]);
        f.ListView1DblClick();
        EXPECT_EQ(f.Caption(), "会员选择 已选 3 / 5");
        return mrCancel;
    });
}

TEST_F(ReptCustSelTest, SelectAllTicksAllThenUnticksAll)
{
    Remember("0001");
    QString list;
    Run(list, [&](TFrmReptCustSel &f) {
        // Not all are ticked, so the first call ticks all five; the second unticks them all.
        f.OP_SelAll->Execute();
        EXPECT_EQ(f.Caption(), "会员选择 已选 5 / 5");
        EXPECT_EQ(f.Group(1)->childCount(), 0);
        f.OP_SelAll->Execute();
        EXPECT_EQ(f.Caption(), "会员选择 已选 0 / 5");
        EXPECT_EQ(f.Group(0)->childCount(), 0);
        return mrCancel;
    });
}

TEST_F(ReptCustSelTest, OkGivesQuotedCodesAndRemembersBareOnesDroppingVanishedCodes)
{
    // 9999 matches no loaded member and is dropped from both the result and the stored choice.
    Remember("0004,9999");
    QString list = "old";
    const bool ok = Run(list, [&](TFrmReptCustSel &f) {
        f.SetChecked(f.Items()[1], true); // 0001
        f.OP_Save->Execute();
        return mrNone;
    });
    EXPECT_TRUE(ok);
    // The result is quoted for the caller, while the remembered choice stays bare and
    // comma-joined, both in load order.
    EXPECT_EQ(list, "'0001','0004'");
    EXPECT_EQ(Remembered(), "0001,0004");
}

TEST_F(ReptCustSelTest, CancelChangesNothing)
{
    Remember("0004,9999");
    QString list = "old";
    EXPECT_FALSE(Run(list, [&](TFrmReptCustSel &f) {
        // Quitting after select-all leaves the list and the stored choice as they were.
        f.OP_SelAll->Execute();
        f.OP_Quit->Execute();
        return mrNone;
    }));
    EXPECT_EQ(list, "old");
    EXPECT_EQ(Remembered(), "0004,9999");
}

TEST_F(ReptCustSelTest, AFailingProcedureIsShownAndTheDialogStillOpens)
{
    failure = "Could not find stored procedure 'XH_Rept_Cust_SumDB_Sel'.";
    QString list;
    bool opened = false;
    // The procedure's error shows as one error box, and the dialog still opens, empty, with 0 / 0.
    Run(list, [&](TFrmReptCustSel &f) {
        opened = true;
        EXPECT_EQ(f.Caption(), "会员选择 已选 0 / 0");
        return mrCancel;
    });
    EXPECT_TRUE(opened);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, failure);
    EXPECT_EQ(boxes.Requests()[0].caption, "系统提示");
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
}

TEST_F(ReptCustSelTest, NameColumnSortsAscendingThenDescending)
{
    rows = {{"0001", "b公司"}, {"0002", "A公司"}, {"0003", "c公司"}};
    QString list;
    Run(list, [&](TFrmReptCustSel &f) {
        auto names = [&] {
            QStringList out;
            for (QTreeWidgetItem *i : f.Items())
                out << i->text(1);
            return out;
        };
        // The first click on a column sorts ascending and marks the header with ▲; the second
        // sorts descending with ▼. Case is ignored, so A公司 comes before b公司. The groups follow the
        // new order.
        f.ListView1ColumnClick(1);
        EXPECT_EQ(f.ListView1->headerItem()->text(1), "▲名称");
        EXPECT_EQ(names(), QStringList({"A公司", "b公司", "c公司"}));
        EXPECT_EQ(Codes(f.Group(1)), QStringList({"0002", "0001", "0003"}));
        f.ListView1ColumnClick(1);
        EXPECT_EQ(f.ListView1->headerItem()->text(1), "▼名称");
        EXPECT_EQ(names(), QStringList({"c公司", "b公司", "A公司"}));
        // Sorting by another column moves the marker there and restores the first header's plain
        // text.
        f.ListView1ColumnClick(0);
        EXPECT_EQ(f.ListView1->headerItem()->text(0), "▲编号");
        EXPECT_EQ(f.ListView1->headerItem()->text(1), "名称");
        return mrCancel;
    });
}

// Chinese names sort as a Chinese desktop orders them, by pinyin (an, bei, hang, shang), whatever
// the locale the program runs under.
TEST_F(ReptCustSelTest, ChineseNamesSortInPinyinOrder)
{
    rows = {{"0001", "上海机床厂"}, {"0002", "北京第一机床厂"}, {"0003", "杭州机床集团"}, {"0004", "安阳锻压"}};
    QString list;
    Run(list, [&](TFrmReptCustSel &f) {
        f.ListView1ColumnClick(1);
        EXPECT_EQ(Codes(f.Group(1)), QStringList({"0004", "0002", "0003", "0001"}));
        f.ListView1ColumnClick(1);
        // The descending click gives the exact reverse of the ascending order.
        EXPECT_EQ(Codes(f.Group(1)), QStringList({"0001", "0003", "0002", "0004"}));
        return mrCancel;
    });
}

} // namespace
