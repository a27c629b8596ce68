// 其它重大事项: for one chosen category of the status catalogue, a grid with one row per entry of the
// member and one column per text item (the pivot of the data module). New and changed entries are
// typed in the edit window TFrmReptDataStatusMdf, which runs this form's actions.
#pragma once

#include "client/USignFormModul.h"

#include <QStringList>

#include <memory>

class QFrame;
class QToolBar;
class TADQuery;
class TDataSetDriverEh;
class TDBLookupComboboxEh;

class TFrmReptDataStatus : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptDataStatus(QWidget *owner = nullptr);
    ~TFrmReptDataStatus() override;

    // The main window's entry: create, load the categories, show modally, free.
    static void ReptDataStatus();

    std::unique_ptr<TADQuery> ADQuery1;
    std::unique_ptr<TDataSetDriverEh> DataSetDriverEh1;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Panel_Sel = nullptr;
    TDBLookupComboboxEh *DBRootCode = nullptr;
    TDBGridEh *DBGrid_Status_Data = nullptr;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void MMMain_AfterOpen(TDataSet *DataSet) override;
    void MMMain_AfterInsert(TDataSet *DataSet) override;
    void MMMain_AfterEdit(TDataSet *DataSet) override;
    void OP_NewExecute() override;
    void OP_MdfExecute() override;
    void OP_SaveExecute() override;
    void OP_UndoExecute() override;
    void OP_FreshExecute() override;
    void OP_DelExecute() override;
    void OP_CLSExecute() override;
    void DBRootCodeKeyValueChanged();

private:
    void OpenEditWindow();
    // Writes the texts of the entry in edit, all or nothing; returns its entry number.
    int SaveEntry();
    int NewEntryIndex();
    // Asks, deletes the current entry (or all of the category) and reloads.
    void DeleteEntries(bool DelAll);

    int FRootCode = -1;
    // The category the open list was built for; -1 while no list is open.
    int listRootCode_ = -1;
    int FStatusIndex = 0;
    QStringList FStatusTitle;
};

extern TFrmReptDataStatus *FrmReptDataStatus;
