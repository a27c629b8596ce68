// 经济运行参数: this year's (and last year's) value of every economic parameter of the reporting
// item, with the data check of the values against fixed equations.
#pragma once

#include "client/USignFormModul.h"

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class TADQuery;
class TADUpdateSQL;
class TDataSetDriverEh;
class TDBMemoEh;
class TDBNumberEditEh;

class TFrmReptDataParam : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptDataParam(QWidget *owner = nullptr);
    ~TFrmReptDataParam() override;

    // The main window's entry: create, show modally, free.
    static void ReptDataParam();

    std::unique_ptr<TADQuery> ADQuery1;
    std::unique_ptr<TADUpdateSQL> ADUpdateSQL1;
    std::unique_ptr<TDataSetDriverEh> DataSetDriverEh1;
    QLabel *Panel_Tit = nullptr;
    TDBGridEh *DBGrid_Param_Data = nullptr;
    TDBMemoEh *DBMemo1 = nullptr;
    QFrame *Panel_Edit = nullptr;
    TDBNumberEditEh *DBNumberEditEh2 = nullptr; // LastParamValue
    TDBNumberEditEh *DBNumberEditEh1 = nullptr; // ParamValue
    QCheckBox *CheckBox1 = nullptr;
    TAction *SF_Data_Check = nullptr;
    TTimer *MdfNextTimer = nullptr;

protected:
    void FormCreate() override;
    bool FormCloseQuery() override;
    void TimerMainTimer() override;
    void DSMain_StateChange() override;
    void OP_MdfExecute() override;
    void OP_SaveExecute() override;
    void OP_UndoExecute() override;
    void OP_FreshExecute() override;
    void OP_DelExecute() override;
    void MMMain_AfterScroll(TDataSet *DataSet) override;
    void MMMain_AfterPost(TDataSet *DataSet) override;
    void SF_Data_CheckExecute();
    void MdfNextTimerTimer();

private:
    bool DataCheck(bool ShowPass);
    void MdfNextEmpty();
    // Moves the grid to a parameter; the title follows.
    bool LocateParamName(const QString &name);
    QString LocateParamCode(int code);
    void ShowTitle();
};

extern TFrmReptDataParam *FrmReptDataParam;
