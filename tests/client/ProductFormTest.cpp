// The products form on a member's package: the inventory computed on every save and the sign
// checks, clearing a row, heading rows, the footer sums, a product without a data row.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/FormLayout.h"
#include "client/UReptDataProduct.h"
#include "grid/DBGridEh.h"
#include "platform/ui/TDBNumberEditEh.h"

#include <array>
#include <ostream>

using formtest::FieldText;
using formtest::Press;
using formtest::Type;

namespace {

// Code 111 is also the three-level product whose path the title test expects.
constexpr int kProduct = 111; // a product every demo member reports

// Helpers that read the package behind the form and reach the form's grid columns and number
// edits.
class ProductFormTest : public MemberPackageTest
{
protected:
    // The tests compare the result with an empty QVariant to mean a column holding no value.
    QVariant Stored(const char *column, int code = kProduct)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM Rept_Product_Data WHERE ProductCode=%2")
                          .arg(QString::fromLatin1(column))
                          .arg(code));
    }
    // Finds a grid column by its field name; the footer helpers use its Index to read the footer
    // cell.
    static TColumnEh *Column(TFrmReptDataProduct &form, const char *field)
    {
        return form.DBGrid_Product_Data->Columns().FindColumnByName(QString::fromLatin1(field));
    }
    // Index i here takes figure i of a SaveCase. Edits 7 and 8 are left out; edit 7 is the
    // disabled one checked in the window test.
    static std::array<TDBNumberEditEh *, 8> Inputs(TFrmReptDataProduct &form)
    {
        // The order of Rept_Product_Data: last inventory, production, sales, export, count then value.
        return {form.DBNumberEditEh1, form.DBNumberEditEh2, form.DBNumberEditEh3, form.DBNumberEditEh4,
                form.DBNumberEditEh5, form.DBNumberEditEh6, form.DBNumberEditEh9, form.DBNumberEditEh10};
    }
};

// Covers the caption, size, frozen column, shortcuts, edit labels, and how ordinary and heading
// rows differ.
TEST_F(ProductFormTest, WindowTreeAndHeadings)
{
    auto form = formtest::Open(FrmReptDataProduct);
    EXPECT_EQ(form->Caption(), QStringLiteral("产品产销存数据--%1--%2").arg(DM->FDB3CustName, DM->FDB3ReptName));
    EXPECT_EQ(form->ClientWidth(), 1200);
    EXPECT_EQ(form->DBGrid_Product_Data->FrozenCols(), 1);
    EXPECT_EQ(form->OP_Del->ShortCut(), ui::ShortCut(QStringLiteral("Ctrl+Del")));
    EXPECT_TRUE(form->OP_CLS->ShortCut().isEmpty());
    EXPECT_FALSE(form->DBNumberEditEh7->isEnabled());
    QStringList labels;
    for (QLabel *label : form->Panel_Edit->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("本年生产.数量.台/套")));

    // A three-level product: its path in the title, its heading ancestors bold maroon and read-only.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    EXPECT_EQ(form->Panel_Tit->text(), QStringLiteral("弧焊机\\交流弧焊机\\交流手工弧焊机"));
    EXPECT_FALSE(form->MMMain_->ReadOnly());
    EXPECT_TRUE(form->OP_Mdf->Enabled());
    // Code 11 is a heading ancestor of product 111: the data set turns read-only there and Modify
    // is disabled.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), 11));
    EXPECT_TRUE(form->MMMain_->ReadOnly());
    EXPECT_FALSE(form->OP_Mdf->Enabled());
    EXPECT_EQ(form->Panel_Tit->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The grid's current row is the heading just located; column 0 of that row must be painted
    // bold maroon.
    const int row = form->DBGrid_Product_Data->Row();
    const TColCellParamsEh heading = form->DBGrid_Product_Data->CellParams(row, 0);
    EXPECT_TRUE(heading.Font.bold());
    EXPECT_EQ(heading.TextColor, formlayout::Maroon());
    formtest::Close(form, FrmReptDataProduct);
}

