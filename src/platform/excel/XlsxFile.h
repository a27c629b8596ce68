// Writes the sheets of an in-memory workbook as an .xlsx file through libxlsxwriter.
#pragma once

#include <QString>
#include <vector>

namespace excel {

class FormatPool;
class Worksheet;

// Writes under a temporary name in the target folder, then renames over the target.
// Returns how many texts were cut to a cell's 32,767 characters (each such cell gets
// a note saying so). Throws ExcelError naming the file and the reason.
int WriteXlsxFile(const std::vector<const Worksheet *> &sheets, FormatPool &formats, int activeSheet,
                  const QString &fileName);

} // namespace excel
