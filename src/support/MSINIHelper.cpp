/*
 * Reads and writes typed settings in one INI file, opening and closing it through support::IniFile
 * on every call. Each call first passes its section and key through FileFor. FileFor tests the
 * names with NamesPass, settles on the file, creates it if needed and caches its path in
 * FDefFileName. When the names fail, reads return the type's default and writes do nothing. Reads
 * go through Stored and fall back to the object's default on a missing key or unreadable text;
 * writes format the value and end in WriteRaw, which raises ESupportError on a line break or a
 * failed save. Service settings skip FileFor and use the service program's own cnfg file, never
 * creating it.
 */
#include "support/MSINIHelper.h"

#include "support/HexText.h"
#include "support/IniFile.h"
#include "support/IniValues.h"
#include "support/MSDIRHelper.h"
#include "support/MSREGHelper.h"
#include "support/ProgramPath.h"
#include "support/SupportError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The section operations pass this as their key, so the name test looks at the section alone.
const QString kAnyKey = QStringLiteral("just not null");

bool IsBlankOrControl(QChar c)
{
    // Every code unit from U+0000 to the space counts, so tabs and other control characters are
    // treated as blanks.
    return c.unicode() <= u' ';
}

// Strips only code units at or below the space from both ends; e.g. "\t key \x01" gives "key", and
// an all-blank string gives empty, which NamesPass reads as a missing name.
QString TrimControls(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlankOrControl(s[b]))
        ++b;
    // This loop stops at b, so an all-blank string ends with b equal to e and mid returns an empty
    // string.
    while (e > b && IsBlankOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool HasLineBreak(const QString &s)
{
    // CR and LF are each checked, since either one alone would start a new line in the saved file.
    return s.contains(u'\r') || s.contains(u'\n');
}

// Beyond being non-blank, a name must not be able to change the file's
// structure: no line breaks, no "]" in a section name, no "=" in a key, and
// no key whose line would read back as a section ("[") or a comment (";").
bool NamesPass(const QString &aType, const QString &aItem)
{
    const QString key = TrimControls(aItem);
    // The blank test uses the trimmed names, but the structural tests below look at the raw text,
    // so "\nabc" passes this test yet is still refused for its line break.
    if (TrimControls(aType).isEmpty() || key.isEmpty())
        return false;
    if (HasLineBreak(aType) || HasLineBreak(aItem) || aType.contains(u']') || aItem.contains(u'='))
        return false;
    // The prefix test uses the trimmed key, so " [x" and " ;x" are refused just like "[x" and
    // ";x".
    return !key.startsWith(u'[') && !key.startsWith(u';');
}

[[noreturn]] void RaiseWriteError(const QString &file)
{
    // Shared by every write path, so a rejected value and a failed save give the same message
    // naming the file.
    throw ESupportError(QStringLiteral("Unable to write to %1").arg(file));
}

} // namespace

// The date-time default is the moment the object was built, so GetINITim on a missing key returns
// that time until SetDefDateTime replaces it.
TMSINIHelper::TMSINIHelper() : FDefDateTime(text::ToTDateTime(QDateTime::currentDateTime())) {}

TMSINIHelper::~TMSINIHelper() = default;

QString TMSINIHelper::FileFor(const QString &aType, const QString &aItem)
{
    // Names are tested before any file is touched, so a rejected name never creates a folder or a
    // file.
    if (!NamesPass(aType, aItem))
        return {};
    QString name = FDefFileName;
    // A cached or caller-set name that is already a regular file is used as it is, so later calls
    // skip the folder and creation steps.
    if (!name.isEmpty() && QFileInfo(name).isFile())
        return name;
    // With no name set, the config folder is joined with the executable's complete base name; e.g.
    // an executable app.bin gives APPCnfg() + "app.ini".
    if (name.isEmpty())
        name =
            TMSDIRHelper().APPCnfg() + QFileInfo(support::ExecutablePath()).completeBaseName() + QStringLiteral(".ini");
    // A name with no "/" is refused with ESupportError; only names with a folder part go on.
    if (!name.contains(u'/'))
        throw ESupportError(QStringLiteral("Unable to create directory"));
    const QFileInfo info(name);
    const QString folder = info.absolutePath();
    // The result of mkpath is not used; the test below checks the folder again, and if it is still
    // missing no file is created.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (QFileInfo(folder).isDir() && !info.exists()) {
        QFile file(name);
        // NewOnly makes open fail rather than truncate when the file already exists, so a file
        // made meanwhile by another process is never emptied; the failure raises with Qt's reason.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ESupportError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file.errorString()));
    }
    // Caching the path lets later calls take the quick return above once the file exists.
    FDefFileName = name;
    return name;
}

