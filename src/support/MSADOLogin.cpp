/*
 * Builds and runs the modal login dialog that asks for server, user and password. The dialog keeps
 * its own copy of the record, and the values it was given become what the default button restores.
 * The login button copies the edits into that copy and tests them with TestConnection. The
 * record's MSG is painted under the buttons as the status line. SetSQLParams shows the dialog and
 * copies the record back only on mrOk; when View is false it only runs the test.
 */
#include "support/MSADOLogin.h"

#include "platform/ui/TLabel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QThread>

namespace {

// The window is 360 by 360 with its frame; the client area is what the single border and the
// caption leave.
constexpr int LoginClientWidth = 354;
constexpr int LoginClientHeight = 331;
constexpr int EditHeight = 21;

} // namespace

// FDEFSVR, FDEFUID and FDEFPWD keep the values passed in, which LoadDefaults restores.
TMSADOLogin::TMSADOLogin(QWidget *AOwner, const TMSADOParams &aParams, int loginTimeoutSeconds)
    : TForm(AOwner), loginTimeout_(loginTimeoutSeconds)
{
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetClientSize(LoginClientWidth, LoginClientHeight);
    SetCaption(QStringLiteral("SQL Server 数据库登录 ..."));
    FMSADOParams = aParams;
    FDEFSVR = aParams.SVR;
    FDEFUID = aParams.UID;
    FDEFPWD = aParams.PWD;

    // Each widget carries a "Tag" property, and ButtonClick tells the buttons apart by comparing
    // tags.
    auto edit = [this](int top, int tag) {
        auto *e = new QLineEdit(this);
        e->setGeometry(40, top, 280, EditHeight);
        e->setProperty("Tag", tag);
        return e;
    };
    // Each label sits 21 pixels above the edit it names, inside the 40-pixel gap between controls.
    auto label = [this](QWidget *below, const QString &text) {
        auto *l = new TLabel(this);
        l->SetAutoSize(false);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->SetCaption(text);
        l->setGeometry(40, below->y() - 21, 280, 21);
    };
    auto button = [this](int left, int top, int width, const QString &text, int tag) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(left, top, width, 35);
        b->setProperty("Tag", tag);
        connect(b, &QPushButton::clicked, this, &TMSADOLogin::ButtonClick);
        return b;
    };
    FEdit1 = edit(40, 0);
    label(FEdit1, QStringLiteral("数据库服务器名称或IP地址"));
    // Each edit starts 40 pixels below the previous one's bottom, so the edits sit at 40, 101 and
    // 162 and the buttons at 223. The buttons span x 40 to 320, the same width as the edits.
    FEdit2 = edit(FEdit1->y() + FEdit1->height() + 40, 1);
    label(FEdit2, QStringLiteral("登录用户"));
    FEdit3 = edit(FEdit2->y() + FEdit2->height() + 40, 2);
    FEdit3->setEchoMode(QLineEdit::Password);
    FEdit3->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    label(FEdit3, QStringLiteral("登录密码"));
    FBitBtn1 = button(40, FEdit3->y() + FEdit3->height() + 40, 90, QStringLiteral("默认值"), 3);
    FBitBtn2 = button(FBitBtn1->x() + FBitBtn1->width() + 10, FBitBtn1->y(), 85, QStringLiteral("登录"), 4);
    FBitBtn3 = button(FBitBtn2->x() + FBitBtn2->width() + 10, FBitBtn1->y(), 85, QStringLiteral("取消"), 5);
}

TMSADOLogin *TMSADOLogin::CreateEX(QWidget *AOwner, const TMSADOParams &aParams, int loginTimeoutSeconds)
{
    return new TMSADOLogin(AOwner, aParams, loginTimeoutSeconds);
}

TMSADOLogin::~TMSADOLogin() = default;

QRect TMSADOLogin::StatusRect() const
{
    // The status area starts 20 pixels below the buttons (223 + 35 + 20 = 278), is 60 pixels tall,
    // and spans the three buttons; the QRect corner is inclusive, hence the minus one.
    const int top = FBitBtn1->y() + FBitBtn1->height() + 20;
    return QRect(QPoint(FBitBtn1->x(), top), QPoint(FBitBtn3->x() + FBitBtn3->width(), top + 60) - QPoint(1, 1));
}

