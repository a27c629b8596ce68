/*
 * Tests TMSINIHelper, which reads and writes typed settings (strings, hex text, integers,
 * booleans, floats, date-times and fonts) in a settings file, by default app/cnfg/MIRDANE.ini
 * under the program folder. Each getter returns the default set through the matching SetDef call
 * when the key is missing or its text does not parse. Each setter writes to disk at once, so the
 * tests read the file's bytes right after the call. A file that cannot be written raises
 * ESupportError with an "Unable to write to" message that names the path.
 */
#include "platform/text/AnsiCodePage.h"
#include "platform/text/FormatSettings.h"
#include "support/MSINIHelper.h"
#include "support/MSSYSHelper.h"
#include "support/SupportError.h"

#include "SupportFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class IniHelperTest : public ProgramFolderTest
{
protected:
    QString DefaultFile() const { return Path("app/cnfg/MIRDANE.ini"); }
    // Writes the given bytes as the default settings file, making its folder first.
    void Store(const QByteArray &bytes)
    {
        QDir().mkpath(Path("app/cnfg"));
        WriteBytes(DefaultFile(), bytes);
    }
    // Counts newline bytes, so a file holding a section line and one key gives 2 and an empty file
    // gives 0.
    int LineCount(const QString &file) const { return int(ReadBytes(file).count('\n')); }
    // Returns the permission and special bits, or 0 when stat fails, so a test can check an exact
    // mode such as 0444.
    static unsigned Mode(const QString &file)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    }
    // DefFileName stays empty until a call with valid names settles on the default file.
    TMSINIHelper ini;
};

// The first read of a missing file creates the folder and an empty file, and returns the unset
// boolean default, which is false.
TEST_F(IniHelperTest, FirstReadCreatesFolderAndEmptyFile)
{
    EXPECT_FALSE(ini.GetINIBit("SYS", "HIST"));
    EXPECT_EQ(ini.DefFileName(), DefaultFile());
    EXPECT_TRUE(QFileInfo(DefaultFile()).isFile());
    EXPECT_EQ(QFileInfo(DefaultFile()).size(), 0);
}

// The names are blank, made of blanks only, or hold ], = or line breaks, any of which would break
// a section or key line. For each of them the write is refused and the read returns the string
// default. No settings folder is made, and DefFileName is still empty afterward.
TEST_F(IniHelperTest, BlankOrStructureBreakingNamesTouchNoFile)
{
    ini.SetDefString("fallback");
    const std::pair<QString, QString> names[] = {
        {"", "K"}, {"S", ""}, {" \t", "K"}, {"S", "\r\n"}, {"A]B", "K"}, {"S", "K=V"}, {"S", "K\nX"},
    };
    for (const auto &[section, key] : names) {
        ini.SetINIStr(section, key, "x");
        EXPECT_EQ(ini.GetINIStr(section, key), "fallback");
    }
    EXPECT_FALSE(ini.HasType(""));
    EXPECT_FALSE(ini.DeleteType("  "));
    QStringList list{"kept"};
    // A refused TypeNames leaves the list it was given unchanged.
    EXPECT_FALSE(ini.TypeNames("", list));
    EXPECT_EQ(list, QStringList{"kept"});
    EXPECT_FALSE(QFileInfo::exists(Path("app/cnfg")));
    EXPECT_TRUE(ini.DefFileName().isEmpty());
}

// The file is read despite the blanks around = and the quoted value. SetINIHex rewrites only the
// CODE line, in key=value form.
TEST_F(IniHelperTest, ReadsTheWindowsFileAndKeepsItsOtherLinesOnWrite)
{
    const QByteArray windows =
        text::ToAnsi(u"[SYS]\r\nhist = 1\r\nCODE = D6D0B9FA\r\nNOTE=\"保存 \"\r\n\r\n[X]\r\nA=1\r\n");
    Store(windows);
    EXPECT_TRUE(ini.GetINIBit("SYS", "HIST"));
    EXPECT_EQ(ini.GetINIHex("sys", "code"), "中国");
    EXPECT_EQ(ini.GetINIStr("SYS", "NOTE"), "保存 ");
    ini.SetINIHex("SYS", "CODE", "91110000");
    QByteArray expected = windows;
    expected.replace("CODE = D6D0B9FA", "CODE=3931313130303030");
    EXPECT_EQ(ReadBytes(DefaultFile()), expected);
}

