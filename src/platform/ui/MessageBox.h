// The system message box: text, caption and the Windows style flags (MB_...), answered
// with the pressed button's identifier (ID...). Tests answer boxes through a hook.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

// Style flags, as the system's code passes them (the numbers are the Windows ones).
inline constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                     MB_RETRYCANCEL = 0x5, MB_CANCELTRYCONTINUE = 0x6;
inline constexpr int MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
inline constexpr int MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFBUTTON4 = 0x300;
// Pressed buttons.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
                     IDTRYAGAIN = 10, IDCONTINUE = 11;

enum class MessageIcon { None, Error, Question, Warning, Information };

// What a box asks, decoded from its flags.
struct MessageBoxRequest
{
    QString text;
    QString caption;
    int flags = 0;
    MessageIcon icon = MessageIcon::None;
    std::vector<int> buttons; // identifiers, left to right
    int defaultButton = 0;    // identifier
    int escapeButton = 0;     // identifier Esc and the close box give; 0 = none
    QWidget *owner = nullptr;
};

MessageBoxRequest DescribeMessageBox(const QString &text, const QString &caption, int flags, QWidget *owner = nullptr);
// The button's text as the box shows it ("确定", "取消", "是(&Y)", ...).
QString MessageButtonText(int id);

// When set, every box goes to the hook instead of the screen; it returns the pressed
// button, which must be one of the box's buttons. Returns the hook it replaces.
using MessageBoxHook = std::function<int(const MessageBoxRequest &)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows the box modally over `owner` (or over the active window) and returns the
// pressed button. Esc gives Cancel where the box has one, OK on an OK box and No on
// a Yes/No box.
int ShowMessageBox(QWidget *owner, const QString &text, const QString &caption, int flags);

} // namespace ui
