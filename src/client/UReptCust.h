// 会员信息编辑: the logged-in member edits its own record of Rept_Cust_Info (address, contact
// numbers, web address, main products and business scope).
#pragma once

#include "client/USignFormModul.h"

#include <memory>

class QFrame;
class TADQuery;
class TDataSetDriverEh;
class TDBEditEh;
class TDBMemoEh;

class TFrmReptCust : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptCust(QWidget *owner = nullptr);
    ~TFrmReptCust() override;

    // The main window's entry: create, show modally, free.
    static void ReptCust();

    std::unique_ptr<TADQuery> ADQuery1;
    std::unique_ptr<TDataSetDriverEh> DataSetDriverEh1;
    QFrame *Panel_Edit = nullptr;
    QFrame *Panel_Buts = nullptr;
    TDBGridEh *DBGridEh1 = nullptr; // hidden: gives the fields their captions
    TDBEditEh *DBEditEh1 = nullptr; // CustName, read-only
    TDBEditEh *DBEditEh2 = nullptr; // CustAddress
    TDBEditEh *DBEditEh3 = nullptr; // PhoneNumber
    TDBEditEh *DBEditEh4 = nullptr; // FaxNumber
    TDBEditEh *DBEditEh5 = nullptr; // PostCode
    TDBEditEh *DBEditEh6 = nullptr; // WebAddress
    TDBMemoEh *DBMemo1 = nullptr;   // MajorProduct
    TDBMemoEh *DBMemo2 = nullptr;   // BusinessScope

protected:
    void FormCreate() override;
    void TimerMainTimer() override;
    void OP_MdfExecute() override;
    void OP_SaveExecute() override;
    void OP_UndoExecute() override;
};

extern TFrmReptCust *FrmReptCust;
