#include "platform/gridpack/GridLayoutIniEh.h"

#include "platform/gridpack/GridSettingsFileEh.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <climits>
#include <optional>

namespace gridpack {

namespace {
QString ColumnKey(int i, const char *what)
{
    return QStringLiteral("Column%1.%2").arg(i).arg(QLatin1String(what));
}

// A stored whole number as an int: beyond the int range it is held at the nearer end, never
// wrapped round into another number; anything else is no number.
std::optional<int> StoredInt(const QVariant &value)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = value.toString().trimmed();
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) // more digits than 64 bits hold
        return text.startsWith(u'-') ? INT_MIN : INT_MAX;
    return int(std::clamp<qlonglong>(v, INT_MIN, INT_MAX));
}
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
    if (layout.rowHeight)
        ini.setValue(QStringLiteral("RowHeight"), *layout.rowHeight);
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
    if (const std::optional<int> rowHeight = StoredInt(ini.value(QStringLiteral("RowHeight"))))
        layout.rowHeight = std::min(*rowHeight, kMaxRowHeight);
    const int count = StoredInt(ini.value(QStringLiteral("Columns"))).value_or(0);
    for (int i = 0; i < count && i < 10000; ++i) {
        ColumnLayout c;
        c.fieldName = ini.value(ColumnKey(i, "FieldName")).toString();
        c.width = std::min(StoredInt(ini.value(ColumnKey(i, "Width"))).value_or(0), kMaxColumnWidth);
        c.visible = ini.value(ColumnKey(i, "Visible"), true).toBool();
        layout.columns.append(c);
    }
    ini.endGroup();
    return true;
}

} // namespace gridpack
