// The base of the two report-data forms (经济运行参数, 产品产销存数据): the rows of one package
// query in a grid with an edit panel below, loaded, edited, saved, cancelled and reloaded with
// the grid keeping the focus, and a data check run on demand ("数据检查") and on closing.
#pragma once

#include "client/USignFormModul.h"

#include <memory>

class QFrame;
class QLabel;
class TADQuery;
class TADUpdateSQL;
class TDataSetDriverEh;

class TFrmReptDataChecked : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptDataChecked(QWidget *owner = nullptr);
    ~TFrmReptDataChecked() override;

    std::unique_ptr<TADQuery> ADQuery1;
    std::unique_ptr<TADUpdateSQL> ADUpdateSQL1;
    std::unique_ptr<TDataSetDriverEh> DataSetDriverEh1;
    QLabel *Panel_Tit = nullptr;
    QFrame *Panel_Edit = nullptr;
    TAction *SF_Data_Check = nullptr;

protected:
    bool FormCloseQuery() override;
    void TimerMainTimer() override;
    void DSMain_StateChange() override;
    void OP_MdfExecute() override;
    void OP_SaveExecute() override;
    void OP_UndoExecute() override;
    void OP_FreshExecute() override;
    void SF_Data_CheckExecute();

    // "删除" on these forms clears figures and keeps the row: asks, then puts the current row in
    // edit. False when the answer is No or the row cannot be changed.
    bool AskToClearRow();

    // The form's own check of its data: whether it passed. A failure is always told, a pass
    // only with ShowPass.
    virtual bool DataCheck(bool ShowPass) = 0;
};
