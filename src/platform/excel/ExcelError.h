// The one error the spreadsheet stand-in raises: a user-readable message, as the
// automation server would report it.
#pragma once

#include <QString>
#include <stdexcept>

namespace excel {

class ExcelError : public std::runtime_error
{
public:
    explicit ExcelError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &Message() const { return message_; }

private:
    QString message_;
};

} // namespace excel
