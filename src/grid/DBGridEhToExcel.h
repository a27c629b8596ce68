#pragma once
// The grid's workbook export: the rows of a dataset written into a new workbook and saved as
// a file, then opened with the desktop's spreadsheet program. A page holds an optional page
// header and subheader, the column titles (several "|"-separated levels, merged where they
// repeat or are missing), the records, and an optional page footer; a full page continues on
// a new sheet ("Page1", "Page2", ...). Runs of equal values in chosen columns are merged.
// Every cell is written on its own: texts as text, numbers as numbers.
#include "platform/excel/CellValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class TDataSet;
class TField;

namespace excel {
class Application;
class Workbook;
class Worksheet;
} // namespace excel

struct TExcelCell
{
    int Y = 0; // row
    int X = 0; // column
};

struct TExcelRange
{
    TExcelCell CA; // first cell
    TExcelCell CB; // last cell
};

using TExcelRangeList = std::vector<TExcelRange>;

class TDBGridEhToExcel
{
public:
    TDBGridEhToExcel();
    virtual ~TDBGridEhToExcel();
    TDBGridEhToExcel(const TDBGridEhToExcel &) = delete;
    TDBGridEhToExcel &operator=(const TDBGridEhToExcel &) = delete;

    // Owner of the message boxes and the save dialog (nullptr: the active window).
    void SetAppWindow(QWidget *window) { FAPPHD = window; }

    // Read from the first record to the last; the dataset's current record stays where it is.
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet) { FDataSet = dataSet; }
    // "field=caption" per exported column, in column order; empty: every field of the
    // dataset with its display label.
    const QStringList &FieldEXList() const { return FFieldEXList; }
    void SetFieldEXList(const QStringList &list) { FFieldEXList = list; }
    // Field names whose runs of equal values are merged downwards.
    const QStringList &FieldMerged() const { return FFieldMerged; }
    void SetFieldMerged(const QStringList &list) { FFieldMerged = list; }
    // "field=width" entries (characters); a missing or unusable width gives 18.
    const QStringList &FieldWidth() const { return FFieldWidth; }
    void SetFieldWidth(const QStringList &list) { FFieldWidth = list; }
    // The target; after Execute, the name the workbook was actually saved under.
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }

    // Set by a caller that has already asked the member about replacing the file it named:
    // that file is then replaced without a second question (when it can be replaced). A name
    // the export changes (extension, cleaning, dialog) is asked about as usual.
    bool OverwriteConfirmed() const { return overwriteConfirmed_; }
    void SetOverwriteConfirmed(bool confirmed) { overwriteConfirmed_ = confirmed; }

    std::uint16_t SpaceCols() const { return FSpaceCols; }
    void SetSpaceCols(std::uint16_t cols) { FSpaceCols = cols; }
    std::uint16_t SpaceRows() const { return FSpaceRows; }
    void SetSpaceRows(std::uint16_t rows) { FSpaceRows = rows; }
    // Records per written block.
    std::uint16_t CacheSize() const { return FCacheSize; }
    void SetCacheSize(std::uint16_t size) { FCacheSize = size; }
    // The last sheet row a page may use.
    std::uint16_t PageLines() const { return FPageLines; }
    void SetPageLines(std::uint16_t lines) { FPageLines = lines; }
    // Kept for callers that set it: cells are written directly, so nothing is retried.
    std::uint16_t PasteRedo() const { return FPasteRedo; }
    void SetPasteRedo(std::uint16_t times) { FPasteRedo = times; }
    // Fill colours as $00BBGGRR.
    int HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(int color) { FHeaderColor = color; }
    int RecordColor() const { return FRecordColor; }
    void SetRecordColor(int color) { FRecordColor = color; }
    const QString &PageHeader() const { return FPageHeader; }
    void SetPageHeader(const QString &text) { FPageHeader = text; }
    const QString &PageSubHeader() const { return FPageSubHeader; }
    void SetPageSubHeader(const QString &text) { FPageSubHeader = text; }
    const QString &PageFooter() const { return FPageFooter; }
    void SetPageFooter(const QString &text) { FPageFooter = text; }
    int FieldsCols() const { return static_cast<int>(FFieldEXList.size()); }

    // Milliseconds the last export and save took.
    std::uint32_t UsedTimes() const { return FUsedTimes; }

    // True when the workbook was saved (FileName then names it) and nothing failed on the way.
    bool Execute();

