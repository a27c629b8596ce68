// Forms: the modal runner frees every form it made, on every path; ShowModal with the
// test hook and with a real modal loop; close query; border styles.
#include "common/TestHooks.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Counts each lifecycle step of a ProbeForm. deleted counts destructor runs apart from destroyed,
// so freeing can be checked even when FormDestroy throws.
struct Counters
{
    int created = 0, shown = 0, closeQueries = 0, destroyed = 0, deleted = 0;
};

// Records every create, show, close query and destroy into the shared Counters. It can throw from
// FormCreate or FormDestroy to drive failure paths. allowClose is the answer FormCloseQuery gives.
class ProbeForm : public TForm
{
public:
    enum class Fail { Never, InCreate, InDestroy };
    ProbeForm(Counters &c, Fail fail = Fail::Never) : c_(c), fail_(fail) {}
    ~ProbeForm() override { ++c_.deleted; }
    bool allowClose = true;

protected:
    void FormCreate() override
    {
        ++c_.created;
        if (fail_ == Fail::InCreate)
            throw std::runtime_error("create failed");
    }
    void FormShow() override { ++c_.shown; }
    bool FormCloseQuery() override
    {
        ++c_.closeQueries;
        return allowClose;
    }
    void FormDestroy() override
    {
        ++c_.destroyed;
        if (fail_ == Fail::InDestroy)
            throw std::runtime_error("destroy failed");
    }

private:
    // Held by reference, so the Counters must outlive the form.
    Counters &c_;
    Fail fail_;
};

// The instance pointer handed to ShowModalForm; the runner sets it while the form runs and must
// leave it null afterwards.
ProbeForm *g_instance = nullptr;

