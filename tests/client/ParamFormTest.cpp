// The economic parameters form on a member's package: the data check as the member meets it (boxes,
// the report window, the grid moving to the parameter), clearing a value, the jump to the next empty
// parameter, and a parameter whose data row is missing.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/TErrBox.h"
#include "client/UReptDataParam.h"
#include "platform/data/TDataSource.h"
#include "platform/text/UserError.h"
#include "platform/ui/TDBNumberEditEh.h"
#include "platform/ui/TTimer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <ostream>
#include <vector>

using formtest::FieldText;
using formtest::Press;
using formtest::Type;

namespace {

class ParamFormTest : public MemberPackageTest
{
protected:
    void SetValue(int code, const QString &value)
    {
        Exec(QStringLiteral("UPDATE Rept_Params_Data SET ParamValue=%1 WHERE ParamCode=%2").arg(value).arg(code));
    }
    QString Stored(const char *column, int code)
    {
        return Text(QStringLiteral("SELECT %1 FROM Rept_Params_Data WHERE ParamCode=%2")
                        .arg(QString::fromLatin1(column))
                        .arg(code));
    }
    static int CurrentCode(TFrmReptDataParam &form)
    {
        return form.MMMain_->FieldByName(QStringLiteral("ParamCode"))->AsInteger();
    }

    // Reports shown in the error window.
    QStringList reports;
    ui::ScopedModalFormHook errorWindows{[this](TForm &form) {
        if (auto *box = dynamic_cast<TErrBox *>(&form))
            reports << box->Memo()->toPlainText();
        return mrClose;
    }};
};

TEST_F(ParamFormTest, WindowAndCaption)
{
    auto form = formtest::Open(FrmReptDataParam);
    EXPECT_EQ(form->Caption(), QStringLiteral("经济运行参数--%1--%2").arg(DM->FDB3CustName, DM->FDB3ReptName));
    EXPECT_EQ(form->ClientWidth(), 1000);
    EXPECT_EQ(form->ClientHeight(), 700);
    EXPECT_EQ(form->SF_Data_Check->Caption(), QStringLiteral("数据检查"));
    EXPECT_TRUE(form->SF_Data_Check->Enabled());
    EXPECT_EQ(form->Panel_Tit->text(), FieldText(form->MMMain_.get(), "ParamName"));
    Press(form->OP_Mdf);
    EXPECT_FALSE(form->SF_Data_Check->Enabled()); // no check while a value is being typed
    formtest::Close(form, FrmReptDataParam);
}

struct FormCheckCase
{
    const char *label;
    std::vector<std::pair<int, const char *>> values;
    const char *box;       // the message box's text, or nullptr
    const char *reportEnd; // the end of the error window's report, or nullptr
    int gridCode;          // the parameter the grid stands on afterwards
};

void PrintTo(const FormCheckCase &c, std::ostream *os)
{
    *os << c.label;
}

const FormCheckCase kFormCases[] = {
    {"the demo member passes", {}, "检查数据通过！", nullptr, 13},
    {"a value missing", {{20, "NULL"}}, "请填写参数[专职研发人员]的值！", nullptr, 20},
    {"P39 at 0", {{39, "0"}}, "参数[全年从业人员平均人数]不允许小于等于0！", nullptr, 39},
    {"E4 above 60%",
     {{5, "80"}, {2, "100"}, {6, "0"}, {26, "0"}},
     nullptr,
     "[工业增加值(80.000)] <= [工业总产值(100.000)的60%(60.000)]。",
     5},
};

class ParamFormCheckTest : public ParamFormTest, public ::testing::WithParamInterface<FormCheckCase>
{
};

TEST_P(ParamFormCheckTest, VerdictAndWhereTheGridStands)
{
    const FormCheckCase &c = GetParam();
    for (const auto &[code, value] : c.values)
        SetValue(code, QString::fromLatin1(value));
    auto form = formtest::Open(FrmReptDataParam);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 13));
    Press(form->SF_Data_Check);
    if (c.box) {
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests().back().text, QString::fromUtf8(c.box));
        EXPECT_EQ(boxes.Requests().back().icon, ui::MessageIcon::Information);
        EXPECT_EQ(boxes.Requests().back().caption, QStringLiteral("系统提示"));
    } else {
        EXPECT_TRUE(boxes.Requests().empty());
    }
    if (c.reportEnd) {
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("等式不成立：")));
        EXPECT_TRUE(reports[0].endsWith(QString::fromUtf8(c.reportEnd))) << reports[0].toStdString();
    } else {
        EXPECT_TRUE(reports.isEmpty());
    }
    EXPECT_EQ(CurrentCode(*form), c.gridCode);
    EXPECT_EQ(form->Panel_Tit->text(), FieldText(form->MMMain_.get(), "ParamName"));
    formtest::Close(form, FrmReptDataParam);
}

