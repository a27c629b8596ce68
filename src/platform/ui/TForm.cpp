#include "platform/ui/TForm.h"

#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <stdexcept>

namespace {

ui::ModalFormHook &ModalHook()
{
    static ui::ModalFormHook hook;
    return hook;
}

} // namespace

TForm::TForm(QWidget *owner) : QWidget(nullptr, Qt::Window), owner_(owner)
{
    ui::InstallActionMachinery();
    ApplyWindowFlags();
}

TForm::~TForm()
{
    if (modalLoop_)
        modalLoop_->exit();
    // Child components die after this body, when the lists below are gone already.
    for (QObject *c : std::as_const(components_))
        disconnect(c, &QObject::destroyed, this, nullptr);
    components_.clear();
    actionLists_.clear();
}

void TForm::SetClientSize(int w, int h)
{
    if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow)
        setFixedSize(w, h);
    else
        resize(w, h);
}

void TForm::SetBounds(int left, int top, int w, int h)
{
    move(left, top);
    SetClientSize(w, h);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(int icons)
{
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    setWindowState(state == wsMaximized   ? Qt::WindowMaximized
                   : state == wsMinimized ? Qt::WindowMinimized
                                          : Qt::WindowNoState);
}

void TForm::ApplyWindowFlags()
{
    const bool systemMenu = borderIcons_ & biSystemMenu;
    Qt::WindowFlags f;
    switch (borderStyle_) {
    case bsNone: f = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog:
        f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (systemMenu)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (systemMenu)
            f |= Qt::WindowCloseButtonHint;
        break;
    case bsSingle:
    case bsSizeable:
        f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (systemMenu)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (systemMenu && (borderIcons_ & biMinimize))
            f |= Qt::WindowMinimizeButtonHint;
        if (systemMenu && (borderIcons_ & biMaximize))
            f |= Qt::WindowMaximizeButtonHint;
        break;
    }
    const bool visible = isVisible();
    setWindowFlags(f);
    if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (visible)
        show();
}

void TForm::ApplyPosition()
{
    positioned_ = true;
    QWidget *around = nullptr;
    if (position_ == poMainFormCenter)
        around = ui::Application().MainForm();
    else if (position_ == poOwnerFormCenter)
        around = owner_ ? owner_->window() : nullptr;
    if (around == this || (around && !around->isVisible()))
        around = nullptr;
    if (position_ == poDesigned || position_ == poDefault)
        return;
    QRect area;
    if (around) {
        area = around->frameGeometry();
    } else {
        QScreen *screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    // Centred, but never past the area's top-left corner: a form larger than the screen keeps its
    // caption bar and its left edge where the member can reach them.
    const QPoint centred = area.center() - QPoint(width() / 2, height() / 2);
    move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

void TForm::showEvent(QShowEvent *event)
{
    // The first show places the window, whether it comes from a modal loop or, like the
    // application's main form, from a plain show; the show event arrives before the window is mapped.
    if (!event->spontaneous() && !positioned_)
        ApplyPosition();
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ui::Guarded([this] { FormShow(); });
}

void TForm::closeEvent(QCloseEvent *event)
{
    bool canClose = false;
    ui::Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    ui::Guarded([this] { FormClose(); });
    event->accept();
    if (inModal_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        if (modalLoop_)
            modalLoop_->exit();
        return;
    }
    if (this == ui::Application().MainForm() && ui::Application().IsRunning())
        QCoreApplication::exit(0);
}

void TForm::FormKeyDown(QKeyEvent *, bool &) {}

bool TForm::PreviewKey(QKeyEvent *event)
{
    bool handled = false;
    ui::Guarded([&] { FormKeyDown(event, handled); });
    return handled;
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (inModal_ && modalLoop_ && result != mrNone)
        QMetaObject::invokeMethod(this, &TForm::CheckModalEnd, Qt::QueuedConnection);
}

void TForm::CheckModalEnd()
{
    if (!modalLoop_ || modalResult_ == mrNone)
        return;
    bool canClose = false;
    ui::Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        modalResult_ = mrNone;
        return;
    }
    ui::Guarded([this] { FormClose(); });
    modalLoop_->exit();
}

int TForm::ShowModal()
{
    if (isVisible() || inModal_)
        throw std::logic_error("Cannot make a visible window modal");
    modalResult_ = mrNone;
    inModal_ = true;
    struct EndRun
    {
        TForm *form;
        ~EndRun()
        {
            form->inModal_ = false;
            form->modalLoop_ = nullptr;
            form->hide();
            form->setWindowModality(Qt::NonModal);
        }
    } endRun{this};
    if (!positioned_)
        ApplyPosition();

    if (const ui::ModalFormHook hook = ModalHook()) {
        show();
        const int answer = hook(*this);
        if (answer != mrNone)
            modalResult_ = answer;
        else if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        return modalResult_;
    }

    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (modalResult_ == mrNone && isVisible()) // FormShow may already have ended the run
        loop.exec(QEventLoop::DialogExec);
    return modalResult_;
}

void TForm::AddComponent(QObject *component)
{
    if (!component || components_.contains(component))
        return;
    components_.append(component);
    connect(component, &QObject::destroyed, this, [this, component] { components_.removeAll(component); });
}

QObject *TForm::FindComponent(const QString &name) const
{
    for (QObject *c : components_)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TForm::RegisterActionList(TActionList *list)
{
    if (!actionLists_.contains(list))
        actionLists_.append(list);
    AddComponent(list);
}

void TForm::RunCreate()
{
    if (created_)
        return;
    created_ = true;
    // The form is read: its controls finish their loading before its create handler runs.
    for (QObject *child : findChildren<QObject *>()) {
        if (child->metaObject()->indexOfMethod("FinishLoading()") >= 0)
            QMetaObject::invokeMethod(child, "FinishLoading", Qt::DirectConnection);
    }
    FormCreate();
}

void TForm::RunDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    FormDestroy();
}

namespace ui {

void FormDeleter::operator()(TForm *form) const noexcept
{
    if (!form)
        return;
    Guarded([form] { form->RunDestroy(); });
    delete form;
}

ModalFormHook SetModalFormHook(ModalFormHook hook)
{
    return std::exchange(ModalHook(), std::move(hook));
}

} // namespace ui
