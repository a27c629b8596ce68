#include "support/SupportError.h"

ESupportError::ESupportError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
