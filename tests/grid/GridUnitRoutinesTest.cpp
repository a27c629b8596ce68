// The grid's own unit routines: digests and hex text of the CP936 bytes (the same known
// answers the support library's tests hold), font style letters and font spec text, the empty
// test and the temp folder.
#include "grid/GridFUN.h"
#include "grid/GridMD5.h"
#include "platform/shell/ProgramLocation.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each case feeds the same text to all four digest routines and expects one uppercase hex digest
// of its CP936 bytes. EhStrToHex must then give those same bytes as hex, so a digest and the hex
// text always agree on the encoding.
TEST(GridUnitRoutines, DigestsAndHexTextOfTheCp936Bytes)
{
    // One known answer: the input text, its digest as uppercase hex, and the hex of its encoded
    // bytes.
    struct Case
    {
        QString text;
        const char *md5;
        const char *hex;
    };
    const Case cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E", ""},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72", "616263"},
        {QStringLiteral("TFrmReptDataParamDBGrid_Param_Data"), "C49776436B6AFA07DFD6E0CC95304D07",
         "5446726D5265707444617461506172616D4442477269645F506172616D5F44617461"},
        {QStringLiteral("中国"), "CF0832DEDF7457BBCBFA00BBD87B300A", "D6D0B9FA"},
        {QStringLiteral("中国机床工具工业协会"), "1BE9AFEBECE0157A4F674131BFDE1B1A",
         "D6D0B9FABBFAB4B2B9A4BEDFB9A4D2B5D0ADBBE1"},
        {QStringLiteral(" 混合 Mixed 123 "), "7F1F930AC2C16A0DEF45E3C50496D765", "20BBECBACF204D697865642031323320"},
        // A character CP936 lacks is one '?' byte, as on the Windows program.
        {QStringLiteral("a\u0E01"), "771D1F0F5E79495265522D3392FFBADB", "613F"},
    };
    for (const Case &c : cases) {
        const QString md5 = QString::fromLatin1(c.md5);
        // The text is streamed into the failure message so a failing case can be told apart from
        // the others.
        EXPECT_EQ(StrToMD5(c.text), md5) << c.text.toStdString();
        EXPECT_EQ(GetMD5Text(c.text), md5);
        EXPECT_EQ(TMD5::MD5String_(c.text), md5);
        EXPECT_EQ(TMD5::MD5StringW_(c.text), md5);
        EXPECT_EQ(EhStrToHex(c.text), QString::fromLatin1(c.hex));
    }
    // The stream digest covers the whole device and leaves its position where it was.
    QByteArray bytes("\x01\x02\x03hello", 8);
    // Eight bytes, read from position 3, so the test can tell a digest of the whole device from a
    // digest of what is left after the position.
    QBuffer a(&bytes);
    a.open(QIODevice::ReadOnly);
    a.seek(3);
    // The stream digest equals the buffer digest of all eight bytes, so it starts from the
    // device's beginning and not from position 3.
    EXPECT_EQ(TMD5::MD5Stream_(a), QStringLiteral("99A474DED010B2B2ABC85EE6EA3BB2E5"));
    EXPECT_EQ(a.pos(), 3);
    EXPECT_EQ(TMD5::MD5Buffer_(bytes.constData(), std::uint32_t(bytes.size())),
              QStringLiteral("99A474DED010B2B2ABC85EE6EA3BB2E5"));
    // The narrow and UTF-16 digests of the same ASCII text compare equal under MD5Match; different
    // texts do not.
    EXPECT_TRUE(TMD5::MD5Match(TMD5::MD5StringA("x"), TMD5::MD5String(u"x")));
    EXPECT_FALSE(TMD5::MD5Match(TMD5::MD5StringA("x"), TMD5::MD5StringA("y")));
    EXPECT_EQ(TMD5::MD5StringA_("x"), QStringLiteral("9DD4E461268C8034F5C8564E155C67A6"));
    // A file that cannot be opened raises EMD5Error instead of returning a digest.
    EXPECT_THROW(TMD5::MD5File(QStringLiteral("/nonexistent/file")), EMD5Error);
}

