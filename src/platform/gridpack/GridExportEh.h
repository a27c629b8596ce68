// The grid pack's stock exporters: the grid's visible columns, titles first, then all rows
// or only the selected ones, as the cells show them, written to a text, CSV, HTML or RTF
// file; a selection of rows, a rectangle or columns gives its own rows and columns. Texts are UTF-8 (with a byte-order
// mark for text and CSV, so spreadsheet programs read Chinese right); RTF escapes every character beyond ASCII.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBaseDBGridEh;

class TDBGridEhExport
{
public:
    virtual ~TDBGridEhExport() = default;
    // Writes the file (replacing one there only once it is whole); raises text::UserError
    // with a user message when it cannot. Without allRows: the selection (listed rows, a
    // rectangle, columns or all), or the current row when nothing is selected.
    void ExportToFile(const TBaseDBGridEh &grid, const QString &fileName, bool allRows);
    // Run on the font of every exported data cell, after it was copied from its column.
    std::function<void(QFont &)> CellFont;

protected:
    struct Table
    {
        QStringList titles; // one per exported column, levels joined by "."
        std::vector<QStringList> rows;
        QString titleFont; // font family of the titles and of the data cells
        QString cellFont;
    };
    virtual QByteArray Render(const Table &table) const = 0;
};

class TDBGridEhExportAsText : public TDBGridEhExport
{
protected:
    QByteArray Render(const Table &table) const override; // tab between cells
};

class TDBGridEhExportAsCSV : public TDBGridEhExport
{
protected:
    QByteArray Render(const Table &table) const override;
};

class TDBGridEhExportAsHTML : public TDBGridEhExport
{
protected:
    QByteArray Render(const Table &table) const override;
};

class TDBGridEhExportAsRTF : public TDBGridEhExport
{
protected:
    QByteArray Render(const Table &table) const override;
};
