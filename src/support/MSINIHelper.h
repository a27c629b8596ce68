#pragma once
// Typed settings by section and key in the program's INI file (cnfg/<program>.ini
// unless DefFileName names another): text, hex text, integer, boolean, float,
// date-time and font. Every read falls back to the object's default for its
// type. Each call opens the file, does its one read or write and closes it
// again, so changes by another program are seen at once.
#include "platform/text/DateTime.h"
#include "support/FontSetting.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TMSINIHelper
{
public:
    TMSINIHelper();
    virtual ~TMSINIHelper();
    TMSINIHelper(const TMSINIHelper &) = delete;
    TMSINIHelper &operator=(const TMSINIHelper &) = delete;

    bool DefBoolean() const { return FDefBoolean; }
    void SetDefBoolean(bool v) { FDefBoolean = v; }
    double DefDuble() const { return FDefDouble; }
    void SetDefDuble(double v) { FDefDouble = v; }
    std::int32_t DefInteger() const { return FDefInteger; }
    void SetDefInteger(std::int32_t v) { FDefInteger = v; }
    const QString &DefFileName() const { return FDefFileName; }
    void SetDefFileName(const QString &v) { FDefFileName = v; }
    const QString &DefString() const { return FDefString; }
    void SetDefString(const QString &v) { FDefString = v; }
    TDateTime DefDateTime() const { return FDefDateTime; }
    void SetDefDateTime(TDateTime v) { FDefDateTime = v; }
    const support::FontSetting &DefFont() const { return FDefFont; }
    void SetDefFont(const support::FontSetting &v) { FDefFont = v; }

    QString GetINIStr(const QString &aType, const QString &aItem);
    void SetINIStr(const QString &aType, const QString &aItem, const QString &aValue);
    QString GetINIHex(const QString &aType, const QString &aItem);
    void SetINIHex(const QString &aType, const QString &aItem, const QString &aValue);
    std::int32_t GetINIInt(const QString &aType, const QString &aItem);
    void SetINIInt(const QString &aType, const QString &aItem, std::int32_t aValue);
    bool GetINIBit(const QString &aType, const QString &aItem);
    void SetINIBit(const QString &aType, const QString &aItem, bool aValue);
    double GetINIDub(const QString &aType, const QString &aItem);
    void SetINIDub(const QString &aType, const QString &aItem, double aValue);
    TDateTime GetINITim(const QString &aType, const QString &aItem);
    void SetINITim(const QString &aType, const QString &aItem, TDateTime aValue);
    // The returned font is the object's own; the next read overwrites it.
    const support::FontSetting &GetINIFont(const QString &aType, const QString &aItem);
    void SetINIFont(const QString &aType, const QString &aItem, const support::FontSetting &aFont);
    // Hex text in the settings file that belongs to the named service's program.
    QString GetINISVC(const QString &aType, const QString &aItem, const QString &aSvcName);
    void SetINISVC(const QString &aType, const QString &aItem, const QString &aSvcName, const QString &aValue);

    bool HasType(const QString &aType);
    bool DeleteType(const QString &aType);
    bool TypeNames(const QString &aType, QStringList &aList);
    bool TypeValues(const QString &aType, QStringList &aList);
    bool DeleteItem(const QString &aType, const QString &aItem);

    static QString StrToHex(const QString &aStr);
    static QString HexToStr(const QString &aStr);

private:
    // The settings file to use, made to exist; empty when the names fail the test.
    QString FileFor(const QString &aType, const QString &aItem);
    // The stored text of the key; nothing when the names fail or the key is missing.
    std::optional<QString> Stored(const QString &aType, const QString &aItem);
    void WriteRaw(const QString &file, const QString &aType, const QString &aItem, const QString &aValue);
    static QString ServiceSettingsFile(const QString &aSvcName);

    bool FDefBoolean = false;
    double FDefDouble = 0;
    std::int32_t FDefInteger = 0;
    QString FDefFileName;
    QString FDefString;
    TDateTime FDefDateTime;
    support::FontSetting FDefFont;
    support::FontSetting FFont;
};
