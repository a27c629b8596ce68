// Actions and action lists. The rule of the platform: a key press goes first to the
// action lists of the form it happens in; an action whose shortcut matches takes the
// key only while it is enabled (after its update handler ran), otherwise the key goes
// on to the focused control. Update handlers also run whenever the program is idle.
#pragma once

#include <QIcon>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/ui/TForm.h"

class QAbstractButton;
class QAction;
class QKeyEvent;
class TActionList;
class TImageList;

class TAction : public QObject
{
    Q_OBJECT

public:
    explicit TAction(TActionList *list, const QString &name = {});

    TActionList *ActionList() const { return list_; }
    QString Name() const { return objectName(); }

    const QString &Category() const { return category_; }
    void SetCategory(const QString &category) { category_ = category; }
    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    const QString &Hint() const { return hint_; }
    void SetHint(const QString &hint);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    const QKeySequence &ShortCut() const { return shortCut_; }
    void SetShortCut(const QKeySequence &shortCut);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    QIcon Icon() const; // from the list's images

    std::function<void(TAction &)> OnExecute;
    std::function<void(TAction &)> OnUpdate;

    // Runs the update handler, then, when the action is enabled and has an execute
    // handler, runs it; True when it ran. Exceptions go to the caller.
    bool Execute();
    bool Update(); // True when an update handler ran

    // A QAction that mirrors this action, for tool bars and menus. It has no shortcut
    // of its own: shortcuts go through the form's key dispatch only.
    QAction *QtAction();

signals:
    void Changed();

private:
    friend class TActionList;
    void Sync();

    TActionList *list_;
    QString category_, caption_, hint_;
    int imageIndex_ = -1;
    QKeySequence shortCut_;
    bool enabled_ = true;
    bool visible_ = true;
    int tag_ = 0;
    QPointer<QAction> qtAction_;
};

class TActionList : public QObject
{
    Q_OBJECT

public:
    explicit TActionList(TForm *owner, const QString &name = {});
    ~TActionList() override;

    TForm *Owner() const { return owner_; }
    const TImageList *Images() const { return images_; }
    void SetImages(const TImageList *images);
    const QList<TAction *> &Actions() const { return actions_; }
    TAction *Find(const QString &name) const; // without regard to case

    // One action with the properties forms declare for it.
    TAction *Add(const QString &name, const QString &category, const QString &caption, const QString &hint,
                 int imageIndex, const QKeySequence &shortCut = {});

    // The first action whose shortcut is the key decides: True when it was enabled
    // and ran (errors go to the default exception box).
    bool IsShortCut(const QKeyCombination &key);
    void UpdateActions();

private:
    friend class TAction;
    QPointer<TForm> owner_;
    const TImageList *images_ = nullptr;
    QList<TAction *> actions_;
};

namespace ui {

// "Enter", "Esc", "Ins", "Del", "Space", "F2", "Ctrl+Del", ...; Enter and Return are one key.
QKeySequence ShortCut(const QString &text);
QKeyCombination KeyOf(const QKeyEvent &event);

// The key rule for one key press in `form`: its action lists first, then, with key
// preview, the form's own key handler. True when the key was taken.
bool DispatchKey(TForm &form, QKeyEvent &event);

// Runs the update handlers of the actions of every visible form (the idle update).
void UpdateActions();

// Binds a button to an action: caption, hint, image, enabled and visible follow the
// action; a click executes it (errors go to the default exception box).
void BindAction(QAbstractButton *button, TAction *action);

// Installs the key dispatch and the idle update once; forms and lists call it.
void InstallActionMachinery();

} // namespace ui
