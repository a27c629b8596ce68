#pragma once
// Pinyin initials of Chinese text, from the characters' GB 2312 codes: the
// first-level characters of GB 2312 are ordered by pinyin, so a code range
// gives each initial.
#include <QString>

namespace support {

// One upper-case letter for every first-level GB 2312 character of `text`;
// every other character (ASCII, second-level, GBK extensions) gives nothing.
QString PinyinInitials(const QString &text);

} // namespace support
