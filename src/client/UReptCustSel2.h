// 会员选择 (by attributes): a maximised grid of members read from the server with one yes/no column
// per attribute. A tick in "已选" is stored on the server at once; "刷选数据" narrows the rows by
// attributes; "确定" takes the ticked members, "全选" every member the filter shows.
#pragma once

#include "client/USignFormModul.h"

#include <QStringList>

#include <memory>

class QToolBar;
class TADODataDriverEh;
class TColumnEh;
class TBaseDBGridEh;

class TFrmReptCustSel2 : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptCustSel2(QWidget *owner = nullptr);
    ~TFrmReptCustSel2() override;

    // The chosen codes, unquoted, joined by commas; false (CustList unchanged) when cancelled.
    static bool ReptCustSel(QWidget *Sender, QString &CustList, int ReptCode);
    static bool ReptCustSel(QWidget *Sender, QString &CustList, int MinYear, int MaxYear);

    int FMinYear = 0;
    int FMaxYear = 0;
    int FReptCode = 0;
    bool FSelAll = false;
    QStringList FFilter; // ticked attributes, "group|item"

    QToolBar *ToolBar1 = nullptr;
    TDBGridEh *DBGridEh1 = nullptr;
    std::unique_ptr<TADODataDriverEh> ADODataDriverEh1;
    TAction *SF_Filter = nullptr;
    TAction *SF_SelAll = nullptr;
    TAction *SF_Save = nullptr;

    void DBGridEh1CellClick(TColumnEh *Column);
    void ApplyFilter();
    QString GetCustList();

protected:
    void FormCreate() override;
    void TimerMainTimer() override;
    void MMMain_BeforeOpen(TDataSet *DataSet) override;
    void MMMain_AfterOpen(TDataSet *DataSet) override;
    void MMMain_AfterClose(TDataSet *DataSet) override;
    void OP_FreshExecute() override;

private:
    void SF_FilterExecute();
    static bool Run(QWidget *Sender, QString &CustList, int ReptCode, int MinYear, int MaxYear);
};

extern TFrmReptCustSel2 *FrmReptCustSel2;
