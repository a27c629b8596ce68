/*
 * Shows a borderless login picture with the code edit, a "save login" box and login/cancel buttons
 * driven by Enter and Esc. On show, the code is restored from the INI section "SYS" when its HIST
 * bit is set. Login opens the package, logs the member in through the data module, records the
 * member's code as the user code, optionally stores the matching code, and closes with mrOk. On
 * destroy, only the checkbox state is written back. ReptLogin reports success only when the window
 * closed with mrOk.
 */
#include "client/UReptLogin.h"

#include "client/ClientPictures.h"
#include "client/UData.h"
#include "client/UData_App.h"
#include "platform/db/TADConnection.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLabel.h"
#include "support/MSDIRHelper.h"
#include "support/MSINIHelper.h"
#include "support/MSSYS.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

TFrmReptLogin *FrmReptLogin = nullptr;

namespace {

// The INI section holding the HIST bit (remember the code) and the CODE value.
const QString kSection = QStringLiteral("SYS");

// The code edit shows '*' for every character, whatever the desktop style would use.
class StarPasswordStyle : public QProxyStyle
{
public:
    // Every other style hint is answered by the wrapped desktop style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void MakeTextWhite(QWidget *widget)
{
    // Only the WindowText role changes; the background and other roles keep the window's palette.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

} // namespace

void TLoginImage::mousePressEvent(QMouseEvent *event)
{
    // When a handler is set, QLabel's own press handling is skipped.
    if (OnMouseDown)
        OnMouseDown(event);
    else
        QLabel::mousePressEvent(event);
}

TFrmReptLogin::TFrmReptLogin(QWidget *owner) : TForm(owner)
{
    SetName(QStringLiteral("FrmReptLogin"));
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // Created first and covering the whole 550 by 389 client area, the picture lies beneath the
    // widgets made after it, which Qt stacks on top.
    Image1 = new TLoginImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(MakeLoginPicture()));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(0, 0, 550, 389);
    Image1->OnMouseDown = [this](QMouseEvent *event) { Image1MouseDown(event); };
    SetClientSize(550, 389);

    LabeledEdit1 = new TLabeledEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setGeometry(295, 224, 181, 21);
    // The style is parented to the edit so it is deleted with it, since setStyle does not take
    // ownership of the style.
    auto *stars = new StarPasswordStyle;
    stars->setParent(LabeledEdit1);
    LabeledEdit1->setStyle(stars);

    CheckBox1 = new QCheckBox(QStringLiteral("保存登录信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(295, 273, 181, 17);
    // On the dark picture the caption must be light to be read.
    MakeTextWhite(CheckBox1);

    ActionList1 = new TActionList(this, QStringLiteral("ActionList1"));
    ActionList1->SetImages(&ui::SharedImageList());
    OP_Login = ActionList1->Add(QStringLiteral("OP_Login"), {}, QStringLiteral("登录"), QStringLiteral("登录"),
                                ui::img::Login, ui::ShortCut(QStringLiteral("Enter")));
    OP_Quit = ActionList1->Add(QStringLiteral("OP_Quit"), {}, QStringLiteral("取消"), QStringLiteral("取消"),
                               ui::img::Undo, ui::ShortCut(QStringLiteral("Esc")));
    OP_Login->OnExecute = [this](TAction &) { OP_LoginExecute(); };
    OP_Quit->OnExecute = [this](TAction &) { OP_QuitExecute(); };

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(295, 296, 85, 35);
    ui::BindAction(BitBtn1, OP_Login);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(391, 296, 85, 35);
    ui::BindAction(BitBtn2, OP_Quit);
    // Enter belongs to the action list, not to a default button.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    // Tab runs edit, checkbox, login, cancel; the picture takes no part.
    setTabOrder(LabeledEdit1, CheckBox1);
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
}

bool TFrmReptLogin::ReptLogin()
{
    // Cancel, or any close without OP_Login succeeding, yields false.
    return ui::ShowModalForm(FrmReptLogin) == mrOk;
}

QString TFrmReptLogin::PackagePath()
{
    return DM->MSSYS1->DIR()->APPSelf() + QStringLiteral("ZELM.DB3");
}

void TFrmReptLogin::FormCreate()
{
    // Seen only on the taskbar: a frameless top-level window keeps its own taskbar button.
    SetCaption(QStringLiteral("会员登录"));
    LabeledEdit1->setEchoMode(QLineEdit::Password);
    // The label, not a placeholder, carries the caption; it is made white like the checkbox to
    // stand out on the picture.
    LabeledEdit1->EditLabel()->SetCaption(QStringLiteral("社会统一信用代码"));
    MakeTextWhite(LabeledEdit1->EditLabel());
}

void TFrmReptLogin::FormShow()
{
    TMSINIHelper *ini = DM->MSSYS1->INI();
    // CODE is read back only when HIST was saved as set. GetINIHex reads the form written by
    // SetINIHex at login.
    CheckBox1->setChecked(ini->GetINIBit(kSection, QStringLiteral("HIST")));
    if (CheckBox1->isChecked())
        LabeledEdit1->setText(ini->GetINIHex(kSection, QStringLiteral("CODE")));
    LabeledEdit1->setFocus();
    // While the member types the code, not after the click: the cipher's start-up.
    QTimer::singleShot(0, this, [] { TADConnection::PrepareKeying(); });
}

void TFrmReptLogin::FormDestroy()
{
    // Only the HIST bit is written here; the CODE value is written on a successful login alone.
    DM->MSSYS1->INI()->SetINIBit(kSection, QStringLiteral("HIST"), CheckBox1->isChecked());
}

void TFrmReptLogin::Image1MouseDown(QMouseEvent *)
{
    // The window has no caption bar: the picture is where the member takes hold of it.
    raise();
    activateWindow();
    if (QWindow *handle = windowHandle())
        handle->startSystemMove();
}

void TFrmReptLogin::OP_LoginExecute()
{
    // Surrounding blanks are ignored; an all-blank code just returns focus to the edit without
    // touching the package.
    const QString code = LabeledEdit1->text().trimmed();
    if (code.isEmpty()) {
        LabeledEdit1->setFocus();
        return;
    }
    // When the package cannot be opened, the window stays open with the typed code kept.
    if (!DM->DB3CON(PackagePath()))
        return;
    // A code that finds no member is cleared so the member can type it afresh.
    if (!DM->DB3Login(code)) {
        LabeledEdit1->clear();
        LabeledEdit1->setFocus();
        return;
    }
    // The member's code becomes the user code, which later new records take as RegCode.
    DM->SetUserCode(DM->FDB3CustCode);
    // The code that found the member: in its usual form when the typed one matched no member.
    DM->MSSYS1->INI()->SetINIHex(kSection, QStringLiteral("CODE"),
                                 CheckBox1->isChecked() ? DM->MatchedLoginCode() : QString());
    // The last-year setting is filled only while it is still empty; a value already set is kept.
    if (DM->App->CnfgEditLastYearEmpty())
        DM->App->SetCnfgEditLastYear(DM->DB3GetLastYearDataEmpty());
    SetModalResult(mrOk);
}

void TFrmReptLogin::OP_QuitExecute()
{
    SetModalResult(mrCancel);
}
