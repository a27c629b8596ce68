// TErrBox: the window for long, multi-line reports (the parameter check's findings):
// resizable, as wide as the screen's work area less 100 pixels and 300 high, centred,
// captioned "错误提示", with a read-only text box. Esc closes it.
#pragma once

#include "platform/ui/TForm.h"

#include <QSize>
#include <QString>

class QPlainTextEdit;

class TErrBox : public TForm
{
    Q_OBJECT

public:
    TErrBox(QWidget *owner, const QString &errMsg);

    QPlainTextEdit *Memo() const { return memo_; }

    // Leading and trailing blanks, tabs and line breaks removed; inner lines kept.
    static QString TrimReport(const QString &text);

protected:
    void FormKeyDown(QKeyEvent *event, bool &handled) override;
    void FormShow() override;

private:
    // The size is the whole window's, its frame included; the frame is known once it shows.
    void FitWindow();

    QPlainTextEdit *memo_;
    QSize windowSize_;
};
