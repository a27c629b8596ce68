/*
 * Implements actions, their lists, and the key and idle machinery that drives them. A TAction
 * keeps caption, hint, image, shortcut, enabled and visible state; Sync copies these onto a
 * QAction made on demand and announces the change with Changed, which bound buttons follow. A
 * TActionList registers with its form. An application event filter sends each key press once to
 * the form's lists and then to its key preview, and each time the event loop is about to block,
 * the lists of every visible form run their OnUpdate handlers.
 */
#include "platform/ui/TAction.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImageList.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// Takes the new value of a property; false when it is the value already (nothing to show again).
template <class T>
bool Assign(T &property, const T &value)
{
    if (property == value)
        return false;
    property = value;
    return true;
}

} // namespace

// ---------------------------------------------------------------- TAction

TAction::TAction(TActionList *list, const QString &name) : QObject(list), list_(list)
{
    setObjectName(name);
    // The action joins the list's search and update order at construction, in creation order.
    if (list_)
        list_->actions_.append(this);
}

void TAction::SetCaption(const QString &caption)
{
    if (Assign(caption_, caption))
        Sync();
}

void TAction::SetHint(const QString &hint)
{
    if (Assign(hint_, hint))
        Sync();
}

void TAction::SetImageIndex(int index)
{
    if (Assign(imageIndex_, index))
        Sync();
}

void TAction::SetShortCut(const QKeySequence &shortCut)
{
    // The shortcut goes through ui::ShortCut, so only its first key is kept and a keypad Enter is
    // stored as Return. Unlike the other setters, this one always syncs.
    shortCut_ = shortCut.isEmpty() ? QKeySequence() : ui::ShortCut(shortCut.toString(QKeySequence::PortableText));
    Sync();
}

void TAction::SetEnabled(bool enabled)
{
    if (Assign(enabled_, enabled))
        Sync();
}

void TAction::SetVisible(bool visible)
{
    if (Assign(visible_, visible))
        Sync();
}

QIcon TAction::Icon() const
{
    // No list, or no image list, gives an empty icon.
    return list_ && list_->Images() ? list_->Images()->Icon(imageIndex_) : QIcon();
}

bool TAction::Update()
{
    // Returns whether an OnUpdate handler ran.
    if (!OnUpdate)
        return false;
    OnUpdate(*this);
    return true;
}

bool TAction::Execute()
{
    // OnUpdate runs first so the enabled state checked below is current. A disabled action, or one
    // without OnExecute, returns false.
    Update();
    if (!enabled_ || !OnExecute)
        return false;
    OnExecute(*this);
    return true;
}

QAction *TAction::QtAction()
{
    // The QAction is made on first request as a child of the action and is filled at once by Sync.
    // Until then, Sync only emits Changed.
    if (!qtAction_) {
        qtAction_ = new QAction(this);
        // Triggering goes through Execute, so OnUpdate and the enabled check apply just as they do
        // for keys.
        connect(qtAction_, &QAction::triggered, this, [this] { ui::Guarded([this] { Execute(); }); });
        Sync();
    }
    return qtAction_;
}

void TAction::Sync()
{
    if (qtAction_) {
        qtAction_->setText(caption_);
        // An empty hint falls back to the caption as the tooltip.
        qtAction_->setToolTip(hint_.isEmpty() ? caption_ : hint_);
        qtAction_->setIcon(Icon());
        qtAction_->setEnabled(enabled_);
        qtAction_->setVisible(visible_);
    }
    emit Changed();
}

// ---------------------------------------------------------------- TActionList

TActionList::TActionList(TForm *owner, const QString &name) : QObject(owner), owner_(owner)
{
    setObjectName(name);
    // The first list made once an application exists installs the key filter and the idle hook.
    ui::InstallActionMachinery();
    if (owner)
        owner->RegisterActionList(this);
}

TActionList::~TActionList()
{
    // Actions are children; they go with the list.
    actions_.clear();
}

void TActionList::SetImages(const TImageList *images)
{
    // Every action resyncs, since its icon comes from the list's images.
    images_ = images;
    for (TAction *a : actions_)
        a->Sync();
}

