// The grid's own unit routines: digests equal to the support library's, hex text, font
// style letters and font spec text, the empty test and the temp folder.
#include "grid/GridFUN.h"
#include "grid/GridMD5.h"
#include "platform/shell/ProgramLocation.h"
#include "support/HexText.h"
#include "support/MSMD5Helper.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GridUnitRoutines, DigestsEqualTheSupportLibrarys)
{
    for (const QString &text : {QString(), QStringLiteral("abc"), QStringLiteral("TFrmReptDataParamDBGrid_Param_Data"),
                                QStringLiteral("中国机床工具工业协会"), QStringLiteral(" 混合 Mixed 123 ")}) {
        EXPECT_EQ(StrToMD5(text), TMSMD5Helper::MD5String_(text)) << text.toStdString();
        EXPECT_EQ(GetMD5Text(text), TMSMD5Helper::MD5String_(text));
        EXPECT_EQ(TMD5::MD5StringW_(text), TMSMD5Helper::MD5StringW_(text));
        EXPECT_EQ(EhStrToHex(text), support::StrToHex(text));
    }
    EXPECT_EQ(StrToMD5(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(StrToMD5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    QByteArray bytes("\x01\x02\x03hello", 8);
    QBuffer a(&bytes), b(&bytes);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    a.seek(3);
    EXPECT_EQ(TMD5::MD5Stream_(a), TMSMD5Helper::MD5Stream_(b));
    EXPECT_EQ(a.pos(), 3);
    EXPECT_TRUE(TMD5::MD5Match(TMD5::MD5StringA("x"), TMSMD5Helper::MD5StringA("x")));
    EXPECT_THROW(TMD5::MD5File(QStringLiteral("/nonexistent/file")), EMD5Error);
}

TEST(GridUnitRoutines, HexTextRoundTripAndStreams)
{
    const QString text = QStringLiteral("  机床 ABC  ");
    EXPECT_EQ(EhStrToHex(QStringLiteral("AB")), QStringLiteral("4142"));
    EXPECT_EQ(EhHexToStr(EhStrToHex(text)), QStringLiteral("机床 ABC"));
    // An undecodable tail leaves zero bytes, which the trim removes.
    EXPECT_EQ(EhHexToStr(QStringLiteral("4142ZZ43")), QStringLiteral("AB"));
    EXPECT_EQ(EhHexToStr(QString()), QString());

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("xy");
    EXPECT_EQ(HexToStream(QStringLiteral("41424"), out), 2);
    EXPECT_EQ(out.data(), QByteArray("xyAB"));
    EXPECT_EQ(HexToStream(QString(), out), 0);
    out.seek(1);
    EXPECT_EQ(StreamToHex(out), QStringLiteral("794142"));
    EXPECT_TRUE(out.atEnd());
    EXPECT_EQ(StreamToHex(out), QString());
}

TEST(GridUnitRoutines, EmptyTestAndStyleLetters)
{
    EXPECT_TRUE(StrIsEmpty(QStringLiteral(" \t \r\n")));
    EXPECT_TRUE(StrIsEmpty(QString()));
    EXPECT_FALSE(StrIsEmpty(QStringLiteral("0")));
    EXPECT_EQ(FontStyleToStr(fsBold | fsUnderline), QStringLiteral("BU"));
    EXPECT_EQ(FontStyleToStr(fsStrikeOut | fsItalic | fsBold | fsUnderline), QStringLiteral("BIUS"));
    EXPECT_EQ(FontStyleToStr(0), QString());
    EXPECT_EQ(StrToFontStyle(QStringLiteral("ub")), fsBold | fsUnderline);
    EXPECT_EQ(StrToFontStyle(QStringLiteral("xyz")), 0);
}

TEST(GridUnitRoutines, RowFontFromFontSpecText)
{
    struct Case
    {
        const char *text;
        RRowFont expected;
        bool raises;
    };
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
        RRowFont font = start;
        if (c.raises)
            EXPECT_THROW(StrToRowFont(QString::fromUtf8(c.text), font), EConvertError) << c.text;
        else
            StrToRowFont(QString::fromUtf8(c.text), font);
        EXPECT_EQ(font, c.expected) << c.text;
    }
}

TEST(GridUnitRoutines, TempFolderCreatedOnlyWhenAsked)
{
    QTemporaryDir tmp;
    shell::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
    const QString dir = tmp.path() + QStringLiteral("/app/temp/");
    EXPECT_EQ(GetTempDir(false), dir);
    EXPECT_FALSE(QDir(dir).exists());
    EXPECT_EQ(GetTempDir(true), dir);
    EXPECT_TRUE(QDir(dir).exists());
    shell::SetExecutablePath({});
}
