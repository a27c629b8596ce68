/*
 * Stores the message twice: UTF-8 for what(), and the QString for Message().
 */
#include "platform/text/UserError.h"

namespace text {

UserError::UserError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}

} // namespace text
