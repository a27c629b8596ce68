/*
 * Checks the file helper inside the fixture's temporary folder. It covers facts about files
 * (existence, size, modification time, version, paths, in-use), deleting, creating and appending
 * lines, temporary names, reading UTF-16 text, desktop actions, desktop links and writing out
 * built-in resources. Desktop actions are checked against the call list that a RecordingDesktop
 * collects while ScopedDesktop has it installed. Modification times are compared as the double
 * that text::ToTDateTime makes from the set time.
 */
#include "platform/text/AnsiCodePage.h"
#include "support/MSDIRHelper.h"
#include "support/MSFLEHelper.h"
#include "support/SupportError.h"

#include "SupportFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class FileHelperTest : public ProgramFolderTest
{
protected:
    TMSFLEHelper fle;
};

TEST_F(FileHelperTest, FactsAboutFiles)
{
    WriteBytes(Path("a.bin"), QByteArray(1234, 'x'));
    QDir().mkpath(Path("folder"));
    EXPECT_TRUE(fle.HasFile(Path("a.bin")));
    EXPECT_FALSE(fle.HasFile(Path("folder")));
    EXPECT_FALSE(fle.HasFile(Path("none")));
    EXPECT_EQ(fle.GetFileSize(Path("a.bin")), 1234);
    EXPECT_EQ(fle.GetFileSize(Path("*.bin")), 1234);
    EXPECT_EQ(fle.GetFileSize(Path("none")), 0);

    QFile f(Path("a.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2023, 6, 1), QTime(8, 30, 0));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_DOUBLE_EQ(fle.GetFileTime(Path("a.bin")), text::ToTDateTime(when));
    EXPECT_EQ(fle.GetFileTime(Path("none")), 0);

    // The outputs start at 9, so a sum of 0 shows that a file without version data clears all
    // four.
    std::uint32_t a = 9, b = 9, c = 9, d = 9;
    EXPECT_FALSE(fle.GetFileVer(Path("a.bin"), a, b, c, d));
    EXPECT_EQ(a + b + c + d, 0u);
    EXPECT_EQ(fle.GetFileVer(Path("a.bin")), "");
    EXPECT_EQ(fle.GetShortPath(Path("a.bin")), Path("a.bin"));
    EXPECT_EQ(fle.GetFullPath(Path("folder/../a.bin")), Path("a.bin"));
    EXPECT_EQ(fle.GetFullPath("not/here"), "not/here");
    EXPECT_FALSE(fle.GetFileUsed(Path("a.bin")));
    EXPECT_FALSE(fle.GetFileUsed(Path("none")));
    EXPECT_EQ(fle.GetAPPFileName(), Path("app/MIRDANE"));
}

// DelFile removes even a read-only file and reports success for a missing one. NewFile leaves an
// existing file's content alone and throws ESupportError when the folder is missing. AppendToFile
// writes each line in the ANSI code page followed by CRLF, and returns false when the folder is
// missing.
TEST_F(FileHelperTest, DeleteCreateAppend)
{
    WriteBytes(Path("ro.txt"), "x");
    QFile::setPermissions(Path("ro.txt"), QFileDevice::ReadOwner);
    EXPECT_TRUE(fle.DelFile(Path("ro.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("ro.txt")));
    EXPECT_TRUE(fle.DelFile(Path("never.txt")));

    WriteBytes(Path("keep.txt"), "content");
    EXPECT_TRUE(fle.NewFile(Path("keep.txt")));
    EXPECT_EQ(ReadBytes(Path("keep.txt")), "content");
    EXPECT_TRUE(fle.NewFile(Path("empty.txt")));
    EXPECT_EQ(QFileInfo(Path("empty.txt")).size(), 0);
    EXPECT_THROW(fle.NewFile(Path("no/such/folder.txt")), ESupportError);

    EXPECT_TRUE(fle.AppendToFile(Path("log.txt"), "第一行"));
    EXPECT_TRUE(fle.AppendToFile(Path("log.txt"), "line 2"));
    EXPECT_EQ(ReadBytes(Path("log.txt")), text::ToAnsi(u"第一行") + "\r\nline 2\r\n");
    EXPECT_FALSE(fle.AppendToFile(Path("no/such/log.txt"), "x"));
}

// Two calls give different names, each made of the temp folder followed by a braced upper-case
// GUID, and neither call creates the file.
TEST_F(FileHelperTest, TemporaryNamesAreBracedUpperCaseGuids)
{
    const QString a = fle.NewTemp();
    const QString b = fle.NewTemp();
    EXPECT_NE(a, b);
    const QString temp = TMSDIRHelper().WinTemp();
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    for (const QString &name : {a, b}) {
        ASSERT_TRUE(name.startsWith(temp));
        EXPECT_TRUE(guid.match(name.mid(temp.size())).hasMatch()) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(name));
    }
}

// With the flag set, a leading FF FE mark is stripped and a file without it, or a one-byte file,
// gives an empty string. With the flag clear, the mark stays as U+FEFF and a file without a mark
// is decoded, its odd trailing byte dropped.
TEST_F(FileHelperTest, UnicodeStrAndItsByteOrderMark)
{
    const QByteArray text("\x2D\x4E\xFD\x56"
                          "A\0",
                          6); // 中国A in UTF-16LE
    WriteBytes(Path("bom.txt"), QByteArray("\xFF\xFE") + text);
    WriteBytes(Path("plain.txt"), text + QByteArray("\x41", 1)); // an odd last byte
    EXPECT_EQ(fle.UnicodeStr(Path("bom.txt"), true), "中国A");
    EXPECT_EQ(fle.UnicodeStr(Path("plain.txt"), true), "");
    EXPECT_EQ(fle.UnicodeStr(Path("bom.txt"), false), QString(QChar(0xFEFF)) + "中国A");
    EXPECT_EQ(fle.UnicodeStr(Path("plain.txt"), false), "中国A");
    EXPECT_EQ(fle.UnicodeStr(Path("none.txt"), false), "");
    WriteBytes(Path("one.txt"), "\xFF");
    EXPECT_EQ(fle.UnicodeStr(Path("one.txt"), true), "");
}

// Each action is recorded as a verb plus its arguments, using the file's folder as the working
// folder; passing false to RunFileWaitFor asks for a hidden window. A missing wav is rejected
// before any call reaches the desktop, so four calls are recorded.
TEST_F(FileHelperTest, DesktopCallsGoThroughTheDesktop)
{
    RecordingDesktop desktop;
    shell::ScopedDesktop scoped(desktop);
    QDir().mkpath(Path("out"));
    WriteBytes(Path("out/book.xlsx"), "x");
    WriteBytes(Path("out/ding.wav"), "RIFF....WAVE");

    EXPECT_TRUE(fle.RunFile(Path("out/book.xlsx"), ""));
    EXPECT_TRUE(fle.RunFileWaitFor(Path("out/tool"), "-a \"b c\"", false));
    EXPECT_TRUE(fle.SelFileInExplorer(Path("out/book.xlsx")));
    EXPECT_TRUE(fle.PalyWav(Path("out/ding.wav")));
    EXPECT_FALSE(fle.PalyWav(Path("out/none.wav")));
    const QList<QStringList> expected{
        {"Open", Path("out/book.xlsx"), "", Path("out")},
        {"RunAndWait", Path("out/tool"), "-a \"b c\"", Path("out"), "hide"},
        {"Reveal", Path("out/book.xlsx")},
        {"PlaySound", Path("out/ding.wav")},
    };
    EXPECT_EQ(desktop.calls, expected);
}

// The link is a .desktop entry in the desktop folder named after the caption. An existing link
// keeps the user's edits, and a caption holding path parts or only a space is refused.
TEST_F(FileHelperTest, DesktopLinkIsMadeOnce)
{
    RecordingDesktop desktop;
    desktop.desktop = Path("Desktop");
    QDir().mkpath(desktop.desktop);
    QDir().mkpath(Path("app"));
    shell::ScopedDesktop scoped(desktop);
    WriteBytes(Path("app/MIRDANE"), "#!/bin/sh\n");
    QFile::setPermissions(Path("app/MIRDANE"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(fle.SetDeskTopLink(Path("app/MIRDANE"), "MIRDANE（上报端）"));
    const QString link = Path("Desktop/MIRDANE（上报端）.desktop");
    const QByteArray first = ReadBytes(link);
    EXPECT_TRUE(first.contains("Type=Application\n"));
    EXPECT_TRUE(first.contains(QStringLiteral("Name=MIRDANE（上报端）\n").toUtf8()));
    WriteBytes(link, "edited by the user");
    EXPECT_TRUE(fle.SetDeskTopLink(Path("app/MIRDANE"), "MIRDANE（上报端）"));
    EXPECT_EQ(ReadBytes(link), "edited by the user");
    EXPECT_FALSE(fle.SetDeskTopLink(Path("app/MIRDANE"), "../escape"));
    EXPECT_FALSE(fle.SetDeskTopLink(Path("app/MIRDANE"), " "));
}

// A found resource replaces the file's content with its 17 bytes, embedded zero bytes included. A
// missing resource returns false and leaves the existing file untouched.
TEST_F(FileHelperTest, BuiltInResourceIsWrittenOut)
{
    WriteBytes(Path("old.bin"), "old");
    EXPECT_TRUE(fle.GetFileRes(Path("old.bin"), "TESTDATA", "SAMPLE"));
    EXPECT_EQ(ReadBytes(Path("old.bin")), QByteArray("resource bytes\0\1\2", 17));
    WriteBytes(Path("kept.bin"), "kept");
    EXPECT_FALSE(fle.GetFileRes(Path("kept.bin"), "TESTDATA", "MISSING"));
    EXPECT_EQ(ReadBytes(Path("kept.bin")), "kept");
}

// A missing file, or an empty name, gives a null icon.
TEST_F(FileHelperTest, IconsNeedAGuiAndAFile)
{
    EXPECT_TRUE(fle.GetFileIcon(Path("none"), 0).isNull());
    EXPECT_TRUE(fle.GetShellIcon("", true).isNull());
}

} // namespace
