#include "platform/ui/TForm.h"

#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <stdexcept>

namespace {

ui::ModalFormHook &ModalHook()
{
    static ui::ModalFormHook hook;
    return hook;
}

// The forms in a modal run, the innermost last.
QList<TForm *> &ModalRuns()
{
    static QList<TForm *> runs;
    return runs;
}

bool Framed(const QWidget *window)
{
    return window && window->isVisible() && window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
}

} // namespace

TForm::TForm(QWidget *owner) : QWidget(nullptr, Qt::Window), owner_(owner)
{
    ui::InstallActionMachinery();
    ApplyWindowFlags();
}

TForm::~TForm()
{
    ModalRuns().removeOne(this);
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
    case bsNone: f = (ownerWindow_ ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint; break;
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
        // A window owned by another is a dialog to the window system: only such a window is kept above
        // its owner.
        f = (ownerWindow_ ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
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
    QScreen *screen = around ? around->screen() : owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect area = around ? around->frameGeometry() : free;
    // Centred with its frame, and kept inside the screen's free area: a form taller or wider than that
    // (1000x700 under a caption bar on a 768-pixel screen with a panel) is made as small as the area, so
    // that its caption bar, its edges and its buttons all stay where the member can reach them.
    const QMargins frame = FrameMargins();
    const QSize whole = size().grownBy(frame);
    const QRect centred(area.center() - QPoint(whole.width() / 2, whole.height() / 2), whole);
    const QRect placed = ui::FitIntoArea(centred, free).marginsRemoved(frame);
    if (placed.size() == size())
        move(placed.topLeft() - QPoint(frame.left(), frame.top()));
    else
        SetBounds(placed.left() - frame.left(), placed.top() - frame.top(), placed.width(), placed.height());
}

QMargins TForm::FrameMargins() const
{
    if (windowHandle() && !windowHandle()->frameMargins().isNull())
        return windowHandle()->frameMargins();
    if (borderStyle_ == bsNone)
        return {};
    // Before its first show the window has no frame yet; the one it opens over has the frame it will get.
    const QWidget *others[] = {ownerWindow_.data(), OpeningWindow(), ui::Application().MainForm()};
    for (const QWidget *other : others)
        if (other != this && Framed(other))
            return other->windowHandle()->frameMargins();
    return {};
}

QWidget *TForm::OpeningWindow() const
{
    if (owner_ && owner_->window() != this && owner_->window()->isVisible())
        return owner_->window();
    const QList<TForm *> &runs = ModalRuns();
    for (auto it = runs.crbegin(); it != runs.crend(); ++it)
        if (*it != this && (*it)->isVisible())
            return *it;
    TForm *mainForm = ui::Application().MainForm();
    return mainForm && mainForm != this && mainForm->isVisible() ? mainForm : nullptr;
}

void TForm::BecomeOwnedBy(QWidget *window)
{
    if (ownerWindow_ != window) {
        ownerWindow_ = window;
        ApplyWindowFlags();
    }
    winId(); // the window system's window, to name its owner on (and to learn its frame, where it can)
    windowHandle()->setTransientParent(window ? window->windowHandle() : nullptr);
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
    BecomeOwnedBy(OpeningWindow());
    inModal_ = true;
    ModalRuns().append(this);
    struct EndRun
    {
        TForm *form;
        ~EndRun()
        {
            ModalRuns().removeOne(form);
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
