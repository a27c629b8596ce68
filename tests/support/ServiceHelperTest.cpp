/*
 * Tests TMSREGHelper and TMSSVCHelper against SystemFixture, which records the systemctl command
 * lines they run and serves unit states and files from a temporary tree. RegistryTest covers
 * serial ports read from a sysfs-like tty tree, autostart .desktop entries, and unit programs and
 * descriptions. ServiceTest covers the mapping of unit states to status words, the exact commands
 * each control issues, what uninstall may delete, and install launching a program. Names that
 * could reach the wrong unit, including glob patterns, must be refused before any command runs.
 */
#include "SystemFixture.h"
#include "platform/shell/SystemdUnit.h"
#include "support/MSINIHelper.h"
#include "support/MSREGHelper.h"
#include "support/MSSVCHelper.h"
#include "support/SupportError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <functional>

namespace {

// The exact message every TMSSVCHelper member must throw, inside ESupportError, for a name it
// refuses.
const QString kInvalidName = QStringLiteral("无效的服务名称，请设置属性：SVCName");

class RegistryTest : public SystemFixture
{
protected:
    // An executable file at `relative`.
    QString Program(const QString &relative)
    {
        const QString path = Path(relative);
        WriteFile(path, "#!/bin/sh\n");
        // The file gets owner read, write and execute only, so it counts as a runnable program for
        // the autorun checks.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    TMSREGHelper reg;
};

TEST_F(RegistryTest, SerialPortsAreTheDeviceBackedTerminalsWithAPort)
{
    const QString tty = Path("sys/class/tty/");
    const struct
    {
        const char *name;
        bool device;
        const char *type; // nullptr: the driver has no type file
    } nodes[] = {
        {"ttyS0", true, "4\n"},   {"ttyS1", true, "0\n"},      {"ttyS2", true, "4"},
        {"ttyS10", true, "4\n"},  {"ttyUSB0", true, nullptr},  {"ttyACM0", true, nullptr},
        {"tty0", false, nullptr}, {"console", false, nullptr}, {"ptmx", false, nullptr},
    };
    // Each node becomes a folder under the tty class. Only those marked device get a device
    // subfolder, and a type file is written only where one is given. So the set covers terminals
    // without a device, a port type of 0, a type file lacking its newline, and USB or ACM drivers
    // with no type file.
    for (const auto &n : nodes) {
        ASSERT_TRUE(QDir().mkpath(tty + QLatin1String(n.name)));
        if (n.device) {
            ASSERT_TRUE(QDir().mkpath(tty + QLatin1String(n.name) + "/device"));
        }
        if (n.type)
            WriteFile(tty + QLatin1String(n.name) + "/type", n.type);
    }
    // As in sysfs, a class entry may be a link to the device's folder.
    ASSERT_TRUE(QDir().mkpath(Path("sys/devices/platform/uart/ttyAMA0/device")));
    // ttyAMA0 is reachable only through this symbolic link, so the listing must follow links to
    // count it.
    ASSERT_TRUE(QFile::link(Path("sys/devices/platform/uart/ttyAMA0"), tty + "ttyAMA0"));

    // The stale entry shows that COMList clears the list before filling it.
    QStringList list{"left over"};
    // Six ports are counted. ttyS0, ttyS2 and ttyS10 have a device and a nonzero type, ttyUSB0 and
    // ttyACM0 have a device and no type file, and ttyAMA0 comes through its link. ttyS1 drops out
    // for its type 0, and tty0, console and ptmx drop out for lacking a device.
    EXPECT_EQ(reg.COMList(list), 6);
    // Names come back under /dev, sorted with their numbers compared by value, so ttyS2 precedes
    // ttyS10.
    EXPECT_EQ(list,
              (QStringList{"/dev/ttyACM0", "/dev/ttyAMA0", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0"}));
}

TEST_F(RegistryTest, NoSerialPortsGiveAnEmptyList)
{
    QStringList list{"left over"};
    EXPECT_EQ(reg.COMList(list), 0);
    EXPECT_TRUE(list.isEmpty());
    // With the system trees pointed at a folder that does not exist, the count is still zero and
    // the list is still cleared; no error is raised.
    shell::ScopedSystemTrees nowhere({Path("no/such/tree"), UnitFolder()});
    list << "left over";
    EXPECT_EQ(reg.COMList(list), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(RegistryTest, AutoRunEntriesRoundTripThroughTheAutostartFolder)
{
    const struct
    {
        const char *program;
        const char *title;
    } cases[] = {
        {"app/MIRDANE", "MIRDANE"},
        {"app/My Folder/上报端", "上报端 自动运行"},
        {"app/odd \"q\" $HOME `x` 100% a\\b/prog", "odd/title%"},
        {"app/.hidden/prog", ".dot"},
    };
    // Each case starts on an empty autostart folder because the previous one removes its entry.
    // The programs hold spaces, quotes, shell characters and non-ASCII text; the titles hold a
    // slash, a percent sign, a leading dot and a space.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.program);
        const QString program = Program(QString::fromUtf8(k.program));
        const QString title = QString::fromUtf8(k.title);
        EXPECT_FALSE(reg.GetAutoRun(program, title));
        reg.SetAutoRun(program, title, true);
        EXPECT_TRUE(reg.GetAutoRun(program, title));
        EXPECT_TRUE(reg.GetAutoRun(program, title.toUpper())) << "titles differing in case name one entry";
        EXPECT_FALSE(reg.GetAutoRun(program, title + "2"));
        // QDir::Hidden is included so that a file named with a leading dot would be counted and
        // then caught by the check below.
        const QStringList entries = QDir(Path("home/.config/autostart")).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].endsWith(".desktop"));
        EXPECT_FALSE(entries[0].startsWith(u'.'));
        EXPECT_TRUE(ReadFile(Path("home/.config/autostart/") + entries[0]).contains("Type=Application\n"));
        reg.SetAutoRun(program, title, false);
        EXPECT_FALSE(reg.GetAutoRun(program, title));
        // Disabling deletes the .desktop file rather than marking it off, which leaves the folder
        // empty for the next case.
        EXPECT_TRUE(QDir(Path("home/.config/autostart")).isEmpty());
    }
}

TEST_F(RegistryTest, AutoRunNeedsAnExistingProgramAndAnEnabledEntry)
{
    const QString program = Program("app/MIRDANE");
    // A program that does not exist creates nothing, not even the autostart folder.
    reg.SetAutoRun(Path("app/missing"), "MIRDANE", true);
    EXPECT_FALSE(QFile::exists(Path("home/.config/autostart")));
    WriteFile(Path("app/readme.txt"), "text");
    // readme.txt is written without the permission step Program performs, and GetAutoRun reports
    // no autorun for it.
    reg.SetAutoRun(Path("app/readme.txt"), "MIRDANE", true);
    EXPECT_FALSE(reg.GetAutoRun(Path("app/readme.txt"), "MIRDANE"));

    reg.SetAutoRun(program, "MIRDANE", true);
    // The entry belongs to one program: the same title asked for with a missing or a different
    // program answers false.
    EXPECT_FALSE(reg.GetAutoRun(Path("app/missing"), "MIRDANE"));
    EXPECT_FALSE(reg.GetAutoRun(Program("app/other"), "MIRDANE"));
    // Removing for a missing program does nothing; for any existing one it removes the title.
    reg.SetAutoRun(Path("app/missing"), "MIRDANE", false);
    // The entry made for program survives the removal requested with the missing path.
    EXPECT_TRUE(reg.GetAutoRun(program, "MIRDANE"));

    // The desktop's switch to leave an entry out is honoured.
    const QString entry = QDir(Path("home/.config/autostart")).entryInfoList(QDir::Files)[0].filePath();
    // The original text is kept so each pass appends exactly one switch to the unaltered entry.
    const QByteArray text = ReadFile(entry);
    for (const QByteArray &off : {QByteArray("Hidden=true\n"), QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        WriteFile(entry, text + off);
        EXPECT_FALSE(reg.GetAutoRun(program, "MIRDANE")) << off.constData();
    }
}

TEST_F(RegistryTest, AutoRunFollowsXdgConfigHome)
{
    const QString program = Program("app/MIRDANE");
    // XDG_CONFIG_HOME replaces home/.config as the base. The file name is the title in lower case
    // plus .desktop, so MIRDANE becomes mirdane.desktop.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path("config")));
    reg.SetAutoRun(program, "MIRDANE", true);
    EXPECT_TRUE(QFile::exists(Path("config/autostart/mirdane.desktop")));
    EXPECT_FALSE(QFile::exists(Path("home/.config/autostart")));
    EXPECT_TRUE(reg.GetAutoRun(program, "MIRDANE"));
}

TEST_F(RegistryTest, ServiceProgramAndDescriptionComeFromTheUnit)
{
    // The program path holds a space and the description a percent sign, to show that both come
    // back unaltered.
    AddUnit("mirsvc.service", "active", "running", UnitFolder() + "/mirsvc.service", "/opt/mir svc/MIRSVC",
            "会员服务 100%");
    EXPECT_EQ(reg.GetServiceFileName("mirsvc"), "/opt/mir svc/MIRSVC");
    // The .service suffix is optional; both forms name the same unit.
    EXPECT_EQ(reg.GetServiceFileName("mirsvc.service"), "/opt/mir svc/MIRSVC");
    EXPECT_EQ(reg.GetServiceDescription("mirsvc"), "会员服务 100%");
    // Three queries made three recorded calls, one per query.
    EXPECT_EQ(TakeCalls().size(), 3);
    EXPECT_EQ(reg.GetServiceFileName("nosuch"), "");
    EXPECT_EQ(reg.GetServiceDescription("nosuch"), "");
    // When offline the helper answers with an empty string rather than failing.
    SetOffline(true);
    EXPECT_EQ(reg.GetServiceFileName("mirsvc"), "");
    // Drops what the offline query recorded, so the check below sees only the invalid-name calls.
    TakeCalls();
    // Names systemctl must never see are answered without running it.
    for (const QString &name : {QString(), QStringLiteral("  "), QStringLiteral("../x"), QStringLiteral("a b")}) {
        EXPECT_EQ(reg.GetServiceFileName(name), "");
        reg.SetServiceDescription(name, "x");
    }
    EXPECT_EQ(TakeCalls(), QStringList());
}

TEST_F(RegistryTest, DescriptionIsWrittenAsADropInOnlyForAnExistingUnit)
{
    AddUnit("mirsvc.service", "inactive", "dead", "/lib/systemd/system/mirsvc.service");
    // The newline becomes a space, the percent sign is doubled so systemd does not read it as a
    // specifier, and the trailing space and backslash are dropped. The drop-in goes into the
    // administrator's unit folder even though the unit's file lives under /lib.
    reg.SetServiceDescription("mirsvc", "会员\n服务 100% \\");
    EXPECT_EQ(ReadFile(UnitFolder() + "/mirsvc.service.d/description.conf"), "[Unit]\nDescription=会员 服务 100%%\n");
    // A daemon-reload follows so systemd picks up the new drop-in.
    EXPECT_TRUE(TakeCalls().contains("daemon-reload --no-ask-password"));

    // For an unknown unit neither the drop-in folder nor a reload is made.
    reg.SetServiceDescription("nosuch", "x");
    EXPECT_FALSE(QFile::exists(UnitFolder() + "/nosuch.service.d"));
    EXPECT_FALSE(TakeCalls().contains("daemon-reload --no-ask-password"));
}

class ServiceTest : public SystemFixture
{
protected:
    TMSSVCHelper Service(const QString &name)
    {
        // Each call builds a fresh helper, so a test can make one per operation.
        TMSSVCHelper svc;
        svc.SetServiceName(name);
        return svc;
    }
};

TEST_F(ServiceTest, SystemdStatesMapToTheServiceManagersStates)
{
    const struct
    {
        const char *active;
        const char *sub;
        std::uint32_t word;
        const char *text;
    } cases[] = {
        {"active", "running", 4, "正在允许"},
        {"inactive", "dead", 1, "已经停止"},
        {"failed", "failed", 1, "已经停止"},
        {"activating", "start", 2, "正在启动"},
        {"deactivating", "stop-sigterm", 3, "正在停止"},
        {"active", "exited", 0, "未知状态"},
        {"reloading", "reload", 0, "未知状态"},
        {"maintenance", "", 0, "未知状态"},
    };
    const TMSSVCHelper svc = Service("mirsvc");
    // Each case replaces the unit's states before querying, so one helper sees all eight pairs.
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.active << "/" << k.sub);
        AddUnit("mirsvc.service", k.active, k.sub, UnitFolder() + "/mirsvc.service");
        // Only active/running gives 4, and only inactive/dead or failed gives 1. activating gives
        // 2 and deactivating gives 3. Any other pair, active/exited included, gives 0 with the
        // unknown text.
        EXPECT_EQ(svc.StatusToWord(), k.word);
        EXPECT_EQ(svc.StatusToString(), QString::fromUtf8(k.text));
        EXPECT_EQ(svc.IsRunning(), k.word == 4);
        EXPECT_EQ(svc.IsStopped(), k.word == 1);
        // A loaded unit counts as installed in every state.
        EXPECT_TRUE(svc.IsInstalled());
    }

    // An unknown unit gives 0 and is neither installed nor stopped.
    const TMSSVCHelper missing = Service("nosuch");
    EXPECT_EQ(missing.StatusToWord(), 0u);
    EXPECT_EQ(missing.StatusToString(), "未知状态");
    EXPECT_FALSE(missing.IsInstalled());
    EXPECT_FALSE(missing.IsStopped());

    // With systemctl unreachable, even the loaded unit reads as 0 and not installed.
    SetOffline(true);
    EXPECT_EQ(svc.StatusToWord(), 0u);
    EXPECT_FALSE(svc.IsInstalled());
}

TEST_F(ServiceTest, ControlsRunSystemctlOrNothing)
{
    // Start is issued even for a running unit, and shut down sends the same stop as DoStop. Pause
    // and continue run nothing and leave the state as it was.
    const struct
    {
        const char *name;
        const char *before;
        std::function<void(const TMSSVCHelper &)> op;
        QStringList calls;
        const char *after;
    } cases[] = {
        {"start a stopped service",
         "inactive",
         &TMSSVCHelper::DoStart,
         {"start --no-block --no-ask-password -- mirsvc.service"},
         "active"},
        {"start a running service",
         "active",
         &TMSSVCHelper::DoStart,
         {"start --no-block --no-ask-password -- mirsvc.service"},
         "active"},
        {"stop", "active", &TMSSVCHelper::DoStop, {"stop --no-block --no-ask-password -- mirsvc.service"}, "inactive"},
        {"shut down",
         "active",
         &TMSSVCHelper::DoShutDown,
         {"stop --no-block --no-ask-password -- mirsvc.service"},
         "inactive"},
        {"pause", "active", &TMSSVCHelper::DoPause, {}, "active"},
        {"continue", "inactive", &TMSSVCHelper::DoContinue, {}, "inactive"},
    };
    const TMSSVCHelper svc = Service("mirsvc");
    // Before each case the unit is reset to its starting state, running when active and dead
    // otherwise. Earlier calls are taken away so only the operation's own commands are compared.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        AddUnit("mirsvc.service", k.before, qstrcmp(k.before, "active") == 0 ? "running" : "dead",
                UnitFolder() + "/mirsvc.service");
        TakeCalls();
        EXPECT_NO_THROW(k.op(svc));
        EXPECT_EQ(TakeCalls(), k.calls);
        EXPECT_EQ(UnitProperty("mirsvc.service", "ActiveState"), k.after);
    }
    // A missing service is no error either.
    EXPECT_NO_THROW(Service("nosuch").DoStart());
    EXPECT_NO_THROW(Service("nosuch").DoStop());
}

TEST_F(ServiceTest, UnInstallRemovesOnlyTheAdministratorsUnitFile)
{
    const struct
    {
        const char *name;
        QString fragment;
        bool removed;
    } cases[] = {
        {"unit file in the administrator's folder", UnitFolder() + "/mirsvc.service", true},
        {"unit file in a subfolder of it", UnitFolder() + "/multi-user.target.wants/mirsvc.service", true},
        {"unit file a package installed", Path("lib/systemd/system/mirsvc.service"), false},
        {"path climbing out of the folder", UnitFolder() + "/../../../lib/systemd/system/mirsvc.service", false},
    };
    // The fragment is placed in the administrator's unit folder, in a subfolder of it, in a
    // package's folder, or on a path that starts in the folder but climbs out with .. segments.
    // Only the first two may be deleted.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        WriteFile(k.fragment, "[Service]\n");
        AddUnit("mirsvc.service", "active", "running", k.fragment);
        // SetDescription makes the .d drop-in folder, so the check below can see it removed along
        // with the fragment, or kept along with it.
        Service("mirsvc").SetDescription("会员服务");
        TakeCalls();
        Service("mirsvc").DoUnInstall();
        // The same four commands run in this order wherever the fragment lies: the show that
        // locates the unit, then disable, stop and a reload. Only the file removal depends on
        // where the fragment lies.
        EXPECT_EQ(TakeCalls(), (QStringList{
                                   "show --no-pager "
                                   "--property=Id,LoadState,ActiveState,SubState,FragmentPath,ExecStart,Description -- "
                                   "mirsvc.service",
                                   "disable --no-ask-password -- mirsvc.service",
                                   "stop --no-block --no-ask-password -- mirsvc.service",
                                   "daemon-reload --no-ask-password",
                               }));
        EXPECT_EQ(QFile::exists(k.fragment), !k.removed);
        EXPECT_EQ(QFile::exists(UnitFolder() + "/mirsvc.service.d"), !k.removed);
        EXPECT_EQ(UnitProperty("mirsvc.service", "ActiveState"), "inactive");
    }
    // Nothing to remove for a service that does not exist.
    Service("nosuch").DoUnInstall();
    // For an unknown unit only the show is run.
    EXPECT_EQ(TakeCalls().size(), 1);
}

