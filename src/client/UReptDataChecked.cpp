/*
 * Each edit operation first calls the base handler, then hands MMMain_ to the matching DM dataset
 * helper, using FMGridEH and FMDBEDit. A subclass must set these in FormCreate before any
 * operation runs. The check action is enabled only while DM->DS_Can_DelAll allows it.
 */
#include "client/UData.h"

#include "client/UReptDataChecked.h"

#include "client/FormLayout.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADQuery.h"
#include "platform/db/TADUpdateSQL.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"

TFrmReptDataChecked::TFrmReptDataChecked(QWidget *owner) : TFrmSignFormModul(owner)
{
    // The "数据检查" action runs SF_Data_CheckExecute.
    SF_Data_Check = formlayout::DataCheckAction(*this, [this] { SF_Data_CheckExecute(); });
}

TFrmReptDataChecked::~TFrmReptDataChecked() = default;

bool TFrmReptDataChecked::FormCloseQuery()
{
    // The close decision comes from the base alone. The check runs after it even when the base
    // refuses, and its result is ignored.
    const bool canClose = TFrmSignFormModul::FormCloseQuery();
    // The check tells, it never keeps the form open.
    DataCheck(false);
    return canClose;
}

void TFrmReptDataChecked::TimerMainTimer()
{
    TFrmSignFormModul::TimerMainTimer();
    DM->DS_DO_DBLoad(MMMain_.get(), FMGridEH);
}

void TFrmReptDataChecked::DSMain_StateChange()
{
    TFrmSignFormModul::DSMain_StateChange();
    // Re-evaluated on every state change of the main dataset.
    formlayout::SetEnabled(SF_Data_Check, DM->DS_Can_DelAll(MMMain_.get()));
}

void TFrmReptDataChecked::OP_MdfExecute()
{
    TFrmSignFormModul::OP_MdfExecute();
    DM->DS_DO_Modify(MMMain_.get(), FMDBEDit);
}

void TFrmReptDataChecked::OP_SaveExecute()
{
    TFrmSignFormModul::OP_SaveExecute();
    DM->DS_DO_PostDB(MMMain_.get(), true, FMGridEH);
}

void TFrmReptDataChecked::OP_UndoExecute()
{
    TFrmSignFormModul::OP_UndoExecute();
    DM->DS_DO_Cancel(MMMain_.get(), FMGridEH);
}

void TFrmReptDataChecked::OP_FreshExecute()
{
    TFrmSignFormModul::OP_FreshExecute();
    DM->DS_DO_ReLoad(MMMain_.get(), FMGridEH);
}

bool TFrmReptDataChecked::AskToClearRow()
{
    if (DM->App->ShowMsg(QStringLiteral("确定要删除选择的记录？"), ui::MB_ICONWARNING | ui::MB_YESNO) == ui::IDNO)
        return false;
    DM->DS_DO_Modify(MMMain_.get(), FMDBEDit);
    // False when DS_DO_Modify could not put the row into edit.
    return DM->DS_IS_InEdit(MMMain_.get());
}

void TFrmReptDataChecked::SF_Data_CheckExecute()
{
    DataCheck(true);
    // Focus goes back to the grid only while it is visible.
    if (FMGridEH && FMGridEH->isVisible())
        FMGridEH->setFocus();
}
