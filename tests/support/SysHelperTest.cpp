#include "platform/text/FormatSettings.h"
#include "support/MSSYSHelper.h"

#include "SupportFixture.h"

#include <QRegularExpression>

#include <cmath>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

TEST(SysHelper, AddressListsHoldEachAddressOnce)
{
    TMSSYSHelper sys;
    QStringList ips{"stale"};
    const int ipCount = sys.GetSystemIPList(ips);
    EXPECT_EQ(ipCount, ips.size());
    EXPECT_FALSE(ips.contains("stale"));
    EXPECT_FALSE(ips.contains("127.0.0.1"));
    EXPECT_EQ(QSet<QString>(ips.begin(), ips.end()).size(), ips.size());
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    for (const QString &ip : ips)
        EXPECT_TRUE(dotted.match(ip).hasMatch()) << ip.toStdString();

    QStringList macs;
    const int macCount = sys.GetSystemMACList(macs);
    EXPECT_EQ(macCount, macs.size());
    EXPECT_FALSE(macs.contains("000000000000"));
    EXPECT_EQ(QSet<QString>(macs.begin(), macs.end()).size(), macs.size());
    static const QRegularExpression hex12(QStringLiteral("^[0-9A-F]{12}$"));
    for (const QString &mac : macs)
        EXPECT_TRUE(hex12.match(mac).hasMatch()) << mac.toStdString();
}

TEST(SysHelper, NamesAreWhole)
{
    TMSSYSHelper sys;
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(sys.GetSystemHostName(), QString::fromLocal8Bit(host).trimmed());
    EXPECT_TRUE(sys.GetSystemHostName().startsWith(sys.GetSystemComputerName()));
    EXPECT_FALSE(sys.GetSystemComputerName().contains(u'.'));
    EXPECT_EQ(sys.GetSystemUserName(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    EXPECT_FALSE(sys.GetSystemIsWin64());
}

TEST(SysHelper, GuidsAreNewBracedAndUpperCase)
{
    TMSSYSHelper sys;
    static const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = sys.NewGUID();
    EXPECT_TRUE(guid.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, sys.NewGUID());
}

TEST(SysHelper, TimeFormatsAreTheProgramsOwn)
{
    TMSSYSHelper sys;
    const QString savedDate = text::ShortDateFormat();
    const QString savedTime = text::LongTimeFormat();
    const QByteArray lcTime = qgetenv("LC_TIME");
    EXPECT_EQ(savedDate, "yyyy/M/d");
    EXPECT_TRUE(sys.SetSystemLocalTimeFormat());
    EXPECT_EQ(text::ShortDateFormat(), "yyyy-MM-dd");
    EXPECT_EQ(text::LongTimeFormat(), "HH:mm:ss");
    EXPECT_TRUE(sys.SetSystemLocalTimeFormat());
    EXPECT_EQ(qgetenv("LC_TIME"), lcTime);
    text::SetShortDateFormat(savedDate);
    text::SetLongTimeFormat(savedTime);
}

TEST(SysHelper, PowerActionsAndIdleTimeGoThroughTheDesktop)
{
    TMSSYSHelper sys;
    RecordingDesktop desktop;
    shell::ScopedDesktop scoped(desktop);
    EXPECT_FALSE(sys.SetSystemShutDown(1));
    EXPECT_TRUE(desktop.calls.isEmpty());
    EXPECT_TRUE(sys.SetSystemShutDown(0));
    EXPECT_TRUE(sys.SetSystemShutDown(2));
    desktop.result = false;
    EXPECT_FALSE(sys.SetSystemShutDown(8));
    const QList<QStringList> expected{{"Power", "0"}, {"Power", "1"}, {"Power", "2"}};
    EXPECT_EQ(desktop.calls, expected);
    EXPECT_EQ(sys.GetSystemWaitTime(), 1234u);
}

TEST(SysHelper, ClockIsLeftAloneForAnUnusableTime)
{
    EXPECT_FALSE(TMSSYSHelper().SetSystemLocalTime(std::nan("")));
    EXPECT_FALSE(TMSSYSHelper().SetSystemLocalTime(3e6));
}

} // namespace