INSTANTIATE_TEST_SUITE_P(Table, ParamFormCheckTest, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCheckCase> &param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(ParamFormTest, ClosingWithAFailingRuleShowsTheReportAndStillCloses)
{
    SetValue(13, QStringLiteral("1"));
    auto form = formtest::Open(FrmReptDataParam);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("[年末从业人员] = [生产人员] + [工程技术人员] + [管理及其他人员]")));
    formtest::Close(form, FrmReptDataParam);
}

TEST_F(ParamFormTest, DeleteClearsThisYearsValueOnly)
{
    const QString last = Stored("LastParamValue", 13);
    auto form = formtest::Open(FrmReptDataParam);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 13));
    boxes.Answer(ui::IDNO);
    Press(form->OP_Del);
    EXPECT_FALSE(Stored("ParamValue", 13).isEmpty());
    boxes.Answer(ui::IDYES);
    Press(form->OP_Del);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ParamValue FROM Rept_Params_Data WHERE ParamCode=13")), QVariant());
    EXPECT_EQ(Stored("LastParamValue", 13), last);
    EXPECT_EQ(CurrentCode(*form), 13);
    EXPECT_EQ(form->DBNumberEditEh1->Tag, 0);
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("确定要删除选择的记录？"));
    // Outside that clearing post the value is required again.
    Press(form->OP_Mdf);
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    EXPECT_EQ(boxes.Requests().size(), 2u);
    formtest::Close(form, FrmReptDataParam);
}

TEST_F(ParamFormTest, ASavedValueIsReadBackAfterReopening)
{
    auto form = formtest::Open(FrmReptDataParam);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 9));
    Press(form->OP_Mdf);
    Type(form->DBNumberEditEh1, QStringLiteral("1234.567"));
    Type(form->DBNumberEditEh2, QStringLiteral("1000.5"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_EQ(CurrentCode(*form), 9);
    formtest::Close(form, FrmReptDataParam);
    EXPECT_EQ(Stored("ParamValue", 9), QStringLiteral("1234.567"));
    auto again = formtest::Open(FrmReptDataParam);
    ASSERT_TRUE(again->MMMain_->Locate(QStringLiteral("ParamCode"), 9));
    EXPECT_EQ(again->DBNumberEditEh1->text(), QStringLiteral("1,234.567"));
    EXPECT_EQ(FieldText(again->MMMain_.get(), "LastParamValue"), QStringLiteral("1000.5"));
    formtest::Close(again, FrmReptDataParam);
}

TEST_F(ParamFormTest, AParameterWithoutADataRowCannotBeSavedIntoNothing)
{
    Exec(QStringLiteral("DELETE FROM Rept_Params_Data WHERE ParamCode=60"));
    auto form = formtest::Open(FrmReptDataParam);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 60));
    EXPECT_TRUE(FieldText(form->MMMain_.get(), "ParamValue").isEmpty());
    Press(form->OP_Mdf);
    Type(form->DBNumberEditEh1, QStringLiteral("5"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit); // the member's input is still there to keep or drop
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_FALSE(boxes.Requests()[0].text.isEmpty());
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Params_Data WHERE ParamCode=60")), QStringLiteral("0"));
    formtest::Close(form, FrmReptDataParam);
}

TEST_F(ParamFormTest, SavingMovesToTheNextEmptyParameterAndWraps)
{
    SetValue(14, QStringLiteral("NULL"));
    SetValue(16, QStringLiteral("NULL"));
    auto form = formtest::Open(FrmReptDataParam);
    form->CheckBox1->setChecked(true);
    // The save arms the form's timer; it is fired here rather than waited for, and what it queued is run.
    auto saveAndWait = [&](const QString &value) {
        Type(form->DBNumberEditEh1, value);
        Press(form->OP_Save);
        EXPECT_EQ(form->MMMain_->State(), dsBrowse);
        EXPECT_TRUE(form->MdfNextTimer->Enabled());
        form->MdfNextTimer->OnTimer(*form->MdfNextTimer);
        EXPECT_FALSE(form->MdfNextTimer->Enabled());
        QCoreApplication::processEvents();
        return form->MMMain_->State() == dsEdit;
    };
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 15));
    Press(form->OP_Mdf);
    ASSERT_TRUE(saveAndWait(QStringLiteral("50")));
    EXPECT_EQ(CurrentCode(*form), 16); // the next one down without a value
    EXPECT_TRUE(form->DBNumberEditEh1->hasFocus());
    ASSERT_TRUE(saveAndWait(QStringLiteral("7")));
    EXPECT_EQ(CurrentCode(*form), 14); // none further down: from the top again
    EXPECT_FALSE(saveAndWait(QStringLiteral("3")));
    EXPECT_EQ(CurrentCode(*form), 14); // every parameter has a value: the cursor stays
    formtest::Close(form, FrmReptDataParam);
    EXPECT_TRUE(boxes.Requests().empty());
}

