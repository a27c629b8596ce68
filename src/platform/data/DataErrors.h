#pragma once
// Errors of the dataset and data-access stand-ins. Callers show an error's message to the member and
// nothing else, so every error carries a finished user message; the cipher's numbered errors keep
// their number in ErrorCode so that a caller may tell a wrong password from a damaged file.

#include "platform/text/UserError.h"

#include <QString>

#include <stdexcept>

class EDatabaseError : public text::UserError
{
public:
    explicit EDatabaseError(const QString &message, int errorCode = 0);
    // The engine's or the cipher's number (1602, 1603, 1604); 0 for errors of our own.
    int ErrorCode() const { return code_; }

private:
    int code_;
};

// The silent abort: a validation veto after the user has been told why (or only had the focus moved).
// Callers recognise it and never show it.
class EAbort : public std::runtime_error
{
public:
    EAbort();
    static const char *const Text; // "Operation aborted"
};

namespace data {

// Raises the silent abort.
[[noreturn]] void Abort();
// True for the silent abort: any exception whose message is "Operation aborted", compared without
// regard to case (the one test of it everywhere).
bool IsSilentAbort(const std::exception &error);
// The user message of any exception: the QString message of a text::UserError, else what() as UTF-8.
QString ErrorMessage(const std::exception &error);

} // namespace data
