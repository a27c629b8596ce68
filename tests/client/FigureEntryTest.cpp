// Figures typed and pasted into the products form, a whole-number quantity and a value of three
// decimals: each is stored exactly as the member wrote it or refused by a message naming the rule,
// never stored as another figure. Text another program put where a figure belongs shows as it
// stands and stays when the member saves the record without touching it.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/UReptDataParam.h"
#include "client/UReptDataProduct.h"
#include "grid/DBGridEh.h"
#include "platform/ui/TDBNumberEditEh.h"
#include "platform/ui/TypedFigure.h"

#include <QApplication>
#include <QClipboard>

using formtest::Press;
using formtest::Type;

namespace {

constexpr int kProduct = 111; // a product every demo member reports

enum class Kind { Whole, ThreeDecimals };
enum class Way { Typed, Pasted };

struct FigureCase
{
    Kind kind;
    Way way;
    const char *text;
    const char *stored;  // the figure in the package; nullptr when refused
    const char *refusal; // a piece of the refusal's message
};

const FigureCase kFigureCases[] = {
    // Quantities (台/套): whole numbers only.
    {Kind::Whole, Way::Typed, "25", "25", nullptr},
    {Kind::Whole, Way::Typed, "2.5", nullptr, "只能填写整数，“2.5”有小数"},
    {Kind::Whole, Way::Typed, "10.4", nullptr, "只能填写整数"},
    {Kind::Whole, Way::Typed, "3.999", nullptr, "只能填写整数"},
    {Kind::Whole, Way::Pasted, "12.5", nullptr, "只能填写整数"},
    {Kind::Whole, Way::Typed, "10.0", "10", nullptr},
    {Kind::Whole, Way::Typed, "1,234", "1234", nullptr},
    {Kind::Whole, Way::Pasted, "１２，３４５", "12345", nullptr},
    {Kind::Whole, Way::Typed, "1,5", nullptr, "“1,5”中的分隔符用错了：逗号（或空格）只能用作千位分隔符"},
    {Kind::Whole, Way::Pasted, "1,2,3", nullptr, "分隔符用错了"},
    {Kind::Whole, Way::Typed, "1 5", nullptr, "分隔符用错了"},
    {Kind::Whole, Way::Typed, "-3", nullptr, "不允许小于0"},
    // Values (万元): at most three decimals.
    {Kind::ThreeDecimals, Way::Typed, "1.234", "1.234", nullptr},
    {Kind::ThreeDecimals, Way::Pasted, "12.5", "12.5", nullptr},
    {Kind::ThreeDecimals, Way::Typed, "0.0005", nullptr, "小数最多3位，“0.0005”有4位小数"},
    {Kind::ThreeDecimals, Way::Typed, "1.2345", nullptr, "小数最多3位"},
    {Kind::ThreeDecimals, Way::Pasted, "1.2345", nullptr, "小数最多3位"},
    {Kind::ThreeDecimals, Way::Typed, "-0.0004", nullptr, "小数最多3位"},
    {Kind::ThreeDecimals, Way::Typed, "-0.001", nullptr, "不允许小于0"},
    {Kind::ThreeDecimals, Way::Typed, "1.2340", "1.234", nullptr},
    {Kind::ThreeDecimals, Way::Typed, "1,234,567.125", "1234567.125", nullptr},
    {Kind::ThreeDecimals, Way::Typed, "1,5", nullptr, "分隔符用错了"},
    {Kind::ThreeDecimals, Way::Pasted, "1,2,3", nullptr, "分隔符用错了"},
    {Kind::ThreeDecimals, Way::Typed, "1.5,0", nullptr, "分隔符用错了"},
    {Kind::ThreeDecimals, Way::Typed, "1.2.3", nullptr, "“1.2.3”不是有效的数值"},
    {Kind::ThreeDecimals, Way::Typed, "123456789012345.6", "123456789012345.6", nullptr},
    {Kind::ThreeDecimals, Way::Typed, "12345678901234.567", nullptr, "位数太多，保存后会变成12345678901234.5"},
    {Kind::ThreeDecimals, Way::Pasted, "9007199254740.993", nullptr, "保存后会变成9007199254740.992"},
    {Kind::ThreeDecimals, Way::Typed, "1000000000000000", nullptr, "超出范围"},
};

class FigureEntryTest : public MemberPackageTest
{
protected:
    QString Stored(const char *column)
    {
        return Text(QStringLiteral("SELECT %1 FROM Rept_Product_Data WHERE ProductCode=%2")
                        .arg(QString::fromLatin1(column))
                        .arg(kProduct));
    }
    static void Paste(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // Every figure of this year the form requires, given one figure.
    static void FillThisYear(TFrmReptDataProduct &form, const QString &figure)
    {
        for (TDBNumberEditEh *e : {form.DBNumberEditEh3, form.DBNumberEditEh4, form.DBNumberEditEh5,
                                   form.DBNumberEditEh6, form.DBNumberEditEh9, form.DBNumberEditEh10})
            Type(e, figure);
    }
    QString BoxesSince(size_t first) const
    {
        QStringList texts;
        for (size_t i = first; i < boxes.Requests().size(); ++i)
            texts << boxes.Requests()[i].text;
        return texts.join(u'\n');
    }
};

} // namespace

TEST_F(FigureEntryTest, EachFigureIsStoredAsWrittenOrRefusedByItsRule)
{
    auto form = formtest::Open(FrmReptDataProduct);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    for (const FigureCase &c : kFigureCases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const bool whole = c.kind == Kind::Whole;
        const char *column = whole ? "ProductionCount" : "ProductionValue";
        TDBNumberEditEh *edit = whole ? form->DBNumberEditEh3 : form->DBNumberEditEh4;
        Press(form->OP_Mdf);
        ASSERT_EQ(form->MMMain_->State(), dsEdit);
        FillThisYear(*form, QStringLiteral("0"));
        if (c.way == Way::Typed)
            Type(edit, text);
        else
            Paste(edit, text);
        EXPECT_EQ(edit->text(), ui::HalfWidthFigure(text)) << "the edit shows what was written";
        const QString before = Stored(column);
        const size_t seen = boxes.Requests().size();
        Press(form->OP_Save);
        if (c.stored) {
            EXPECT_EQ(form->MMMain_->State(), dsBrowse) << BoxesSince(seen).toStdString();
            EXPECT_EQ(Stored(column), QString::fromLatin1(c.stored));
        } else {
            EXPECT_EQ(form->MMMain_->State(), dsEdit) << "stored as " << Stored(column).toStdString();
            EXPECT_EQ(boxes.Requests().size(), seen + 1);
            EXPECT_TRUE(BoxesSince(seen).contains(QString::fromUtf8(c.refusal))) << BoxesSince(seen).toStdString();
            EXPECT_EQ(Stored(column), before);
        }
        if (form->MMMain_->State() == dsEdit)
            Press(form->OP_Undo);
    }
    formtest::Close(form, FrmReptDataProduct);
}

// A page of digits pasted by mistake: the message quotes its start, not ten thousand digits.
TEST_F(FigureEntryTest, AHugeFigureIsQuotedByItsStart)
{
    auto form = formtest::Open(FrmReptDataProduct);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    Press(form->OP_Mdf);
    FillThisYear(*form, QStringLiteral("0"));
    Paste(form->DBNumberEditEh4, QString(10000, u'9'));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const QString message = boxes.Requests()[0].text;
    EXPECT_LT(message.size(), 200) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("（共10000个字符）"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("超出范围"))) << message.toStdString();
    Press(form->OP_Undo);
    formtest::Close(form, FrmReptDataProduct);
}

