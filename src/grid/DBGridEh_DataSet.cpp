// The grid's dataset tests and actions, the batch bracket and the grid's message box.
#include "grid/DBGridEh.h"
#include "grid/GridFUN.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/MessageBox.h"

// Shows the message in a box owned by the grid's window, under the fixed caption, and returns the
// button pressed; aTag carries both the icon and the button set, as in DSDoDel's Yes/No question.
int TCustomDBGridEh::AppShowMSG(const QString &aMsg, int aTag)
{
    return ui::ShowMessageBox(window(), aMsg, QStringLiteral("系统提示"), aTag);
}

// Turns any std::exception from the action into a false result. Errors that data::IsSilentAbort
// marks are dropped without a box; every other one is shown with an error icon. Exceptions not
// derived from std::exception pass through.
template <class F>
bool TCustomDBGridEh::RunAction(F &&f)
{
    try {
        return f();
    } catch (const std::exception &e) {
        if (!data::IsSilentAbort(e))
            AppShowMSG(data::ErrorMessage(e), ui::MB_ICONERROR);
        return false;
    }
}

// ---- the batch bracket -----------------------------------------------------------------------------

void TCustomDBGridEh::UpdateBegin()
{
    // Each call pushes one step, even for a missing or closed dataset, so each UpdateBegin is
    // matched by one UpdateEnd; the step records what was actually done, so the end undoes only
    // that.
    UpdateStep step;
    TDataSet *ds = DataSet();
    if (ds && ds->Active()) {
        step.dataSet = ds;
        ds->DisableControls();
        step.controlsDisabled = true;
        SaveBookmark();
        BeginLayout();
        step.layoutBegun = true;
    }
    updateSteps_.append(step);
}

void TCustomDBGridEh::UpdateEnd()
{
    // An unmatched end works on an empty step: nothing is re-enabled and no layout is ended, but
    // the bookmark part below still runs.
    const UpdateStep step = updateSteps_.isEmpty() ? UpdateStep() : updateSteps_.takeLast();
    // Undo in reverse order, each step also when the one before it fails.
    struct Enable
    {
        const UpdateStep &step;
        TDataSet *now;
        // Runs last, after EndLayout and the bookmark restore, even when one of them throws.
        // Controls are re-enabled only when the grid still shows the same dataset and it is still
        // disabled, so a dataset swapped in during the bracket is left alone.
        ~Enable()
        {
            if (step.controlsDisabled && step.dataSet == now && step.dataSet->ControlsDisabled())
                step.dataSet->EnableControls();
        }
    } enable{step, DataSet()};
    if (step.layoutBegun)
        EndLayout();
    TDataSet *ds = DataSet();
    // The restore works on the dataset shown now, which may not be the one recorded in the step.
    if (ds && ds->Active() && HasSavedBookmark())
        RestoreBookmark();
    // Used once: a later bracket must not go back to it.
    if (step.controlsDisabled || (ds && ds->Active()))
        ClearSavedBookmark();
}

// Closes and reopens the dataset with controls off, then goes back to the saved record; returns
// false only when there is no open dataset.
bool TCustomDBGridEh::EX_ReFresh()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    ds->DisableControls();
    SaveBookmark();
    BeginUpdate();
    struct Finally
    {
        TCustomDBGridEh *grid;
        TDataSet *ds;
        // Runs on a normal return and on a throw from Close or Open. A failed restore, such as a
        // record gone after reopening, is dropped, so the bookmark is still cleared and the
        // controls are re-enabled.
        ~Finally()
        {
            grid->EndUpdate();
            try {
                grid->RestoreBookmark();
            } catch (const std::exception &) {
            }
            grid->ClearSavedBookmark();
            if (ds->ControlsDisabled())
                ds->EnableControls();
        }
    } finally{this, ds};
    ds->Close();
    EX_Sort_Clear();
    ds->Open();
    setFocus();
    return true;
}

// ---- tests -------------------------------------------------------------------------------------------

bool TCustomDBGridEh::DSIsNotNull() const
{
    return DataSet() != nullptr;
}

