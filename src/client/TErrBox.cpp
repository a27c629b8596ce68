/*
 * Builds the report window: a layout without margins holds one read-only, unwrapped navy text box
 * with both scroll bars always shown, filled with the trimmed report. The constructor fixes the
 * intended whole-window size in windowSize_. On show, FitWindow takes the frame margins off that
 * size and recentres the window, once at once and again after the event loop turns. Esc sets the
 * close result, and closes the window itself when it is not in a modal run.
 */
#include "client/TErrBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TErrBox::TErrBox(QWidget *owner, const QString &errMsg) : TForm(owner), memo_(nullptr)
{
    SetKeyPreview(true);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the width falls back to 1280, which gives a 1180-pixel window.
    const int workWidth = screen ? screen->availableGeometry().width() : 1280;
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMaximize);
    windowSize_ = QSize(workWidth - 100, 300);
    SetClientSize(windowSize_.width(), windowSize_.height());
    SetPosition(poScreenCenter);
    SetCaption(QStringLiteral("错误提示"));
    QApplication::beep();

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFont(QFont(QStringLiteral("Tahoma"), 13));
    QPalette palette = memo_->palette();
    palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80)); // navy
    memo_->setPalette(palette);
    memo_->setPlainText(TrimReport(errMsg));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    AddComponent(memo_);
}

QString TErrBox::TrimReport(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // Any code unit at or below 0x20 counts as blank, so control characters are trimmed too; a
    // text made only of blanks yields an empty string.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

void TErrBox::FormShow()
{
    TForm::FormShow();
    FitWindow();
    // A window manager adds its frame after the window first maps.
    QTimer::singleShot(0, this, [this] { FitWindow(); });
}

void TErrBox::FitWindow()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize client = windowSize_ - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // When the size already fits, the timer's second call returns here without moving the window
    // again.
    if (client == size())
        return;
    resize(client);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(windowSize_.width() / 2, windowSize_.height() / 2));
}

void TErrBox::FormKeyDown(QKeyEvent *event, bool &handled)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        SetModalResult(mrClose);
        // Outside a modal run, setting the modal result alone does not close the window, so it is
        // closed directly.
        if (!InModalRun())
            Close();
        handled = true;
    }
}