// A parameter whose last-year value another program wrote as a remark, or as a real with more places
// than three: the grid and the edit show it, and saving this year's value leaves it in the package as
// it was, also when the member opens the edit without changing it.
TEST_F(FigureEntryTest, AStoredValueTheFiguresCannotHoldShowsAndAnUntouchedSaveKeepsIt)
{
    struct Case
    {
        const char *stored;   // as the other program wrote it
        const char *shown;    // while editing, in the edit
        const char *gridText; // in the grid, where figures show with three places
    } cases[] = {{"'见附件'", "见附件", "见附件"}, {"0.0005", "0.0005", "0.001"}, {"-2.71828", "-2.71828", "-2.718"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const QString shown = QString::fromUtf8(c.shown);
        Exec(QStringLiteral("UPDATE Rept_Params_Data SET LastParamValue=%1 WHERE ParamCode=9")
                 .arg(QString::fromUtf8(c.stored)));
        const QString asStored = QStringLiteral("SELECT quote(LastParamValue) FROM Rept_Params_Data WHERE ParamCode=9");
        const QString before = Text(asStored);
        auto form = formtest::Open(FrmReptDataParam);
        ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ParamCode"), 9));
        TDBGridEh *grid = form->findChild<TDBGridEh *>();
        ASSERT_NE(grid, nullptr);
        const int column = grid->Columns().IndexOf(grid->Columns().FindColumnByName(QStringLiteral("LastParamValue")));
        EXPECT_EQ(grid->CellText(grid->Row(), column), QString::fromUtf8(c.gridText));

        Press(form->OP_Mdf);
        form->DBNumberEditEh2->setFocus();
        EXPECT_EQ(form->DBNumberEditEh2->text(), shown);
        Type(form->DBNumberEditEh1, QStringLiteral("12.5"));
        Press(form->OP_Save);
        EXPECT_EQ(form->MMMain_->State(), dsBrowse) << boxes.Texts().join(u'\n').toStdString();
        EXPECT_EQ(Text(QStringLiteral("SELECT ParamValue FROM Rept_Params_Data WHERE ParamCode=9")),
                  QStringLiteral("12.5"));
        EXPECT_EQ(Text(asStored), before);
        formtest::Close(form, FrmReptDataParam);
    }
}

// On the products form a stored last-year count the inventory is computed from: a remark is named
// with its field instead of counting as 0, and a negative count with more places than three is below
// 0 although it rounds to 0. The save is refused and nothing is written in its place.
TEST_F(FigureEntryTest, AStoredCountTheInventoryNeedsIsCheckedAsStored)
{
    struct Case
    {
        const char *stored;
        const char *refusal;
    } cases[] = {{"'待核实'", "[上年库存|数量|台/套]“待核实”不是有效的数值。"},
                 {"-0.0004", "[上年库存|数量|台/套]不允许小于0！"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Exec(QStringLiteral("UPDATE Rept_Product_Data SET LastInventoryCount=%1 WHERE ProductCode=%2")
                 .arg(QString::fromUtf8(c.stored))
                 .arg(kProduct));
        const QString asStored =
            QStringLiteral("SELECT quote(LastInventoryCount) FROM Rept_Product_Data WHERE ProductCode=%1")
                .arg(kProduct);
        const QString before = Text(asStored);
        const size_t seen = boxes.Requests().size();
        auto form = formtest::Open(FrmReptDataProduct);
        ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
        Press(form->OP_Mdf);
        FillThisYear(*form, QStringLiteral("1"));
        Press(form->OP_Save);
        EXPECT_EQ(form->MMMain_->State(), dsEdit);
        EXPECT_EQ(boxes.Requests().size(), seen + 1);
        EXPECT_TRUE(BoxesSince(seen).contains(QString::fromUtf8(c.refusal))) << BoxesSince(seen).toStdString();
        EXPECT_EQ(Text(asStored), before);
        Press(form->OP_Undo);
        formtest::Close(form, FrmReptDataProduct);
    }
}