// A refusal of nullptr means the save must succeed; "" means it is refused with no box at all. An
// inventory figure of "" expects a null column, since a null QVariant converts to an empty string.
struct SaveCase
{
    const char *label;
    std::array<const char *, 8> figures; // typed; "" leaves the edit empty
    const char *refusal;                 // the message of a refused save ("" silent), or nullptr
    const char *focused;                 // the edit that gets the focus on a refusal, or nullptr
    const char *inventoryCount;          // stored after a save; "" for empty
    const char *inventoryValue;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.label;
}

// The inventory is last year's figure + production - sales - export. "Exactly 0": count 10 + 5 - 8
// - 7 = 0 and value 100 + 50 - 80 - 70 = 0, both stored empty. "Negative count": 10 + 5 - 8 - 8 =
// -1 is refused. "Negative value": 10 + 0 - 20 - 0 = -10 is stored. "Beyond range":
// 999999999999999 + 999999999999999 has 16 integer digits. "Empty last-year": count 0 + 3 = 3,
// value 0, which is stored empty.
const SaveCase kSaveCases[] = {
    {"an inventory beyond the figures' range is refused by name",
     {"999999999999999", "0", "999999999999999", "0", "0", "0", "0", "0"},
     "[本年库存|数量|台/套]超出范围（最多15位整数和3位小数）！",
     nullptr,
     nullptr,
     nullptr},
    {"a closing count of exactly 0 is stored empty",
     {"10", "100", "5", "50", "8", "80", "7", "70"},
     nullptr,
     nullptr,
     "",
     ""},
    {"this year's figures are required",
     {"1", "1", "", "0", "0", "0", "0", "0"},
     "",
     "DBNumberEditEh3",
     nullptr,
     nullptr},
    {"a negative closing count is refused",
     {"10", "100", "5", "50", "8", "80", "8", "70"},
     "[本年库存|数量|台/套]不允许小于0！",
     nullptr,
     nullptr,
     nullptr},
    {"a negative closing value is stored", {"1", "10", "0", "0", "1", "20", "0", "0"}, nullptr, nullptr, "", "-10"},
    {"negative sales are refused at their edit",
     {"10", "100", "5", "50", "-1", "80", "7", "70"},
     "[本年内销|数量|台/套]不允许小于0！",
     "DBNumberEditEh5",
     nullptr,
     nullptr},
    {"a negative production value is refused at its edit",
     {"10", "100", "5", "-50", "1", "80", "0", "0"},
     "[本年生产|价值|万元]不允许小于0！",
     "DBNumberEditEh4",
     nullptr,
     nullptr},
    {"a negative last-year value is accepted", {"5", "-5", "0", "0", "0", "0", "0", "0"}, nullptr, nullptr, "5", "-5"},
    {"empty last-year figures count as 0", {"", "", "3", "0", "0", "0", "0", "0"}, nullptr, nullptr, "3", ""},
};

// Types every figure of this year (required by the form) as 0, then the given ones.
void FillThisYear(TFrmReptDataProduct &form, TDBNumberEditEh *edit, const QString &value)
{
    // Every this-year edit must hold a value or the save stops at the first empty one, so all six
    // get 0 before the one under test is set.
    for (TDBNumberEditEh *e : {form.DBNumberEditEh3, form.DBNumberEditEh4, form.DBNumberEditEh5, form.DBNumberEditEh6,
                               form.DBNumberEditEh9, form.DBNumberEditEh10})
        Type(e, QStringLiteral("0"));
    Type(edit, value);
}

class ProductSaveTest : public ProductFormTest, public ::testing::WithParamInterface<SaveCase>
{
};

