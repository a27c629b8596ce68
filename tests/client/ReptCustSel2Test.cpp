// The member grid and its attribute filter on a fake server, and how the editing-form base reaches
// the dialogs: the columns after open, a tick stored through the reset procedure (and a failed one
// cancelled), the filter text and the rows it leaves, select-all under a filter, the filter
// dialog's tree and result, the edit code a server tree hands out and wants back, and the
// registration time of a server dataset.
#include "ServerFixture.h"

#include "client/ServerMemberDialogs.h"
#include "client/UReptCustSel.h"
#include "client/UReptCustSel2.h"
#include "client/UReptCustSel2Filter.h"
#include "client/USignFormModul.h"
#include "grid/DBGridEh.h"
#include "platform/ado/TADODataDriverEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TMemTableEh.h"
#include "platform/text/DateTime.h"
#include "platform/ui/TAction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// The procedure the grid reads its members through; the fake answers it from the fixture's columns
// and rows and records every call in selects.
const QString kSel = QStringLiteral("[dbo].[XH_Rept_Cust_SumDB_Sel_By_Year]");
// The procedure a single tick is stored through; the fake records each call in resets and writes
// the new value into the matching row.
const QString kReset = QStringLiteral("[dbo].[XH_Rept_Cust_SumDB_Sel_By_Year_ReSet]");

class ReptCustSel2Test : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // Each select returns one result set built from the current columns and rows, so a test
        // that changes either before Run shapes the grid it gets. The parameters are echoed back
        // as the procedure's output values.
        script.AnswerProc(kSel, [this](const std::vector<ado::ProcParam> &p, int) {
            selects.push_back(p);
            ado::ProcResult r;
            r.sets.push_back(ado::MakeResultSet(columns, rows));
            r.params = p;
            return r;
        });
        // The call is recorded before the failure check, so a rejected tick still counts. On
        // success, column 4 (Checked) of every row whose column 0 (SelfID) equals the first
        // parameter takes the third parameter, so the next select reads the stored tick back.
        script.AnswerProc(kReset, [this](const std::vector<ado::ProcParam> &p, int) {
            resets.push_back(p);
            if (!resetFailure.isEmpty())
                throw EDatabaseError(resetFailure);
            for (auto &row : rows)
                if (row[0] == p[0].value)
                    row[4] = p[2].value.toBool();
            ado::ProcResult r;
            r.params = p;
            return r;
        });
    }

    // Pumps events in 20 ms slices until done holds or 5 seconds pass. A timeout returns silently,
    // so callers check the condition again themselves, as Run does right after.
    static void WaitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Runs the grid dialog; act works on it once its data is open.
    bool Run(QString &list, std::function<int(TFrmReptCustSel2 &)> act,
             std::function<int(TFrmReptCustSel2Filter &)> filterAct = {})
    {
        // Every modal form shown during the call comes here. The filter dialog goes to filterAct,
        // or is cancelled when none is given. Any other unknown form is cancelled. The grid dialog
        // reaches act only once its table is active, because the data may open after the form is
        // shown.
        ui::ScopedModalFormHook hook([&](TForm &form) -> int {
            if (auto *filter = qobject_cast<TFrmReptCustSel2Filter *>(&form))
                return filterAct ? filterAct(*filter) : mrCancel;
            auto *dialog = qobject_cast<TFrmReptCustSel2 *>(&form);
            if (!dialog)
                return mrCancel;
            EXPECT_EQ(dialog, FrmReptCustSel2);
            WaitFor([&] { return dialog->MMMain_->Active(); });
            EXPECT_TRUE(dialog->MMMain_->Active());
            return act(*dialog);
        });
        // The 7 is the report code; it reaches the select as its fifth parameter. The dialog's
        // global pointer must be null again after the call returns.
        const bool ok = TFrmReptCustSel2::ReptCustSel(nullptr, list, 7);
        EXPECT_EQ(FrmReptCustSel2, nullptr);
        return ok;
    }
    // Walks the table from First to Eof, so only rows passing the current filter are listed; the
    // cursor is left at the end.
    static QStringList Shown(TFrmReptCustSel2 &f)
    {
        QStringList out;
        for (f.MMMain_->First(); !f.MMMain_->Eof(); f.MMMain_->Next())
            out << f.MMMain_->FieldByName("CustCode")->AsString();
        return out;
    }
    // Returns whatever FindColumnByName returns for the name; the tests dereference the result
    // without a check.
    static TColumnEh *Column(TFrmReptCustSel2 &f, const char *name)
    {
        return f.DBGridEh1->Columns().FindColumnByName(QString::fromLatin1(name));
    }

    // Ten fields. The grid hides SelfID, ReptCode, RegCode and DoInit. The names holding a bar are
    // attributes: the part before the bar becomes a group in the filter dialog, and the part after
    // it an item.
    std::vector<data::FieldDef> columns = {{"SelfID", ftInteger, 0},        {"ReptCode", ftInteger, 0},
                                           {"RegCode", ftWideString, 8},    {"DoInit", ftBoolean, 0},
                                           {"Checked", ftBoolean, 0},       {"CustCode", ftWideString, 8},
                                           {"CustName", ftWideString, 256}, {"g|a", ftBoolean, 0},
                                           {"g|b", ftBoolean, 0},           {"h|c", ftBoolean, 0}};
    // All four rows carry report 7 and RegCode U001, and only 0003 starts ticked. In the attribute
    // columns, 0001 and 0003 have all three set, 0002 lacks g|b, and 0004 lacks g|a and h|c. The
    // filter expectations below rest on this.
    std::vector<std::vector<QVariant>> rows = {
        {1, 7, "U001", true, false, "0001", "甲", true, true, true},
        {2, 7, "U001", true, false, "0002", "乙", true, false, true},
        {3, 7, "U001", true, true, "0003", "丙", true, true, true},
        {4, 7, "U001", true, false, "0004", "丁", false, true, false},
    };
    std::vector<std::vector<ado::ProcParam>> selects, resets;
    // When it is not empty, the reset procedure throws EDatabaseError with this text instead of
    // storing the tick.
    QString resetFailure;
};

