/*
 * Shows Windows-style message boxes through Qt. DescribeMessageBox decodes the flags into buttons,
 * icon, default button and escape button. ShowMessageBox then either passes that request to a
 * hook, which must answer with one of its buttons, or builds a QMessageBox with one push button
 * per identifier and maps the clicked button back to its identifier.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

namespace ui {

namespace {

MessageBoxHook &Hook()
{
    static MessageBoxHook hook;
    return hook;
}

bool Has(const std::vector<int> &buttons, int id)
{
    return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
}

// The Qt role sets a button's place in the box and whether Qt treats it as accept or reject.
// Identifiers not listed here, such as IDIGNORE, become ActionRole.
QMessageBox::ButtonRole RoleOf(int id)
{
    switch (id) {
    case IDOK:
    case IDYES:
    case IDRETRY:
    case IDTRYAGAIN:
    case IDCONTINUE: return QMessageBox::AcceptRole;
    case IDNO: return QMessageBox::NoRole;
    case IDCANCEL:
    case IDABORT: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    // None, and any value outside the enum, fall through to NoIcon.
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxRequest DescribeMessageBox(const QString &text, const QString &caption, int flags, QWidget *owner)
{
    MessageBoxRequest r;
    r.text = text;
    r.caption = caption;
    r.flags = flags;
    r.owner = owner;
    // The low four bits choose the buttons, the next four the icon and the next four the default
    // button. For example, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x123, which gives
    // Yes, No and Cancel, the Question icon, and No as default (index 1).
    switch (flags & 0xF) {
    case MB_OKCANCEL: r.buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: r.buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: r.buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: r.buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: r.buttons = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: r.buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    // MB_OK and any unknown button set give a lone OK.
    default: r.buttons = {IDOK}; break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR: r.icon = MessageIcon::Error; break;
    case MB_ICONQUESTION: r.icon = MessageIcon::Question; break;
    case MB_ICONWARNING: r.icon = MessageIcon::Warning; break;
    case MB_ICONINFORMATION: r.icon = MessageIcon::Information; break;
    default: r.icon = MessageIcon::None; break;
    }
    // A default number past the last button, such as MB_DEFBUTTON3 on a Yes/No box, falls back to
    // the first button.
    const std::size_t def = static_cast<std::size_t>((flags & 0xF00) >> 8);
    r.defaultButton = r.buttons[def < r.buttons.size() ? def : 0];
    // Cancel wins, then OK but only on an OK-only box, then No. An Abort/Retry/Ignore box keeps
    // escape button 0.
    if (Has(r.buttons, IDCANCEL))
        r.escapeButton = IDCANCEL;
    else if (r.buttons == std::vector<int>{IDOK})
        r.escapeButton = IDOK;
    else if (Has(r.buttons, IDNO))
        r.escapeButton = IDNO;
    return r;
}

QString MessageButtonText(int id)
{
    switch (id) {
    case IDOK: return QStringLiteral("确定");
    case IDCANCEL: return QStringLiteral("取消");
    case IDABORT: return QStringLiteral("中止(&A)");
    case IDRETRY: return QStringLiteral("重试(&R)");
    case IDIGNORE: return QStringLiteral("忽略(&I)");
    case IDYES: return QStringLiteral("是(&Y)");
    case IDNO: return QStringLiteral("否(&N)");
    case IDTRYAGAIN: return QStringLiteral("重试(&T)");
    case IDCONTINUE: return QStringLiteral("继续(&C)");
    // Unknown identifiers show as their number.
    default: return QString::number(id);
    }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

int ShowMessageBox(QWidget *owner, const QString &text, const QString &caption, int flags)
{
    // Without an owner, the box goes over an open modal widget when there is one, and otherwise
    // over the active window.
    if (!owner)
        owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    const MessageBoxRequest request = DescribeMessageBox(text, caption, flags, owner);
    if (Hook()) {
        const MessageBoxHook hook = Hook(); // the hook may replace itself
        const int answer = hook(request);
        // An answer that is not a button of this box throws logic_error naming the answer and the
        // text, so a test with a wrong answer stops there.
        if (!Has(request.buttons, answer))
            throw std::logic_error("message box hook answered " + std::to_string(answer)
                                   + ", which is not a button of the box \"" + text.toStdString() + "\"");
        return answer;
    }

    QMessageBox box(QtIcon(request.icon), caption, text, QMessageBox::NoButton, owner);
    // Plain text, so markup characters in the message show as written.
    box.setTextFormat(Qt::PlainText);
    // Pairs each Qt button with its identifier, so the click can be mapped back.
    std::vector<std::pair<QAbstractButton *, int>> ids;
    for (const int id : request.buttons) {
        QPushButton *b = box.addButton(MessageButtonText(id), RoleOf(id));
        ids.emplace_back(b, id);
        if (id == request.defaultButton)
            box.setDefaultButton(b);
        if (id == request.escapeButton)
            box.setEscapeButton(b);
    }
    box.exec();
    // When no listed button matches, the box gives its escape button or, without one, its default
    // button.
    for (const auto &[button, id] : ids)
        if (button == box.clickedButton())
            return id;
    return request.escapeButton ? request.escapeButton : request.defaultButton;
}

} // namespace ui
