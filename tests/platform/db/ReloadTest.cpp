// The products form's tree over a joined query: decimals stored exactly, and the record found again
// after a reload, by locating its key and through a bookmark.

#include "PackageTablesFixture.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADUpdateSQL.h"

namespace {

// The products query left-joins the data table, so products 1 and 2, which have no data row, read
// as Null figures. Edits are written through the update object, and the memory table shows the
// rows as a tree linked from ProductCode to ProductRoot.
class ProductTree : public PackageTablesFixture
{
protected:
    void SetUp() override
    {
        PackageTablesFixture::SetUp();
        query.SetConnection(&conn);
        query.SQL().Assign({"SELECT  A.ProductName ,", "        A.IsReadOnly,", "        B.ProductionCount ,",
                            "        B.SalesValue ,", "        B.LastInventoryCount ,", "        A.ProductRoot ,",
                            "        A.ProductCode ", "FROM   Rept_Product A",
                            "LEFT JOIN Rept_Product_Data B ON A.ProductCode = B.ProductCode",
                            "Order By  A.ProductRoot,A.ProductCode "});
        // The UPDATE finds its row by the OLD_ key. The SELECT that follows reads the three
        // figures back by the NEW_ key.
        update.ModifySQL().Assign(
            {"UPDATE REPT_PRODUCT_DATA",
             "SET LASTINVENTORYCOUNT = :NEW_LASTINVENTORYCOUNT, PRODUCTIONCOUNT = :NEW_PRODUCTIONCOUNT, ",
             "  SALESVALUE = :NEW_SALESVALUE", "WHERE PRODUCTCODE = :OLD_PRODUCTCODE;",
             "SELECT LASTINVENTORYCOUNT, PRODUCTIONCOUNT, SALESVALUE", "FROM REPT_PRODUCT_DATA",
             "WHERE PRODUCTCODE = :NEW_PRODUCTCODE"});
        query.SetUpdateObject(&update);
        driver.SetProviderDataSet(&query);
        driver.SetKeyFields(QStringLiteral("ProductCode"));
        table.SetDataDriver(&driver);
        // The tree settings are made before Open, so the first load is already built as an
        // expanded tree.
        table.TreeList().Active = true;
        table.TreeList().KeyFieldName = QStringLiteral("ProductCode");
        table.TreeList().RefParentFieldName = QStringLiteral("ProductRoot");
        table.TreeList().DefaultNodeExpanded = true;
        table.Open();
    }

    QString Name() { return table.FieldByName(QStringLiteral("ProductName"))->AsString(); }

    TADQuery query;
    TADUpdateSQL update;
    TDataSetDriverEh driver;
    TMemTableEh table{QStringLiteral("MMMain_")};
};

} // namespace

// The number of dashes is one less than the node level, so root products show none.
TEST_F(ProductTree, ShowsTheCatalogueAsATree)
{
    QStringList rows;
    for (int r = 0; r < table.ViewRowCount(); ++r)
        rows.append(QStringLiteral("%1%2").arg(QString(table.TreeNodeLevel(table.ViewSlot(r)) - 1, u'-'),
                                               table.ViewValue(r, 0).toString()));
    EXPECT_EQ(rows, QStringList({"焊机", "-弧焊机", "--逆变弧焊机", "--交流弧焊机", "配件"}));
    // The BIT column is read as Boolean, and the first row, product 1, holds 1.
    EXPECT_EQ(table.FieldByName(QStringLiteral("IsReadOnly"))->DataType(), ftBoolean);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("IsReadOnly"))->AsBoolean());
}

// 12.345 is stored as typed. 0.1+0.2 as a double is read back as exactly 0.300, the column's three
// decimals. The view sum is 0.3 (product 3) plus 3 (product 5) = 3.3, skipping the Null figures.
TEST_F(ProductTree, DecimalsAreStoredAndReadBackExactly)
{
    ASSERT_TRUE(table.Locate(QStringLiteral("ProductCode"), 3));
    table.Edit();
    table.FieldByName(QStringLiteral("ProductionCount"))->SetAsString(QStringLiteral("12.345"));
    table.FieldByName(QStringLiteral("SalesValue"))->SetAsFloat(0.1 + 0.2);
    table.Post();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ProductionCount FROM Rept_Product_Data WHERE ProductCode=3")), "12.345");
    EXPECT_EQ(table.FieldByName(QStringLiteral("SalesValue"))->AsDecimal(), data::Decimal::FromThousandths(300));
    data::Decimal sum;
    for (int r = 0; r < table.ViewRowCount(); ++r) {
        const QVariant v = table.ViewValue(r, table.FieldByName(QStringLiteral("SalesValue"))->Index());
        if (auto d = data::DecimalFromVariant(v))
            sum += *d;
    }
    EXPECT_EQ(sum.ToString(), "3.3");
}

// Both the key and the bookmark come from product 4. Product 0 with ProductRoot 0 sorts first, and
// after reopening the current record is that first row. The key and the bookmark still find
// product 4. The bookmark stops being valid once the row is deleted from the package.
TEST_F(ProductTree, RecordIsFoundAgainAfterAReload)
{
    ASSERT_TRUE(table.Locate(QStringLiteral("ProductCode"), 4));
    const TBookmark mark = table.GetBookmark();
    const QVariant key = table.FieldByName(QStringLiteral("ProductCode"))->Value();
    table.Close();
    conn.ExecSQL(QStringLiteral("INSERT INTO Rept_Product VALUES (0,0,'前面的新产品',0)"));
    table.Open();
    EXPECT_EQ(Name(), "前面的新产品");
    // The key the form remembered before the close finds the record again.
    ASSERT_TRUE(table.Locate(QStringLiteral("ProductCode"), key));
    EXPECT_EQ(Name(), "交流弧焊机");
    // A bookmark from before the reload finds it by the driver's key field.
    table.First();
    ASSERT_TRUE(table.BookmarkValid(mark));
    table.GotoBookmark(mark);
    EXPECT_EQ(Name(), "交流弧焊机");
    // Refresh keeps the current record by itself.
    ASSERT_TRUE(table.Locate(QStringLiteral("ProductCode"), 2));
    // The node is collapsed before Refresh to show that the current record is kept even then.
    table.SetTreeNodeExpanded(table.CurrentSlot(), false);
    table.Refresh();
    EXPECT_EQ(Name(), "弧焊机");
    // Once the record is gone from the package, the bookmark is no longer valid.
    conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Product WHERE ProductCode=4"));
    table.Refresh();
    EXPECT_FALSE(table.BookmarkValid(mark));
    EXPECT_THROW(table.GotoBookmark(mark), EDatabaseError);
}

// When the query fails on reopening, the table stays closed and has no fields.
TEST_F(ProductTree, AFailedReloadLeavesNoHalfOpenTable)
{
    table.Close();
    conn.ExecSQL(QStringLiteral("DROP TABLE Rept_Product"));
    EXPECT_THROW(table.Open(), EDatabaseError);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.FieldCount(), 0);
}
