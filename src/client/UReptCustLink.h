// 联系人信息: the member's contact persons in Rept_Cust_Link, each with a duty of Rept_Cust_Duty.
#pragma once

#include "client/USignFormModul.h"

#include <memory>

class QFrame;
class TADQuery;
class TADUpdateSQL;
class TDataSetDriverEh;
class TDBEditEh;
class TDBLookupComboboxEh;

// Each override in the source calls the base version first and then a DM routine on MMMain_.
class TFrmReptCustLink : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptCustLink(QWidget *owner = nullptr);
    ~TFrmReptCustLink() override;

    // The main window's entry: create, show modally, free.
    static void ReptCustLink();

    // The form owns the query, its update object and the driver. ADUpdateSQL1 is attached to
    // ADQuery1 as its update object.
    std::unique_ptr<TADQuery> ADQuery1;
    std::unique_ptr<TADUpdateSQL> ADUpdateSQL1;
    std::unique_ptr<TDataSetDriverEh> DataSetDriverEh1;
    // The grid lists the contacts above Panel_Edit, which holds the edits and the button row.
    TDBGridEh *DBGrid_Link_Data = nullptr;
    QFrame *Panel_Edit = nullptr;
    TDBEditEh *DBEditEh1 = nullptr;                     // LinkName
    TDBLookupComboboxEh *DBLookupComboboxEh1 = nullptr; // DutyCode
    TDBEditEh *DBEditEh2 = nullptr;                     // PhoneNumber
    TDBEditEh *DBEditEh3 = nullptr;                     // FaxNumber
    TDBEditEh *DBEditEh4 = nullptr;                     // QQNumber
    TDBEditEh *DBEditEh5 = nullptr;                     // Email

protected:
    void FormCreate() override;
    void TimerMainTimer() override;
    void OP_NewExecute() override;
    void OP_MdfExecute() override;
    void OP_SaveExecute() override;
    void OP_UndoExecute() override;
    void OP_FreshExecute() override;
    void OP_DelExecute() override;
    // MMMain_AfterPost refreshes the rows after each post, and MMMain_NewRecord fills CustCode and
    // LinkCode.
    void MMMain_AfterPost(TDataSet *DataSet) override;
    void MMMain_NewRecord(TDataSet *DataSet) override;
};

extern TFrmReptCustLink *FrmReptCustLink;
