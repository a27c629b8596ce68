#pragma once
// Driving an editing form as a member would: open it and wait for its deferred load, press its
// buttons (errors go to the default exception box, which the test's recorder answers), type into
// its edits.
#include "client/USignFormModul.h"
#include "platform/data/TMemTableEh.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace formtest {

// Creates the form, shows it and waits until its deferred load has opened the main table.
template <class F>
ui::FormPtr<F> Open(F *&instance)
{
    ui::FormPtr<F> form = ui::CreateForm<F>();
    instance = form.get();
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->MMMain_->Active(); }, 5000)) << "the form did not load";
    return form;
}

// Frees a form opened with Open and clears its global.
template <class F>
void Close(ui::FormPtr<F> &form, F *&instance)
{
    form.reset();
    instance = nullptr;
}

// A button press: the action runs when enabled; an error goes to the default exception box.
inline bool Press(TAction *action)
{
    bool ran = false;
    ui::Guarded([&] { ran = action->Execute(); });
    return ran;
}

// Types text into a widget key by key; characters beyond ASCII come as keys that carry their text.
inline void KeyText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces an edit's text by typing, as a member does.
inline void Type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        KeyText(edit, text);
}

inline void Type(QPlainTextEdit *memo, const QString &text)
{
    memo->setFocus();
    memo->selectAll();
    if (text.isEmpty())
        QTest::keyClick(memo, Qt::Key_Backspace);
    else
        KeyText(memo, text);
}

inline QString FieldText(TDataSet *set, const char *field)
{
    return set->FieldByName(QString::fromLatin1(field))->AsString();
}

} // namespace formtest