bool TCustomDBGridEh::DSIsOpen() const
{
    return DataSet() && DataSet()->Active();
}

bool TCustomDBGridEh::DSIsClosed() const
{
    return DataSet() && !DataSet()->Active();
}

bool TCustomDBGridEh::DSIsEmpty() const
{
    return DSIsOpen() && DataSet()->IsEmpty();
}

bool TCustomDBGridEh::DSIsNotEmpty() const
{
    return DSIsOpen() && !DataSet()->IsEmpty();
}

bool TCustomDBGridEh::DSInIns() const
{
    return DSIsOpen() && DataSet()->State() == dsInsert;
}

bool TCustomDBGridEh::DSInMdf() const
{
    return DSIsOpen() && DataSet()->State() == dsEdit;
}

bool TCustomDBGridEh::DSInInsOrMdf() const
{
    return DSInIns() || DSInMdf();
}

bool TCustomDBGridEh::DSInNotInsAndMdf() const
{
    return DSIsOpen() && !DSInInsOrMdf();
}

bool TCustomDBGridEh::DSCanSel() const
{
    return DSIsNotEmpty() && DSInNotInsAndMdf();
}

bool TCustomDBGridEh::DSCanDel() const
{
    return DSCanSel() && DataSet()->CanModify();
}

bool TCustomDBGridEh::DSCanMdf() const
{
    return DSCanDel();
}

// Unlike delete and modify, insert needs no records: an open, empty, modifiable dataset passes.
bool TCustomDBGridEh::DSCanIns() const
{
    return DSInNotInsAndMdf() && DataSet()->CanModify();
}

bool TCustomDBGridEh::DSCanPost() const
{
    return DSInInsOrMdf();
}

bool TCustomDBGridEh::DSCanUndo() const
{
    return DSCanPost();
}

bool TCustomDBGridEh::DSCanFresh() const
{
    return DSInNotInsAndMdf();
}

// ---- actions -----------------------------------------------------------------------------------------

bool TCustomDBGridEh::DSDoIns()
{
    // When an insert is not allowed, the result is still true if an insert is already under way.
    if (!DSCanIns())
        return DSInIns();
    RunAction([&] {
        // A bookmark is saved only when there is a record to return to; DSDoUndo with MoveBak goes
        // back to it after cancelling the append.
        if (!DataSet()->IsEmpty())
            SaveBookmark();
        DataSet()->Append();
        return true;
    });
    // The result is taken from the dataset state, not from RunAction.
    return DSInIns();
}

bool TCustomDBGridEh::DSDoMdf()
{
    if (!DSCanMdf())
        return DSInInsOrMdf();
    RunAction([&] {
        DataSet()->Edit();
        return true;
    });
    return DSInInsOrMdf();
}

bool TCustomDBGridEh::DSDoDel(bool ShowMsg)
{
    if (!DSCanDel())
        return false;
    return RunAction([&] {
        // Any answer but Yes cancels the delete and returns false, with no error box.
        if (ShowMsg
            && AppShowMSG(QStringLiteral("确定要删除选择的记录？"), ui::MB_ICONWARNING | ui::MB_YESNO) != ui::IDYES)
            return false;
        TDataSet *ds = DataSet();
        ds->Delete();
        TDataSource *source = DataSource();
        // When the delete has emptied the dataset, the source's state-change handler is called
        // directly.
        if (ds->IsEmpty() && source && source->OnStateChange)
            source->OnStateChange(source);
        return true;
    });
}

bool TCustomDBGridEh::DSDoPost()
{
    if (!DSCanPost())
        return false;
    return RunAction([&] {
        DataSet()->Post();
        return true;
    });
}

bool TCustomDBGridEh::DSDoUndo(bool MoveBak)
{
    if (!DSCanUndo())
        return false;
    // The cancel counts only when the dataset has really left insert and edit.
    const bool cancelled = RunAction([&] {
        DataSet()->Cancel();
        return !DSInInsOrMdf();
    });
    if (!cancelled || !MoveBak)
        return cancelled;
    try {
        TDataSet *ds = DataSet();
        // The saved bookmark is used once and then cleared; on an empty dataset it is kept.
        if (!ds->IsEmpty() && HasSavedBookmark()) {
            RestoreBookmark();
            ClearSavedBookmark();
        }
        setFocus();
        TDataSource *source = DataSource();
        if (ds->IsEmpty() && source && source->OnStateChange)
            source->OnStateChange(source);
    } catch (const std::exception &) {
    }
    // Errors while moving back were dropped above: the cancel itself succeeded, so the result is
    // true.
    return true;
}

