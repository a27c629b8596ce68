/*
 * Sends each message through one platform message box captioned "系统提示", with ShowErr and ShowInf
 * fixing the style flags, and keeps the [SYS] EDIT setting through the read and write callbacks
 * handed in as Settings. Those callbacks must be set before the setting is read or written.
 */
#include "client/UData_App.h"

#include "platform/ui/MessageBox.h"

#include <QCryptographicHash>
#include <QDate>
#include <stdexcept>

namespace {

const QString kCaption = QStringLiteral("系统提示");
const QString kSection = QStringLiteral("SYS");
const QString kEditKey = QStringLiteral("EDIT");

} // namespace

int TAPP::ShowMsg(const QString &msg, int tag) const
{
    return ui::ShowMessageBox(nullptr, msg, kCaption, tag);
}

int TAPP::ShowErr(const QString &msg) const
{
    return ShowMsg(msg, ui::MB_OK | ui::MB_ICONERROR);
}

int TAPP::ShowErr(const std::exception &err) const
{
    return ShowErr(QString::fromUtf8(err.what()));
}

int TAPP::ShowInf(const QString &inf) const
{
    return ShowMsg(inf, ui::MB_OK | ui::MB_ICONINFORMATION);
}

QString TAPP::YearDigest(const QString &year)
{
    // Four digits: their bytes are the same in every code page.
    return QString::fromLatin1(QCryptographicHash::hash(year.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

const TAPP::Settings &TAPP::RequireSettings() const
{
    // Both callbacks are needed: a TAPP built without Settings raises logic_error at the first
    // read or write of [SYS] EDIT.
    if (!settings_.readText || !settings_.writeText)
        throw std::logic_error("TAPP has no settings file to keep [SYS] EDIT in");
    return settings_;
}

bool TAPP::CnfgEditLastYearEmpty() const
{
    return RequireSettings().readText(kSection, kEditKey).isEmpty();
}

void TAPP::SetCnfgEditLastYear(bool value) const
{
    // The date 0 of the platform is 30 December 1899, hence "1899" for False.
    const QString year = value ? QDate::currentDate().toString(QStringLiteral("yyyy")) : QStringLiteral("1899");
    // Either value stores a 32-digit digest, never an empty text, so CnfgEditLastYearEmpty turns
    // false after any call.
    RequireSettings().writeText(kSection, kEditKey, YearDigest(year));
}
