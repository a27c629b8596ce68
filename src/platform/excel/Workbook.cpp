/*
 * Workbook owns its worksheets in order through unique_ptrs and keeps the active one as a 0-based
 * index, while the public sheet numbers are 1-based. New sheets get names from a counter that
 * skips any name already taken. SaveAs hands all sheets, the shared format pool and the active
 * index to WriteXlsxFile.
 */
#include "platform/excel/Workbook.h"

#include "platform/excel/ExcelError.h"
#include "platform/excel/XlsxFile.h"

#include <algorithm>

namespace excel {

Workbook::Workbook()
{
    sheets_.push_back(std::make_unique<Worksheet>(*this, NextSheetName()));
}

QString Workbook::NextSheetName()
{
    QString name;
    // The counter only grows, and a name already in use (without regard to case) is skipped: if
    // the first sheet was renamed "Sheet2", the next added sheet is "Sheet3".
    do
        name = QStringLiteral("Sheet%1").arg(++sheetCounter_);
    while (FindSheet(name));
    return name;
}

Worksheet &Workbook::Sheet(int index)
{
    if (index < 1 || index > SheetCount())
        throw ExcelError(QStringLiteral("工作表序号 %1 超出范围（共 %2 个工作表）。").arg(index).arg(SheetCount()));
    return *sheets_[static_cast<std::size_t>(index - 1)];
}

Worksheet *Workbook::FindSheet(const QString &name) const
{
    for (const auto &s : sheets_)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

int Workbook::IndexOf(const Worksheet &sheet) const
{
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == &sheet)
            return static_cast<int>(i) + 1;
    return 0;
}

Worksheet &Workbook::AddSheet(Worksheet *after, Worksheet *before)
{
    // By default the insert position is the active index, which puts the new sheet before the
    // active one; after sheet i (1-based) inserts at position i, before sheet i at i - 1.
    std::size_t at = static_cast<std::size_t>(active_);
    if (after) {
        const int i = IndexOf(*after);
        if (i == 0)
            throw ExcelError(QStringLiteral("工作表“%1”不属于这个工作簿。").arg(after->Name()));
        at = static_cast<std::size_t>(i);
    } else if (before) {
        const int i = IndexOf(*before);
        if (i == 0)
            throw ExcelError(QStringLiteral("工作表“%1”不属于这个工作簿。").arg(before->Name()));
        at = static_cast<std::size_t>(i - 1);
    }
    auto sheet = std::make_unique<Worksheet>(*this, NextSheetName());
    Worksheet &added = *sheet;
    sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(at), std::move(sheet));
    // The new sheet becomes active at its insert position.
    active_ = static_cast<int>(at);
    return added;
}

void Workbook::Activate(const Worksheet &sheet)
{
    const int i = IndexOf(sheet);
    // A sheet not in this workbook is ignored rather than thrown on.
    if (i > 0)
        active_ = i - 1;
}

void Workbook::SaveAs(const QString &fileName)
{
    std::vector<const Worksheet *> sheets;
    for (const auto &s : sheets_)
        sheets.push_back(s.get());
    // The 1-based index of the active sheet is turned back into 0-based for the writer, which
    // returns the count of cut texts; if it throws, fullName_ and saved_ keep their old values.
    truncated_ = WriteXlsxFile(sheets, formats_, IndexOf(ActiveSheet()) - 1, fileName);
    fullName_ = fileName;
    saved_ = true;
}

} // namespace excel
