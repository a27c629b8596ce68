/*
 * Builds the main window: a fixed 800 by 600 white window with a drawn background picture and six
 * large tool buttons, one of them hidden. Each button is bound to an action in category "REPT"
 * whose handler opens one editing form. Esc is bound to the quit action, which has no button.
 * FormShow sets the caption from the application title and the logged-in package's report name,
 * and brings the window to the front.
 */
#include "client/UReptMain.h"

#include "client/ClientPictures.h"
#include "client/UData.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TImageList.h"

#include <QLabel>
#include <QPixmap>
#include <QToolButton>

TFrmReptMain *FrmReptMain = nullptr;

TFrmReptMain::TFrmReptMain(QWidget *owner) : TForm(owner)
{
    SetName(QStringLiteral("FrmReptMain"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    SetClientSize(800, 600);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    // Made first so the buttons created later stack above the background.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 800, 600);
    Image1->setPixmap(QPixmap::fromImage(MakeMainBackground(800, 600)));

    ActionListLink = new TActionList(this, QStringLiteral("ActionListLink"));
    ActionListLink->SetImages(&ui::MainWindowImages());
    const QString category = QStringLiteral("REPT");
    // An empty shortCut gives an action with no key. Each handler is a member pointer called on
    // this window.
    auto add = [&](const char *name, const QString &caption, int image, const QString &shortCut,
                   void (TFrmReptMain::*handler)()) {
        TAction *action = ActionListLink->Add(QLatin1String(name), category, caption, caption, image,
                                              shortCut.isEmpty() ? QKeySequence() : ui::ShortCut(shortCut));
        action->OnExecute = [this, handler](TAction &) { (this->*handler)(); };
        return action;
    };
    REPT_CUST_INFO = add("REPT_CUST_INFO", QStringLiteral("会员信息"), ui::mainimg::Member, {},
                         &TFrmReptMain::REPT_CUST_INFOExecute);
    REPT_CUST_LINK = add("REPT_CUST_LINK", QStringLiteral("联系人信息"), ui::mainimg::Contacts, {},
                         &TFrmReptMain::REPT_CUST_LINKExecute);
    REPT_DATA_PARAMS = add("REPT_DATA_PARAMS", QStringLiteral("运行参数录入"), ui::mainimg::Parameters, {},
                           &TFrmReptMain::REPT_DATA_PARAMSExecute);
    REPT_DATA_PRODUCT = add("REPT_DATA_PRODUCT", QStringLiteral("产品信息录入"), ui::mainimg::Products, {},
                            &TFrmReptMain::REPT_DATA_PRODUCTExecute);
    REPT_DATA_STATUS = add("REPT_DATA_STATUS", QStringLiteral("其它重大事项"), ui::mainimg::MajorItems, {},
                           &TFrmReptMain::REPT_DATA_STATUSExecute);
    REPT_DATA_STATE = add("REPT_DATA_STATE", QStringLiteral("出口信息录入"), ui::mainimg::Contacts, {},
                          &TFrmReptMain::REPT_DATA_STATEExecute);
    // Esc closes the main window; this action gets no button.
    REPT_QUIT =
        add("REPT_QUIT", QStringLiteral("退出"), ui::img::Exit, QStringLiteral("Esc"), &TFrmReptMain::REPT_QUITExecute);

    SpeedButton5 = AddSpeedButton(QStringLiteral("SpeedButton5"), 240, 234, REPT_CUST_INFO);
    SpeedButton6 = AddSpeedButton(QStringLiteral("SpeedButton6"), 480, 234, REPT_CUST_LINK);
    SpeedButton1 = AddSpeedButton(QStringLiteral("SpeedButton1"), 136, 385, REPT_DATA_PARAMS);
    SpeedButton2 = AddSpeedButton(QStringLiteral("SpeedButton2"), 344, 385, REPT_DATA_PRODUCT);
    SpeedButton4 = AddSpeedButton(QStringLiteral("SpeedButton4"), 576, 385, REPT_DATA_STATUS);
    SpeedButton3 = AddSpeedButton(QStringLiteral("SpeedButton3"), 576, 500, REPT_DATA_STATE);
    // REPT_DATA_STATE's button is created and bound but hidden, so its action stays reachable only
    // by code.
    SpeedButton3->setVisible(false);
}

QToolButton *TFrmReptMain::AddSpeedButton(const QString &name, int left, int top, TAction *action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    // Buttons are 100 by 100 with a 64 by 64 icon and the caption beneath.
    button->setGeometry(left, top, 100, 100);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(64, 64));
    // No focus, so keys stay with the window's actions rather than a button.
    button->setFocusPolicy(Qt::NoFocus);
    ui::BindAction(button, action);
    return button;
}

void TFrmReptMain::FormCreate() {}

void TFrmReptMain::FormShow()
{
    // Example: the title "App" with the report name "R" gives "App--R". Without the data module,
    // the caption ends with the two dashes.
    SetCaption(QStringLiteral("%1--%2").arg(ui::Application().Title(), DM ? DM->FDB3ReptName : QString()));
    raise();
    activateWindow();
}

void TFrmReptMain::REPT_DATA_STATEExecute()
{
    // No form belongs to this action: it does nothing, and its button is never shown.
}

void TFrmReptMain::REPT_QUITExecute()
{
    Close();
}
