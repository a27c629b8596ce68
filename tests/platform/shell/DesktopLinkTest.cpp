/*
 * Checks the desktop entry text built for a path. An executable becomes an Application entry with
 * a quoted Exec line and a Path of its folder. Any other file becomes a Link entry with a
 * percent-encoded file URL. WriteDesktopLink writes exactly that text as an executable file, and
 * fails when the folder is missing.
 */
#include "platform/shell/DesktopLink.h"

#include "ShellFixture.h"

#include <QFileInfo>

namespace {

class DesktopLinkTest : public ShellTest
{
};

TEST_F(DesktopLinkTest, ProgramBecomesAnApplicationEntry)
{
    // The script name holds a quote, a blank and a dollar so that every escaping rule of Exec is
    // exercised.
    const QString tool = Script("my \"tool\" $x", "exit 0");
    const QString text = shell::DesktopEntryText(tool, "MIRDANE（上报端）");
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(text.contains("Name=MIRDANE（上报端）\n"));
    // Quoted, with the reserved characters escaped once for quoting and the
    // backslashes once more for the value.
    EXPECT_TRUE(text.contains("Exec=\"" + Path("my \\\\\"tool\\\\\" \\\\$x") + "\"\n")) << text.toStdString();
    // Path is the folder holding the program, here the fixture's temporary folder.
    EXPECT_TRUE(text.contains("Path=" + tmp.path() + "\n"));
}

TEST_F(DesktopLinkTest, DocumentBecomesALinkEntry)
{
    QFile doc(Path("a%b.xlsx"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    const QString text = shell::DesktopEntryText(Path("a%b.xlsx"), "Line\nbreak");
    EXPECT_TRUE(text.contains("Type=Link\n"));
    // A line break in the name is written as backslash and n, so each key stays on one line.
    EXPECT_TRUE(text.contains("Name=Line\\nbreak\n"));
    // The '%' in the file name becomes %25 in the URL.
    EXPECT_TRUE(text.contains("URL=file://" + tmp.path() + "/a%25b.xlsx\n")) << text.toStdString();
}

TEST_F(DesktopLinkTest, WrittenExecutableAndWhole)
{
    const QString tool = Script("tool", "exit 0");
    ASSERT_TRUE(shell::WriteDesktopLink(Path("link.desktop"), tool, "Tool"));
    EXPECT_EQ(Read(Path("link.desktop")), shell::DesktopEntryText(tool, "Tool").toUtf8());
    EXPECT_TRUE(QFileInfo(Path("link.desktop")).isExecutable());
    EXPECT_FALSE(shell::WriteDesktopLink(Path("no/folder/link.desktop"), tool, "Tool"));
}

} // namespace
