// The login window: a borderless picture with the code edit, "保存登录信息" and two buttons on it.
// The member types its unified social credit code; the window opens the package beside the program
// and logs the member in through the data module.
#pragma once

#include "platform/ui/TForm.h"

#include <QLabel>

class QCheckBox;
class QPushButton;
class TAction;
class TActionList;
class TLabeledEdit;

// The picture that is the window's face; a press on it starts moving the window.
class TLoginImage : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    std::function<void(QMouseEvent *)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TFrmReptLogin : public TForm
{
    Q_OBJECT

public:
    explicit TFrmReptLogin(QWidget *owner = nullptr);

    // Shows the window modally; true when the member logged in.
    static bool ReptLogin();
    // The package the login opens: "ZELM.DB3" in the program's folder.
    static QString PackagePath();

    TLoginImage *Image1;
    TLabeledEdit *LabeledEdit1;
    QCheckBox *CheckBox1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    TActionList *ActionList1;
    TAction *OP_Login;
    TAction *OP_Quit;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    void Image1MouseDown(QMouseEvent *event);
    void OP_LoginExecute();
    void OP_QuitExecute();
};

extern TFrmReptLogin *FrmReptLogin;
