/*
 * Keeps the one application object, which owns the forms created through it, runs the message loop
 * around the main form and sends uncaught exceptions to an error box. The instance is made on
 * first use and parented to the QApplication. Its constructor connects aboutToQuit to
 * FreeOwnedForms, so owned forms are freed even when the loop ends some other way, and it installs
 * the action machinery. Run shows the main form, runs the loop with quit-on-last-window switched
 * off, then frees the owned forms. Guarded and GuardedApplication::notify pass exceptions to
 * HandleException, which drops the silent abort and shows anything else through ShowException.
 */
#include "platform/ui/TApplication.h"

#include "platform/data/DataErrors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"

#include <QAbstractEventDispatcher>
#include <QLibraryInfo>
#include <QTranslator>

TApplication &TApplication::Instance()
{
    // The QPointer turns null when the instance is deleted along with qApp, so a later call builds
    // a fresh one instead of returning a dangling reference.
    static QPointer<TApplication> instance;
    if (!instance) {
        instance = new TApplication();
        instance->setParent(qApp);
    }
    return *instance;
}

TApplication::TApplication()
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, &TApplication::FreeOwnedForms);
    ui::InstallActionMachinery();
}

void TApplication::SetTitle(const QString &title)
{
    title_ = title;
    QCoreApplication::setApplicationName(title);
}

void TApplication::SetMainForm(TForm *form)
{
    mainForm_ = form;
}

void TApplication::FreeOwnedForms()
{
    // Taking from the back frees forms in reverse order of creation, and each form leaves the
    // vector before it is reset, so the vector never holds the form being destroyed.
    while (!owned_.empty()) {
        ui::FormPtr<TForm> form = std::move(owned_.back());
        owned_.pop_back();
        form.reset();
    }
}

int TApplication::Run()
{
    int code = 0;
    if (mainForm_) {
        if (showMainForm_)
            mainForm_->show();
        // The loop ends when the main form closes, not when the last window does.
        const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        running_ = true;
        code = QApplication::exec();
        running_ = false;
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
        // A Quit posted but not yet handled, such as one from Terminate, is dropped here so that a
        // later exec does not end at once.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    }
    FreeOwnedForms();
    return code;
}

namespace {
ui::TerminateHook &TerminateHookSlot()
{
    static ui::TerminateHook hook;
    return hook;
}
} // namespace

ui::TerminateHook ui::SetTerminateHook(TerminateHook hook)
{
    // Moving out of the slot and then assigning keeps exactly one hook stored; the old one goes
    // back to the caller, who can restore it later.
    TerminateHook previous = std::move(TerminateHookSlot());
    TerminateHookSlot() = std::move(hook);
    return previous;
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (TerminateHookSlot())
        TerminateHookSlot()();
    else
        QCoreApplication::quit();
}

void TApplication::HandleException(const std::exception &e)
{
    if (data::IsSilentAbort(e))
        return;
    ShowException(QString::fromUtf8(e.what()));
}

void TApplication::HandleException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        HandleException(ex);
    } catch (...) {
        // An exception not derived from std::exception carries no message, so a fixed text is
        // shown instead.
        ShowException(QStringLiteral("未知错误。"));
    }
}

void TApplication::ShowException(const QString &message)
{
    // A failing box must not take the program down with it.
    try {
        ui::ShowMessageBox(nullptr, message, title_.isEmpty() ? QCoreApplication::applicationName() : title_,
                           ui::MB_OK | ui::MB_ICONERROR);
    } catch (...) {
        qWarning("%s", qUtf8Printable(message));
    }
}

namespace ui {

TApplication &Application()
{
    return TApplication::Instance();
}

bool InstallQtTranslations()
{
    // The translator is parented to the application so it lives as long as it is installed; when
    // loading fails it is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application().HandleException(std::current_exception());
        // False reports the event as not handled; the loop itself keeps running.
        return false;
    }
}

} // namespace ui