// SetINIHex stores the CP936 bytes of the text as upper-case hex digits. An empty text stored this
// way reads back as the string default, just as a missing key does.
TEST_F(IniHelperTest, HexValuesAreStoredAsDigitsOnly)
{
    ini.SetINIHex("SYS", "CODE", "中国上报");
    EXPECT_EQ(ReadBytes(DefaultFile()), "[SYS]\r\nCODE=D6D0B9FAC9CFB1A8\r\n");
    EXPECT_EQ(ini.GetINIHex("SYS", "CODE"), "中国上报");

    ini.SetDefString("default");
    ini.SetINIHex("SYS", "EMPTY", "");
    EXPECT_EQ(ini.GetINIHex("SYS", "EMPTY"), "default");
    EXPECT_EQ(ini.GetINIHex("SYS", "MISSING"), "default");
    EXPECT_EQ(ini.GetINIHex("SYS", "CODE"), "中国上报");
}

TEST_F(IniHelperTest, IntegersAndBooleans)
{
    ini.SetDefInteger(-7);
    ini.SetDefBoolean(true);
    struct Case
    {
        const char *stored;
        std::int32_t asInt;
        bool asBit;
    };
    // Integers are read as decimal, as 0x or $ hex, or with a sign. Anything else, including
    // 2147483648, which is beyond the 32-bit range, gives the default -7, while $FFFFFFFF gives
    // -1. GetINIBit is false only for text that reads as 0; text that is not an integer gives the
    // boolean default, true.
    const Case cases[] = {
        {"1", 1, true},           {"0", 0, false},         {"2", 2, true},    {"0x0", 0, false},
        {"$FF", 255, true},       {"-5", -5, true},        {"yes", -7, true}, {"", -7, true},
        {"2147483648", -7, true}, {"$FFFFFFFF", -1, true}, {"1.5", -7, true}, {"-2147483648", INT32_MIN, true},
    };
    for (const auto &c : cases) {
        ini.SetINIStr("N", "K", QString::fromLatin1(c.stored));
        EXPECT_EQ(ini.GetINIInt("N", "K"), c.asInt) << c.stored;
        EXPECT_EQ(ini.GetINIBit("N", "K"), c.asBit) << c.stored;
    }
    // INT32_MIN reads back unchanged, and SetINIBit writes false as 0.
    ini.SetINIInt("N", "K", INT32_MIN);
    EXPECT_EQ(ini.GetINIInt("N", "K"), INT32_MIN);
    ini.SetINIBit("N", "B", false);
    EXPECT_EQ(ini.GetINIStr("N", "B"), "0");
    EXPECT_EQ(ini.GetINIInt("N", "MISSING"), -7);
}

TEST_F(IniHelperTest, FloatsUseOneFormatWhateverTheLocale)
{
    // A German default locale would use a decimal comma. Stored floats must still use a dot, an
    // upper-case E with no plus sign, and just enough digits to read back equal, as pi's 16 digits
    // show.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // decimal comma
    const std::pair<double, const char *> cases[] = {
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {3, "3"},
        {1e20, "1E20"},
        {1.5e-5, "1.5E-5"},
        {123456789.125, "123456789.125"},
        {M_PI, "3.141592653589793"},
    };
    for (const auto &[value, stored] : cases) {
        ini.SetINIDub("F", "V", value);
        EXPECT_EQ(ini.GetINIStr("F", "V"), stored);
        EXPECT_EQ(ini.GetINIDub("F", "V"), value) << stored;
    }
    ini.SetDefDuble(-1);
    // 1,5 is refused even under the German locale, which shows the parser accepts only the dot
    // form.
    for (const char *bad : {"1,5", "abc", "", "1.2.3"}) {
        ini.SetINIStr("F", "V", QString::fromLatin1(bad));
        EXPECT_EQ(ini.GetINIDub("F", "V"), -1) << bad;
    }
    QLocale::setDefault(saved);
}

// By default a date-time is written as year/month/day with unpadded date parts and a 24-hour time,
// and the time is left out at midnight. Reading also accepts the ISO form. An impossible month or
// hour, or a plain word, gives the date default, 42.
TEST_F(IniHelperTest, DatesAsAChineseWindowsWroteThemAndInIso)
{
    const TDateTime afternoon = text::ToTDateTime(QDateTime(QDate(2024, 1, 5), QTime(13, 5, 7)));
    ini.SetINITim("D", "T", afternoon);
    EXPECT_EQ(ini.GetINIStr("D", "T"), "2024/1/5 13:05:07");
    EXPECT_DOUBLE_EQ(ini.GetINITim("D", "T"), afternoon);

    const TDateTime midnight = text::ToTDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    ini.SetINITim("D", "T", midnight);
    EXPECT_EQ(ini.GetINIStr("D", "T"), "2024/12/31");
    EXPECT_DOUBLE_EQ(ini.GetINITim("D", "T"), midnight);

    ini.SetINIStr("D", "T", "2024-01-05 13:05:07");
    EXPECT_DOUBLE_EQ(ini.GetINITim("D", "T"), afternoon);

    ini.SetDefDateTime(42);
    for (const char *bad : {"2024/13/1", "yesterday", "2024/1/5 25:00:00"}) {
        ini.SetINIStr("D", "T", QString::fromLatin1(bad));
        EXPECT_EQ(ini.GetINITim("D", "T"), 42) << bad;
    }
    EXPECT_EQ(ini.GetINITim("D", "MISSING"), 42);
}

