// TAPP: every message of the client goes through these boxes, captioned "系统提示".
// It also keeps one remembered setting, [SYS] EDIT of the settings file, which says
// whether the year's parameters were first entered with last year's values at hand.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class TAPP
{
public:
    // The settings file belongs to the data module's support component; it hands TAPP
    // the text read and write of one key.
    struct Settings
    {
        std::function<QString(const QString &section, const QString &key)> readText;
        std::function<void(const QString &section, const QString &key, const QString &value)> writeText;
    };

    TAPP() = default;
    explicit TAPP(Settings settings) : settings_(std::move(settings)) {}
    void SetSettings(Settings settings) { settings_ = std::move(settings); }

    // The system message box with the caption "系统提示" and the style flags as given;
    // returns the pressed button (1 OK, 2 Cancel, 6 Yes, 7 No).
    int ShowMsg(const QString &msg, int tag) const;
    int ShowErr(const QString &msg) const;        // flags 16: error icon, OK
    int ShowErr(const std::exception &err) const; // the exception's message only
    int ShowInf(const QString &inf) const;        // flags 64: information icon, OK

    // True when [SYS] EDIT is empty.
    bool CnfgEditLastYearEmpty() const;
    // Writing True stores the MD5 text of the current year, False that of "1899";
    // reading always yields False (nothing reads the setting back).
    bool CnfgEditLastYear() const { return false; }
    void SetCnfgEditLastYear(bool value) const;

    // The MD5 text (32 upper-case hexadecimal digits) of a four-digit year.
    static QString YearDigest(const QString &year);

private:
    const Settings &RequireSettings() const;

    Settings settings_;
};