bool TCustomDBGridEh::DSDoClose()
{
    // For a dataset that is not open, the result is true when one exists; a null dataset gives
    // false.
    if (!DSIsOpen())
        return DSIsClosed();
    RunAction([&] {
        DataSet()->Close();
        EX_Sort_Clear();
        return true;
    });
    return DSIsClosed();
}

bool TCustomDBGridEh::DSDoGoto(const QString &KeyFields, const QVariant &KeyValues)
{
    // A key field text that is blank after trimming gives false without a search, as does an empty
    // or editing dataset.
    if (!DSCanSel() || StrIsEmpty(KeyFields))
        return false;
    return DataSet()->Locate(KeyFields, KeyValues);
}

template <class F>
bool TCustomDBGridEh::RunLoading(F &&open)
{
    FDSInLoading = true;
    TDataSet *ds = DataSet();
    const bool result = RunAction(std::forward<F>(open));
    FDSInLoading = false;
    // Once more after the opening, for handlers that skipped the loading.
    if (result && ds && ds->AfterScroll)
        ds->AfterScroll(ds);
    return result;
}

void TCustomDBGridEh::GotoAndFocus(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus)
{
    if (!KeyFields.isEmpty())
        DSDoGoto(KeyFields, KeyValues);
    if (DoFocus)
        setFocus();
}

bool TCustomDBGridEh::DSDoOpen(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus)
{
    return RunLoading([&] {
        // Only a closed dataset is opened; an open one gives false rather than a reload.
        if (!DSIsClosed())
            return false;
        UpdateBegin();
        try {
            DataSet()->Open();
        } catch (...) {
            // The bracket is ended before the rethrow, so a failed Open does not leave the
            // controls disabled; RunAction then shows the error.
            UpdateEnd();
            throw;
        }
        UpdateEnd();
        // Runs after the bracket has ended, so the opened data starts at its first record whatever
        // UpdateEnd restored.
        DataSet()->First();
        GotoAndFocus(KeyFields, KeyValues, DoFocus);
        return DSIsOpen();
    });
}

bool TCustomDBGridEh::Reopen(bool allowed, const QString &KeyFields, const QVariant &KeyValues, bool DoFocus)
{
    // A refused reopen clears the loading flag and fails without touching the dataset.
    if (!allowed) {
        FDSInLoading = false;
        return false;
    }
    return RunLoading([&] {
        // Here UpdateBegin sees the dataset open, so it saves the current record, and UpdateEnd
        // returns to it after the reopen when it can.
        UpdateBegin();
        // A failed reopen never leaves the controls stopped or the layout waiting.
        struct End
        {
            TCustomDBGridEh *grid;
            ~End()
            {
                try {
                    grid->UpdateEnd();
                } catch (const std::exception &) {
                }
            }
        };
        {
            // The inner scope makes UpdateEnd run before GotoAndFocus, so a key search starts from
            // the restored record and takes precedence over it.
            End end{this};
            DataSet()->Close();
            EX_Sort_Clear();
            DataSet()->Open();
        }
        GotoAndFocus(KeyFields, KeyValues, DoFocus);
        return DSIsOpen();
    });
}

bool TCustomDBGridEh::DSReFresh(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus)
{
    // Refresh is refused while inserting, while editing or while closed; reload needs only a
    // dataset, so a closed one is opened by the same close-then-open.
    return Reopen(DSCanFresh(), KeyFields, KeyValues, DoFocus);
}

bool TCustomDBGridEh::DSReLoad(const QString &KeyFields, const QVariant &KeyValues, bool DoFocus)
{
    return Reopen(DSIsNotNull(), KeyFields, KeyValues, DoFocus);
}