// The count read before opening lets a refused save prove it wrote nothing.
TEST_P(ProductSaveTest, InventoryAndSignChecks)
{
    const SaveCase &c = GetParam();
    const QVariant before = Stored("InventoryCount");
    auto form = formtest::Open(FrmReptDataProduct);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    Press(form->OP_Mdf);
    ASSERT_EQ(form->MMMain_->State(), dsEdit);
    const auto inputs = Inputs(*form);
    for (size_t i = 0; i < inputs.size(); ++i)
        Type(inputs[i], QString::fromLatin1(c.figures[i]));
    Press(form->OP_Save);
    if (c.refusal) {
        EXPECT_EQ(form->MMMain_->State(), dsEdit);
        // An empty refusal text stands for a required edit left empty: no box appears and the
        // focus moves to the edit.
        if (*c.refusal) {
            ASSERT_EQ(boxes.Requests().size(), 1u);
            EXPECT_EQ(boxes.Requests()[0].text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Information);
        } else {
            EXPECT_TRUE(boxes.Requests().empty()); // a required field: only the focus moves
        }
        if (c.focused) {
            QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.focused));
        }
        EXPECT_EQ(Stored("InventoryCount"), before);
    } else {
        EXPECT_EQ(form->MMMain_->State(), dsBrowse);
        // On failure the texts of any unexpected boxes are printed.
        EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
        EXPECT_EQ(Stored("InventoryCount").toString(), QString::fromLatin1(c.inventoryCount));
        EXPECT_EQ(Stored("InventoryValue").toString(), QString::fromLatin1(c.inventoryValue));
        // The reload found the row again and shows what was stored.
        EXPECT_EQ(form->MMMain_->FieldByName(QStringLiteral("ProductCode"))->AsInteger(), kProduct);
        EXPECT_EQ(FieldText(form->MMMain_.get(), "InventoryValue"), QString::fromLatin1(c.inventoryValue));
    }
    formtest::Close(form, FrmReptDataProduct);
}

INSTANTIATE_TEST_SUITE_P(Table, ProductSaveTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase> &param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(ProductFormTest, DeleteClearsTheRowsFigures)
{
    // In the first case both last-year figures are 0 and end up empty after the clear. In the
    // second, a count of 3 with a value of 0 keeps both, the 0 included.
    struct Case
    {
        const char *lastCount;
        const char *lastValue;
        QVariant keptCount;
        QVariant keptValue;
    } cases[] = {{"0", "0", QVariant(), QVariant()}, {"3", "0", QStringLiteral("3"), QStringLiteral("0")}};
    for (const Case &c : cases) {
        // Every figure of the row is filled, so the test can show that each this-year figure is
        // emptied.
        Exec(QStringLiteral("UPDATE Rept_Product_Data SET LastInventoryCount=%1, LastInventoryValue=%2, "
                            "ProductionCount=4, ProductionValue=40, SalesCount=1, SalesValue=10, ExportCount=1, "
                            "ExportValue=10, InventoryCount=2, InventoryValue=20 WHERE ProductCode=%3")
                 .arg(QString::fromLatin1(c.lastCount), QString::fromLatin1(c.lastValue))
                 .arg(kProduct));
        auto form = formtest::Open(FrmReptDataProduct);
        ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
        // Yes is queued before the press, because the clear asks for confirmation first.
        boxes.Answer(ui::IDYES);
        Press(form->OP_Del);
        EXPECT_EQ(form->MMMain_->State(), dsBrowse);
        for (const char *figure : {"ProductionCount", "ProductionValue", "SalesCount", "SalesValue", "ExportCount",
                                   "ExportValue", "InventoryCount", "InventoryValue"})
            EXPECT_EQ(Stored(figure), QVariant()) << figure;
        EXPECT_EQ(Stored("LastInventoryCount").toString(), c.keptCount.toString());
        // toString cannot tell a null from an empty string, so isValid checks separately that the
        // count is null only when expected.
        EXPECT_EQ(Stored("LastInventoryCount").isValid(), c.keptCount.isValid());
        EXPECT_EQ(Stored("LastInventoryValue").toString(), c.keptValue.toString());
        formtest::Close(form, FrmReptDataProduct);
    }
    // Each of the two clears asked exactly once, with the same confirmation text.
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("确定要删除选择的记录？"));
}