TEST_F(ReptCustSel2Test, ColumnsAfterOpenAndTheSelectParameters)
{
    QString list = "old";
    // Cancelling returns false and leaves the caller's list untouched.
    EXPECT_FALSE(Run(list, [&](TFrmReptCustSel2 &f) {
        EXPECT_EQ(f.Caption(), "会员选择");
        EXPECT_EQ(f.WindowState(), wsMaximized);
        QStringList names;
        for (int i = 0; i < f.DBGridEh1->Columns().Count(); ++i)
            names << f.DBGridEh1->Columns()[i]->FieldName;
        EXPECT_EQ(names, QStringList({"Checked", "CustCode", "CustName", "g|a", "g|b", "h|c"}));
        // The tick, code and name columns stay in place while the attribute columns scroll.
        EXPECT_EQ(f.DBGridEh1->FrozenCols(), 3);
        EXPECT_EQ(f.FMOrders, "SelfID");
        EXPECT_EQ(Column(f, "Checked")->Title.Caption, "已选");
        EXPECT_EQ(Column(f, "Checked")->Width, 40);
        EXPECT_EQ(Column(f, "CustCode")->Title.Caption, "会员编号");
        EXPECT_EQ(Column(f, "CustCode")->Width, 80);
        EXPECT_EQ(Column(f, "CustName")->Title.Caption, "会员名称");
        EXPECT_EQ(Column(f, "CustName")->Width, 200);
        TColumnEh *attribute = Column(f, "g|a");
        // Attribute columns show a mark for True and blank for False through KeyList and PickList,
        // not through checkboxes.
        EXPECT_EQ(attribute->Width, 36);
        EXPECT_EQ(attribute->Alignment, taCenter);
        EXPECT_FALSE(attribute->Checkboxes);
        EXPECT_EQ(attribute->KeyList, QStringList({"True", "False"}));
        EXPECT_EQ(attribute->PickList, QStringList({"√", ""}));
        return mrCancel;
    }));
    EXPECT_EQ(list, "old");
    // The opening select sends a null SelfID and DoInit true. Both years are 0, then come report
    // code 7 and the RegCode, declared 8 wide.
    ASSERT_GE(selects.size(), 1u);
    const auto &p = selects[0];
    ASSERT_EQ(p.size(), 6u);
    EXPECT_TRUE(p[0].value.isNull()); // SelfID
    EXPECT_EQ(p[1].value.toBool(), true);
    EXPECT_EQ(p[2].value.toInt(), 0);
    EXPECT_EQ(p[3].value.toInt(), 0);
    EXPECT_EQ(p[4].value.toInt(), 7);
    EXPECT_EQ(p[5].value.toString(), "U001");
    EXPECT_EQ(p[5].size, 8);
}