QColor TMSADOLogin::StatusColor()
{
    return QColor(27, 4, 225); // $E1041B
}

void TMSADOLogin::paintEvent(QPaintEvent *event)
{
    TForm::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(StatusColor());
    // Clipping keeps long, wrapped MSG text inside the status area.
    painter.setClipRect(StatusRect());
    painter.drawText(StatusRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FMSADOParams.MSG);
}

void TMSADOLogin::FormShow()
{
    FillEdits();
}

void TMSADOLogin::FillEdits()
{
    // Only empty edits are filled, so text the user has already typed survives being shown again.
    if (FEdit1->text().isEmpty())
        FEdit1->setText(FMSADOParams.SVR);
    if (FEdit2->text().isEmpty())
        FEdit2->setText(FMSADOParams.UID);
    if (FEdit3->text().isEmpty())
        FEdit3->setText(FMSADOParams.PWD);
    FocusSequence();
}

// Focus ends on the first empty field, or on the login button when all three are filled.
void TMSADOLogin::FocusSequence()
{
    FEdit1->setFocus();
    if (FEdit1->text().isEmpty())
        return;
    FEdit2->setFocus();
    if (FEdit2->text().isEmpty())
        return;
    FEdit3->setFocus();
    if (FEdit3->text().isEmpty())
        return;
    FBitBtn2->setFocus();
}

void TMSADOLogin::LoadDefaults()
{
    FEdit1->setText(FDEFSVR);
    FEdit2->setText(FDEFUID);
    FEdit3->setText(FDEFPWD);
    FocusSequence();
}

void TMSADOLogin::ButtonClick()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const int tag = button->property("Tag").toInt();
    if (tag == FBitBtn1->property("Tag").toInt()) {
        LoadDefaults();
    } else if (tag == FBitBtn2->property("Tag").toInt()) {
        FMSADOParams.SVR = FEdit1->text();
        FMSADOParams.UID = FEdit2->text();
        FMSADOParams.PWD = FEdit3->text();
        // The password may be empty; only server and user are required, and an empty one gets
        // focus and a beep.
        if (FMSADOParams.SVR.isEmpty()) {
            FEdit1->setFocus();
            QApplication::beep();
        } else if (FMSADOParams.UID.isEmpty()) {
            FEdit2->setFocus();
            QApplication::beep();
        } else if (TryLogin()) {
            SetModalResult(mrOk);
        }
    } else if (tag == FBitBtn3->property("Tag").toInt()) {
        SetModalResult(mrCancel);
    }
}

bool TMSADOLogin::TryLogin()
{
    if (FMSADOParams.SVR.isEmpty() || FMSADOParams.UID.isEmpty())
        return false;
    FMSADOParams.MSG = QStringLiteral("正在登录数据库服务器（%1）...").arg(FMSADOParams.SVR);
    // The repaint and short pause let the status line show before TestConnection blocks.
    repaint();
    QThread::msleep(100);
    const bool ok = TestConnection(FMSADOParams, loginTimeout_);
    if (ok) {
        FMSADOParams.MSG = QStringLiteral("登录成功！");
        repaint();
        QThread::msleep(500);
    } else {
        // On failure TestConnection has put its error text in MSG, and the repaint shows it.
        repaint();
        QApplication::beep();
        FEdit3->setFocus();
    }
    return ok;
}

bool TMSADOLogin::SetSQLParams(TMSADOParams &aParams, bool View, bool LocalOnly, int loginTimeoutSeconds)
{
    if (!View)
        return TestConnection(aParams, loginTimeoutSeconds);
    // FormPtr owns the dialog. LocalOnly only makes the server edit read-only; it leaves the
    // server text as given.
    ui::FormPtr<TMSADOLogin> dialog(CreateEX(nullptr, aParams, loginTimeoutSeconds));
    dialog->RunCreate();
    if (LocalOnly)
        dialog->FEdit1->setReadOnly(true);
    const bool ok = dialog->ShowModal() == mrOk;
    // The record is copied back only on mrOk, so Cancel leaves aParams untouched. On OK, CON holds
    // the string the dialog tested.
    if (ok)
        aParams = dialog->FMSADOParams;
    return ok;
}
