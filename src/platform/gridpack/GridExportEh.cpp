/*
 * Turns the grid's shown cells into a file in one of four formats. ExportToFile chooses the
 * columns and rows from the selection, or all rows when asked, and collects titles, cell texts and
 * font families into a Table. Each subclass's Render turns that Table into bytes, which are
 * written through QSaveFile. The helpers in the anonymous namespace do the CSV quoting and the RTF
 * escaping and row building for the renderers.
 */
#include "platform/gridpack/GridExportEh.h"

#include "platform/gridpack/GridSelectionEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleLayoutEh.h"
#include "platform/text/UserError.h"

#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// A cell is quoted only when it holds a comma, a quote or a line break, and quotes inside it are
// doubled: a"b becomes "a""b", while plain text passes as it is.
QString CsvCell(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// RTF is 7-bit: characters beyond ASCII as \uN? (N signed 16-bit), line breaks as \line.
QByteArray RtfText(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\r' || u == u'\t') {
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Each cell gets all four borders and a right edge at a multiple of kCellWidth, so three cells end
// at 1800, 3600 and 5400 twips. Bold rows turn bold off again before each \cell.
QByteArray RtfRow(const QStringList &cells, bool bold, int font)
{
    constexpr int kCellWidth = 1800; // twips
    QByteArray row = "\\trowd\\trgaph60";
    for (int i = 0; i < cells.size(); ++i)
        row += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx"
               + QByteArray::number((i + 1) * kCellWidth);
    row += '\n';
    for (const QString &cell : cells)
        row += QByteArray("\\pard\\intbl\\f") + QByteArray::number(font) + (bold ? "\\b " : " ") + RtfText(cell)
               + (bold ? "\\b0\\cell\n" : "\\cell\n");
    row += "\\row\n";
    return row;
}

} // namespace

void TDBGridEhExport::ExportToFile(const TBaseDBGridEh &grid, const QString &fileName, bool allRows)
{
    const GridSelectionEh &selection = grid.Selection();
    // allRows overrides the selection, so all shown columns and all rows are exported.
    const TDBGridEhSelectionType type = allRows ? gstAll : selection.SelectionType();
    std::vector<int> columns;
    for (int c : grid.ShownColumns()) {
        const bool inSelection = (type == gstRectangle && selection.RectangleHasColumn(c))
                                 || (type == gstColumns && selection.SelectedColumns().contains(c));
        // Only a rectangle or a column selection narrows the columns; every other kind keeps all
        // shown columns in their shown order.
        if (inSelection || (type != gstRectangle && type != gstColumns))
            columns.push_back(c);
    }
    QList<int> rows;
    switch (type) {
    case gstAll:
    case gstColumns:
        for (int r = 0; r < grid.RowCount(); ++r)
            rows << r;
        break;
    case gstRectangle:
        // The rectangle's top is held at 0 and its rows stop at the grid's last row, so stored
        // rows past the end are dropped.
        for (int r = std::max(0, selection.Rectangle().top); r <= selection.Rectangle().bottom && r < grid.RowCount();
             ++r)
            rows << r;
        break;
    case gstRecordBookmarks:
        rows = selection.Rows();
        // Listed rows are kept in the order they were picked, so they are sorted to come out in
        // grid order.
        std::sort(rows.begin(), rows.end());
        break;
    case gstNon:
        if (grid.Row() >= 0)
            rows << grid.Row();
        break;
    }

    Table table;
    table.titleFont = grid.font().family();
    for (int c : columns) {
        const TColumnEh *col = grid.Columns()[c];
        table.titles << gridpack::SplitTitle(col->TitleCaption(), true).join(u'.');
        // The cell font is taken once, from the first exported column, after CellFont has had its
        // turn. With no columns it stays empty and the renderers fall back to the title font.
        if (table.cellFont.isEmpty()) {
            QFont font = grid.font(); // columns draw in the grid's font
            if (CellFont)
                CellFont(font);
            table.cellFont = font.family();
        }
    }
    for (int r : rows) {
        QStringList cells;
        for (int c : columns)
            cells << grid.CellText(r, c);
        table.rows.push_back(cells);
    }

    QSaveFile file(fileName);
    // QSaveFile replaces an existing file only on commit, so a failed open, write or commit leaves
    // the old file in place before the error is raised.
    if (!file.open(QIODevice::WriteOnly) || file.write(Render(table)) < 0 || !file.commit())
        throw text::UserError(QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.errorString()));
}

QByteArray TDBGridEhExportAsText::Render(const Table &table) const
{
    QString text = table.titles.join(u'\t') + QStringLiteral("\r\n");
    for (const QStringList &row : table.rows) {
        QStringList cells = row;
        // Tabs and line breaks inside a cell become spaces, so each record stays on one line and
        // its cells stay in their columns.
        for (QString &c : cells)
            c.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return kUtf8Bom + text.toUtf8();
}

QByteArray TDBGridEhExportAsCSV::Render(const Table &table) const
{
    auto line = [](const QStringList &cells) {
        QStringList quoted;
        for (const QString &c : cells)
            quoted << CsvCell(c);
        return quoted.join(u',') + QStringLiteral("\r\n");
    };
    QString text = line(table.titles);
    for (const QStringList &row : table.rows)
        text += line(row);
    return kUtf8Bom + text.toUtf8();
}

QByteArray TDBGridEhExportAsHTML::Render(const Table &table) const
{
    auto cells = [](const QStringList &items, const char *tag) {
        QString s = QStringLiteral("<tr>");
        for (const QString &c : items)
            s += QStringLiteral("<%1>%2</%1>")
                     .arg(QLatin1String(tag), c.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        return s + QStringLiteral("</tr>\n");
    };
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\">\n");
    if (!table.cellFont.isEmpty())
        html += QStringLiteral("<style>td { font-family: \"%1\"; }</style>\n").arg(table.cellFont.toHtmlEscaped());
    html += QStringLiteral("</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    html += cells(table.titles, "th");
    for (const QStringList &row : table.rows)
        html += cells(row, "td");
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray TDBGridEhExportAsRTF::Render(const Table &table) const
{
    // An empty family falls back to a fixed default for the titles, and the cell font falls back
    // to the title font. The two become \f0 and \f1 in the font table.
    const QString titleFont = table.titleFont.isEmpty() ? QStringLiteral("宋体") : table.titleFont;
    const QString cellFont = table.cellFont.isEmpty() ? titleFont : table.cellFont;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " + RtfText(titleFont)
                     + ";}{\\f1\\fnil\\fcharset134 " + RtfText(cellFont) + ";}}\n\\f0\\fs20\n";
    // With no titles there are no columns, so only the empty document frame is written.
    if (!table.titles.isEmpty()) {
        rtf += RtfRow(table.titles, true, 0);
        for (const QStringList &row : table.rows)
            rtf += RtfRow(row, false, 1);
    }
    rtf += "}\n";
    return rtf;
}