TEST_F(IniHelperTest, FontsRoundTripAndFallBackToTheDefault)
{
    support::FontSetting font;
    font.name = QStringLiteral("Noto Sans CJK SC");
    font.size = 11;
    font.color = 0x000000FF;
    font.bold = font.underline = true;
    ini.SetINIFont("UI", "FONT", font);
    EXPECT_EQ(ini.GetINIFont("UI", "FONT"), font);

    ini.SetINIStr("UI", "BAD", "4142");
    // Text that is not a font, such as these hex digits, and a missing key both give the default
    // font, which is Tahoma at size 9.
    EXPECT_EQ(ini.GetINIFont("UI", "BAD"), ini.DefFont());
    EXPECT_EQ(ini.GetINIFont("UI", "MISSING"), support::FontSetting{});
    EXPECT_EQ(ini.DefFont().name, "Tahoma");
    EXPECT_EQ(ini.DefFont().size, 9);
}

// HasType is true only while a section holds a key, so a section whose only key was deleted counts
// as absent. TypeValues gives name=stored text, so the hex value shows as its digits. DeleteType
// on a section that never existed still returns true.
TEST_F(IniHelperTest, SectionOperations)
{
    ini.SetINIStr("EMPTY", "K", "v");
    ini.DeleteItem("EMPTY", "K");
    EXPECT_FALSE(ini.HasType("EMPTY")); // the section line stays, but holds no key

    ini.SetINIHex("S", "A", "中");
    ini.SetINIInt("S", "B", 5);
    EXPECT_TRUE(ini.HasType("s"));
    QStringList list{"old"};
    EXPECT_TRUE(ini.TypeNames("S", list));
    EXPECT_EQ(list, (QStringList{"A", "B"}));
    EXPECT_TRUE(ini.TypeValues("S", list));
    EXPECT_EQ(list, (QStringList{"A=D6D0", "B=5"}));
    EXPECT_TRUE(ini.DeleteType("S"));
    EXPECT_FALSE(ini.HasType("S"));
    EXPECT_TRUE(ini.DeleteType("NEVER"));
}

TEST_F(IniHelperTest, LongValuesAndLineBreaks)
{
    const QString value(3000, u'x');
    ini.SetINIStr("S", "K", value);
    EXPECT_EQ(ini.GetINIStr("S", "K"), value); // not cut at 2,047 characters
    // A line break would split the stored line, so the write raises and the earlier 3000-character
    // value stays.
    EXPECT_THROW(ini.SetINIStr("S", "K", "two\nlines"), ESupportError);
    EXPECT_EQ(ini.GetINIStr("S", "K"), value);
}

// SetDefFileName redirects the file, and missing folders on the new path are created. When a plain
// file stands where a folder must go, reads give the default and writes raise. A name with no
// folder part makes even a read raise.
TEST_F(IniHelperTest, RedirectedAndFailingFiles)
{
    ini.SetDefFileName(Path("elsewhere/deep/x.ini"));
    ini.SetINIInt("S", "K", 3);
    EXPECT_EQ(ReadBytes(Path("elsewhere/deep/x.ini")), "[S]\r\nK=3\r\n");

    // A folder that cannot be made (a file stands in its way): reads give the
    // default, writes raise.
    WriteBytes(Path("blocker"), "x");
    TMSINIHelper blocked;
    blocked.SetDefFileName(Path("blocker/x.ini"));
    blocked.SetDefInteger(9);
    EXPECT_EQ(blocked.GetINIInt("S", "K"), 9);
    try {
        blocked.SetINIInt("S", "K", 1);
        FAIL() << "no error";
    } catch (const ESupportError &e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + Path("blocker/x.ini"));
    }

    TMSINIHelper bare;
    bare.SetDefFileName("x.ini");
    EXPECT_THROW(bare.GetINIStr("S", "K"), ESupportError);
}

