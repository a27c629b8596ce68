/*
 * Range methods turn automation-style property setters into calls on the owning Worksheet, working
 * on the range's 0-based rectangle. Each format setter builds a CellFormat delta with one property
 * flag and its field filled. It interns that delta in the workbook's FormatPool and passes the id
 * to Worksheet::ApplyFormat, so equal deltas share one pool entry. Values go through
 * Worksheet::SetValues or SetCellValue, which enforce the whole-row and merged-cell rules, while
 * the readers look only at the first cell. Worksheet::Value and EffectiveFormat count from 1, so
 * calls to them add 1 to the stored coordinates.
 */
#include "platform/excel/Range.h"

#include "platform/excel/ExcelError.h"
#include "platform/excel/PastedText.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"

namespace excel {

Range::Range(Worksheet &sheet, const CellRect &rect) : sheet_(&sheet), rect_(rect)
{
    // Rejects a rectangle outside the sheet or with reversed corners, so later loops over rect_
    // can rely on r1 <= r2 and c1 <= c2 within the sheet.
    Worksheet::CheckRect(rect_);
}

Range &Range::SetValue(const QVariant &value)
{
    bool isDate = false, isTime = false;
    // The two flags tell whether the value had a date part, a time part or both, which picks the
    // number format below.
    const CellValue v = CellValueFromVariant(value, &isDate, &isTime);
    // Values are written first, so a throw for whole rows, whole columns or a covered merged cell
    // happens before any format is touched.
    SetCellValue(v);
    if (isDate || isTime) {
        // A date handed over as a date shows as one, unless the cell already has a format.
        const QString fmt = isDate && isTime ? QStringLiteral("yyyy-mm-dd hh:mm")
                            : isDate         ? QStringLiteral("yyyy-mm-dd")
                                             : QStringLiteral("hh:mm:ss");
        CellFormat delta;
        delta.set = CellFormat::NumberFormat;
        delta.numberFormat = fmt;
        // The delta sets only NumberFormat and is interned once for all cells. Example: a
        // date-and-time value in a 2x2 range where one cell already shows "0.00" leaves that cell
        // alone and gives the other three "yyyy-mm-dd hh:mm".
        const int id = sheet_->Parent().Formats().Intern(delta);
        // Each cell's effective format includes the sheet, column and row layers, so a column-wide
        // number format also counts as present; EffectiveFormat is 1-based, while ApplyFormat
        // takes the 0-based single-cell rectangle.
        for (int r = rect_.r1; r <= rect_.r2; ++r)
            for (int c = rect_.c1; c <= rect_.c2; ++c)
                if (!sheet_->EffectiveFormat(r + 1, c + 1).Has(CellFormat::NumberFormat))
                    sheet_->ApplyFormat({r, c, r, c}, id);
    }
    return *this;
}

Range &Range::SetCellValue(const CellValue &value)
{
    sheet_->SetValues(rect_, value);
    return *this;
}

QVariant Range::Value() const
{
    return CellValueToVariant(sheet_->Value(rect_.r1 + 1, rect_.c1 + 1));
}

QString Range::Text() const
{
    return CellValueText(sheet_->Value(rect_.r1 + 1, rect_.c1 + 1));
}

Range &Range::ClearContents()
{
    // The empty value still goes through SetValues, so whole rows or columns throw, but cells
    // covered by a merged area are cleared without error.
    return SetCellValue(std::monostate{});
}

Range &Range::Format(const CellFormat &delta)
{
    sheet_->ApplyFormat(rect_, sheet_->Parent().Formats().Intern(delta));
    return *this;
}

Range &Range::SetFormat(const CellFormat &format)
{
    return Format(format);
}

template <class Fill>
Range &Range::Property(int property, Fill fill)
{
    // property is one CellFormat flag; fill writes the matching field, and Format interns the
    // delta and applies it to the whole range.
    CellFormat d;
    d.set = static_cast<std::uint16_t>(property);
    fill(d);
    return Format(d);
}

Range &Range::SetNumberFormat(const QString &format)
{
    return Property(CellFormat::NumberFormat, [&](CellFormat &d) { d.numberFormat = format; });
}

Range &Range::SetFontName(const QString &name)
{
    return Property(CellFormat::FontName, [&](CellFormat &d) { d.fontName = name; });
}

Range &Range::SetFontSize(double points)
{
    // The negated range test also rejects NaN.
    if (!(points >= 1 && points <= 409))
        throw ExcelError(QStringLiteral("字号 %1 无效（应在 1 到 409 磅之间）。").arg(points));
    return Property(CellFormat::FontSize, [&](CellFormat &d) { d.fontSize = points; });
}

Range &Range::SetFontBold(bool on)
{
    return Property(CellFormat::FontBold, [&](CellFormat &d) { d.bold = on; });
}

Range &Range::SetFontItalic(bool on)
{
    return Property(CellFormat::FontItalic, [&](CellFormat &d) { d.italic = on; });
}

Range &Range::SetFontUnderline(bool on)
{
    return Property(CellFormat::FontUnderline, [&](CellFormat &d) { d.underline = on; });
}

Range &Range::SetFontColor(std::int64_t bgr)
{
    // Colours arrive as BGR integers, as automation passes them, and are stored as RGB.
    return Property(CellFormat::FontColor, [&](CellFormat &d) { d.fontColor = BgrToRgb(bgr); });
}

Range &Range::SetHorizontalAlignment(int excelConstant)
{
    return Property(CellFormat::HorizontalAlignment, [&](CellFormat &d) { d.hAlign = HAlignFromExcel(excelConstant); });
}

Range &Range::SetVerticalAlignment(int excelConstant)
{
    return Property(CellFormat::VerticalAlignment, [&](CellFormat &d) { d.vAlign = VAlignFromExcel(excelConstant); });
}

Range &Range::SetWrapText(bool on)
{
    return Property(CellFormat::WrapText, [&](CellFormat &d) { d.wrap = on; });
}

Range &Range::SetBorderLineStyle(int excelConstant)
{
    return Property(CellFormat::Border, [&](CellFormat &d) { d.border = LineStyleFromExcel(excelConstant); });
}

Range &Range::SetInteriorColor(std::int64_t bgr)
{
    return Property(CellFormat::Fill, [&](CellFormat &d) { d.fill = BgrToRgb(bgr); });
}

Range &Range::SetRowHeight(double points)
{
    // The worksheet sets each row of the rect, or the default height when the rect spans every
    // row.
    sheet_->SetRowHeights(rect_, points);
    return *this;
}

Range &Range::SetColumnWidth(double characters)
{
    sheet_->SetColumnWidths(rect_, characters);
    return *this;
}

void Range::Merge(bool across)
{
    sheet_->Merge(rect_, across);
}

void Range::UnMerge()
{
    sheet_->UnMerge(rect_);
}

void Range::PasteText(const QString &text)
{
    // The row limit is checked for the whole paste up front, but the column limit only row by row,
    // so a too-wide later row throws after the earlier rows were already written.
    const QList<QStringList> rows = SplitPastedText(text);
    if (rect_.r1 + rows.size() > kMaxRows)
        throw ExcelError(QStringLiteral("粘贴的 %1 行超出工作表范围。").arg(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        if (rect_.c1 + cells.size() > kMaxColumns)
            throw ExcelError(QStringLiteral("粘贴的 %1 列超出工作表范围。").arg(cells.size()));
        const int r = rect_.r1 + i;
        for (int j = 0; j < cells.size(); ++j) {
            const int c = rect_.c1 + j;
            const QString &cellText = cells[j];
            // Each cell starts as text and becomes a number only when its effective format is not
            // a text format and ReadTypedNumber accepts the text, so a "@" column keeps "007" as
            // text.
            CellValue v = cellText;
            if (!sheet_->EffectiveFormat(r + 1, c + 1).IsTextFormat())
                if (const auto number = ReadTypedNumber(cellText))
                    v = *number;
            // Pasting starts at the range's first cell whatever the range's size, and writing into
            // a covered merged cell throws.
            sheet_->SetCellValue(r, c, v);
        }
    }
}

void Range::Delete()
{
    // Only whole-column ranges may be deleted; for example Column(3) removes 0-based column 2 and
    // shifts the later columns left.
    if (!rect_.AllRows())
        throw ExcelError(QStringLiteral("只能删除整列。"));
    sheet_->DeleteColumns(rect_.c1, rect_.c2);
}

} // namespace excel