// The hook stands in for the user. Whichever way a run ends, the form is created, destroyed and
// deleted exactly once, and the instance pointer is null again.
TEST(ModalRunner, FreesTheFormAndClearsItsInstanceOnEveryPath)
{
    MessageBoxRecorder boxes;
    const struct Case
    {
        const char *name;
        ProbeForm::Fail fail;
        std::function<int(TForm &)> hook;
        bool throws;
        int result;
    } cases[] = {
        {"ok", ProbeForm::Fail::Never,
         [](TForm &f) {
             // The result is set on the form while the hook returns mrNone, so the run takes the
             // form's ModalResult, which gives mrOk.
             f.SetModalResult(mrOk);
             return mrNone;
         },
         false, mrOk},
        {"create fails", ProbeForm::Fail::InCreate, [](TForm &) { return mrOk; }, true, 0},
        {"handler fails while shown", ProbeForm::Fail::Never,
         [](TForm &) -> int { throw std::runtime_error("while shown"); }, true, 0},
        {"destroy fails", ProbeForm::Fail::InDestroy, [](TForm &) { return mrCancel; }, false, mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Counters n;
        // The hook checks that the instance is set and the form is visible before handing over to
        // the case's own hook.
        ScopedModalFormHook hook([&](TForm &f) {
            EXPECT_EQ(g_instance, &f) << "the instance is set while the form runs";
            EXPECT_TRUE(f.isVisible());
            return c.hook(f);
        });
        int result = -1;
        bool threw = false;
        try {
            result = ShowModalForm(g_instance, n, c.fail);
        } catch (const std::exception &) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        if (!c.throws) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(g_instance, nullptr);
        EXPECT_EQ(n.created, 1);
        EXPECT_EQ(n.destroyed, 1);
        EXPECT_EQ(n.deleted, 1);
    }
    // Across all four cases only the destroy failure turns into a message box; the other errors
    // propagate.
    EXPECT_EQ(boxes.Texts(), QStringList{"destroy failed"}) << "an error while freeing is shown, not thrown";
}

TEST(ModalRunner, HookResultRulesAndCloseQuery)
{
    Counters n;
    auto form = CreateForm<ProbeForm>(n);
    {
        // A hook result other than mrNone becomes ShowModal's return value unchanged.
        ScopedModalFormHook hook([](TForm &) { return mrYes; });
        EXPECT_EQ(form->ShowModal(), mrYes);
    }
    {
        ScopedModalFormHook hook([](TForm &) { return mrNone; });
        EXPECT_EQ(form->ShowModal(), mrCancel) << "no result set: as if the window was closed";
    }
    {
        // With allowClose false, Close leaves the form visible and ModalResult at mrNone. With
        // true, it hides the form, and the returned mrNone still maps to mrCancel.
        ScopedModalFormHook hook([](TForm &f) {
            static_cast<ProbeForm &>(f).allowClose = false;
            f.Close();
            EXPECT_TRUE(f.isVisible()) << "close query said no";
            EXPECT_EQ(f.ModalResult(), mrNone);
            static_cast<ProbeForm &>(f).allowClose = true;
            f.Close();
            EXPECT_FALSE(f.isVisible());
            return mrNone;
        });
        EXPECT_EQ(form->ShowModal(), mrCancel);
    }
    // One show per ShowModal call across the three blocks above.
    EXPECT_EQ(n.shown, 3) << "FormShow runs at every showing";
    EXPECT_FALSE(form->isVisible());
}

TEST(ModalRunner, RealModalLoopEndsWhenAResultIsSetAndCloseQueryAgrees)
{
    Counters n;
    auto form = CreateForm<ProbeForm>(n);
    form->allowClose = false;
    // Timers fire inside the modal loop. This first result is vetoed by the close query, so
    // ModalResult goes back to mrNone and the form stays up.
    QTimer::singleShot(0, form.get(), [&] { form->SetModalResult(mrOk); });
    // The second attempt, 50 ms later, is allowed to close and ends the loop with mrOk.
    QTimer::singleShot(50, form.get(), [&] {
        EXPECT_TRUE(form->isVisible()) << "the first result was vetoed";
        EXPECT_EQ(form->ModalResult(), mrNone);
        form->allowClose = true;
        form->SetModalResult(mrOk);
    });
    // If the loop never ends, hiding the form after five seconds ends it, so the test cannot hang.
    QTimer::singleShot(5000, form.get(), [&] { form->hide(); }); // never hang
    EXPECT_EQ(form->ShowModal(), mrOk);
    // One close query for each SetModalResult.
    EXPECT_EQ(n.closeQueries, 2);
    EXPECT_FALSE(form->isVisible());
    // ShowModal on a form that is already visible throws std::logic_error.
    EXPECT_THROW(([&] {
                     form->show();
                     form->ShowModal();
                 }()),
                 std::logic_error);
    form->hide();
}

TEST(FormLook, BorderStyleSizeAndPosition)
{
    Counters n;
    auto form = CreateForm<ProbeForm>(n);
    // bsSingle pins minimum and maximum size to the same value, and border icons map to Qt button
    // hints. The size set by SetClientSize excludes the frame.
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons(biSystemMenu | biMinimize);
    form->SetClientSize(800, 600);
    EXPECT_EQ(form->size(), QSize(800, 600));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "a single border does not resize";
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);

    form->SetBorderStyle(bsNone);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    form->SetBorderStyle(bsSizeable);
    form->SetClientSize(300, 200);
    EXPECT_NE(form->minimumSize(), form->maximumSize());

    // A 2-pixel tolerance allows for halving odd widths and heights when centring in the available
    // geometry.
    form->SetPosition(poScreenCenter);
    ScopedModalFormHook hook([](TForm &f) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_NEAR(f.x() + f.width() / 2, area.center().x(), 2);
        EXPECT_NEAR(f.y() + f.height() / 2, area.center().y(), 2);
        return mrOk;
    });
    form->ShowModal();
}

// The application shows its main form with a plain show, not through a modal loop; a
// screen-centred main window must not come up in the screen's corner.
TEST(FormLook, ScreenCentredAlsoWhenShownWithoutAModalLoop)
{
    Counters n;
    auto form = CreateForm<ProbeForm>(n);
    form->SetBorderStyle(bsSingle);
    form->SetClientSize(300, 200);
    form->SetPosition(poScreenCenter);
    // A plain show without a modal loop must centre the window too.
    form->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(form->x() + form->width() / 2, area.center().x(), 2);
    EXPECT_NEAR(form->y() + form->height() / 2, area.center().y(), 2);
    form->hide();
}

