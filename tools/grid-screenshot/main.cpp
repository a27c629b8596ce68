// Shows the demo package's product catalogue in the data grid the way the products form sets it
// up (tree, three-level merged titles from the caption table, sum footers, frozen first column)
// and writes a screenshot of the grid. With --hold the window stays open (for a look under a
// display or an X server screenshot).
//
//   grid-screenshot OUT.png [--hold]
#include "client/UData.h"
#include "grid/DBGridEh.h"
#include "make-demo-package/DemoPackage.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "platform/ui/TForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The ten figure columns; this order sets both the memory table's BCD fields and the grid's
// columns after ProductName.
const char *const kFigures[] = {"LastInventoryCount", "LastInventoryValue", "ProductionCount", "ProductionValue",
                                "SalesCount",         "SalesValue",         "ExportCount",     "ExportValue",
                                "InventoryCount",     "InventoryValue"};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no output path it prints usage and exits with 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: grid-screenshot OUT.png [--hold]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Only the second argument is checked for --hold; any further ones are ignored.
    const bool hold = argc > 2 && QByteArray(argv[2]) == "--hold";

    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("ZELM.DB3"));
    WriteDemoPackage(package, {1, false});

    TADConnection connection(QStringLiteral("SQLITE"));
    connection.Params().SetValue(QStringLiteral("Database"), package);
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Open();
    // The products form's statement.
    TADQuery query(QStringLiteral("ADQuery1"));
    query.SetConnection(&connection);
    // The LEFT JOIN keeps products that have no data row, with NULL figures. The order by
    // ProductRoot then ProductCode feeds the tree.
    query.SQL().SetText(QStringLiteral(
        "SELECT A.ProductName, A.IsReadOnly, B.ProductionCount, B.ProductionValue, B.SalesCount, B.SalesValue,"
        " B.ExportCount, B.ExportValue, B.InventoryCount, B.InventoryValue, B.LastInventoryCount,"
        " B.LastInventoryValue, A.ProductRoot, A.ProductCode"
        " FROM Rept_Product A LEFT JOIN Rept_Product_Data B ON A.ProductCode = B.ProductCode"
        " Order By A.ProductRoot, A.ProductCode"));
    TDataSetDriverEh driver(QStringLiteral("DataSetDriverEh1"));
    driver.SetProviderDataSet(&query);
    // The driver matches rows on ProductCode, the same field the tree uses as its key.
    driver.SetKeyFields(QStringLiteral("ProductCode"));

    TMemTableEh table(QStringLiteral("MMMain_"));
    table.AddField(QStringLiteral("ProductName"), ftWideString, 256);
    table.AddField(QStringLiteral("IsReadOnly"), ftBoolean);
    for (const char *f : kFigures)
        table.AddField(QString::fromLatin1(f), ftBCD);
    table.AddField(QStringLiteral("ProductRoot"), ftInteger);
    table.AddField(QStringLiteral("ProductCode"), ftInteger);
    table.SetDataDriver(&driver);
    // The tree links each row to the row whose ProductCode equals its ProductRoot, with every node
    // shown expanded.
    table.TreeList().Active = true;
    table.TreeList().KeyFieldName = QStringLiteral("ProductCode");
    table.TreeList().RefParentFieldName = QStringLiteral("ProductRoot");
    table.TreeList().DefaultNodeExpanded = true;
    TDataSource source(QStringLiteral("DSMain_"));
    source.SetDataSet(&table);

    // The products form's grid, set up by the data module as the form's creation does.
    DM = new TDM();
    TForm form;
    form.SetName(QStringLiteral("FrmReptDataProduct"));
    form.SetCaption(QStringLiteral("产品产销存数据"));
    auto *grid = new TDBGridEh(&form);
    grid->SetName(QStringLiteral("DBGrid_Product_Data"));
    grid->SetDataSource(&source);
    grid->BeginUpdate();
    grid->Columns().Add()->FieldName = QStringLiteral("ProductName");
    for (const char *f : kFigures) {
        TColumnEh *c = grid->Columns().Add();
        c->FieldName = QString::fromLatin1(f);
        // Equal minimum, maximum and width pin each figure column at 86 pixels.
        c->MinWidth = c->MaxWidth = c->Width = 86;
    }
    grid->EndUpdate();
    grid->SetFrozenCols(1);
    (new QVBoxLayout(&form))->addWidget(grid);
    // The grid must already hold its columns and layout when the configuration is loaded.
    DM->LoadCnfg(&form);
    DM->DBGridEH_TreeView_Style(grid, QStringLiteral("ProductName"));
    grid->SetMultiTitle(true);
    grid->SetFooterRowCount(1);
    grid->SumList.Active = true;
    grid->BeginUpdate();
    // ProductName gets a wider static label footer; every figure column sums its values with up to
    // three decimals.
    for (TColumnEh *c : grid->Columns()) {
        if (c->FieldName == QStringLiteral("ProductName")) {
            c->Width = 230;
            c->Footer.ValueType = fvtStaticText;
            c->Footer.Value = QStringLiteral("合计：");
            c->Footer.Alignment = taCenter;
            c->Footer.AlignmentSet = true;
        } else {
            c->Footer.ValueType = fvtSum;
            c->Footer.DisplayFormat = QStringLiteral("#,##0.###");
            c->Footer.Alignment = taRightJustify;
            c->Footer.AlignmentSet = true;
        }
    }
    grid->EndUpdate();
    // Headings bold maroon, as the form draws them.
    grid->OnGetCellParams = [grid](TBaseDBGridEh *, TColumnEh *, TColCellParamsEh &p) {
        // The style is chosen from the IsReadOnly field of the row being drawn.
        if (grid->DataLink()->Value(p.Row, QStringLiteral("IsReadOnly")).toBool()) {
            p.Font.setBold(true);
            p.TextColor = QColor(128, 0, 0);
        }
    };
    // The table is opened only after the grid and footers are set, so the first load fills them.
    table.Open();
    form.resize(1240, 620);
    form.show();
    grid->GotoRow(3);

    int result = 0;
    // The 300 ms delay lets the shown window paint before it is grabbed. A failed save sets exit
    // code 1, and with --hold the loop keeps running until the window closes.
    QTimer::singleShot(300, &app, [&] {
        if (!form.grab().save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            result = 1;
        }
        if (!hold)
            app.quit();
    });
    app.exec();
    // The layout file the set-up would write stays out of the program's folder.
    form.hide();
    // DM is deleted and cleared after the loop ends, so nothing is left pointing at the freed
    // module.
    delete DM;
    DM = nullptr;
    return result;
}
