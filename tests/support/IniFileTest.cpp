/*
 * Tests support::IniFile, which loads a settings file, looks up section and key names without
 * regard to case, and on Save writes the file back with only the edited lines changed. A fixture
 * file written the way a Windows program would write it, in CP936 with CRLF line ends, lets the
 * tests compare the saved bytes with the original plus the expected edit.
 */
#include "support/IniFile.h"
#include "platform/text/AnsiCodePage.h"

#include "SupportFixture.h"

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ProgramFolderTest
{
protected:
    // As the Windows program (and a user with Notepad) left it: CP936, CRLF,
    // blanks around "=", a quoted value, lower-case keys, comments, blank lines.
    QByteArray WindowsFile() const
    {
        // text::ToAnsi turns the UTF-16 literal into code page bytes, which is how the Chinese
        // section and key names get into the file.
        return text::ToAnsi(u"; settings\r\n"
                            u"[SYS]\r\n"
                            u"hist = 1\r\n"
                            u"CODE=D6D0B9FA\r\n"
                            u"NAME = \"上报端 \"\r\n"
                            u"\r\n"
                            u"[用户]\r\n"
                            u"名称=中国\r\n");
    }
    QString file() const { return Path("settings.ini"); }
};

TEST_F(IniFileTest, ReadsWhatWindowsWrote)
{
    WriteBytes(file(), WindowsFile());
    const support::IniFile ini(file());
    EXPECT_EQ(ini.Value("SYS", "HIST"), "1");
    EXPECT_EQ(ini.Value("sys", "code"), "D6D0B9FA");
    EXPECT_EQ(ini.Value("SYS", "NAME"), "上报端 "); // quotes stripped, inner blank kept
    EXPECT_EQ(ini.Value("用户", "名称"), "中国");
    EXPECT_FALSE(ini.Value("SYS", "MISSING").has_value());
    EXPECT_FALSE(ini.Value("NOPE", "HIST").has_value());
    // Keys come back in file order and with their stored case, even though lookups ignore case.
    EXPECT_EQ(ini.Keys("SYS"), (QStringList{"hist", "CODE", "NAME"}));
    EXPECT_TRUE(ini.HasSection("用户"));
}

// Only the edited line is rewritten, in the plain key=value form and with the key's stored lower
// case kept. The comment, the quoted value, the blank line and the CP936 text stay byte for byte.
TEST_F(IniFileTest, WritingOneKeyKeepsEveryOtherLine)
{
    WriteBytes(file(), WindowsFile());
    {
        support::IniFile ini(file());
        ini.SetValue("SYS", "HIST", "0");
        ASSERT_TRUE(ini.Save());
    }
    QByteArray expected = WindowsFile();
    expected.replace("hist = 1\r\n", "hist=0\r\n");
    EXPECT_EQ(ReadBytes(file()), expected);
}

struct EditCase
{
    const char *name;
    void (*edit)(support::IniFile &);
    QByteArray before;
    QByteArray after;
};

TEST_F(IniFileTest, AddsAndRemovesWhereItBelongs)
{
    // Each case starts from given bytes, applies one edit and compares the whole saved file, so
    // both the placement and the line ends are checked exactly. New lines end in CRLF even in a
    // file that uses LF.
    const EditCase cases[] = {
        {"new key goes after the section's last key, above the blank line",
         [](support::IniFile &i) { i.SetValue("A", "Y", "2"); }, "[A]\r\nX=1\r\n\r\n[B]\r\nZ=3\r\n",
         "[A]\r\nX=1\r\nY=2\r\n\r\n[B]\r\nZ=3\r\n"},
        {"new section at the end, after a last line without line end",
         [](support::IniFile &i) { i.SetValue("C", "K", "v"); }, "[A]\nX=1", "[A]\nX=1\r\n[C]\r\nK=v\r\n"},
        {"a value with outer blanks or quotes is quoted so it reads back whole",
         [](support::IniFile &i) { i.SetValue("A", "X", " padded "); }, "[A]\r\nX=1\r\n", "[A]\r\nX=\" padded \"\r\n"},
        {"deleting a key leaves the rest", [](support::IniFile &i) { i.DeleteKey("a", "x"); }, "[A]\r\nX=1\r\nY=2\r\n",
         "[A]\r\nY=2\r\n"},
        {"deleting a section takes its lines with it", [](support::IniFile &i) { i.DeleteSection("a"); },
         ";top\r\n[A]\r\nX=1\r\n[B]\r\nZ=3\r\n", ";top\r\n[B]\r\nZ=3\r\n"},
        {"into an empty file", [](support::IniFile &i) { i.SetValue("SYS", "HIST", "1"); }, "", "[SYS]\r\nHIST=1\r\n"},
    };
    for (const auto &c : cases) {
        WriteBytes(file(), c.before);
        support::IniFile ini(file());
        c.edit(ini);
        ASSERT_TRUE(ini.Save());
        EXPECT_EQ(ReadBytes(file()), c.after) << c.name;
    }
}

// Values with outer blanks or with their own quotes are quoted on writing, so the quote stripping
// on reading gives each one back unchanged.
TEST_F(IniFileTest, QuotedValueReadsBackUnchanged)
{
    for (const QString &value :
         {QStringLiteral(" a "), QStringLiteral("\"q\""), QStringLiteral("'s'"), QStringLiteral("plain")}) {
        support::IniFile ini(file());
        ini.SetValue("S", "K", value);
        ASSERT_TRUE(ini.Save());
        EXPECT_EQ(support::IniFile(file()).Value("S", "K"), value) << value.toStdString();
    }
}

// A 3000-character value checks that reading gives back a long value in full.
TEST_F(IniFileTest, LongValuesAreReadWhole)
{
    const QString value(3000, u'7');
    support::IniFile ini(file());
    ini.SetValue("S", "K", value);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(support::IniFile(file()).Value("S", "K"), value);
}

} // namespace
