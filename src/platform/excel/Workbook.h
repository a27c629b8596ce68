// A workbook of the spreadsheet stand-in: its sheets, its format pool, and SaveAs,
// which writes an .xlsx file.
#pragma once

#include "platform/excel/FormatPool.h"
#include "platform/excel/Worksheet.h"

#include <QString>
#include <memory>
#include <vector>

namespace excel {

class Workbook
{
public:
    Workbook(); // with one sheet, "Sheet1", as a new workbook of this version has
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    FormatPool &Formats() { return formats_; }

    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    Worksheet &Sheet(int index);                     // 1-based
    Worksheet *FindSheet(const QString &name) const; // without regard to case
    int IndexOf(const Worksheet &sheet) const;       // 1-based, 0 when not here
    // Worksheets.Add: the new sheet goes after `after`, else before `before`, else
    // before the active sheet; it becomes the active sheet.
    Worksheet &AddSheet(Worksheet *after = nullptr, Worksheet *before = nullptr);
    Worksheet &ActiveSheet() { return *sheets_[static_cast<std::size_t>(active_)]; }
    void Activate(const Worksheet &sheet);

    // Set by SaveAs and by the caller (Saved := True before Close); edits do not clear it.
    bool Saved() const { return saved_; }
    void SetSaved(bool saved) { saved_ = saved; }
    const QString &FullName() const { return fullName_; }

    // Writes the workbook as an .xlsx file (only that extension is accepted). The file
    // is written under a temporary name in the target folder and renamed at the end,
    // so a failure never leaves a half-written file, nor harms an existing one.
    // Throws ExcelError with the file name and the reason.
    void SaveAs(const QString &fileName);

    // Set by SaveAs: how many texts were cut to the 32,767 characters a cell holds.
    int TruncatedTexts() const { return truncated_; }

private:
    QString NextSheetName();

    FormatPool formats_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 0;
    int sheetCounter_ = 0;
    bool saved_ = true;
    int truncated_ = 0;
    QString fullName_;
};

} // namespace excel