std::optional<QString> TMSINIHelper::Stored(const QString &aType, const QString &aItem)
{
    const QString file = FileFor(aType, aItem);
    // An empty path means the names failed the test, which reads the same as a missing key.
    if (file.isEmpty())
        return std::nullopt;
    return support::IniFile(file).Value(aType, aItem);
}

void TMSINIHelper::WriteRaw(const QString &file, const QString &aType, const QString &aItem, const QString &aValue)
{
    // A line break would end the value and turn its rest into lines of their own.
    if (HasLineBreak(aValue))
        RaiseWriteError(file);
    // The file is loaded, set and saved within this one call; a false Save raises ESupportError
    // naming the file.
    support::IniFile ini(file);
    ini.SetValue(aType, aItem, aValue);
    if (!ini.Save())
        RaiseWriteError(file);
}

QString TMSINIHelper::GetINIStr(const QString &aType, const QString &aItem)
{
    return Stored(aType, aItem).value_or(FDefString);
}

void TMSINIHelper::SetINIStr(const QString &aType, const QString &aItem, const QString &aValue)
{
    const QString file = FileFor(aType, aItem);
    // Rejected names make the write a silent no-op; only WriteRaw raises.
    if (!file.isEmpty())
        WriteRaw(file, aType, aItem, aValue);
}

QString TMSINIHelper::GetINIHex(const QString &aType, const QString &aItem)
{
    const std::optional<QString> value = Stored(aType, aItem);
    // An empty stored value returns FDefString instead of being decoded.
    return (value && !value->isEmpty()) ? support::HexToStr(*value) : FDefString;
}

void TMSINIHelper::SetINIHex(const QString &aType, const QString &aItem, const QString &aValue)
{
    // The value is stored in its StrToHex form, which GetINIHex turns back with HexToStr.
    SetINIStr(aType, aItem, support::StrToHex(aValue));
}

std::int32_t TMSINIHelper::GetINIInt(const QString &aType, const QString &aItem)
{
    const std::optional<QString> value = Stored(aType, aItem);
    // Text that ParseInteger cannot read falls back to FDefInteger, just as a missing key does.
    return value ? support::ParseInteger(*value).value_or(FDefInteger) : FDefInteger;
}

void TMSINIHelper::SetINIInt(const QString &aType, const QString &aItem, std::int32_t aValue)
{
    SetINIStr(aType, aItem, QString::number(aValue));
}

bool TMSINIHelper::GetINIBit(const QString &aType, const QString &aItem)
{
    const std::optional<QString> value = Stored(aType, aItem);
    const std::optional<std::int32_t> n = value ? support::ParseInteger(*value) : std::nullopt;
    // Any nonzero integer reads as true, e.g. "2" or "-1"; text that ParseInteger rejects gives
    // FDefBoolean.
    return n ? *n != 0 : FDefBoolean;
}