private:
    struct MergedRowInfo;

    bool AskFileName();
    bool StartExcel();
    void ExportAll();
    void NewSheet();
    void WritePageHeader();
    void WritePageText(int row, const QString &text, bool bold, double fontSize);
    void WriteHeader();
    int GetHeaderRows() const;
    void BuildHeader();
    bool WriteRecords();
    void FlushRecords();
    void WritePageFooter();
    void MergeFieldRuns();
    void MergeRun(MergedRowInfo &info, int row);
    bool SaveWorkBook();
    bool PrepareSaveFileName();
    void CloseExcel();
    void ClearExcelRefs();
    bool OpenSavedFile();
    int ShowMsgBox(const QString &text, int type, bool Silent = false);

    excel::CellValue RecordCell(const TField *field, int row) const;

    QWidget *FAPPHD = nullptr;
    std::unique_ptr<excel::Application> FExcelApp;
    excel::Workbook *FWorkBook = nullptr;
    excel::Worksheet *FWorkSheet = nullptr;
    QString FVersion;
    bool FNeedNewPage = false;
    int FSheetIndex = 0;
    int FHeaderRows = 0;
    int FRecordRows = 0;
    int FCacheRecordIndex = 0;
    TExcelRangeList FMergedCells; // header merges, in sheet coordinates
    QString FFileName;
    std::vector<QStringList> FCacheHeader;                   // the caption table, one list per header row
    std::vector<std::vector<excel::CellValue>> FCacheRecord; // records waiting to be written
    std::uint16_t FCacheSize = 512;
    std::uint16_t FSpaceRows = 1;
    std::uint16_t FPageLines = 65535;
    std::uint16_t FSpaceCols = 1;
    std::uint16_t FPasteRedo = 9;
    std::uint32_t FUsedTimes = 0;
    TDataSet *FDataSet = nullptr;
    QStringList FFieldEXList;
    QStringList FFieldMerged;
    QStringList FFieldWidth;
    int FRecordColor = 15399679; // $EAFAFF
    int FHeaderColor = 16046269; // $F4D8BD
    QString FPageSubHeader;
    QString FPageHeader;
    QString FPageFooter;
    bool overwriteConfirmed_ = false;
    QString givenFileName_; // as the caller named it
};

// Exports the dataset with the given lists and page texts to the file (see TDBGridEhToExcel);
// `window` owns the boxes and dialogs. True when the workbook was saved; `savedFileName`, when
// given, receives the name it was saved under (the extension and a "副本" name may differ from
// the one asked for), or an empty text. `overwriteConfirmed`: see TDBGridEhToExcel::OverwriteConfirmed.
bool ExportDataSetToExcel(QWidget *window, TDataSet *DataSet, const QStringList &FieldEXList,
                          const QStringList &FieldMerged, const QStringList &FieldWidth, const QString &PageHeader,
                          const QString &PageSubHeader, const QString &PageFooter, const QString &FileName,
                          QString *savedFileName = nullptr, bool overwriteConfirmed = false);

// The workbook's file name for a spreadsheet version ("16.0"): an extension other than ".xls"
// or ".xlsx" becomes ".xls"; from version 8 on, ".xls" becomes ".xlsx" for version 12 and later,
// ".xlsx" becomes ".xls" before it.
QString ExcelFileNameForVersion(const QString &fileName, const QString &version);
