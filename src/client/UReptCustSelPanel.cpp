/*
 * Builds the shared bottom panel of the member-selection dialogs. It creates an action list
 * holding "取消", "确定" and "全选", places three buttons for them on an 84-pixel panel, and installs a
 * vertical layout on the form that puts body above the panel with all the spare height. The
 * actions have no handlers, so the caller binds OnExecute. Every object is parented to the form,
 * and the returned struct only holds pointers to them.
 */
#include "client/UReptCustSelPanel.h"

#include "client/FormLayout.h"
#include "client/UData.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TForm.h"

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

TReptCustSelPanel MakeReptCustSelPanel(TForm *form, QWidget *body)
{
    TReptCustSelPanel p;
    p.ActionList1 = new TActionList(form, QStringLiteral("ActionList1"));
    // Without DM, the actions have no image list, so the indexes 7, 6 and 25 show nothing.
    p.ActionList1->SetImages(DM ? DM->ImageList1 : nullptr);
    p.OP_Quit = p.ActionList1->Add(QStringLiteral("OP_Quit"), {}, QStringLiteral("取消"), QStringLiteral("取消"), 7,
                                   ui::ShortCut(QStringLiteral("Esc")));
    p.OP_Save = p.ActionList1->Add(QStringLiteral("OP_Save"), {}, QStringLiteral("确定"), QStringLiteral("确定"), 6,
                                   ui::ShortCut(QStringLiteral("Enter")));
    p.OP_SelAll =
        p.ActionList1->Add(QStringLiteral("OP_SelAll"), {}, QStringLiteral("全选"), QStringLiteral("全选"), 25);
    p.Panel1 = formlayout::Panel(form, QStringLiteral("Panel1"), 84);
    formlayout::ActionButton(p.Panel1, p.OP_SelAll, QRect(16, 19, 75, 46))->setObjectName(QStringLiteral("BitBtn3"));
    formlayout::ActionButton(p.Panel1, p.OP_Save, QRect(192, 19, 75, 46))->setObjectName(QStringLiteral("BitBtn1"));
    formlayout::ActionButton(p.Panel1, p.OP_Quit, QRect(304, 19, 75, 46))->setObjectName(QStringLiteral("BitBtn2"));
    // The layout is installed on the form itself, so this runs once per form.
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body, 1);
    layout->addWidget(p.Panel1);
    return p;
}
