/*
 * Exercises TMSSYSHelper on the real machine. It covers the address lists, the host, computer and
 * user names, new GUIDs, the program's date and time formats, power and idle requests routed
 * through a RecordingDesktop, and refusal of unusable clock times. Long names are checked in a
 * forked child that gets its own host name and passwd file and reports back through a pipe.
 */
#include "platform/text/FormatSettings.h"
#include "support/MSSYSHelper.h"

#include "SupportFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SysHelper, AddressListsHoldEachAddressOnce)
{
    TMSSYSHelper sys;
    // The stale entry checks that the list is cleared first, and the returned count must match the
    // list's size.
    QStringList ips{"stale"};
    const int ipCount = sys.GetSystemIPList(ips);
    EXPECT_EQ(ipCount, ips.size());
    EXPECT_FALSE(ips.contains("stale"));
    // Loopback is left out, and no address appears twice.
    EXPECT_FALSE(ips.contains("127.0.0.1"));
    EXPECT_EQ(QSet<QString>(ips.begin(), ips.end()).size(), ips.size());
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    for (const QString &ip : ips)
        EXPECT_TRUE(dotted.match(ip).hasMatch()) << ip.toStdString();

    QStringList macs;
    const int macCount = sys.GetSystemMACList(macs);
    EXPECT_EQ(macCount, macs.size());
    // An all-zero hardware address is left out; the rest are twelve upper-case hex digits without
    // separators.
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
    // One byte is held back so the zero-initialised buffer stays terminated even if the name is
    // cut short.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(sys.GetSystemHostName(), QString::fromLocal8Bit(host).trimmed());
    // The computer name is a prefix of the host name that contains no dot.
    EXPECT_TRUE(sys.GetSystemHostName().startsWith(sys.GetSystemComputerName()));
    EXPECT_FALSE(sys.GetSystemComputerName().contains(u'.'));
    // The user name follows the effective user id.
    EXPECT_EQ(sys.GetSystemUserName(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    EXPECT_FALSE(sys.GetSystemIsWin64());
}

// The old system calls gave at most 15 characters of a machine or user name. Names that long
// are rare on a test machine, so a child process gets its own host name (a new UTS namespace)
// and its own user table (a private mount with a passwd file bound over the system's), and
// reports what the helper reads there.
TEST(SysHelper, LongNamesComeBackWhole)
{
    const QByteArray computer = "zelm-member-office-workstation-07"; // 33 characters
    const QByteArray host = computer + ".corp";
    const QByteArray user = "zelm-member-office-clerk-account"; // 32 characters
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray passwd = QFile::encodeName(dir.filePath(QStringLiteral("passwd")));
    {
        QFile f(QString::fromLocal8Bit(passwd));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(user + ":x:" + QByteArray::number(geteuid()) + ":" + QByteArray::number(getegid()) + "::/:/bin/sh\n");
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        constexpr int cannot = 77;
        // unshare gives the child its own host name and mount table. Making / private keeps the
        // bind of the passwd file from reaching the parent's mounts, and any refusal exits with
        // 77.
        if (unshare(CLONE_NEWUTS | CLONE_NEWNS) != 0 || sethostname(host.constData(), size_t(host.size())) != 0
            || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount(passwd.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
            _exit(cannot);
        // The helper is created after the namespaces are set up, so it reads the child's host name
        // and user table.
        TMSSYSHelper sys;
        const QByteArray seen =
            (sys.GetSystemHostName() + u'\n' + sys.GetSystemComputerName() + u'\n' + sys.GetSystemUserName())
                .toLocal8Bit();
        const bool written = write(fds[1], seen.constData(), size_t(seen.size())) == seen.size();
        // _exit skips the exit handlers the child inherited from the test process.
        _exit(written ? 0 : 1);
    }
    // Closing the parent's copy of the write end lets read return zero once the child exits.
    close(fds[1]);
    QByteArray seen;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        seen.append(buf, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 77 means the system refused the namespaces, so the test is skipped rather than failed.
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no right to give a child its own host name and user table";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const QList<QByteArray> names = seen.split('\n');
    ASSERT_EQ(names.size(), 3) << seen.toStdString();
    // Each name comes back at full length: 38, 33 and 32 characters, all beyond the old 15.
    EXPECT_EQ(names[0].toStdString(), host.toStdString());
    EXPECT_EQ(names[1].toStdString(), computer.toStdString());
    EXPECT_EQ(names[2].toStdString(), user.toStdString());
}

TEST(SysHelper, GuidsAreNewBracedAndUpperCase)
{
    TMSSYSHelper sys;
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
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
    // The program's short date format starts as yyyy/M/d.
    EXPECT_EQ(savedDate, "yyyy/M/d");
    EXPECT_TRUE(sys.SetSystemLocalTimeFormat());
    EXPECT_EQ(text::ShortDateFormat(), "yyyy-MM-dd");
    EXPECT_EQ(text::LongTimeFormat(), "HH:mm:ss");
    // A second call also succeeds, and LC_TIME is left as it was, so only the program's own
    // formats change.
    EXPECT_TRUE(sys.SetSystemLocalTimeFormat());
    EXPECT_EQ(qgetenv("LC_TIME"), lcTime);
    // The saved formats are restored so later tests start from the original values.
    text::SetShortDateFormat(savedDate);
    text::SetLongTimeFormat(savedTime);
}

TEST(SysHelper, PowerActionsAndIdleTimeGoThroughTheDesktop)
{
    TMSSYSHelper sys;
    RecordingDesktop desktop;
    shell::ScopedDesktop scoped(desktop);
    // Value 1 is refused without reaching the desktop. 0, 2 and 8 map to power actions 0, 1 and 2,
    // and the call returns the desktop's answer, so 8 gives false once result is false.
    EXPECT_FALSE(sys.SetSystemShutDown(1));
    EXPECT_TRUE(desktop.calls.isEmpty());
    EXPECT_TRUE(sys.SetSystemShutDown(0));
    EXPECT_TRUE(sys.SetSystemShutDown(2));
    desktop.result = false;
    EXPECT_FALSE(sys.SetSystemShutDown(8));
    const QList<QStringList> expected{{"Power", "0"}, {"Power", "1"}, {"Power", "2"}};
    EXPECT_EQ(desktop.calls, expected);
    // The idle time is the desktop's IdleMilliseconds value passed through unchanged.
    EXPECT_EQ(sys.GetSystemWaitTime(), 1234u);
}

TEST(SysHelper, ClockIsLeftAloneForAnUnusableTime)
{
    // A NaN and 3e6 are both refused, so the call returns false for each.
    EXPECT_FALSE(TMSSYSHelper().SetSystemLocalTime(std::nan("")));
    EXPECT_FALSE(TMSSYSHelper().SetSystemLocalTime(3e6));
}

} // namespace
