// Figures at the edge of what the package holds. It keeps them as 8-byte reals, exact to 15
// significant digits: a figure that would come back changed is refused before anything is written, and
// a figure the package already holds beyond the decimals' range opens, shows and can be corrected.

#include "PackageTablesFixture.h"

#include "platform/data/Decimal.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"

namespace {

class FigureLimit : public PackageTablesFixture
{
protected:
    void SetUp() override
    {
        PackageTablesFixture::SetUp();
        conn.ExecSQL(QStringLiteral("UPDATE Rept_Product_Data SET SalesValue=1e16 WHERE ProductCode=5"));
        query.SetConnection(&conn);
        query.SQL().Assign({"SELECT ProductCode, LastInventoryCount, ProductionCount, SalesValue",
                            "FROM Rept_Product_Data ORDER BY ProductCode"});
        query.UpdateOptions().UpdateTableName = QStringLiteral("Rept_Product_Data");
        driver.SetProviderDataSet(&query);
        driver.SetKeyFields(QStringLiteral("ProductCode"));
        table.SetDataDriver(&driver);
        table.Open();
    }

    TField *F(const char *name) { return table.FieldByName(QString::fromLatin1(name)); }
    QString Stored(const char *column, int product)
    {
        return Scalar(QStringLiteral("SELECT printf('%.17g', %1) FROM Rept_Product_Data WHERE ProductCode=%2")
                          .arg(QString::fromLatin1(column))
                          .arg(product));
    }

    TADQuery query{QStringLiteral("ADQuery1")};
    TDataSetDriverEh driver{QStringLiteral("DataSetDriverEh1")};
    TMemTableEh table{QStringLiteral("MMMain_")};
};

data::Decimal Typed(const char *text)
{
    return *data::Decimal::Parse(QString::fromLatin1(text));
}

} // namespace

// Held exactly or refused with the limit named; the refused figure leaves the package as it was and
// the record in edit for the member to correct.
TEST_F(FigureLimit, AFigureThePackageWouldChangeIsRefusedAndOneItHoldsIsStoredExactly)
{
    struct Case
    {
        const char *typed;
        bool stored;
    } cases[] = {
        {"999999999999999.999", false}, {"123456789012345.678", false}, {"9007199254740.993", false},
        {"-999999999999.999", true},    {"999999999999999", true},      {"123456789012.345", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(table.Locate(QStringLiteral("ProductCode"), 3));
        const QString before = Stored("ProductionCount", 3);
        table.Edit();
        F("ProductionCount")->SetValue(data::DecimalVariant(Typed(c.typed)));
        const QString error = ErrorOf([&] { table.Post(); });
        if (c.stored) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(data::Decimal::FromDouble(Stored("ProductionCount", 3).toDouble()), Typed(c.typed));
            EXPECT_EQ(F("ProductionCount")->AsDecimal(), Typed(c.typed));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("保存后会变成"))) << error.toStdString();
            EXPECT_EQ(table.State(), dsEdit);
            EXPECT_EQ(Stored("ProductionCount", 3), before);
            table.Cancel();
        }
    }
}

// A figure beyond the range in the package: every row opens, the figure shows as it is, the rest of
// the record saves without touching it, and typing a figure in its place corrects it. A plain real
// beyond the range put into the field is refused.
TEST_F(FigureLimit, AFigureBeyondTheRangeInThePackageShowsAndCanBeCorrected)
{
    EXPECT_EQ(table.RecordCount(), 3);
    ASSERT_TRUE(table.Locate(QStringLiteral("ProductCode"), 5));
    EXPECT_EQ(F("SalesValue")->AsString(), QStringLiteral("10000000000000000"));
    EXPECT_TRUE(ErrorOf([&] { F("SalesValue")->AsDecimal(); }).contains(QStringLiteral("超出范围")));

    table.Edit();
    F("ProductionCount")->SetValue(data::DecimalVariant(Typed("7")));
    EXPECT_EQ(ErrorOf([&] { table.Post(); }), QString());
    EXPECT_EQ(Stored("ProductionCount", 5), QStringLiteral("7"));
    EXPECT_EQ(Stored("SalesValue", 5), QStringLiteral("10000000000000000"));

    table.Edit();
    F("SalesValue")->SetValue(2e16);
    EXPECT_TRUE(ErrorOf([&] { table.Post(); }).contains(QStringLiteral("超出范围")));
    EXPECT_EQ(Stored("SalesValue", 5), QStringLiteral("10000000000000000"));
    table.Cancel();

    table.Edit();
    F("SalesValue")->SetValue(data::DecimalVariant(Typed("3.5")));
    EXPECT_EQ(ErrorOf([&] { table.Post(); }), QString());
    EXPECT_EQ(Stored("SalesValue", 5), QStringLiteral("3.5"));
    EXPECT_EQ(F("SalesValue")->AsDecimal(), Typed("3.5"));
}