TEST_F(ReptCustSel2Test, FewColumnsAreKeptAndFiveLeaveOneUnfrozen)
{
    struct Case
    {
        int columnCount;
        QStringList shown;
        int frozen;
    };
    // With four fields every column stays shown, SelfID included, and three are frozen. With five,
    // only the attribute column after the first four is shown, and nothing is frozen.
    const Case cases[] = {{4, {"SelfID", "Checked", "CustCode", "CustName"}, 3}, {5, {"g|a"}, 0}};
    const std::vector<data::FieldDef> five = {{"SelfID", ftInteger, 0},
                                              {"Checked", ftBoolean, 0},
                                              {"CustCode", ftWideString, 8},
                                              {"CustName", ftWideString, 256},
                                              {"g|a", ftBoolean, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columnCount);
        // The field list is cut to the case's length and the single row is resized to match, so
        // the result set's width agrees with its fields.
        columns.assign(five.begin(), five.begin() + c.columnCount);
        rows = {{1, false, "0001", "甲", true}};
        rows[0].resize(size_t(c.columnCount));
        QString list;
        Run(list, [&](TFrmReptCustSel2 &f) {
            QStringList names;
            for (int i = 0; i < f.DBGridEh1->Columns().Count(); ++i)
                names << f.DBGridEh1->Columns()[i]->FieldName;
            EXPECT_EQ(names, c.shown);
            EXPECT_EQ(f.DBGridEh1->FrozenCols(), c.frozen);
            return mrCancel;
        });
    }
}

TEST_F(ReptCustSel2Test, ATickGoesThroughTheResetProcedureAndOkTakesTheTicked)
{
    QString list;
    EXPECT_TRUE(Run(list, [&](TFrmReptCustSel2 &f) {
        f.MMMain_->Locate("CustCode", "0002");
        // A click outside the tick column must not reach the reset procedure.
        f.DBGridEh1CellClick(Column(f, "CustName")); // not the tick column: nothing
        EXPECT_TRUE(resets.empty());
        // The tick is stored through the reset procedure and the record is read back. The table
        // ends in browse state with the stored value, not in a pending edit.
        f.DBGridEh1CellClick(Column(f, "Checked"));
        EXPECT_EQ(f.MMMain_->State(), dsBrowse);
        EXPECT_TRUE(f.MMMain_->FieldByName("Checked")->AsBoolean());
        // Saving returns the codes of all ticked rows, comma-joined and unquoted. 0003 was ticked
        // on the server beforehand, so the list is 0002,0003.
        f.SF_Save->Execute();
        return mrNone;
    }));
    ASSERT_EQ(resets.size(), 1u);
    // The reset sends SelfID as input-output, then the code, the new tick value and the RegCode.
    const auto &p = resets[0];
    EXPECT_EQ(p[0].name, "SelfID");
    EXPECT_EQ(p[0].direction, ado::ParamDirection::InputOutput);
    EXPECT_EQ(p[0].value.toInt(), 2);
    EXPECT_EQ(p[1].value.toString(), "0002");
    EXPECT_EQ(p[2].value.toBool(), true);
    EXPECT_EQ(p[3].value.toString(), "U001");
    EXPECT_EQ(list, "0002,0003");
    // The record is read again for its key, never as a fresh start, although the rows carry DoInit = 1.
    ASSERT_EQ(selects.size(), 2u);
    const auto &again = selects[1];
    EXPECT_EQ(again[0].value.toInt(), 2); // SelfID
    EXPECT_FALSE(again[1].value.isNull());
    EXPECT_FALSE(again[1].value.toBool()); // DoInit
    // The refresh repeats the report code and RegCode that the open sent.
    EXPECT_EQ(again[4].value.toInt(), 7);
    EXPECT_EQ(again[5].value.toString(), "U001");
}

TEST_F(ReptCustSel2Test, AFailedTickIsCancelledBeforeTheErrorShows)
{
    resetFailure = "The member is locked.";
    QString list;
    Run(list, [&](TFrmReptCustSel2 &f) {
        f.MMMain_->Locate("CustCode", "0001");
        // The reset throws, so the edit is cancelled: the table is back in browse state with
        // Checked still false. Only then does the error show, as exactly one message box.
        f.DBGridEh1CellClick(Column(f, "Checked"));
        EXPECT_EQ(f.MMMain_->State(), dsBrowse);
        EXPECT_FALSE(f.MMMain_->FieldByName("Checked")->AsBoolean());
        return mrCancel;
    });
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "The member is locked.");
}

