/*
 * Builds the error types and the helpers that raise the silent abort, recognise it and word any
 * exception for the user.
 */
#include "platform/data/DataErrors.h"

EDatabaseError::EDatabaseError(const QString &message, int errorCode) : text::UserError(message), code_(errorCode) {}

const char *const EAbort::Text = "Operation aborted";

EAbort::EAbort() : std::runtime_error(Text) {}

namespace data {

void Abort()
{
    throw EAbort();
}

bool IsSilentAbort(const std::exception &error)
{
    // The test is by message text, so any exception that carries that text counts as silent, not
    // only EAbort.
    return QString::fromUtf8(error.what()).compare(QLatin1String(EAbort::Text), Qt::CaseInsensitive) == 0;
}

QString ErrorMessage(const std::exception &error)
{
    // A UserError gives its QString message directly, which avoids the round trip through what().
    if (auto *userError = dynamic_cast<const text::UserError *>(&error))
        return userError->Message();
    return QString::fromUtf8(error.what());
}

} // namespace data