// A form wider or taller than the screen (the products form is 1200 wide) keeps its caption bar
// and its left edge on the screen instead of being centred past the screen's corner.
TEST(FormLook, AFormLargerThanTheScreenKeepsItsTopLeftOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Counters n;
    auto form = CreateForm<ProbeForm>(n);
    form->SetBorderStyle(bsSingle);
    // 200 pixels wider and 100 taller than the free area: the window's position becomes the area's
    // top-left corner.
    form->SetClientSize(area.width() + 200, area.height() + 100);
    form->SetPosition(poScreenCenter);
    form->show();
    EXPECT_EQ(form->pos(), area.topLeft());
    form->hide();
}

// The whole window, its frame included, stays inside the screen's free area: a form as tall as the
// screen under its caption bar, or wider than the screen, is made as small as the area allows.
TEST(FormLook, AFormWithItsFrameStaysInsideTheScreensFreeArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *what;
        QSize client;
        TBorderStyle border;
    } cases[] = {
        {"as tall as the area", {800, area.height()}, bsSingle},
        {"two pixels less than the area", {800, area.height() - 2}, bsSingle},
        {"wider and taller than the area", {area.width() + 200, area.height() + 100}, bsSizeable},
        {"smaller than the area", {800, 600}, bsSingle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Counters n;
        auto form = CreateForm<ProbeForm>(n);
        form->SetBorderStyle(c.border);
        form->SetClientSize(c.client.width(), c.client.height());
        form->SetPosition(poScreenCenter);
        ScopedModalFormHook hook([&](TForm &f) {
            const QMargins frame = f.windowHandle()->frameMargins();
            EXPECT_FALSE(frame.isNull()) << "the offscreen platform draws a frame";
            EXPECT_TRUE(area.contains(f.frameGeometry()))
                << f.frameGeometry().top() << " " << f.frameGeometry().bottom();
            // Room is the free area minus the frame margins. A client as tall as the area
            // therefore shrinks by the top and bottom margins, while the 800x600 client stays
            // unchanged.
            const QSize room = area.size().shrunkBy(frame);
            EXPECT_EQ(f.size(), c.client.boundedTo(room));
            // Horizontal centring of the whole frame is checked to within one pixel.
            EXPECT_NEAR(f.frameGeometry().center().x(), area.center().x(), 1);
            return mrOk;
        });
        form->ShowModal();
    }
}

// FitIntoArea on a screen of 1366x768 with a 40-pixel panel at its foot and a 30-pixel caption bar.
TEST(WindowPlacement, FitIntoTheFreeArea)
{
    const QRect area(0, 0, 1366, 728);
    const struct
    {
        const char *what;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"a 700-pixel form under its caption bar, centred", {183, -1, 1004, 732}, {183, 0, 1004, 728}},
        {"past the right and lower edges", {1000, 500, 400, 300}, {966, 428, 400, 300}},
        {"past the left and upper edges", {-20, -5, 400, 300}, {0, 0, 400, 300}},
        {"wider and taller than the area", {-100, -100, 1600, 900}, {0, 0, 1366, 728}},
        {"inside already", {10, 20, 300, 200}, {10, 20, 300, 200}},
    };
    // Worked case: frame {1000,500,400,300} ends at x 1400 > 1366, so x becomes 1366-400 = 966. It
    // ends at y 800 > 728, so y becomes 728-300 = 428. Sizes larger than the area are clamped
    // first, then the origin is moved inside.
    for (const auto &c : cases)
        EXPECT_EQ(FitIntoArea(c.frame, area), c.fitted) << c.what;

    // A panel at the top moves the area's origin.
    EXPECT_EQ(FitIntoArea(QRect(0, 0, 1004, 732), QRect(0, 32, 1366, 736)), QRect(0, 32, 1004, 732));
}

