#pragma once
// The error the support classes raise where a caller must hear of a failure:
// it carries only the finished message for the user.
#include <QString>

#include <stdexcept>

class ESupportError : public std::runtime_error
{
public:
    explicit ESupportError(const QString &message);
    const QString &Message() const { return message_; }

private:
    QString message_;
};
