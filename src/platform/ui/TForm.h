// The platform form: a top-level window with Caption, client size, position, border
// style and icons, key preview, modal result, owned components and action lists.
// Forms are created with ui::CreateForm (which runs FormCreate once the object is
// whole) and freed through ui::FormPtr (which runs FormDestroy first).
#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <functional>
#include <memory>

class QEventLoop;
class QKeyEvent;
class TActionList;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                     mrClose = 8;

class TForm : public QWidget
{
    Q_OBJECT

public:
    // The owner only places the window (poOwnerFormCenter); the form has no Qt parent
    // and is freed by whoever created it.
    explicit TForm(QWidget *owner = nullptr);
    ~TForm() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }

    int Left() const { return x(); }
    int Top() const { return y(); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientSize(int width, int height);
    void SetBounds(int left, int top, int width, int height);

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    int BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(int icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    QWidget *Owner() const { return owner_; }

    // Shows the form modally and returns its modal result. Setting a non-zero modal
    // result while the form runs ends the run (when FormCloseQuery agrees); closing
    // the window ends it with mrCancel unless a result was set. The form is owned by
    // (transient for) the window that opens it: its owner, else the innermost form in
    // a modal run, else the main form, when visible; the window manager then keeps it
    // above that window. With none of them shown it stays a window of its own.
    int ShowModal();
    // The window this form was last shown modally over; null when none.
    QWidget *OwnerWindow() const { return ownerWindow_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    bool InModalRun() const { return inModal_; }
    void Close() { close(); }

    // Components owned by the form, in the order they were added (what the form's
    // set-up routines walk), and its action lists (what its shortcuts go to).
    void AddComponent(QObject *component);
    const QList<QObject *> &Components() const { return components_; }
    QObject *FindComponent(const QString &name) const; // without regard to case
    const QList<TActionList *> &ActionLists() const { return actionLists_; }
    void RegisterActionList(TActionList *list);

    // Called by ui::CreateForm and ui::FormDeleter; each runs its handler once.
    void RunCreate();
    void RunDestroy();
    // Called by the key dispatcher when KeyPreview is on; true when handled.
    bool PreviewKey(QKeyEvent *event);

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual bool FormCloseQuery() { return true; } // false keeps the form open
    virtual void FormClose() {}
    virtual void FormDestroy() {}
    virtual void FormKeyDown(QKeyEvent *event, bool &handled);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplyWindowFlags();
    void ApplyPosition();
    void CheckModalEnd();
    QWidget *OpeningWindow() const;
    void BecomeOwnedBy(QWidget *window);
    // The desktop's frame around this window: its own once it has been shown, else that of a
    // framed window of this program.
    QMargins FrameMargins() const;

    QPointer<QWidget> owner_;
    QPointer<QWidget> ownerWindow_;
    TBorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    bool positioned_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool inModal_ = false;
    int modalResult_ = mrNone;
    QEventLoop *modalLoop_ = nullptr;
    QList<QObject *> components_;
    QList<TActionList *> actionLists_;
};

namespace ui {

struct FormDeleter
{
    void operator()(TForm *form) const noexcept; // FormDestroy (errors to the exception box), then delete
};

template <class F>
using FormPtr = std::unique_ptr<F, FormDeleter>;

template <class F, class... Args>
FormPtr<F> CreateForm(Args &&...args)
{
    FormPtr<F> form(new F(std::forward<Args>(args)...));
    form->RunCreate();
    return form;
}

// The entry procedure of a modal form: the global instance is set before FormCreate runs;
// `prepare` then fills in what the caller hands the form; the form shows modally, and the
// instance is cleared and the form freed, also when an exception passes (which then goes on
// to the caller).
template <class F, class Prepare>
int ShowPreparedModalForm(FormPtr<F> form, F *&instance, Prepare &&prepare)
{
    instance = form.get();
    const auto clear = qScopeGuard([&instance] { instance = nullptr; });
    form->RunCreate();
    prepare(*form);
    return form->ShowModal();
}

// The same for a form that needs nothing more than its constructor's arguments.
template <class F, class... Args>
int ShowModalForm(F *&instance, Args &&...args)
{
    return ShowPreparedModalForm(FormPtr<F>(new F(std::forward<Args>(args)...)), instance, [](F &) {});
}

// When set, ShowModal shows the form without blocking and hands it to the hook, which
// may act on it (press its buttons, run its actions, close it) and returns the modal
// result. A hook that returns mrNone leaves the result to the form: the modal result
// it set, or mrCancel when it set none. Returns the hook it replaces.
using ModalFormHook = std::function<int(TForm &)>;
ModalFormHook SetModalFormHook(ModalFormHook hook);

} // namespace ui
