/*
 * Answers questions about this machine and session through POSIX calls, Qt and the platform shell,
 * and changes the clock, the program's own date and time formats and the session's power state.
 * Both address lists come from one walk over the list getifaddrs returns; each visitor copies what
 * it keeps into a QString, because the list is freed once the walk ends. The computer name is
 * derived from the host name.
 */
#include "support/MSSYSHelper.h"

#include "platform/shell/Desktop.h"
#include "platform/text/FormatSettings.h"

#include <QFile>
#include <QSysInfo>
#include <QUuid>

#include <arpa/inet.h>
#include <cmath>
#include <ctime>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

namespace {

template <typename Visit>
void ForEachInterfaceAddress(Visit visit)
{
    ifaddrs *list = nullptr;
    // When getifaddrs fails nothing is visited, so both address lists come back empty with a count
    // of 0.
    if (getifaddrs(&list) != 0)
        return;
    for (ifaddrs *a = list; a; a = a->ifa_next)
        if (a->ifa_addr)
            visit(*a);
    freeifaddrs(list);
}

} // namespace

std::uint32_t TMSSYSHelper::GetSystemWaitTime() const
{
    return shell::Current().IdleMilliseconds();
}

int TMSSYSHelper::GetSystemIPList(QStringList &List) const
{
    List.clear();
    ForEachInterfaceAddress([&](const ifaddrs &a) {
        if (a.ifa_addr->sa_family != AF_INET || !(a.ifa_flags & IFF_UP))
            return;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(a.ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            return;
        const QString ip = QString::fromLatin1(text);
        // One address can appear on several entries, so the list is searched before adding.
        if (ip != QLatin1String("127.0.0.1") && !List.contains(ip))
            List << ip;
    });
    return int(List.size());
}

int TMSSYSHelper::GetSystemMACList(QStringList &List) const
{
    List.clear();
    ForEachInterfaceAddress([&](const ifaddrs &a) {
        if (a.ifa_addr->sa_family != AF_PACKET)
            return;
        const auto *ll = reinterpret_cast<const sockaddr_ll *>(a.ifa_addr);
        if (ll->sll_halen != 6)
            return;
        // Six bytes become twelve hex digits: bytes 00 1A 2B 3C 4D 5E give "001A2B3C4D5E".
        const QString mac =
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(ll->sll_addr), 6).toHex().toUpper());
        // An all-zero address, such as the loopback interface reports, is dropped.
        if (mac != QLatin1String("000000000000") && !List.contains(mac))
            List << mac;
    });
    return int(List.size());
}

QString TMSSYSHelper::GetSystemHostName() const
{
    return QSysInfo::machineHostName().trimmed();
}

QString TMSSYSHelper::GetSystemComputerName() const
{
    // The machine's own name, without the domain a fully qualified host name carries.
    const QString host = GetSystemHostName();
    // With no dot, indexOf gives -1 and left(-1) keeps the whole name, so "ws1.corp" gives "ws1"
    // and "ws1" stays "ws1".
    return host.left(host.indexOf(u'.'));
}

QString TMSSYSHelper::GetSystemUserName() const
{
    // The effective user's account entry comes first; USER is read only when that lookup fails.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

bool TMSSYSHelper::SetSystemLocalTime(TDateTime aTime) const
{
    const QDateTime local = text::FromTDateTime(aTime);
    if (!local.isValid())
        return false;
    // The local date-time becomes milliseconds since the epoch, split for timespec: 1,500 ms gives
    // 1 s and 500,000,000 ns.
    const qint64 ms = local.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1'000'000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

bool TMSSYSHelper::SetSystemLocalTimeFormat() const
{
    // The program's own formats stand in for the machine's: a format that already holds the
    // wanted one (in any letter case) is left as it is, and the result says whether both hold.
    const QString date = QStringLiteral("yyyy-MM-dd");
    const QString time = QStringLiteral("HH:mm:ss");
    const auto holds = [](const QString &format, const QString &wanted) {
        return format.compare(wanted, Qt::CaseInsensitive) == 0;
    };
    if (!holds(text::ShortDateFormat(), date))
        text::SetShortDateFormat(date);
    // The date format is read back after setting it, and a date format that still does not hold
    // ends the call before the time format is touched.
    if (!holds(text::ShortDateFormat(), date))
        return false;
    if (!holds(text::LongTimeFormat(), time))
        text::SetLongTimeFormat(time);
    return holds(text::ShortDateFormat(), date) && holds(text::LongTimeFormat(), time);
}

bool TMSSYSHelper::SetSystemShutDown(std::uint8_t aType) const
{
    switch (aType) {
    case 0: return shell::Current().Power(shell::PowerAction::LogOff);
    case 2: return shell::Current().Power(shell::PowerAction::Restart);
    case 8: return shell::Current().Power(shell::PowerAction::PowerOff);
    default: return false;
    }
}

QString TMSSYSHelper::NewGUID() const
{
    // WithBraces yields lower-case hex, so toUpper gives the braced upper-case form.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
