// Shows the demo package's product catalogue in the data grid the way the products form sets it
// up (tree, three-level merged titles from the caption table, sum footers, frozen first column)
// and writes a screenshot of the grid. With --hold the window stays open (for a look under a
// display or an X server screenshot).
//
//   grid-screenshot OUT.png [--hold]
#include "client/UConst.h"
#include "grid/DBGridEh.h"
#include "make-demo-package/DemoPackage.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

const char *const kFigures[] = {"LastInventoryCount", "LastInventoryValue", "ProductionCount", "ProductionValue",
                                "SalesCount",         "SalesValue",         "ExportCount",     "ExportValue",
                                "InventoryCount",     "InventoryValue"};

// Node images drawn here: a closed and an open folder, and a leaf.
QPixmap NodeImage(int index)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 45) {
        p.setBrush(QColor(90, 140, 210));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(5, 5, 6, 6));
    } else {
        p.setPen(QColor(160, 120, 30));
        p.setBrush(index == 44 ? QColor(250, 220, 120) : QColor(235, 190, 70));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    }
    return pix;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grid-screenshot OUT.png [--hold]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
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
    query.SQL().SetText(QStringLiteral(
        "SELECT A.ProductName, A.IsReadOnly, B.ProductionCount, B.ProductionValue, B.SalesCount, B.SalesValue,"
        " B.ExportCount, B.ExportValue, B.InventoryCount, B.InventoryValue, B.LastInventoryCount,"
        " B.LastInventoryValue, A.ProductRoot, A.ProductCode"
        " FROM Rept_Product A LEFT JOIN Rept_Product_Data B ON A.ProductCode = B.ProductCode"
        " Order By A.ProductRoot, A.ProductCode"));
    TDataSetDriverEh driver(QStringLiteral("DataSetDriverEh1"));
    driver.SetProviderDataSet(&query);
    driver.SetKeyFields(QStringLiteral("ProductCode"));

    TMemTableEh table(QStringLiteral("MMMain_"));
    table.AddField(QStringLiteral("ProductName"), ftWideString, 256);
    table.AddField(QStringLiteral("IsReadOnly"), ftBoolean);
    for (const char *f : kFigures)
        table.AddField(QString::fromLatin1(f), ftBCD);
    table.AddField(QStringLiteral("ProductRoot"), ftInteger);
    table.AddField(QStringLiteral("ProductCode"), ftInteger);
    for (int i = 0; i < table.FieldCount(); ++i) {
        const QString caption = FieldCaption(table.Fields(i)->FieldName());
        if (!caption.isNull())
            table.Fields(i)->SetDisplayLabel(caption);
    }
    table.SetDataDriver(&driver);
    table.TreeList().Active = true;
    table.TreeList().KeyFieldName = QStringLiteral("ProductCode");
    table.TreeList().RefParentFieldName = QStringLiteral("ProductRoot");
    table.TreeList().DefaultNodeExpanded = true;
    TDataSource source(QStringLiteral("DSMain_"));
    source.SetDataSet(&table);

    TDBGridEh grid;
    grid.SetName(QStringLiteral("DBGrid_Product_Data"));
    grid.setWindowTitle(QStringLiteral("产品产销存数据"));
    grid.SetDataSource(&source);
    grid.SetOptions(TDBGridOptions::FromInt(4860) - dgRowLines - dgMultiSelect);
    grid.SetOptionsEh(TDBGridEhOptions::FromInt(10306401) - dghColumnMove);
    grid.IndicatorParams.RecNoShowStep = 1;
    grid.SearchPanel.Enabled = true;
    grid.SearchPanel.Location = splHorzScrollBarExtraPanelEh;
    grid.HorzScrollBar.ExtraPanel.Visible = true;
    grid.HorzScrollBar.ExtraPanel.NavigatorButtons = {nbFirstEh, nbPriorEh, nbNextEh, nbLastEh};
    grid.SetRowHeight(26);
    grid.TitleParams.MultiTitle = true;
    grid.SumList.Active = true;
    grid.BeginUpdate();
    TColumnEh *name = grid.Columns().Add();
    name->FieldName = QStringLiteral("ProductName");
    name->Width = 230;
    name->ImageList = NodeImage;
    name->ShowImageAndText = true;
    name->OnGetCellParams = [&grid](TColumnEh *, bool, TColCellParamsEh &p) {
        GridDataLinkEh *link = grid.DataLink();
        p.ImageIndex = !link->HasChildren(p.Row) ? 45 : link->Expanded(p.Row) ? 44 : 43;
    };
    name->Footer.ValueType = fvtStaticText;
    name->Footer.Value = QStringLiteral("合计：");
    name->Footer.Alignment = taCenter;
    for (const char *f : kFigures) {
        TColumnEh *c = grid.Columns().Add();
        c->FieldName = QString::fromLatin1(f);
        c->Width = 86;
        c->DisplayFormat = QStringLiteral("#,##0.###");
        c->Title.Alignment = taCenter;
        c->Footer.ValueType = fvtSum;
        c->Footer.DisplayFormat = QStringLiteral("#,##0.###");
        c->Footer.Alignment = taRightJustify;
    }
    grid.EndUpdate();
    grid.SetFrozenCols(1);
    grid.SetFooterRowCount(1);
    // Headings bold maroon, as the form draws them.
    grid.OnGetCellParams = [&grid](TBaseDBGridEh *, TColumnEh *, TColCellParamsEh &p) {
        if (grid.DataLink()->Value(p.Row, QStringLiteral("IsReadOnly")).toBool()) {
            p.Font.setBold(true);
            p.TextColor = QColor(128, 0, 0);
        }
    };
    table.Open();
    grid.resize(1240, 620);
    grid.show();
    grid.GotoRow(3);

    int result = 0;
    QTimer::singleShot(300, &app, [&] {
        if (!grid.grab().save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            result = 1;
        }
        if (!hold)
            app.quit();
    });
    app.exec();
    return result;
}