TEST_F(ServiceTest, InvalidNamesAreRefusedBeforeAnythingRuns)
{
    // Several loaded units that a pattern would reach.
    const QStringList loaded{"mirsvc.service", "mirror.service", "a1.service", "ac.service", "a\\b.service"};
    for (const QString &unit : loaded)
        AddUnit(unit, "active", "running", UnitFolder() + u'/' + unit);
    const struct
    {
        const char *member;
        std::function<void(const TMSSVCHelper &)> call;
    } members[] = {
        {"Description", [](const TMSSVCHelper &s) { s.Description(); }},
        {"SetDescription", [](const TMSSVCHelper &s) { s.SetDescription("x"); }},
        {"ImagePath", [](const TMSSVCHelper &s) { s.ImagePath(); }},
        {"StatusToWord", [](const TMSSVCHelper &s) { s.StatusToWord(); }},
        {"StatusToString", [](const TMSSVCHelper &s) { s.StatusToString(); }},
        {"IsInstalled", [](const TMSSVCHelper &s) { s.IsInstalled(); }},
        {"IsRunning", [](const TMSSVCHelper &s) { s.IsRunning(); }},
        {"IsStopped", [](const TMSSVCHelper &s) { s.IsStopped(); }},
        {"DoStart", &TMSSVCHelper::DoStart},
        {"DoStop", &TMSSVCHelper::DoStop},
        {"DoPause", &TMSSVCHelper::DoPause},
        {"DoContinue", &TMSSVCHelper::DoContinue},
        {"DoShutDown", &TMSSVCHelper::DoShutDown},
        {"DoUnInstall", &TMSSVCHelper::DoUnInstall},
    };
    // Names with blanks, slashes, control characters, a line end, an ideographic space or glob
    // characters are all refused.
    const QString names[] = {
        "",
        "   ",
        "\t",
        "mirsvc ",
        " mirsvc",
        "mir svc",
        "../mirsvc",
        "mir/svc",
        "mirsvc\n",
        QString("mir\x01svc"),
        QStringLiteral("mir\u3000svc"),
        // systemctl expands these against the loaded units; here they name no service.
        "*",
        "mir*",
        "a?",
        "[ab]c",
        "a\\b",
    };
    // Every member is tried with every name. Each call must throw ESupportError with kInvalidName,
    // and returning normally counts as a failure.
    for (const QString &name : names) {
        for (const auto &m : members) {
            SCOPED_TRACE(testing::Message() << m.member << " of \"" << name.toStdString() << "\"");
            try {
                m.call(Service(name));
                ADD_FAILURE() << "no error";
            } catch (const ESupportError &e) {
                EXPECT_EQ(e.Message(), kInvalidName);
            }
        }
    }
    // No systemctl call was made for any name, and every loaded unit is still active with its file
    // in place, so no pattern reached a real unit.
    EXPECT_EQ(TakeCalls(), QStringList());
    for (const QString &unit : loaded) {
        EXPECT_EQ(UnitProperty(unit, "ActiveState"), "active") << unit.toStdString();
        EXPECT_TRUE(QFile::exists(UnitFolder() + u'/' + unit)) << unit.toStdString();
    }
}

