/*
 * Checks how SQL scripts are prepared. ScriptLines splits text at any kind of line end,
 * ScriptBatches groups the lines between lone GO lines into batches, and DecodeScriptBytes chooses
 * the text encoding from the bytes themselves.
 */
#include "support/SqlScript.h"
#include "platform/text/AnsiCodePage.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

using support::ScriptBatches;

TEST(SqlScript, GoLinesSeparateBatches)
{
    // A GO line is GO alone, in any case, with blanks around it. Each kept line ends in \r\n,
    // blank lines vanish, leading indentation stays, and no empty batch is ever produced.
    const struct
    {
        const char *name;
        QStringList lines;
        QStringList batches;
    } cases[] = {
        {"go in any case and with blanks around it",
         {"SELECT 1;", "go", "SELECT 2;", " GO ", "SELECT 3;", "Go", "SELECT 4;", "\tgO\t"},
         {"SELECT 1;\r\n", "SELECT 2;\r\n", "SELECT 3;\r\n", "SELECT 4;\r\n"}},
        {"GOTO and paths holding go stay in their batch",
         {"IF 1=1 GOTO done", "BACKUP DATABASE X TO DISK='C:\\go\\x.bak'", "done:", "GO"},
         {"IF 1=1 GOTO done\r\nBACKUP DATABASE X TO DISK='C:\\go\\x.bak'\r\ndone:\r\n"}},
        {"last batch without GO", {"SELECT 1;", "GO", "SELECT 2;"}, {"SELECT 1;\r\n", "SELECT 2;\r\n"}},
        {"blank lines dropped, leading blanks kept",
         {"", "  ", "SELECT", "    [a]", "\t", "FROM t;", "GO"},
         {"SELECT\r\n    [a]\r\nFROM t;\r\n"}},
        {"leading and doubled GO make no batch",
         {"GO", "SELECT 1;", "GO", "go", "", "GO", "SELECT 2;"},
         {"SELECT 1;\r\n", "SELECT 2;\r\n"}},
        {"GO with more on its line is an ordinary line",
         {"SELECT 1 GO", "GO;", "-- GO"},
         {"SELECT 1 GO\r\nGO;\r\n-- GO\r\n"}},
        {"nothing but GO and blanks", {"GO", "", "go"}, {}},
        {"no lines", {}, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(ScriptBatches(k.lines), k.batches);
    }
}

TEST(SqlScript, LinesSplitAtEveryKindOfLineEnd)
{
    EXPECT_EQ(support::ScriptLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A final line end adds no empty line, but an empty line between two line ends is kept.
    EXPECT_EQ(support::ScriptLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(support::ScriptLines(""), QStringList());
}

TEST(SqlScript, FilesAreReadInTheirOwnEncoding)
{
    const QString text = QStringLiteral("SELECT N'会员单位' AS [名称];\r\nGO\r\n");
    // QStringEncoder writes no byte order mark by default, so the cases prepend their own
    // signatures.
    const auto encode = [&](QStringConverter::Encoding e) {
        QStringEncoder encoder(e);
        return QByteArray(encoder(text));
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with signature", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16 LE with signature", "\xFF\xFE" + encode(QStringConverter::Utf16LE)},
        {"UTF-16 BE with signature", "\xFE\xFF" + encode(QStringConverter::Utf16BE)},
        {"UTF-8 without signature", text.toUtf8()},
        {"code page 936", text::ToAnsi(text)},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(support::DecodeScriptBytes(k.bytes), text);
    }
    // Plain ASCII reads the same either way.
    EXPECT_EQ(support::DecodeScriptBytes("SELECT 1;"), "SELECT 1;");
}

} // namespace
