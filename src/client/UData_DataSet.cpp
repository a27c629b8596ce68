// Dataset state rules and actions of the data module: whether an operation is allowed now
// (DS_IS_, DS_Can_) and carrying it out with one pattern of confirmation, error report
// and focus (DS_DO_).
#include "client/UData.h"

#include "client/FormParts.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/ado/TADODataDriverEh.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/text/DateTime.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"
#include "support/MSADO.h"

#include <QWidget>

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kCancel = 2;
constexpr int kWarningYesNo = 52;       // warning icon, Yes and No
constexpr int kWarningYesNoCancel = 51; // warning icon, Yes, No and Cancel

// The focus step of every action: a visible control gets the keyboard focus.
void FocusStep(QWidget *focused)
{
    if (focused && focused->isVisible())
        focused->setFocus();
}

} // namespace

// ---- predicates ---------------------------------------------------------------------------------

bool TDM::DS_IS_Active(TDataSet *Sender) const
{
    return Sender && Sender->Active();
}

bool TDM::DS_IS_InEdit(TDataSet *Sender) const
{
    return DS_IS_Active(Sender) && (Sender->State() == dsEdit || Sender->State() == dsInsert);
}

bool TDM::DS_IS_CanModify(TDataSet *Sender) const
{
    return DS_IS_Active(Sender) && Sender->CanModify();
}

bool TDM::DS_Can_Insert(TDataSet *Sender) const
{
    return DS_IS_CanModify(Sender) && !DS_IS_InEdit(Sender);
}

bool TDM::DS_Can_Modify(TDataSet *Sender) const
{
    return DS_Can_Insert(Sender) && !Sender->IsEmpty();
}

bool TDM::DS_Can_Delete(TDataSet *Sender) const
{
    return DS_Can_Modify(Sender);
}

bool TDM::DS_Can_DelAll(TDataSet *Sender) const
{
    return DS_IS_Active(Sender) && !DS_IS_InEdit(Sender) && !Sender->IsEmpty();
}

bool TDM::DS_Can_SaveDB(TDataSet *Sender) const
{
    return DS_IS_CanModify(Sender) && DS_IS_InEdit(Sender);
}

bool TDM::DS_Can_Cancel(TDataSet *Sender) const
{
    return DS_Can_SaveDB(Sender);
}

bool TDM::DS_Can_ReLoad(TDataSet *Sender) const
{
    return DS_IS_Active(Sender) && !DS_IS_InEdit(Sender);
}

bool TDM::DS_Can_DBLoad(TDataSet *Sender) const
{
    return Sender && Sender->State() != dsEdit && Sender->State() != dsInsert;
}

// ---- actions ---------------------------------------------------------------------------------------

bool TDM::DS_DO_Insert(TDataSet *Sender, QWidget *Focused)
{
    if (!DS_Can_Insert(Sender))
        return false;
    Sender->Append();
    FocusStep(Focused);
    return true;
}

bool TDM::DS_DO_Modify(TDataSet *Sender, QWidget *Focused)
{
    if (!DS_Can_Modify(Sender))
        return false;
    Sender->Edit();
    if (Focused && !Focused->hasFocus())
        FocusStep(Focused);
    return true;
}

bool TDM::DS_DO_Cancel(TDataSet *Sender, QWidget *Focused)
{
    if (!DS_Can_Cancel(Sender))
        return false;
    // No dataset of the client holds pending batch changes of the SQL Server connection.
    Sender->Cancel();
    FocusStep(Focused);
    return true;
}

bool TDM::DS_DO_Closed(TDataSet *Sender)
{
    if (!DS_IS_Active(Sender))
        return false;
    Sender->Close();
    return true;
}

bool TDM::DS_DO_DBLoad(TDataSet *Sender, QWidget *Focused)
{
    if (!DS_Can_DBLoad(Sender))
        return false;
    if (Sender->Active())
        Sender->Close();
    try {
        Sender->Open();
    } catch (const std::exception &) {
        // A first load that fails leaves the grid empty, without a message.
    }
    if (auto *grid = dynamic_cast<TDBGridEh *>(Focused))
        DBGridEH_SortMarker_Clear(grid);
    FocusStep(Focused);
    // Success means the dataset is open now, not that the routine ran.
    return Sender->Active();
}