TEST_F(ReptCustSel2Test, FilterTextForThreeEntriesShowsOnlyThoseRowsAndSelectAllTakesThem)
{
    QString list;
    EXPECT_TRUE(Run(list, [&](TFrmReptCustSel2 &f) {
        // gone|x names no field and is left out of the filter text; each other entry becomes
        // ([name]=True), joined by a newline, AND and a newline. 0002 fails on g|b and 0004 on
        // g|a, leaving 0001 and 0003.
        f.FFilter = QStringList{"g|a", "g|b", "gone|x", "h|c"};
        f.ApplyFilter();
        EXPECT_EQ(f.MMMain_->Filter(), "([g|a]=True)\nAND\n([g|b]=True)\nAND\n([h|c]=True)");
        EXPECT_EQ(Shown(f), QStringList({"0001", "0003"}));
        // Select-all ticks only the rows the filter leaves visible, so the hidden 0002 and 0004
        // stay out of the list.
        f.SF_SelAll->Execute();
        return mrNone;
    }));
    EXPECT_EQ(list, "0001,0003");
}

TEST_F(ReptCustSel2Test, FilterDialogShowsTheAttributeTreeAndReturnsTheTickedEntries)
{
    QString list;
    Run(
        list,
        [&](TFrmReptCustSel2 &f) {
            // The starting filter holds g|b, so that item opens ticked in the dialog's tree.
            f.FFilter = QStringList{"g|b"};
            f.SF_Filter->Execute();
            // The dialog's result replaces the filter and is applied at once. 0004 fails g|a, so
            // three rows remain.
            EXPECT_EQ(f.FFilter, QStringList({"g|a", "h|c"}));
            EXPECT_EQ(f.MMMain_->Filter(), "([g|a]=True)\nAND\n([h|c]=True)");
            EXPECT_EQ(Shown(f), QStringList({"0001", "0002", "0003"}));
            // Closing the data clears both the stored entries and the table's filter text.
            f.MMMain_->Close();
            EXPECT_TRUE(f.FFilter.isEmpty()) << "the filter is forgotten with the data";
            EXPECT_EQ(f.MMMain_->Filter(), "");
            return mrCancel;
        },
        [&](TFrmReptCustSel2Filter &d) {
            EXPECT_EQ(d.Caption(), "筛选");
            QTreeWidget *tree = d.TreeView1;
            EXPECT_EQ(FrmReptCustSel2Filter, &d);
            // The two groups come from the prefixes g and h. The test stops here otherwise, so the
            // child lookups below cannot run on missing items.
            if (tree->topLevelItemCount() != 2) {
                ADD_FAILURE() << "groups: " << tree->topLevelItemCount();
                return mrCancel;
            }
            QTreeWidgetItem *g = tree->topLevelItem(0);
            QTreeWidgetItem *h = tree->topLevelItem(1);
            EXPECT_EQ(g->text(0), "g");
            EXPECT_EQ(h->text(0), "h");
            EXPECT_TRUE(g->isExpanded());
            EXPECT_EQ(TFrmReptCustSel2Filter::ImageIndex(g), TFrmReptCustSel2Filter::ImgGroupOpen);
            EXPECT_EQ(g->childCount(), 2);
            EXPECT_EQ(TFrmReptCustSel2Filter::ImageIndex(g->child(0)), TFrmReptCustSel2Filter::ImgItem);
            EXPECT_EQ(TFrmReptCustSel2Filter::ImageIndex(g->child(1)), TFrmReptCustSel2Filter::ImgItemTicked);
            // Select-all ticks every item when any one is unticked, and unticks them all when
            // every item is ticked.
            d.OP_SelAll->Execute(); // one not ticked: all ticked
            EXPECT_EQ(TFrmReptCustSel2Filter::ImageIndex(h->child(0)), TFrmReptCustSel2Filter::ImgItemTicked);
            d.OP_SelAll->Execute(); // all ticked: none
            EXPECT_EQ(TFrmReptCustSel2Filter::ImageIndex(g->child(1)), TFrmReptCustSel2Filter::ImgItem);
            // Both select-all calls leave nothing ticked, so these toggles tick exactly g|a and
            // h|c. Toggling a group changes no tick, and saving returns the two items.
            d.ToggleItem(g->child(0));
            d.ToggleItem(h->child(0));
            d.ToggleItem(g); // a group is no item
            d.OP_Save->Execute();
            return mrNone;
        });
}