TEST_F(IniHelperTest, FifoAtTheSettingsPathReadsAsAMissingFile)
{
    // Nobody writes into this FIFO: a read that opened it would wait for ever, so the alarm
    // ends the test program instead.
    QDir().mkpath(Path("app/cnfg"));
    // A FIFO at the settings path must count as a missing file, so that both reads below return
    // their defaults without blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(DefaultFile()).constData(), 0600), 0);
    ::alarm(30);
    ini.SetDefString("默认");
    EXPECT_EQ(ini.GetINIHex("SYS", "CODE"), "默认");
    EXPECT_FALSE(ini.GetINIBit("SYS", "HIST"));
    ::alarm(0);
}

TEST_F(IniHelperTest, NamesThatCannotBeStoredAsWrittenFailOrMatchAsTheCodePageHoldsThem)
{
    // Each name is written twice and read back: a name that cannot stand in the file fails the
    // name test (nothing written, the default read); a character the code page lacks becomes
    // its default character on writing and on reading alike, so the key is found again.
    struct Case
    {
        QString section, key;
        bool stored;
        int lines; // of the file after both writes
    };
    // A key that starts with [ or ;, after any blanks, would read as a section or comment line, so
    // it is refused and nothing is written. Inside a key those characters are fine, and a section
    // name may start with them. Emoji are outside CP936 and are stored as '?'; the file then has
    // two lines, because the second write replaces the first key in place.
    const Case cases[] = {
        {"S", "[K", false, 0},
        {"S", " [K", false, 0},
        {"S", ";K", false, 0},
        {"S", "\t;K", false, 0},
        {"S", "K[1]", true, 2},
        {"[S", "K", true, 2}, // a section line still reads as that section
        {";S", "K", true, 2},
        {"S", "K;1", true, 2},
        {"S", QStringLiteral("K😀"), true, 2},
        {QStringLiteral("S😀"), "K", true, 2},
        {QStringLiteral("节😀"), QStringLiteral("😀键"), true, 2},
    };
    ini.SetDefString("default");
    for (const Case &c : cases) {
        QFile::remove(DefaultFile());
        ini.SetINIStr(c.section, c.key, "first");
        ini.SetINIStr(c.section, c.key, "second");
        const std::string name = (c.section + u'/' + c.key).toStdString();
        EXPECT_EQ(ini.GetINIStr(c.section, c.key), c.stored ? "second" : "default") << name;
        EXPECT_EQ(LineCount(DefaultFile()), c.lines) << name;
        if (!c.stored)
            continue;
        QStringList keys;
        EXPECT_TRUE(ini.TypeNames(c.section, keys)) << name;
        EXPECT_EQ(keys.size(), 1) << name;
        EXPECT_TRUE(ini.DeleteItem(c.section, c.key)) << name;
        EXPECT_EQ(ini.GetINIStr(c.section, c.key), "default") << name;
    }
    // The default character stands for every character the code page lacks, as it did there.
    QFile::remove(DefaultFile());
    ini.SetINIStr("S", QStringLiteral("K😀"), "1");
    // K😀 and K😎 both become K? in CP936, so the second name finds the key written under the first.
    EXPECT_EQ(ini.GetINIStr("S", QStringLiteral("K😎")), "1");
    EXPECT_EQ(ReadBytes(DefaultFile()), "[S]\r\nK?=1\r\n");
}

