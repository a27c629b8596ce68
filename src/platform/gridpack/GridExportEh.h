// The grid pack's stock exporters: the grid's visible columns, titles first, then all rows
// or only the selected ones, as the cells show them, written to a text, CSV, HTML or RTF
// file. Texts are UTF-8 (with a byte-order mark for text and CSV, so spreadsheet programs
// read Chinese right); RTF escapes every character beyond ASCII.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TBaseDBGridEh;

class TDBGridEhExport
{
public:
    virtual ~TDBGridEhExport() = default;
    // Writes the file (replacing one there); raises std::runtime_error with a user message
    // when it cannot. Without allRows: the selected rows, or the current row when none is.
    void ExportToFile(const TBaseDBGridEh &grid, const QString &fileName, bool allRows);

protected:
    struct Table
    {
        QStringList titles; // one per visible column, levels joined by "."
        std::vector<QStringList> rows;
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
