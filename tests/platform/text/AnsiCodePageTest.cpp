#include "platform/text/AnsiCodePage.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct AnsiCase
{
    const char16_t *text;
    QByteArray bytes;
};

TEST(AnsiCodePage, ConvertsBothWaysAsWindowsCodePage936)
{
    const AnsiCase cases[] = {
        {u"", QByteArray()},
        {u"A", QByteArray("A")},
        {u"中国", QByteArray("\xD6\xD0\xB9\xFA")},
        {u"€", QByteArray("\x80")}, // Windows' 936 puts the euro at 0x80
        {u"学选雪", QByteArray("\xD1\xA7\xD1\xA1\xD1\xA9")},
        {u"（上报端）", QByteArray("\xA3\xA8\xC9\xCF\xB1\xA8\xB6\xCB\xA3\xA9")},
    };
    for (const auto &c : cases) {
        const QString s = QString::fromUtf16(c.text);
        EXPECT_EQ(text::ToAnsi(s), c.bytes) << s.toStdString();
        EXPECT_EQ(text::FromAnsi(c.bytes), s) << s.toStdString();
    }
}

TEST(AnsiCodePage, CharacterWithoutCodeBecomesOneQuestionMark)
{
    // Thai, an emoji (a surrogate pair) and a lone surrogate each give exactly one '?',
    // and the characters around them are kept (iconv's ignore mode would drop them).
    QString s = QStringLiteral("a\u0E01b\U0001F600c");
    s += QChar(0xD800);
    s += u'中';
    EXPECT_EQ(text::ToAnsi(s), QByteArray("a?b?c?\xD6\xD0"));
}

TEST(AnsiCodePage, NulCharactersSurviveBothWays)
{
    const QString s = QString::fromUtf16(u"a\0中\0", 4);
    const QByteArray bytes("a\0\xD6\xD0\0", 5);
    EXPECT_EQ(text::ToAnsi(s), bytes);
    EXPECT_EQ(text::FromAnsi(bytes), s);
}

TEST(AnsiCodePage, InvalidBytesBecomeQuestionMarksAndDecodingGoesOn)
{
    // 0xFF is no lead byte; a lead byte cut off at the end has no character.
    EXPECT_EQ(text::FromAnsi(QByteArray("x\xFFy")), QStringLiteral("x?y"));
    EXPECT_EQ(text::FromAnsi(QByteArray("\xD6\xD0\xD6")), QStringLiteral("中?"));
}

TEST(AnsiCodePage, IndependentOfTheLocale)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text::ToAnsi(u"中国"), QByteArray("\xD6\xD0\xB9\xFA"));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(AnsiCodePage, LongTextAndOtherThreadsConvert)
{
    QString big;
    for (int i = 0; i < 20000; ++i)
        big += (i % 3 == 0) ? QStringLiteral("中") : (i % 3 == 1 ? QStringLiteral("a") : QStringLiteral("\u0E01"));
    const QByteArray bytes = text::ToAnsi(big);
    EXPECT_EQ(bytes.size(), 20000 / 3 * 2 + 1 * 2 + 20000 / 3 * 2 + 1);
    QString back;
    std::thread t([&] { back = text::FromAnsi(bytes); });
    t.join();
    QString expected = big;
    expected.replace(QChar(0x0E01), u'?');
    EXPECT_EQ(back, expected);
}

} // namespace
