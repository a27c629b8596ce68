#include "platform/data/TextCollation.h"

#include <QCollator>
#include <QLocale>

namespace data {

int CompareTextCollated(const QString &a, const QString &b)
{
    // One collator per thread: building it loads the locale's rules.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Texts the collation holds equal tie, so a stable sort keeps their order.
    const int r = collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace data
