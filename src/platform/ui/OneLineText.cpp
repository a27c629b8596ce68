/*
 * Turns text into what a one-line edit holds by copying it character by character while tracking
 * where the cursor lands in the result.
 */
#include "platform/ui/OneLineText.h"

namespace ui {

namespace {

bool IsLineBreakOrTab(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028
           || c == 0x2029;
}

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString OneLineText(const QString &text, int &cursor)
{
    QString result;
    result.reserve(text.size());
    int movedCursor = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The cursor maps to the output length before its character, so dropped characters ahead
        // of it shift it back. For example, "a\r\nb" with cursor 3 gives "a b" with cursor 2.
        if (i == cursor)
            movedCursor = int(result.size());
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // "\r\n" is one break: its "\n" makes the blank
        if (IsLineBreakOrTab(c))
            result += u' ';
        else if (!IsControl(c))
            result += text[i];
    }
    // A cursor at or past the end goes to the end of the result.
    if (cursor >= text.size())
        movedCursor = int(result.size());
    cursor = movedCursor;
    return result;
}

} // namespace ui
