// The one error the spreadsheet stand-in raises: a user-readable message, as the
// automation server would report it.
#pragma once

#include "platform/text/UserError.h"

namespace excel {

class ExcelError : public text::UserError
{
public:
    using text::UserError::UserError;
};

} // namespace excel