TEST_F(ServiceTest, UnInstallNeverDeletesAnotherUnitsFile)
{
    AddUnit("mirsvc.service", "active", "running", UnitFolder() + "/mirsvc.service");
    AddUnit("mirold.service", "active", "running", UnitFolder() + "/mirold.service");
    // Asked by an alias, systemd answers with the unit the alias names.
    AddAlias("miralias.service", "mirsvc.service");
    Service("miralias").DoUnInstall();
    EXPECT_TRUE(QFile::exists(UnitFolder() + "/mirsvc.service"));

    // A unit that cannot be disabled keeps its file (a later removal can still find the unit).
    WriteFile(Path("fake/refuse-disable"), {});
    Service("mirold").DoUnInstall();
    EXPECT_TRUE(QFile::exists(UnitFolder() + "/mirold.service"));
    QFile::remove(Path("fake/refuse-disable"));
    // With the marker file gone, a second uninstall of the same unit removes its file.
    Service("mirold").DoUnInstall();
    EXPECT_FALSE(QFile::exists(UnitFolder() + "/mirold.service"));
}

TEST(UnitShowTest, AnAnswerForMoreThanOneUnitIsRefused)
{
    const QByteArray one = "Id=mirsvc.service\nLoadState=loaded\nFragmentPath=/etc/systemd/system/mirsvc.service\n";
    const QByteArray other = "Id=other.service\nLoadState=loaded\nFragmentPath=/etc/systemd/system/other.service\n";
    // ParseUnitShow reads systemctl show's key=value lines into one UnitStatus.
    const std::optional<shell::UnitStatus> single = shell::ParseUnitShow(one);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->fragmentPath, "/etc/systemd/system/mirsvc.service");
    // Answers for two units give no result, whether split by a blank line or run together so that
    // keys repeat. A single trailing blank line is accepted.
    EXPECT_FALSE(shell::ParseUnitShow(one + "\n" + other));
    EXPECT_FALSE(shell::ParseUnitShow(one + other));
    EXPECT_TRUE(shell::ParseUnitShow(one + "\n"));
}