TEST_F(ReptCustSel2Test, CancelledFilterDialogKeepsTheFilter)
{
    QString filter = "g|a,h|c";
    // Quitting the dialog returns false and must leave the comma-separated filter string as it
    // was.
    ui::ScopedModalFormHook hook([](TForm &form) {
        auto *d = qobject_cast<TFrmReptCustSel2Filter *>(&form);
        EXPECT_NE(d, nullptr);
        if (d)
            d->OP_Quit->Execute();
        return mrNone;
    });
    EXPECT_FALSE(TFrmReptCustSel2Filter::ReptCustSel2Filter(filter));
    EXPECT_EQ(filter, "g|a,h|c");
}

// The editing-form base reaches the dialogs the program start hands the data module.
TEST_F(ReptCustSel2Test, FormBaseQueriesReachTheDialogs)
{
    dm->SetMemberDialogs(ServerMemberDialogs()); // as at every start

    // The check-list dialog's procedure returns a single member, 0009.
    script.AnswerProc("[dbo].[XH_Rept_Cust_SumDB_Sel]", [](const std::vector<ado::ProcParam> &p, int) {
        ado::ProcResult r;
        r.sets.push_back(
            ado::MakeResultSet({{"CustCode", ftWideString, 8}, {"CustName", ftWideString, 64}}, {{"0009", "己"}}));
        r.params = p;
        return r;
    });
    ui::FormPtr<TFrmSignFormModul> form = ui::CreateForm<TFrmSignFormModul>();
    int queries = 0;
    // Counts the queries that actually run; the member selection flag must be set while each one
    // runs.
    form->OP_Query->OnExecute = [&](TAction &) {
        ++queries;
        EXPECT_TRUE(form->FMCustSele);
    };
    ui::ScopedModalFormHook hook([&](TForm &f) -> int {
        if (auto *one = qobject_cast<TFrmReptCustSel *>(&f)) {
            one->SetChecked(one->Items()[0], true);
            return mrOk;
        }
        if (auto *two = qobject_cast<TFrmReptCustSel2 *>(&f)) {
            WaitFor([&] { return two->MMMain_->Active(); });
            two->SF_Save->Execute();
            return mrNone;
        }
        return mrCancel;
    });

    // The flag demands a report code and none is set yet. The result is a prompt and no query.
    form->FMCustSeleNeetReptCode = true;
    form->OP_Query_EX->Execute();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "请先选择报告项目！");
    EXPECT_EQ(queries, 0);

    form->FMReptCode = 7;
    // With a report code set, the first action goes through the check list and yields a quoted
    // code. The second goes through the grid and yields the unquoted code ticked on the server,
    // 0003.
    form->OP_Query_EX->Execute();
    EXPECT_EQ(form->FMCustList, "'0009'");
    form->OP_Query_EX1->Execute();
    EXPECT_EQ(form->FMCustList, "0003");
    form->FMINReptYear = 2019;
    form->FMAXReptYear = 2021;
    // The third action passes the year range as select parameters 2 and 3, with report code 0 in
    // the fifth.
    form->OP_Query_EX2->Execute();
    EXPECT_EQ(form->FMCustList, "0003");
    EXPECT_EQ(selects.back()[2].value.toInt(), 2019);
    EXPECT_EQ(selects.back()[3].value.toInt(), 2021);
    EXPECT_EQ(selects.back()[4].value.toInt(), 0);
    // One query ran per successful action, and the selection flag is cleared afterwards.
    EXPECT_EQ(queries, 3);
    EXPECT_FALSE(form->FMCustSele);
}