TAction *TActionList::Find(const QString &name) const
{
    // Names match case-insensitively, and the first match in creation order wins.
    for (TAction *a : actions_)
        if (a->Name().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

TAction *TActionList::Add(const QString &name, const QString &category, const QString &caption, const QString &hint,
                          int imageIndex, const QKeySequence &shortCut)
{
    auto *a = new TAction(this, name);
    a->SetCategory(category);
    a->SetCaption(caption);
    a->SetHint(hint);
    a->SetImageIndex(imageIndex);
    a->SetShortCut(shortCut);
    return a;
}

bool TActionList::IsShortCut(const QKeyCombination &key)
{
    for (TAction *a : actions_) {
        const QKeySequence &s = a->ShortCut();
        // Only single-key shortcuts match, and the first action with this key takes it. If that
        // action's Execute refuses without failing, false comes back and the key goes on without
        // trying later actions.
        if (s.count() == 1 && s[0] == key) {
            bool ran = false;
            const bool ok = ui::Guarded([&] { ran = a->Execute(); });
            return ran || !ok; // a handler that failed has still taken the key
        }
    }
    return false;
}

void TActionList::UpdateActions()
{
    // Actions without OnUpdate are skipped, and each handler runs inside its own Guarded call.
    for (TAction *a : actions_)
        if (a->OnUpdate)
            ui::Guarded([a] { a->Update(); });
}

// ---------------------------------------------------------------- key dispatch

namespace ui {

namespace {

// Key events that nobody took travel up to the parent widgets, and application-wide
// event filters see them again at every step. The rule must act once per key press:
// on its first receiver.
class KeyDispatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key release clears the remembered event.
        if (event->type() == QEvent::KeyRelease) {
            lastEvent_ = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        // The press is skipped at a widget when it is the same event object and this widget
        // contains the widget that first received it.
        if (event == lastEvent_ && lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_))
            return false; // the same press travelling up: already dealt with
        lastEvent_ = event;
        lastReceiver_ = widget;
        // Only presses inside a TForm window are dispatched.
        auto *form = qobject_cast<TForm *>(widget->window());
        if (!form)
            return false;
        return DispatchKey(*form, *static_cast<QKeyEvent *>(event));
    }

private:
    const QEvent *lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

// Keeps an idle pass from starting while one is still running, as when an OnUpdate handler lets
// the event loop block again.
bool idleRunning = false;

void OnIdle()
{
    if (idleRunning)
        return;
    idleRunning = true;
    UpdateActions();
    idleRunning = false;
}

} // namespace

QKeySequence ShortCut(const QString &text)
{
    // Parses PortableText such as "Ctrl+S" and keeps only the first key. A keypad Enter becomes
    // Return without the keypad modifier, matching what KeyOf makes of a key press.
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (seq.isEmpty())
        return seq;
    QKeyCombination k = seq[0];
    if (k.key() == Qt::Key_Enter)
        k = QKeyCombination(k.keyboardModifiers() & ~Qt::KeypadModifier, Qt::Key_Return);
    return QKeySequence(k);
}

QKeyCombination KeyOf(const QKeyEvent &event)
{
    int key = event.key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Keypad and group-switch modifiers are stripped, so a key matches the same shortcut whichever
    // of them is set.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return QKeyCombination(mods, static_cast<Qt::Key>(key));
}

bool DispatchKey(TForm &form, QKeyEvent &event)
{
    const QKeyCombination key = KeyOf(event);
    // Lists are asked in the form's order, and the first that takes the key ends dispatch. Key
    // preview only sees keys that no shortcut took.
    const QList<TActionList *> lists = form.ActionLists();
    for (TActionList *list : lists)
        if (list->IsShortCut(key))
            return true;
    return form.KeyPreview() && form.PreviewKey(&event);
}

void UpdateActions()
{
    // Only top-level windows that are visible TForms update their actions.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *form = qobject_cast<TForm *>(w);
        if (!form || !form->isVisible())
            continue;
        const QList<TActionList *> lists = form->ActionLists();
        for (TActionList *list : lists)
            list->UpdateActions();
    }
}

void BindAction(QAbstractButton *button, TAction *action)
{
    // A tool button takes the QAction itself. Other buttons copy the action's state now and again
    // on each Changed.
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        tool->setDefaultAction(action->QtAction());
        return;
    }
    auto refresh = [button, action] {
        button->setText(action->Caption());
        button->setToolTip(action->Hint().isEmpty() ? action->Caption() : action->Hint());
        button->setIcon(action->Icon());
        button->setEnabled(action->Enabled());
        button->setVisible(action->Visible());
    };
    refresh();
    // The button is the connection's context, so the connection ends when the button is destroyed.
    QObject::connect(action, &TAction::Changed, button, refresh);
    // Clicks go through Execute, so a disabled action does nothing even if the button is still
    // enabled.
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { Guarded([action] { action->Execute(); }); });
}

void InstallActionMachinery()
{
    static bool installed = false;
    // Runs once per process, and only once a QApplication exists.
    if (installed || !qApp)
        return;
    installed = true;
    auto *dispatcher = new KeyDispatcher();
    dispatcher->setParent(qApp);
    qApp->installEventFilter(dispatcher);
    // aboutToBlock fires when the GUI thread's event loop is about to wait for events, which makes
    // OnIdle run whenever the application falls idle.
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(qApp->thread()))
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, qApp, &OnIdle);
}

} // namespace ui
