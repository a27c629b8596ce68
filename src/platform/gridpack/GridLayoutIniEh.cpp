#include "platform/gridpack/GridLayoutIniEh.h"

#include "platform/gridpack/GridSettingsFileEh.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace gridpack {

namespace {
QString ColumnKey(int i, const char *what)
{
    return QStringLiteral("Column%1.%2").arg(i).arg(QLatin1String(what));
}

// Wider than any screen the program runs on: a larger stored width is a damaged file, and
// taken as it stands it would push every other column out of reach (and be written back).
constexpr int kMaxColumnWidth = 2000;
} // namespace

bool WriteGridLayout(const QString &fileName, const QString &section, const GridLayout &layout, bool deleteSection)
{
    // The settings reader would wait on a FIFO or a device: only a regular file is written.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return false;
    QSettings ini(fileName, QSettings::IniFormat);
    if (deleteSection)
        ini.remove(section);
    ini.beginGroup(section);
    ini.setValue(QStringLiteral("RowHeight"), layout.rowHeight);
    ini.setValue(QStringLiteral("Columns"), int(layout.columns.size()));
    for (int i = 0; i < layout.columns.size(); ++i) {
        const ColumnLayout &c = layout.columns.at(i);
        ini.setValue(ColumnKey(i, "FieldName"), c.fieldName);
        ini.setValue(ColumnKey(i, "Width"), c.width);
        ini.setValue(ColumnKey(i, "Visible"), c.visible);
    }
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool ReadGridLayout(const QString &fileName, const QString &section, GridLayout &layout)
{
    if (!SettingsFileExists(fileName))
        return false;
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError || !ini.childGroups().contains(section))
        return false;
    ini.beginGroup(section);
    layout = GridLayout();
    layout.rowHeight = ini.value(QStringLiteral("RowHeight"), 0).toInt();
    const int count = ini.value(QStringLiteral("Columns"), 0).toInt();
    for (int i = 0; i < count && i < 10000; ++i) {
        ColumnLayout c;
        c.fieldName = ini.value(ColumnKey(i, "FieldName")).toString();
        c.width = std::min(ini.value(ColumnKey(i, "Width"), 0).toInt(), kMaxColumnWidth);
        c.visible = ini.value(ColumnKey(i, "Visible"), true).toBool();
        layout.columns.append(c);
    }
    ini.endGroup();
    return true;
}

} // namespace gridpack