bool TDM::DS_DO_ReLoad(TDataSet *Sender, QWidget *Focused)
{
    if (!DS_Can_ReLoad(Sender))
        return false;
    const auto restore = [&] {
        FocusStep(Focused);
        Sender->EnableControls();
    };
    Sender->DisableControls();
    // Enabling the controls runs their handlers, which may raise: a catch block, not a guard, lets that
    // error reach the caller.
    try {
        Sender->Close();
        Sender->Open();
        if (auto *grid = dynamic_cast<TDBGridEh *>(Focused))
            DBGridEH_SortMarker_Clear(grid);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return false;
}

bool TDM::DS_DO_Delete(TDataSet *Sender, bool SaveDB, QWidget *Focused, bool ShowDlg)
{
    if (!DS_Can_Delete(Sender))
        return false;
    bool result = false;
    try {
        FocusStep(Focused);
        if (ShowDlg && App->ShowMsg(QStringLiteral("确定要删除选择的记录？"), kWarningYesNo) == kNo)
            return false;
        Sender->Delete();
        result = true;
        if (SaveDB)
            result = DS_DO_SaveDB(Sender, Focused);
    } catch (const std::exception &e) {
        if (!data::IsSilentAbort(e))
            App->ShowErr(data::ErrorMessage(e));
        DS_DO_ReLoad(Sender, Focused);
    }
    return result;
}

bool TDM::DS_DO_PostDB(TDataSet *Sender, bool SaveDB, QWidget *Focused)
{
    if (!DS_Can_SaveDB(Sender))
        return false;
    bool result = false;
    try {
        Sender->Post();
        FocusStep(Focused);
        result = true;
        if (SaveDB)
            result = DS_DO_SaveDB(Sender, Focused);
    } catch (const std::exception &e) {
        // The record stays in edit so the member can correct it.
        if (!data::IsSilentAbort(e))
            App->ShowErr(data::ErrorMessage(e));
    }
    return result;
}

bool TDM::DS_DO_SaveDB(TDataSet *Sender, QWidget *Focused)
{
    // Memory tables write each post through to the package at once. A dataset of the SQL Server connection
    // sends each change as it is posted, so in batch mode nothing is left waiting to be sent; in any other
    // mode a record still in edit cannot be saved from here.
    bool result = true;
    if (DS_Can_SaveDB(Sender))
        if (const auto *server = dynamic_cast<const TADODataSet *>(Sender))
            result = server->LockType() == ltBatchOptimistic;
    if (result)
        FocusStep(Focused);
    return result;
}

bool TDM::DS_DO_QuitDB(TDataSet *Sender)
{
    if (!DS_Can_SaveDB(Sender))
        return true;
    switch (App->ShowMsg(QStringLiteral("数据已经改变，是否保存？"), kWarningYesNoCancel)) {
    case kYes: return DS_DO_PostDB(Sender, true, nullptr);
    case kNo: return DS_DO_Cancel(Sender, nullptr);
    case kCancel: return false;
    default: return true;
    }
}

// ---- other routines ------------------------------------------------------------------------------------

bool TDM::DS_Set_Default(TDataSet *Sender)
{
    if (!Sender)
        return true;
    if (TField *f = Sender->FindField(QStringLiteral("RegCode")))
        f->SetAsString(UserCode());
    // The server's clock for the server's datasets; the package's take local time, since asking the
    // server would open its login on a member's machine.
    if (TField *f = Sender->FindField(QStringLiteral("RegTime")))
        f->SetAsDateTime(DS_IS_ServerDataSet(Sender) ? text::FromTDateTime(MSADO1->GetDateTime())
                                                     : QDateTime::currentDateTime());
    return true;
}

namespace {

// Lookup drop-downs placed directly on a control, with a list dataset.
QList<TDBLookupComboboxEh *> LookupBoxesOn(QWidget *parent)
{
    QList<TDBLookupComboboxEh *> boxes;
    if (!parent)
        return boxes;
    for (QObject *child : parent->children())
        if (auto *box = qobject_cast<TDBLookupComboboxEh *>(child); box && box->ListSource() && box->ListDataSet())
            boxes.append(box);
    return boxes;
}

} // namespace

void TDM::DS_DO_DBLoad_LookupBox(QWidget *Sender, int ReptCode)
{
    // Only the SQL Server lists take the reporting item; the package's lists have no parameters.
    for (TDBLookupComboboxEh *box : LookupBoxesOn(Sender)) {
        auto *table = dynamic_cast<TMemTableEh *>(box->ListDataSet());
        if (auto *driver = table ? dynamic_cast<TADODataDriverEh *>(table->DataDriver()) : nullptr)
            if (TParameter *p = driver->SelectCommand().Parameters().FindParam(QStringLiteral("ReptCode")))
                p->Value = ReptCode;
        DS_DO_DBLoad(box->ListDataSet(), nullptr);
    }
}

void TDM::DS_DO_Closed_LookupBox(QWidget *Sender)
{
    for (TDBLookupComboboxEh *box : LookupBoxesOn(Sender))
        DS_DO_Closed(box->ListDataSet());
}

namespace {

// A data edit the checks look at: enabled, not optional (Tag 2), not read-only, bound to a
// field that is not read-only. Its value is written into the field first, in the field's own
// type: a lookup writes its key, a number edit its number (or Null); the shown text never
// decides. Nil for anything else.
TCustomDBEditEh *CheckedEdit(QObject *object)
{
    auto *edit = qobject_cast<TCustomDBEditEh *>(object);
    if (!edit || !edit->isEnabled() || edit->Tag == 2 || edit->ReadOnly())
        return nullptr;
    TField *field = edit->Field();
    if (!edit->DataSource() || !edit->DataSet() || !field || field->ReadOnly())
        return nullptr;
    edit->UpdateData();
    return edit;
}

bool HoldsValue(TCustomDBEditEh *edit)
{
    TField *field = edit->Field();
    return !field->IsNull() && !field->AsString().trimmed().isEmpty();
}

} // namespace

TCustomDBEditEh *TDM::DS_Find_EmptyRequired(const QList<QObject *> &controls)
{
    for (QObject *object : controls)
        if (TCustomDBEditEh *edit = CheckedEdit(object); edit && !HoldsValue(edit))
            return edit;
    return nullptr;
}

bool TDM::CheckDBEditPanInPutOnlyOne(QWidget *EDITPN)
{
    if (!EDITPN)
        return false;
    const QList<QObject *> owned = client::OwnedComponents(EDITPN);
    for (QObject *object : owned)
        if (TCustomDBEditEh *edit = CheckedEdit(object); edit && HoldsValue(edit))
            return true;
    if (TCustomDBEditEh *empty = DS_Find_EmptyRequired(owned))
        empty->setFocus();
    return false;
}

bool TDM::CheckSameUserCode(TDataSet *DataSet)
{
    if (!DS_IS_Active(DataSet))
        return false;
    TField *f = DataSet->FindField(QStringLiteral("RegCode"));
    if (!f)
        return false;
    if (f->AsString().compare(UserCode(), Qt::CaseInsensitive) == 0)
        return true;
    App->ShowInf(QStringLiteral("只允许修改和删除自己创建的记录！"));
    data::Abort();
}

QString TDM::DS_Get_NodePath(TMemTableEh *Sender, const QString &FieldName, QChar Delimiter)
{
    if (!Sender || !Sender->Active() || !Sender->HasCurrentRecord())
        return {};
    TField *field = Sender->FieldByName(FieldName);
    if (!Sender->TreeListActive())
        return field->AsString();
    // From the top-level ancestor down to the current record (the tree's invisible root is
    // never part of it; the tree list has already broken any cycle in the parent chain).
    const std::vector<TDataSet::Slot> chain = Sender->TreeNodeChain(Sender->CurrentSlot());
    QString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const QString value = data::ValueToText(field->DataType(), Sender->SlotValue(*it, field->Index()));
        path = it == chain.rbegin() ? value : value + Delimiter + path;
    }
    return path;
}
