#pragma once
// The error the support classes raise where a caller must hear of a failure:
// it carries only the finished message for the user.
#include "platform/text/UserError.h"

#include <QString>

class ESupportError : public text::UserError
{
public:
    explicit ESupportError(const QString &message);
};
