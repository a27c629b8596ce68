#pragma once
// The base of every error whose message is meant for the member: it carries the finished text to show
// and nothing else. The dataset, support and spreadsheet errors derive from it, so a caller that only
// shows the message catches this one type.
#include <QString>

#include <stdexcept>

namespace text {

class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message);
    const QString &Message() const { return message_; }

private:
    QString message_;
};

} // namespace text
