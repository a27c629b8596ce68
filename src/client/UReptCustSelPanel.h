// The button panel and action list the two small member-selection dialogs share: "全选", "确定" and
// "取消" at the bottom, with their actions (Enter saves, Esc cancels).
#pragma once

#include <QString>

class QFrame;
class QWidget;
class TAction;
class TActionList;
class TForm;

struct TReptCustSelPanel
{
    TActionList *ActionList1 = nullptr;
    TAction *OP_Quit = nullptr;
    TAction *OP_Save = nullptr;
    TAction *OP_SelAll = nullptr;
    QFrame *Panel1 = nullptr;
};

// Lays out the form: `body` filling it above the panel (height 84); the caller binds the actions.
TReptCustSelPanel MakeReptCustSelPanel(TForm *form, QWidget *body);