TEST(GridUnitRoutines, HexTextRoundTripAndStreams)
{
    const QString text = QStringLiteral("  机床 ABC  ");
    EXPECT_EQ(EhStrToHex(QStringLiteral("AB")), QStringLiteral("4142"));
    // The round trip drops the leading and trailing spaces, so EhHexToStr trims what it decodes.
    EXPECT_EQ(EhHexToStr(EhStrToHex(text)), QStringLiteral("机床 ABC"));
    // An undecodable tail leaves zero bytes, which the trim removes.
    EXPECT_EQ(EhHexToStr(QStringLiteral("4142ZZ43")), QStringLiteral("AB"));
    // Empty hex decodes to an empty string without an error.
    EXPECT_EQ(EhHexToStr(QString()), QString());

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("xy");
    // Five digits hold two whole pairs, so only "AB" is written, after "xy" at the current
    // position. The return value counts bytes written.
    EXPECT_EQ(HexToStream(QStringLiteral("41424"), out), 2);
    EXPECT_EQ(out.data(), QByteArray("xyAB"));
    // Empty hex writes nothing and returns zero.
    EXPECT_EQ(HexToStream(QString(), out), 0);
    // StreamToHex reads from the current position: from 1 it sees "yAB", giving 794142, and leaves
    // the device at its end.
    out.seek(1);
    EXPECT_EQ(StreamToHex(out), QStringLiteral("794142"));
    EXPECT_TRUE(out.atEnd());
    // At the end there is nothing left to read, so the result is empty.
    EXPECT_EQ(StreamToHex(out), QString());
}

TEST(GridUnitRoutines, EmptyTestAndStyleLetters)
{
    // Tabs and line breaks count as blank, while a visible "0" does not.
    EXPECT_TRUE(StrIsEmpty(QStringLiteral(" \t \r\n")));
    EXPECT_TRUE(StrIsEmpty(QString()));
    EXPECT_FALSE(StrIsEmpty(QStringLiteral("0")));
    // Letters come out in the fixed order B, I, U, S, whatever order the flags are combined in.
    EXPECT_EQ(FontStyleToStr(fsBold | fsUnderline), QStringLiteral("BU"));
    EXPECT_EQ(FontStyleToStr(fsStrikeOut | fsItalic | fsBold | fsUnderline), QStringLiteral("BIUS"));
    EXPECT_EQ(FontStyleToStr(0), QString());
    // Parsing ignores case and letter order; letters outside B, I, U and S add nothing.
    EXPECT_EQ(StrToFontStyle(QStringLiteral("ub")), fsBold | fsUnderline);
    EXPECT_EQ(StrToFontStyle(QStringLiteral("xyz")), 0);
}

// StrToRowFont updates the font in place from comma-separated key=value pairs, in any key order.
TEST(GridUnitRoutines, RowFontFromFontSpecText)
{
    struct Case
    {
        const char *text;
        RRowFont expected;
        bool raises;
    };
    // Every case starts from this font, so what each case leaves unchanged can be checked.
    const RRowFont start{QStringLiteral("Arial"), 12, 255, fsItalic};
    const std::vector<Case> cases = {
        {"Name=Tahoma,Size=9,Color=0,Style=B", {QStringLiteral("Tahoma"), 9, 0, fsBold}, false},
        {"Style=ui,Color=-16777208,Name=SimSun,Size=11",
         {QStringLiteral("SimSun"), 11, -16777208, fsUnderline | fsItalic},
         false},
        {"Name=Tahoma,Size=9,Color=0", start, false},
        {"", start, false},
        {"Name=Tahoma,Size=big,Color=0,Style=B", {QStringLiteral("Tahoma"), 12, 255, fsItalic}, true},
    };
    for (const Case &c : cases) {
        // A fresh copy per case keeps one case's changes out of the next.
        RRowFont font = start;
        if (c.raises)
            EXPECT_THROW(StrToRowFont(QString::fromUtf8(c.text), font), EConvertError) << c.text;
        else
            StrToRowFont(QString::fromUtf8(c.text), font);
        // Also checked after the throw: Name was already assigned as Tahoma before the bad Size
        // stopped the parse, and the later keys kept their start values.
        EXPECT_EQ(font, c.expected) << c.text;
    }
}

// GetTempDir gives the temp folder beside the executable path, with a trailing slash, and creates
// it only when passed true.
TEST(GridUnitRoutines, TempFolderCreatedOnlyWhenAsked)
{
    QTemporaryDir tmp;
    // The executable path points into a throwaway folder so the created folder is removed with it.
    shell::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
    const QString dir = tmp.path() + QStringLiteral("/app/temp/");
    EXPECT_EQ(GetTempDir(false), dir);
    EXPECT_FALSE(QDir(dir).exists());
    EXPECT_EQ(GetTempDir(true), dir);
    EXPECT_TRUE(QDir(dir).exists());
    // The path is reset so later tests do not inherit it.
    shell::SetExecutablePath({});
}
