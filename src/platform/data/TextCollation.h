#pragma once
// Order of texts in a memory table's local sort: Chinese in pinyin order, as a Chinese-locale
// desktop compares them, through the ICU collation Qt carries. Numbers and Nulls are ordered
// elsewhere; this only compares two present texts.
#include <QString>

namespace data {

// Negative, zero or positive, as a is ordered before, with or after b.
int CompareTextCollated(const QString &a, const QString &b);

} // namespace data