void TMSINIHelper::SetINIBit(const QString &aType, const QString &aItem, bool aValue)
{
    SetINIStr(aType, aItem, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TMSINIHelper::GetINIDub(const QString &aType, const QString &aItem)
{
    const std::optional<QString> value = Stored(aType, aItem);
    return value ? support::ParseFloat(*value).value_or(FDefDouble) : FDefDouble;
}

void TMSINIHelper::SetINIDub(const QString &aType, const QString &aItem, double aValue)
{
    SetINIStr(aType, aItem, support::FormatFloat(aValue));
}

TDateTime TMSINIHelper::GetINITim(const QString &aType, const QString &aItem)
{
    const std::optional<QString> value = Stored(aType, aItem);
    return value ? support::ParseDateTime(*value).value_or(FDefDateTime) : FDefDateTime;
}

void TMSINIHelper::SetINITim(const QString &aType, const QString &aItem, TDateTime aValue)
{
    SetINIStr(aType, aItem, support::FormatDateTime(aValue));
}

const support::FontSetting &TMSINIHelper::GetINIFont(const QString &aType, const QString &aItem)
{
    // The font is kept as hex of FontToText's text; a missing or empty entry arrives here as
    // FDefString, and FontFromText receives FDefFont to fall back on.
    FFont = support::FontFromText(GetINIHex(aType, aItem), FDefFont);
    return FFont;
}

void TMSINIHelper::SetINIFont(const QString &aType, const QString &aItem, const support::FontSetting &aFont)
{
    SetINIHex(aType, aItem, support::FontToText(aFont));
}

QString TMSINIHelper::ServiceSettingsFile(const QString &aSvcName)
{
    // A service program of this family keeps its settings as this program
    // does: cnfg/<program>.ini beside its executable.
    QString image = TMSREGHelper().GetServiceFileName(aSvcName).trimmed();
    // A quoted path keeps only the text between the quotes; e.g. "\"/opt/svc/run\" -x" finds the
    // closing quote at 13 and mid(1, 12) gives /opt/svc/run.
    if (image.startsWith(u'"')) {
        const qsizetype close = image.indexOf(u'"', 1);
        // With no closing quote, mid(1, -1) takes everything after the opening quote.
        image = image.mid(1, close < 0 ? -1 : close - 1);
    }
    if (image.isEmpty())
        return {};
    const QFileInfo exe(image);
    const QString file =
        exe.absolutePath() + QStringLiteral("/cnfg/") + exe.completeBaseName() + QStringLiteral(".ini");
    // Only an existing file is returned, so the service calls never create a settings file for
    // another program.
    return QFileInfo(file).isFile() ? file : QString();
}

QString TMSINIHelper::GetINISVC(const QString &aType, const QString &aItem, const QString &aSvcName)
{
    // The same name test as FileFor guards the service file, even though this path never creates
    // that file.
    if (!NamesPass(aType, aItem))
        return FDefString;
    const QString file = ServiceSettingsFile(aSvcName);
    if (file.isEmpty())
        return FDefString;
    const std::optional<QString> value = support::IniFile(file).Value(aType, aItem);
    return (value && !value->isEmpty()) ? support::HexToStr(*value) : FDefString;
}

void TMSINIHelper::SetINISVC(const QString &aType, const QString &aItem, const QString &aSvcName, const QString &aValue)
{
    if (!NamesPass(aType, aItem))
        return;
    const QString file = ServiceSettingsFile(aSvcName);
    // Service values are always hex-encoded, which matches how GetINISVC decodes them.
    if (!file.isEmpty())
        WriteRaw(file, aType, aItem, support::StrToHex(aValue));
}

bool TMSINIHelper::HasType(const QString &aType)
{
    // kAnyKey fills the key slot so that only the section name is tested; the call still creates
    // the settings file if it is missing.
    const QString file = FileFor(aType, kAnyKey);
    return !file.isEmpty() && support::IniFile(file).HasSection(aType);
}

bool TMSINIHelper::DeleteType(const QString &aType)
{
    const QString file = FileFor(aType, kAnyKey);
    if (file.isEmpty())
        return false;
    support::IniFile ini(file);
    ini.DeleteSection(aType);
    // A true result means the file was saved, not that the section existed.
    if (!ini.Save())
        RaiseWriteError(file);
    return true;
}

bool TMSINIHelper::TypeNames(const QString &aType, QStringList &aList)
{
    const QString file = FileFor(aType, kAnyKey);
    if (file.isEmpty())
        return false;
    // aList is overwritten, not appended to.
    aList = support::IniFile(file).Keys(aType);
    return true;
}

bool TMSINIHelper::TypeValues(const QString &aType, QStringList &aList)
{
    const QString file = FileFor(aType, kAnyKey);
    if (file.isEmpty())
        return false;
    const support::IniFile ini(file);
    // The list is cleared first, so it holds only this section's pairs; a key whose value cannot
    // be read appears as "key=".
    aList.clear();
    for (const QString &key : ini.Keys(aType))
        aList << key + u'=' + ini.Value(aType, key).value_or(QString());
    return true;
}

bool TMSINIHelper::DeleteItem(const QString &aType, const QString &aItem)
{
    const QString file = FileFor(aType, aItem);
    if (file.isEmpty())
        return false;
    support::IniFile ini(file);
    ini.DeleteKey(aType, aItem);
    // As with DeleteType, true means the save succeeded whether or not the key was there.
    if (!ini.Save())
        RaiseWriteError(file);
    return true;
}

QString TMSINIHelper::StrToHex(const QString &aStr)
{
    // These static wrappers give callers the same encoding the hex settings use, without an
    // instance.
    return support::StrToHex(aStr);
}

QString TMSINIHelper::HexToStr(const QString &aStr)
{
    return support::HexToStr(aStr);
}
