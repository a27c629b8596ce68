// The application object: title, main form, taskbar setting, the forms it owns, and
// the default exception box that shows the message of an exception nothing caught.
#pragma once

#include "platform/ui/TForm.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TApplication : public QObject
{
    Q_OBJECT

public:
    static TApplication &Instance(); // created on first use, lives as long as the QApplication

    const QString &Title() const { return title_; }
    void SetTitle(const QString &title);
    bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
    void SetMainFormOnTaskBar(bool on) { mainFormOnTaskBar_ = on; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool on) { showMainForm_ = on; }
    TForm *MainForm() const { return mainForm_; }
    void SetMainForm(TForm *form);

    // Application.CreateForm: the application owns the form (it is freed, its
    // FormDestroy run, when the program ends); the first form created this way
    // becomes the main form.
    template <class F, class... Args>
    F *CreateForm(Args &&...args)
    {
        ui::FormPtr<F> form(new F(std::forward<Args>(args)...));
        F *raw = form.get();
        owned_.push_back(ui::FormPtr<TForm>(form.release()));
        if (!mainForm_)
            SetMainForm(raw);
        raw->RunCreate();
        return raw;
    }
    void FreeOwnedForms(); // in reverse order of creation

    // Shows the main form when ShowMainForm is on and runs the message loop until the
    // main form closes; then frees the owned forms. Returns the loop's exit code.
    int Run();
    bool IsRunning() const { return running_; }
    // Asks the message loop to end (or the hook, when one is set, for tests).
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The default exception box: the exception's message in an error box captioned
    // with the title. The silent abort is not shown.
    void HandleException(const std::exception &e);
    void HandleException(std::exception_ptr e);
    void ShowException(const QString &message);

private:
    TApplication();

    QString title_;
    bool mainFormOnTaskBar_ = false;
    bool showMainForm_ = true;
    bool running_ = false;
    bool terminated_ = false;
    QPointer<TForm> mainForm_;
    std::vector<ui::FormPtr<TForm>> owned_;
};

namespace ui {

TApplication &Application();

// When set, Application().Terminate() calls the hook instead of ending the loop. Returns the hook it
// replaces.
using TerminateHook = std::function<void()>;
TerminateHook SetTerminateHook(TerminateHook hook);

// Runs fn; an exception escaping it goes to the default exception box. False then.
template <class Fn>
bool Guarded(Fn &&fn) noexcept
{
    try {
        fn();
        return true;
    } catch (...) {
        Application().HandleException(std::current_exception());
        return false;
    }
}

// Loads Qt's own Chinese texts (standard dialogs and buttons); False when they are not installed.
bool InstallQtTranslations();

// The program's QApplication: an exception that escapes an event handler reaches the
// default exception box instead of ending the program.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