TEST_F(ProductFormTest, AHeadingCannotBeClearedAndLeavesTheChecksOn)
{
    auto form = formtest::Open(FrmReptDataProduct);
    // Code 1 is a heading row, and its Delete action is disabled.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), 1));
    EXPECT_FALSE(form->OP_Del->Enabled());
    Press(form->OP_Del); // a confirmation, were one asked, would get its default answer Yes
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_TRUE(boxes.Requests().empty());
    // Next, an ordinary row: a negative figure is still refused.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    Press(form->OP_Mdf);
    // After visiting a heading, production count -2 on an ordinary row must still be refused, so
    // the sign checks stayed on.
    FillThisYear(*form, form->DBNumberEditEh3, QStringLiteral("-2"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    ASSERT_EQ(boxes.Requests().size(), 1u) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("[本年生产|数量|台/套]不允许小于0！"));
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(ProductFormTest, FooterSumsOverAllRows)
{
    // All rows are cleared so the footer sums come only from 111 and 112: production count 1234.5
    // + 1000 = 2234.5, sales value 0.001 + 2000 = 2000.001.
    Exec(QStringLiteral("UPDATE Rept_Product_Data SET LastInventoryCount=NULL, LastInventoryValue=NULL, "
                        "ProductionCount=NULL, ProductionValue=NULL, SalesCount=NULL, SalesValue=NULL, "
                        "ExportCount=NULL, ExportValue=NULL, InventoryCount=NULL, InventoryValue=NULL"));
    Exec(QStringLiteral("UPDATE Rept_Product_Data SET ProductionCount=1234.5, SalesValue=0.001 WHERE ProductCode=111"));
    Exec(QStringLiteral("UPDATE Rept_Product_Data SET ProductionCount=1000, SalesValue=2000 WHERE ProductCode=112"));
    auto form = formtest::Open(FrmReptDataProduct);
    TDBGridEh *grid = form->DBGrid_Product_Data;
    auto footer = [&](const char *field) { return grid->FooterText(Column(*form, field)->Index()); };
    EXPECT_EQ(footer("ProductName"), QStringLiteral("合计："));
    EXPECT_EQ(footer("ProductionCount"), QStringLiteral("2,234.5"));
    EXPECT_EQ(footer("SalesValue"), QStringLiteral("2,000.001"));
    // A save changes the sums.
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), 112));
    Press(form->OP_Mdf);
    // FillThisYear zeroes sales value too, so it is typed back as 2000; production count 1 gives a
    // sum of 1234.5 + 1 = 1235.5.
    FillThisYear(*form, form->DBNumberEditEh3, QStringLiteral("1"));
    Type(form->DBNumberEditEh6, QStringLiteral("2000"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsBrowse);
    EXPECT_EQ(Stored("ProductionCount", 112).toString(), QStringLiteral("1"));
    EXPECT_EQ(footer("ProductionCount"), QStringLiteral("1,235.5"));
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(ProductFormTest, AFifteenDigitFigureRaisesNothingAndTheFootersStay)
{
    // Every row gets a figure so both footers have sums to show before typing starts.
    Exec(QStringLiteral("UPDATE Rept_Product_Data SET ProductionCount=5, ProductionValue=7"));
    auto form = formtest::Open(FrmReptDataProduct);
    TDBGridEh *grid = form->DBGrid_Product_Data;
    // The grid is given a real size so that grab() paints its columns and footers.
    grid->resize(1200, 500);
    auto footer = [&](const char *field) { return grid->FooterText(Column(*form, field)->Index()); };
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    Press(form->OP_Mdf);
    // Digit by digit, the grid painting after each, as on the screen.
    form->DBNumberEditEh3->setFocus();
    form->DBNumberEditEh3->selectAll();
    // Each keystroke is followed by a repaint, so a footer sum taken mid-typing must raise no box
    // and leave the footers filled.
    for (QChar digit : QStringLiteral("999999999999999")) {
        QTest::keyClick(form->DBNumberEditEh3, char(digit.unicode()));
        grid->grab();
    }
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_FALSE(footer("ProductionCount").isEmpty());
    EXPECT_FALSE(footer("ProductionValue").isEmpty());
    FillThisYear(*form, form->DBNumberEditEh3, QStringLiteral("999999999999999"));
    // The inventory is in range although last year's stock and the production together are not.
    Type(form->DBNumberEditEh1, QStringLiteral("32"));
    Type(form->DBNumberEditEh5, QStringLiteral("1587"));
    Press(form->OP_Save);
    EXPECT_EQ(Stored("ProductionCount").toString(), QStringLiteral("999999999999999"));
    EXPECT_EQ(Stored("InventoryCount").toString(), QStringLiteral("999999999998444"));
    // A sum beyond the figures' own range still shows, as a number.
    const double sum = Scalar(QStringLiteral("SELECT SUM(ProductionCount) FROM Rept_Product_Data")).toDouble();
    EXPECT_NEAR(QString(footer("ProductionCount")).remove(u',').toDouble(), sum, 1.0)
        << footer("ProductionCount").toStdString();
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(ProductFormTest, AProductWithoutADataRowCannotBeSavedIntoNothing)
{
    // Any product that is not read-only and has no row in Rept_Product_Data; the test needs the
    // demo package to hold one.
    const QVariant code = Scalar(QStringLiteral("SELECT ProductCode FROM Rept_Product WHERE NOT IsReadOnly AND "
                                                "ProductCode NOT IN (SELECT ProductCode FROM Rept_Product_Data)"));
    ASSERT_TRUE(code.isValid());
    auto form = formtest::Open(FrmReptDataProduct);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), code.toInt()));
    Press(form->OP_Mdf);
    FillThisYear(*form, form->DBNumberEditEh3, QStringLiteral("6"));
    // The save is refused with an error box, the row is still in edit, and no data row is inserted
    // for the product.
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM Rept_Product_Data WHERE ProductCode=%1").arg(code.toInt())),
              QStringLiteral("0"));
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(ProductFormTest, DataCheckPassesWhenTheTableCanBeChecked)
{
    auto form = formtest::Open(FrmReptDataProduct);
    // On the unchanged demo package the check shows a single pass box.
    Press(form->SF_Data_Check);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("检查数据通过！"));
    formtest::Close(form, FrmReptDataProduct);
}

} // namespace