TEST_F(ServiceTest, InstallStartsTheProgramWithAnArgumentList)
{
    // The program's name holds what a shell would run as a second command.
    const QString folder = Path("svc app");
    const QString program = folder + "/MIRSVC;touch injected";
    // The script records its arguments and working folder, each followed by a bar. It writes to a
    // temporary file and renames it, so the wait below never reads a half-written record.
    WriteFile(program, "#!/bin/sh\nprintf '%s|' \"$@\" \"$(pwd)\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // No name check: installing is what gives the service its name.
    Service("").DoInstall(program);
    // Waits up to ten seconds, checking every 20 ms, because DoInstall may return before the
    // program has run.
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(program + ".args") && !deadline.hasExpired())
        QThread::msleep(20);
    // The program got /install and /silent as two separate arguments and ran in its own folder,
    // whose space came through intact.
    EXPECT_EQ(ReadFile(program + ".args"), "/install|/silent|" + QFile::encodeName(folder) + "|");
    // No shell split the name at the semicolon, so no injected file appears in either folder.
    EXPECT_FALSE(QFile::exists(folder + "/injected"));
    EXPECT_FALSE(QFile::exists(Path("injected")));
    // Installing runs no systemctl command, and a missing program raises no exception.
    EXPECT_EQ(TakeCalls(), QStringList());

    EXPECT_NO_THROW(Service("").DoInstall(Path("missing")));
}

