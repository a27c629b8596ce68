// A block of cells of one sheet, with the properties automation code sets on a range:
// Value, NumberFormat(Local), Font, alignment, WrapText, Borders.LineStyle,
// Interior.Color, RowHeight, ColumnWidth, Merge, PasteSpecial of text, Delete.
// A Range is a light handle; it stays valid while its sheet lives.
#pragma once

#include "platform/excel/CellRect.h"
#include "platform/excel/CellValue.h"

#include <QString>
#include <QVariant>
#include <cstdint>

namespace excel {

class Worksheet;
struct CellFormat;

class Range
{
public:
    Range(Worksheet &sheet, const CellRect &rect); // rect checked, 0-based

    Worksheet &Sheet() const { return *sheet_; }
    const CellRect &Rect() const { return rect_; }
    int Row() const { return rect_.r1 + 1; }
    int Column() const { return rect_.c1 + 1; }

    // Every cell of the range gets the value. Whole rows or columns take no values.
    Range &SetValue(const QVariant &value);
    Range &SetCellValue(const CellValue &value);
    QVariant Value() const; // of the first cell
    QString Text() const;
    Range &ClearContents();

    Range &SetNumberFormat(const QString &format); // "@" keeps typed and pasted text as text
    Range &SetFontName(const QString &name);
    Range &SetFontSize(double points);
    Range &SetFontBold(bool on);
    Range &SetFontItalic(bool on);
    Range &SetFontUnderline(bool on);
    Range &SetFontColor(std::int64_t bgr);
    Range &SetHorizontalAlignment(int excelConstant);
    Range &SetVerticalAlignment(int excelConstant);
    Range &SetWrapText(bool on);
    Range &SetBorderLineStyle(int excelConstant); // every edge of every cell
    Range &SetInteriorColor(std::int64_t bgr);
    Range &SetFormat(const CellFormat &format); // several properties at once

    Range &SetRowHeight(double points);       // 0 .. 409
    Range &SetColumnWidth(double characters); // 0 .. 255

    // Merge(false) makes one area; Merge(true) one area per row. An area that would
    // overlap an existing one grows to cover both; single cells are not merged.
    void Merge(bool across = false);
    void UnMerge();

    // Text as the clipboard holds it, from the range's first cell on (see PastedText.h).
    void PasteText(const QString &text);

    // Deletes whole columns (cells, formats, widths, merges shift left).
    void Delete();
    void Activate() const {}

private:
    Range &Format(const CellFormat &delta);
    template <class Fill>
    Range &Property(int property, Fill fill); // one property of `delta` set by fill

    Worksheet *sheet_;
    CellRect rect_;
};

} // namespace excel
