/*
 * Checks how PlanLaunch sorts a target. An executable file, or a program found by bare name,
 * becomes Program, with its parameter string split at blanks and quotes. An existing document, a
 * folder or a URL becomes Document with no arguments. A blank, a missing file or an unknown
 * program gives Nothing.
 */
#include "platform/shell/LaunchPlan.h"

#include "ShellFixture.h"

#include <QUrl>

namespace {

using shell::LaunchPlan;

class LaunchPlanTest : public ShellTest
{
};

TEST_F(LaunchPlanTest, ProgramsRunDocumentsOpen)
{
    const QString tool = Script("tool", "exit 0");
    QFile doc(Path("报表 1.xlsx"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    LaunchPlan p = shell::PlanLaunch(tool, "-a \"b c\" d");
    EXPECT_EQ(p.kind, LaunchPlan::Program);
    EXPECT_EQ(p.path, tool);
    // The quoted "b c" stays one argument and loses its quotes.
    EXPECT_EQ(p.args, (QStringList{"-a", "b c", "d"}));

    p = shell::PlanLaunch("sh", "-c true");
    EXPECT_EQ(p.kind, LaunchPlan::Program);
    // A bare program name is resolved to a full path.
    EXPECT_TRUE(p.path.endsWith("/sh"));

    p = shell::PlanLaunch(Path("报表 1.xlsx"), "ignored");
    EXPECT_EQ(p.kind, LaunchPlan::Document);
    // For a document, path holds a URL, so QUrl turns it back into the local file, with the blank
    // and the Chinese name intact.
    EXPECT_EQ(QUrl(p.path).toLocalFile(), Path("报表 1.xlsx"));
    EXPECT_TRUE(p.args.isEmpty());

    p = shell::PlanLaunch(tmp.path(), "");
    EXPECT_EQ(p.kind, LaunchPlan::Document); // a folder opens in the file manager

    EXPECT_EQ(shell::PlanLaunch("https://example.org/a", "").kind, LaunchPlan::Document);
    EXPECT_EQ(shell::PlanLaunch(Path("missing.xlsx"), "").kind, LaunchPlan::Nothing);
    EXPECT_EQ(shell::PlanLaunch("  ", "").kind, LaunchPlan::Nothing);
    EXPECT_EQ(shell::PlanLaunch("no-such-program-anywhere", "").kind, LaunchPlan::Nothing);
}

} // namespace
