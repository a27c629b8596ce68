/*
 * Tests the blocking wait for a child program and the Desktop layer around it. RunProgramAndWait
 * starts a program in a given folder and returns once it ends. Meanwhile it keeps events running
 * and keeps the active window disabled. SystemDesktop passes a parameter string through to such a
 * run. ScopedDesktop swaps what Current() returns and restores the previous one when it goes out
 * of scope, nested scopes included. The quit test must stay last: after the quit request, later
 * waits end at once.
 */
#include "platform/shell/ProgramWait.h"
#include "platform/shell/Desktop.h"
#include "platform/shell/SystemDesktop.h"

#include "ShellFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace {

class ProgramWaitTest : public ShellTest
{
};

TEST_F(ProgramWaitTest, WaitsForTheProgramInItsFolder)
{
    // The script sleeps, records its working folder and first two arguments, and exits with 3. The
    // wait still returns true, so a nonzero exit code is not a failure.
    const QString tool = Script("tool", "sleep 0.3; pwd > out.txt; echo \"$1|$2\" >> out.txt; exit 3");
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(shell::RunProgramAndWait(tool, {"a b", "c"}, tmp.path()));
    // 250 ms leaves slack below the script's 300 ms sleep.
    EXPECT_GE(clock.elapsed(), 250);
    // The recorded folder shows the third argument became the working folder, and "a b" arrived as
    // one argument.
    EXPECT_EQ(Read(Path("out.txt")), (tmp.path() + "\na b|c\n").toUtf8());
    EXPECT_FALSE(shell::RunProgramAndWait(Path("missing"), {}, tmp.path()));
}

TEST_F(ProgramWaitTest, TheWindowInUseCannotBeClosedWhileWaiting)
{
    QWidget form;
    form.show();
    QApplication::setActiveWindow(&form);
    bool disabledDuringWait = false;
    bool eventsRan = false;
    // The timer fires 100 ms into a 500 ms run, so it sees the form while the program is still
    // running.
    QTimer::singleShot(100, [&] {
        eventsRan = true;
        disabledDuringWait = !form.isEnabled();
    });
    EXPECT_TRUE(shell::RunProgramAndWait(Script("slow", "sleep 0.5"), {}, {}));
    EXPECT_TRUE(eventsRan); // the program's own events go on meanwhile
    EXPECT_TRUE(disabledDuringWait);
    // Once the wait ends, the form is enabled again.
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(ProgramWaitTest, SystemDesktopRunsProgramsWithTheirParameters)
{
    shell::SystemDesktop desktop;
    // $0 is the script's own path, so its output lands beside it as tool.out.
    const QString tool = Script("tool", "echo \"$@\" > \"$0.out\"");
    EXPECT_TRUE(desktop.RunAndWait(tool, "one \"two three\"", tmp.path(), true));
    EXPECT_EQ(Read(tool + ".out"), "one two three\n");
    EXPECT_FALSE(desktop.RunAndWait(Path("missing"), "", tmp.path(), true));
    EXPECT_FALSE(desktop.Open("", "", ""));
    EXPECT_FALSE(desktop.Reveal(Path("missing")));
    EXPECT_FALSE(desktop.PlaySound(tool)); // not a wave file
}

// A Desktop whose calls all fail or return fixed values. It serves only to tell which Desktop
// Current() returns.
class NoDesktop : public shell::Desktop
{
public:
    bool Open(const QString &, const QString &, const QString &) override { return false; }
    bool Reveal(const QString &) override { return false; }
    bool RunAndWait(const QString &, const QString &, const QString &, bool) override { return false; }
    bool PlaySound(const QString &) override { return false; }
    bool Power(shell::PowerAction) override { return false; }
    quint32 IdleMilliseconds() override { return 7; }
    QString DesktopFolder() override { return "/nowhere"; }
    std::optional<QString> PickFolder(const QString &, const QString &, const QString &) override { return {}; }
};

TEST(ScopedDesktop, ReplacesAndRestoresTheCurrentDesktop)
{
    shell::Desktop *real = &shell::Current();
    NoDesktop outer;
    {
        shell::ScopedDesktop a(outer);
        EXPECT_EQ(&shell::Current(), &outer);
        NoDesktop inner;
        {
            shell::ScopedDesktop b(inner);
            EXPECT_EQ(&shell::Current(), &inner);
        }
        EXPECT_EQ(&shell::Current(), &outer);
    }
    EXPECT_EQ(&shell::Current(), real);
}

// Last in this binary: once the application has been told to quit, every
// later wait ends at once, as it should.
TEST_F(ProgramWaitTest, QuittingTheApplicationEndsTheWait)
{
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    // exec replaces the shell with sleep, its streams detached, so only the quit request can end
    // the wait early. The 2500 ms bound stays well below the 3 s sleep.
    EXPECT_TRUE(shell::RunProgramAndWait(Script("long", "exec sleep 3 </dev/null >/dev/null 2>&1"), {}, {}));
    EXPECT_LT(clock.elapsed(), 2500);
}

} // namespace