// With mode 0444, each kind of write raises, and the file keeps its bytes and its mode with no
// temporary file beside it. Through a link, the link is kept and the real file is written.
TEST_F(IniHelperTest, ReadOnlyAndLinkedSettingsFiles)
{
    const QByteArray old = "[S]\r\nK=old\r\n";
    const auto writes = std::vector<std::pair<const char *, std::function<void(TMSINIHelper &)>>>{
        {"SetINIStr", [](TMSINIHelper &i) { i.SetINIStr("S", "K", "new"); }},
        {"SetINIInt", [](TMSINIHelper &i) { i.SetINIInt("S", "N", 7); }},
        {"DeleteItem", [](TMSINIHelper &i) { i.DeleteItem("S", "K"); }},
        {"DeleteType", [](TMSINIHelper &i) { i.DeleteType("S"); }},
    };
    // Read-only is the mode alone: no write bit, whoever runs the program (root too).
    for (const auto &[what, write] : writes) {
        Store(old);
        ASSERT_EQ(::chmod(QFile::encodeName(DefaultFile()).constData(), 0444), 0);
        try {
            write(ini);
            ADD_FAILURE() << what << ": no error";
        } catch (const ESupportError &e) {
            EXPECT_EQ(e.Message(), "Unable to write to " + DefaultFile()) << what;
        }
        EXPECT_EQ(ReadBytes(DefaultFile()), old) << what;
        EXPECT_EQ(Mode(DefaultFile()), 0444u) << what;
        EXPECT_EQ(QDir(Path("app/cnfg")).entryList(QDir::Files | QDir::Hidden), QStringList{"MIRDANE.ini"}) << what;
        QFile::remove(DefaultFile());
    }

    // A link is followed: its target is written (beside it and renamed there), the link stays.
    struct Link
    {
        const char *name, *linkText; // the link's text, absolute when it starts with '/'
    };
    // Three link forms are tried: an absolute path to real/x.ini, a relative path resolved from
    // app/cnfg, and a link to app/hop.ini, which itself links to the real file.
    const Link links[] = {{"absolute", "/real/x.ini"}, {"relative", "../../real/x.ini"}, {"chain", "../hop.ini"}};
    for (const Link &l : links) {
        QDir(Path("app")).removeRecursively();
        QDir(Path("real")).removeRecursively();
        QDir().mkpath(Path("app/cnfg"));
        QDir().mkpath(Path("real"));
        WriteBytes(Path("real/x.ini"), old);
        ASSERT_EQ(::chmod(QFile::encodeName(Path("real/x.ini")).constData(), 0640), 0);
        ASSERT_TRUE(QFile::link(tmp.path() + "/real/x.ini", Path("app/hop.ini")));
        const QString text = QString::fromLatin1(l.linkText);
        // An absolute link text is placed under the test folder, so /real/x.ini points into it.
        ASSERT_EQ(::symlink(QFile::encodeName(text.startsWith(u'/') ? tmp.path() + text : text).constData(),
                            QFile::encodeName(DefaultFile()).constData()),
                  0);
        TMSINIHelper linked;
        linked.SetINIStr("S", "K", "new");
        EXPECT_EQ(linked.GetINIStr("S", "K"), "new") << l.name;
        EXPECT_TRUE(QFileInfo(DefaultFile()).isSymLink()) << l.name;
        EXPECT_TRUE(QFileInfo(Path("app/hop.ini")).isSymLink()) << l.name;
        // The new value lands in real/x.ini with its 0640 mode kept, and the next checks show that
        // neither folder gained a file.
        EXPECT_EQ(ReadBytes(Path("real/x.ini")), "[S]\r\nK=new\r\n") << l.name;
        EXPECT_EQ(Mode(Path("real/x.ini")), 0640u) << l.name;
        EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"x.ini"}) << l.name;
        EXPECT_EQ(QDir(Path("app/cnfg")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"MIRDANE.ini"})
            << l.name;
    }
}

// After SetSystemLocalTimeFormat, new date-times are written in ISO form with zero-padded fields
// and a four-digit year, so 987 is written as 0987; the time is still left out at midnight. The
// scope guard puts the program-wide date and time formats back even if an assertion ends the test
// early.
TEST_F(IniHelperTest, DateTimesFollowTheFormatsSetForTheProgram)
{
    const auto restore = qScopeGuard([date = text::ShortDateFormat(), time = text::LongTimeFormat()] {
        text::SetShortDateFormat(date);
        text::SetLongTimeFormat(time);
    });
    const TDateTime before = text::ToTDateTime(QDateTime(QDate(2023, 7, 8), QTime(9, 4, 5)));
    ini.SetINITim("D", "BEFORE", before);
    ASSERT_TRUE(TMSSYSHelper().SetSystemLocalTimeFormat());
    struct Case
    {
        QDateTime value;
        const char *stored;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 1, 5), QTime(13, 5, 7)), "2024-01-05 13:05:07"},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0)), "2024-12-31"},
        {QDateTime(QDate(987, 3, 4), QTime(0, 0, 1)), "0987-03-04 00:00:01"},
    };
    for (const Case &c : cases) {
        const TDateTime value = text::ToTDateTime(c.value);
        ini.SetINITim("D", "AFTER", value);
        EXPECT_EQ(ini.GetINIStr("D", "AFTER"), c.stored);
        EXPECT_DOUBLE_EQ(ini.GetINITim("D", "AFTER"), value) << c.stored;
    }
    // A value written before the switch keeps its slash form, with an unpadded hour, and still
    // reads back equal.
    EXPECT_EQ(ini.GetINIStr("D", "BEFORE"), "2023/7/8 9:04:05");
    EXPECT_DOUBLE_EQ(ini.GetINITim("D", "BEFORE"), before);
}

} // namespace