// A server tree hands out an edit code with its rows and wants it back with a change; the
// registration time of its records comes from the server's clock.
TEST_F(ReptCustSel2Test, ServerTreeEditCodeAndRegistrationTime)
{
    // The select answers one row, with RegCode and RegTime to be filled, and sets its output
    // EditCode to E1.
    script.AnswerProc("[dbo].[XH_Tree]", [](const std::vector<ado::ProcParam> &p, int) {
        ado::ProcResult r;
        r.params = p;
        r.params[0].value = QStringLiteral("E1");
        r.sets.push_back(
            ado::MakeResultSet({{"Code", ftInteger, 0}, {"RegCode", ftWideString, 8}, {"RegTime", ftDateTime, 0}},
                               {{1, "x", QVariant()}}));
        return r;
    });
    std::vector<ado::ProcParam> deleted, updated;
    script.AnswerProc("[dbo].[XH_Tree_Del]", [&](const std::vector<ado::ProcParam> &p, int) {
        deleted = p;
        return ado::ProcResult{{}, p};
    });
    script.AnswerProc("[dbo].[XH_Tree_Put]", [&](const std::vector<ado::ProcParam> &p, int) {
        updated = p;
        return ado::ProcResult{{}, p};
    });
    // The server clock answers a fixed time, so the registration time can be compared exactly.
    script.Answer(
        "SELECT GETDATE();",
        ado::BatchResult{{ado::MakeResultSet({{"now", ftDateTime, 0}}, {{QDateTime(QDate(2001, 2, 3), QTime(4, 5))}})},
                         -1});
    ui::FormPtr<TFrmSignFormModul> form = ui::CreateForm<TFrmSignFormModul>();
    TADODataDriverEh driver("tree");
    driver.SetADOConnection(dm->MSADO1.get());
    // The EditCode output on the select is where the edit code handed out by the server arrives.
    driver.SelectCommand().SetCommandText({"[dbo].[XH_Tree]", ":EditCode OUT;"});
    driver.SelectCommand().Parameters().CreateParameter("EditCode", ftString, pdInputOutput, 64, QVariant());
    driver.DeleteCommand().SetCommandText({"[dbo].[XH_Tree_Del]", ":Code,", ":EditCode,", ":DoDel;"});
    driver.DeleteCommand().Parameters().CreateParameter("Code", ftInteger, pdInput, 0, QVariant());
    driver.DeleteCommand().Parameters().CreateParameter("EditCode", ftString, pdInput, 64, QVariant());
    driver.DeleteCommand().Parameters().CreateParameter("DoDel", ftBoolean, pdInput, 0, QVariant());
    driver.UpdateCommand().SetCommandText({"[dbo].[XH_Tree_Put]", ":Code,", ":EditCode,", ":DoDel;"});
    driver.UpdateCommand().Parameters().CreateParameter("Code", ftInteger, pdInput, 0, QVariant());
    driver.UpdateCommand().Parameters().CreateParameter("EditCode", ftString, pdInput, 64, QVariant());
    // The update's DoDel is declared true, yet the post must send false; only the delete sends
    // true.
    driver.UpdateCommand().Parameters().CreateParameter("DoDel", ftBoolean, pdInput, 0, true);
    form->MMMain_->SetDataDriver(&driver);
    form->MMMain_->Open();

    // Posting sends the update with the edit code from the select. It also fills RegCode with U001
    // and RegTime with the server's answer.
    form->MMMain_->Edit();
    form->MMMain_->Post();
    ASSERT_EQ(updated.size(), 3u);
    EXPECT_EQ(updated[1].value.toString(), "E1");
    EXPECT_EQ(updated[2].value.toBool(), false);
    EXPECT_EQ(form->MMMain_->FieldByName("RegCode")->AsString(), "U001");
    EXPECT_EQ(form->MMMain_->FieldByName("RegTime")->AsDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5)));

    // The delete also sends the edit code the select handed out.
    form->MMMain_->Delete();
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[1].value.toString(), "E1");
    EXPECT_EQ(deleted[2].value.toBool(), true);
    form->MMMain_->Close();
    // The driver was declared after the form and is destroyed first, so the table must not keep
    // pointing at it.
    form->MMMain_->SetDataDriver(nullptr);

    // A package table keeps the local clock and never asks the server.
    TMemTableEh local("local");
    local.AddField("RegTime", ftDateTime);
    local.Open();
    local.Append();
    const auto before = script.Calls().size();
    // A table with no data driver gets RegTime from the local clock (within five seconds) and
    // makes no script call.
    dm->DS_Set_Default(&local);
    EXPECT_LE(qAbs(local.FieldByName("RegTime")->AsDateTime().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(script.Calls().size(), before);
}

} // namespace
