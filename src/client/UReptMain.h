// The main window: six large buttons, one per editing form, over a calm background. Each button's
// action opens its form modally, so at most one editing form is open at a time.
#pragma once

#include "platform/ui/TForm.h"

class QLabel;
class QToolButton;
class TAction;
class TActionList;

class TFrmReptMain : public TForm
{
    Q_OBJECT

public:
    explicit TFrmReptMain(QWidget *owner = nullptr);

    QLabel *Image1;
    TActionList *ActionListLink;
    TAction *REPT_CUST_INFO;
    TAction *REPT_CUST_LINK;
    TAction *REPT_DATA_PARAMS;
    TAction *REPT_DATA_PRODUCT;
    TAction *REPT_DATA_STATUS;
    TAction *REPT_DATA_STATE;
    TAction *REPT_QUIT;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QToolButton *AddSpeedButton(const QString &name, int left, int top, TAction *action);

    // Each opens one editing form; defined in UReptMain_Forms.cpp, the one place where the main
    // window meets the editing forms.
    void REPT_CUST_INFOExecute();
    void REPT_CUST_LINKExecute();
    void REPT_DATA_PARAMSExecute();
    void REPT_DATA_PRODUCTExecute();
    void REPT_DATA_STATUSExecute();
    void REPT_DATA_STATEExecute();
    void REPT_QUITExecute();
};

extern TFrmReptMain *FrmReptMain;
