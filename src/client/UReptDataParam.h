// 经济运行参数: this year's (and last year's) value of every economic parameter of the reporting
// item, with the data check of the values against fixed equations.
#pragma once

#include "client/UReptDataChecked.h"

class QCheckBox;
class TDBMemoEh;
class TDBNumberEditEh;

class TFrmReptDataParam : public TFrmReptDataChecked
{
    Q_OBJECT
public:
    explicit TFrmReptDataParam(QWidget *owner = nullptr);
    ~TFrmReptDataParam() override;

    // The main window's entry: create, show modally, free.
    static void ReptDataParam();

    TDBGridEh *DBGrid_Param_Data = nullptr;
    TDBMemoEh *DBMemo1 = nullptr;
    TDBNumberEditEh *DBNumberEditEh2 = nullptr; // LastParamValue
    TDBNumberEditEh *DBNumberEditEh1 = nullptr; // ParamValue
    QCheckBox *CheckBox1 = nullptr;
    TTimer *MdfNextTimer = nullptr;

protected:
    void FormCreate() override;
    void OP_DelExecute() override;
    void MMMain_AfterScroll(TDataSet *DataSet) override;
    void MMMain_AfterPost(TDataSet *DataSet) override;
    void MdfNextTimerTimer();

private:
    bool DataCheck(bool ShowPass) override;
    void MdfNextEmpty();
    // Moves the grid to a parameter; the title follows.
    bool LocateParamName(const QString &name);
    QString LocateParamCode(int code);
    void ShowTitle();
};

extern TFrmReptDataParam *FrmReptDataParam;