TEST_F(ServiceTest, ServiceSettingsAreReadFromTheUnitsProgramFolder)
{
    // Values in the file are stored as StrToHex output, so the settings file holds hex text.
    WriteFile(Path("svcapp/cnfg/MIRSVC.ini"),
              "[SYS]\nCODE=" + TMSINIHelper::StrToHex("服务端口 1433").toLatin1() + "\n");
    // The unit's program sits in svcapp, and GetINISVC reads cnfg/MIRSVC.ini beside it.
    AddUnit("mirsvc.service", "active", "running", UnitFolder() + "/mirsvc.service", Path("svcapp/MIRSVC"));
    TMSINIHelper ini;
    ini.SetDefString("默认");
    EXPECT_EQ(ini.GetINISVC("SYS", "CODE", "mirsvc"), "服务端口 1433");
    ini.SetINISVC("SYS", "HIST", "mirsvc", "会员");
    EXPECT_EQ(ini.GetINISVC("SYS", "HIST", "mirsvc"), "会员");
    EXPECT_TRUE(ReadFile(Path("svcapp/cnfg/MIRSVC.ini")).contains(TMSINIHelper::StrToHex("会员").toLatin1()));

    // An unknown service falls back to the default string set above.
    EXPECT_EQ(ini.GetINISVC("SYS", "CODE", "nosuch"), "默认");
    EXPECT_EQ(Service("mirsvc").ImagePath(), Path("svcapp/MIRSVC"));
}

} // namespace
