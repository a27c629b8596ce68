/*
 * Owns the open workbooks in the order they were added, and the last one is the active one, so
 * closing it makes the one before active. Closing or quitting destroys a workbook, and any
 * reference taken to it must not be used afterwards.
 */
#include "platform/excel/Application.h"

#include "platform/excel/ExcelError.h"

#include <algorithm>

namespace excel {

Workbook &Application::AddWorkbook()
{
    books_.push_back(std::make_unique<Workbook>());
    return *books_.back();
}

Workbook &Application::RequireActiveWorkbook() const
{
    if (books_.empty())
        throw ExcelError(QStringLiteral("没有打开的工作簿。"));
    return *books_.back();
}

void Application::CloseWorkbook(Workbook &book)
{
    const auto it = std::find_if(books_.begin(), books_.end(), [&](const auto &b) { return b.get() == &book; });
    // A workbook not held here is ignored.
    if (it != books_.end())
        books_.erase(it);
}

void Application::Quit()
{
    books_.clear();
}

} // namespace excel
