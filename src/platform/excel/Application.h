// The spreadsheet program as automation code sees it ("Excel.Application"): its
// version, its visibility and caption, and its open workbooks. Nothing is shown:
// workbooks live in memory until saved.
#pragma once

#include "platform/excel/Workbook.h"

#include <QString>
#include <memory>
#include <vector>

namespace excel {

class Application
{
public:
    // Version 16.0: every workbook is saved in the .xlsx format.
    static QString Version() { return QStringLiteral("16.0"); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }

    Workbook &AddWorkbook(); // Workbooks.Add; the new workbook becomes the active one
    int WorkbookCount() const { return static_cast<int>(books_.size()); }
    Workbook *ActiveWorkbook() const { return books_.empty() ? nullptr : books_.back().get(); }
    // Worksheets of the active workbook; throws ExcelError when none is open.
    Workbook &RequireActiveWorkbook() const;
    void CloseWorkbook(Workbook &book); // unsaved changes are dropped, as Close(False)
    void Quit();                        // closes every workbook

private:
    bool visible_ = false;
    QString caption_ = QStringLiteral("Microsoft Excel");
    std::vector<std::unique_ptr<Workbook>> books_;
};

} // namespace excel
