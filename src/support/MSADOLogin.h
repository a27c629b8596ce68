#pragma once
// The SQL Server login dialog: server, user and password boxes, "默认值", "登录" and "取消", and a status
// line under the buttons. It tests the entered values itself and closes with OK only after a successful
// test connection. A top-level window of its own.

#include "platform/ui/TForm.h"
#include "support/MSADO.h"

class QLineEdit;
class QPushButton;
class QPaintEvent;

class TMSADOLogin : public TForm
{
    Q_OBJECT

public:
    TMSADOLogin(QWidget *AOwner, const TMSADOParams &aParams, int loginTimeoutSeconds);
    static TMSADOLogin *CreateEX(QWidget *AOwner, const TMSADOParams &aParams,
                                 int loginTimeoutSeconds = TADOConnection::DefaultConnectionTimeout);
    ~TMSADOLogin() override;

    // View: shows the dialog pre-filled from aParams; True after a successful test, and aParams then
    // holds all seven values of the dialog. Cancel: False, aParams unchanged. Without View: the test
    // connection on aParams.
    static bool SetSQLParams(TMSADOParams &aParams, bool View, bool LocalOnly,
                             int loginTimeoutSeconds = TADOConnection::DefaultConnectionTimeout);

    const TMSADOParams &Params() const { return FMSADOParams; }
    QLineEdit *Edit1() const { return FEdit1; }
    QLineEdit *Edit2() const { return FEdit2; }
    QLineEdit *Edit3() const { return FEdit3; }
    QPushButton *BitBtn1() const { return FBitBtn1; }
    QPushButton *BitBtn2() const { return FBitBtn2; }
    QPushButton *BitBtn3() const { return FBitBtn3; }
    // The rectangle the status line is drawn into.
    QRect StatusRect() const;
    static QColor StatusColor();

    bool TryLogin();

protected:
    void FormShow() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ButtonClick();
    void FillEdits();
    void FocusSequence();
    void LoadDefaults();

    TMSADOParams FMSADOParams;
    QLineEdit *FEdit1 = nullptr;
    QLineEdit *FEdit2 = nullptr;
    QLineEdit *FEdit3 = nullptr;
    QPushButton *FBitBtn1 = nullptr;
    QPushButton *FBitBtn2 = nullptr;
    QPushButton *FBitBtn3 = nullptr;
    QString FDEFSVR, FDEFUID, FDEFPWD;
    int loginTimeout_;
};
