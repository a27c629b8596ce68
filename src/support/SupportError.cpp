#include "support/SupportError.h"

// Passes the finished message unchanged to the user error base.
ESupportError::ESupportError(const QString &message) : text::UserError(message) {}