// The products form the same way: the largest figure of the range is refused and never written, and
// a package holding a figure beyond the range opens with every row, that figure shown.
TEST_F(ProductFormTest, AFigureThePackageCannotHoldIsRefusedAndOneBeyondTheRangeShows)
{
    // 1e16 is beyond the 15-digit range, yet the form still opens with every row and shows it in
    // full.
    Exec(QStringLiteral("UPDATE Rept_Product_Data SET LastInventoryValue=1e16 WHERE ProductCode=%1").arg(kProduct));
    auto form = formtest::Open(FrmReptDataProduct);
    const int rows = form->MMMain_->RecordCount();
    EXPECT_GT(rows, 1);
    ASSERT_TRUE(form->MMMain_->Locate(QStringLiteral("ProductCode"), kProduct));
    EXPECT_EQ(FieldText(form->MMMain_.get(), "LastInventoryValue"), QStringLiteral("10000000000000000"));

    const QVariant before = Stored("ProductionValue");
    Press(form->OP_Mdf);
    Type(form->DBNumberEditEh2, QStringLiteral("1"));
    // 999999999999999.999 has more significant digits than a double holds; its nearest double is
    // 1e15, which the refusal text names.
    Type(form->DBNumberEditEh4, QStringLiteral("999999999999999.999"));
    Press(form->OP_Save);
    EXPECT_EQ(form->MMMain_->State(), dsEdit);
    ASSERT_FALSE(boxes.Requests().empty());
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("保存后会变成1000000000000000")))
        << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Stored("ProductionValue"), before);
    // Undo drops the edit, so the form closes without a pending change; the reopening must then
    // list the same rows.
    Press(form->OP_Undo);
    formtest::Close(form, FrmReptDataProduct);
    auto again = formtest::Open(FrmReptDataProduct);
    EXPECT_EQ(again->MMMain_->RecordCount(), rows);
    formtest::Close(again, FrmReptDataProduct);
}