// A handler of the form's data source that raises while the search for the next empty parameter gives the
// controls back reaches the caller, with the controls enabled again. The search runs in a child process, so
// that a search that ended the program only fails this test.
TEST_F(ParamFormTest, ARaisingDataChangeHandlerDuringTheNextEmptySearchReachesTheCaller)
{
    SetValue(16, QStringLiteral("NULL"));
    auto form = formtest::Open(FrmReptDataParam);
    form->DSMain_->OnDataChange = [](TDataSource *, TField *) {
        throw text::UserError(QStringLiteral("控件刷新失败"));
    };
    EXPECT_EXIT(
        {
            try {
                form->MdfNextTimer->OnTimer(*form->MdfNextTimer);
            } catch (const std::exception &) {
                std::_Exit(form->MMMain_->ControlsDisabled() ? 2 : 0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    form->DSMain_->OnDataChange = nullptr;
    formtest::Close(form, FrmReptDataParam);
}

} // namespace

// The largest figure of the edit's range is one the package's 8-byte reals cannot hold: it is refused
// with the real limit and never written, so the grid still shows every parameter at the next opening.
// A figure the package already holds beyond the range shows in its row and can be corrected.
TEST_F(ParamFormTest, AFigureThePackageCannotHoldIsRefusedAndOneBeyondTheRangeShows)
{
    Exec(QStringLiteral("UPDATE Rept_Params_Data SET LastParamValue=1e16 WHERE ParamCode=9"));
    auto form = formtest::Open(FrmReptDataParam);
    const int rows = form->MMMain_->RecordCount();
    EXPECT_EQ(rows, Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Params")).toInt());
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 9));
    EXPECT_EQ(FieldText(form->MMMain_.get(), "LastParamValue"), QStringLiteral("10000000000000000"));

    const QString before = Stored("ParamValue", 9);
    Press(form->OP_Mdf);
    Type(form->DBNumberEditEh1, QStringLiteral("999999999999999.999"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QStringLiteral("保存后会变成1000000000000000")))
        << boxes.Requests()[0].text.toStdString();
    EXPECT_EQ(Stored("ParamValue", 9), before);

    // Corrected: both figures typed anew are stored.
    Type(form->DBNumberEditEh1, QStringLiteral("999999999999.999"));
    Type(form->DBNumberEditEh2, QStringLiteral("12.5"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    formtest::Close(form, FrmReptDataParam);
    EXPECT_EQ(Stored("ParamValue", 9), QStringLiteral("999999999999.999"));
    EXPECT_EQ(Stored("LastParamValue", 9), QStringLiteral("12.5"));
    auto again = formtest::Open(FrmReptDataParam);
    EXPECT_EQ(again->MMMain_->RecordCount(), rows);
    formtest::Close(again, FrmReptDataParam);
}

// The package deleted while the form is open and a file copied to its place: the very package is
// reopened and the value typed meanwhile saved there; another package stays refused with advice that
// says what works, the value still in the edit and nothing written to that file.
TEST_F(ParamFormTest, APackageDeletedAndPutBackTakesTheSaveAnotherIsRefusedUntouched)
{
    const QString copy = dir.filePath(QStringLiteral("copy.DB3"));
    const QString other = dir.filePath(QStringLiteral("other.DB3"));
    WriteDemoPackage(other);
    ASSERT_TRUE(QFile::copy(path, copy));
    auto form = formtest::Open(FrmReptDataParam);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 9));

    // Another package at its place.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(other, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    Press(form->OP_Mdf);
    Type(form->DBNumberEditEh1, QStringLiteral("4321.5"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QStringLiteral("请关闭程序后重新启动")))
        << boxes.Requests()[0].text.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // The package itself copied back: the same save goes through with the value kept.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(copy, path));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_EQ(boxes.Requests().size(), 1u);
    formtest::Close(form, FrmReptDataParam);
    EXPECT_EQ(Stored("ParamValue", 9), QStringLiteral("4321.5"));
}