// A modal form is owned by (transient for) the window that opened it, so the window manager keeps it
// above that window: the main form, or the form whose modal run opened it. With nothing shown (the
// login window before the main form) it stays a window of its own with its own taskbar button.
TEST(FormOwnership, AModalFormIsOwnedByTheWindowThatOpenedIt)
{
    TApplication &app = Application();
    TForm *const previousMain = app.MainForm();
    Counters n;
    auto mainForm = CreateForm<ProbeForm>(n);
    auto first = CreateForm<ProbeForm>(n);
    auto second = CreateForm<ProbeForm>(n);
    for (TForm *f : {first.get(), second.get()})
        f->SetBorderStyle(bsSingle);
    app.SetMainForm(mainForm.get());
    // Puts back the main form that was set before the test, however the test body ends.
    const auto restore = qScopeGuard([&] { app.SetMainForm(previousMain); });

    // Nothing shown: a window of its own.
    {
        // The main form is not shown yet, so the modal form has no owner, no transient parent and
        // a plain window type.
        ScopedModalFormHook hook([&](TForm &f) {
            EXPECT_EQ(f.OwnerWindow(), nullptr);
            EXPECT_EQ(f.windowHandle()->transientParent(), nullptr);
            EXPECT_EQ(f.windowType(), Qt::Window);
            return mrOk;
        });
        first->ShowModal();
    }

    mainForm->show();
    QWindow *ownerOfFirst = nullptr, *ownerOfSecond = nullptr;
    Qt::WindowType typeOfSecond = Qt::Window;
    // The first form's hook opens the second modally. The second's owner must therefore be the
    // first form, not the main form.
    ScopedModalFormHook hook([&](TForm &f) {
        if (&f == first.get()) {
            ownerOfFirst = f.windowHandle()->transientParent();
            second->ShowModal();
        } else {
            ownerOfSecond = f.windowHandle()->transientParent();
            typeOfSecond = f.windowType();
        }
        return mrOk;
    });
    first->ShowModal();
    EXPECT_EQ(ownerOfFirst, mainForm->windowHandle());
    EXPECT_EQ(ownerOfSecond, first->windowHandle());
    // Only a dialog's owner is named to the X window system (WM_TRANSIENT_FOR).
    EXPECT_EQ(typeOfSecond, Qt::Dialog);
    // Turning into a dialog keeps the caption bar's title hint.
    EXPECT_TRUE(second->windowFlags() & Qt::WindowTitleHint);
    mainForm->hide();
}

TEST(FormComponents, KeptInOrderAndFoundByName)
{
    Counters n;
    auto form = CreateForm<ProbeForm>(n);
    // Parented to the form, so the form frees them; AddComponent separately keeps the order in
    // which they were added.
    auto *a = new QObject(form.get());
    a->setObjectName("MMMain_");
    auto *b = new QObject(form.get());
    b->setObjectName("DBGridEh1");
    form->AddComponent(a);
    form->AddComponent(b);
    EXPECT_EQ(form->Components(), (QList<QObject *>{a, b}));
    // The name lookup ignores case.
    EXPECT_EQ(form->FindComponent("dbgrideh1"), b);
    delete a;
    // Deleting a component removes it from the list without any explicit removal call.
    EXPECT_EQ(form->Components(), QList<QObject *>{b});
}

TEST(ApplicationObject, FirstCreatedFormIsTheMainFormAndRunEndsWhenItCloses)
{
    Counters main, other;
    TApplication &app = Application();
    // Clears the main form so this test's first created form becomes the main form.
    app.SetMainForm(nullptr);
    app.SetMainFormOnTaskBar(true);
    app.SetTitle("MIRDANE（上报端）");
    ProbeForm *mainForm = app.CreateForm<ProbeForm>(main);
    app.CreateForm<ProbeForm>(other);
    EXPECT_EQ(app.MainForm(), mainForm);
    EXPECT_EQ(main.created, 1);
    EXPECT_FALSE(mainForm->isVisible()) << "created hidden";

    app.SetShowMainForm(true);
    // The check runs inside Run's loop, after the main form has been shown. Closing the form then
    // ends the loop.
    QTimer::singleShot(20, mainForm, [&] {
        EXPECT_TRUE(mainForm->isVisible());
        EXPECT_EQ(main.shown, 1);
        mainForm->Close();
    });
    EXPECT_EQ(app.Run(), 0);
    // When Run returns 0, every form created through the application has been destroyed and
    // deleted, and the main form is cleared.
    EXPECT_EQ(main.destroyed, 1) << "the owned forms are freed when the loop ends";
    EXPECT_EQ(other.destroyed, 1);
    EXPECT_EQ(main.deleted, 1);
    EXPECT_EQ(app.MainForm(), nullptr);
}

} // namespace
