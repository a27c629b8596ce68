// A form holding one grid over a driverless memory table, filled row by row, for the tests of
// the grid export: the sheet it writes, and the data module's export with its dialogs.
#pragma once

#include "client/GridExcelSheet.h"
#include "common/TableRows.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/TForm.h"

#include <QVariant>

#include <vector>

struct FieldSpec
{
    const char *name;
    TFieldType type;
    const char *caption; // column title; nullptr: no column
};

class ExportGrid
{
public:
    ExportGrid(const std::vector<FieldSpec> &fields, const std::vector<QVariantList> &rows, const QString &caption)
    {
        form.SetCaption(caption);
        grid = new TDBGridEh(&form);
        grid->SetName(QStringLiteral("DBGrid_Data"));
        for (const FieldSpec &f : fields) {
            table.AddField(QString::fromLatin1(f.name), f.type, f.type == ftWideString ? 256 : 0);
            if (f.caption) {
                TColumnEh *col = grid->Columns().Add();
                col->FieldName = QString::fromLatin1(f.name);
                col->Title.Caption = QString::fromUtf8(f.caption);
            }
        }
        OpenWithRows(table, rows);
        ds.SetDataSet(&table);
        grid->SetDataSource(&ds);
    }

    void ShowAsTree()
    {
        table.TreeList().KeyFieldName = QStringLiteral("Code");
        table.TreeList().RefParentFieldName = QStringLiteral("Root");
        table.TreeList().DefaultNodeExpanded = true;
        table.TreeList().Active = true;
        table.ApplyTreeList();
        table.First();
    }

    excel::Worksheet &Export()
    {
        client::WriteGridSheet(book.Sheet(1), *grid, form.Caption());
        return book.Sheet(1);
    }

    TMemTableEh table{QStringLiteral("MMMain_")};
    TDataSource ds{QStringLiteral("DSMain_")};
    TForm form;
    TDBGridEh *grid = nullptr;
    excel::Workbook book;
};
