#pragma once
// The grid's settings for its workbook export: page header, subheader and footer texts, the
// fields whose repeated values are merged, and column widths by field. The grid holds one by
// value; the exporter reads it when the grid exports itself. No form of the client sets them.
#include <QString>

class TDBGridEhExcelOptions
{
public:
    const QString &Header() const { return FHeader; }
    void SetHeader(const QString &value) { FHeader = value; }
    const QString &SubHeader() const { return FSubHeader; }
    void SetSubHeader(const QString &value) { FSubHeader = value; }
    const QString &Footer() const { return FFooter; }
    void SetFooter(const QString &value) { FFooter = value; }
    // Comma text of field names.
    const QString &FieldMerged() const { return FFieldMerged; }
    void SetFieldMerged(const QString &value) { FFieldMerged = value; }
    // Comma text of "field=width" entries (spreadsheet column widths).
    const QString &FieldWidth() const { return FFieldWidth; }
    void SetFieldWidth(const QString &value) { FFieldWidth = value; }

private:
    QString FSubHeader;
    QString FHeader;
    QString FFooter;
    QString FFieldMerged;
    QString FFieldWidth;
};
