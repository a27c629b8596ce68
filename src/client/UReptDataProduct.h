// 产品产销存数据: the product catalogue as a tree, with last year's closing inventory and this year's
// production, domestic sales and export per product; this year's closing inventory is computed on
// every save.
#pragma once

#include "client/USignFormModul.h"

#include <memory>

class QFrame;
class QLabel;
class TADQuery;
class TADUpdateSQL;
class TDataSetDriverEh;
class TDBNumberEditEh;

class TFrmReptDataProduct : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptDataProduct(QWidget *owner = nullptr);
    ~TFrmReptDataProduct() override;

    // The main window's entry: create, show modally, free.
    static void ReptDataProduct();

    std::unique_ptr<TADQuery> ADQuery1;
    std::unique_ptr<TADUpdateSQL> ADUpdateSQL1;
    std::unique_ptr<TDataSetDriverEh> DataSetDriverEh1;
    QLabel *Panel_Tit = nullptr;
    TDBGridEh *DBGrid_Product_Data = nullptr;
    QFrame *Panel_Edit = nullptr;
    // Quantities above, values below: last inventory (1, 2), production (3, 4), sales (5, 6),
    // export (9, 10), computed inventory (7, 8).
    TDBNumberEditEh *DBNumberEditEh1 = nullptr, *DBNumberEditEh2 = nullptr, *DBNumberEditEh3 = nullptr,
                    *DBNumberEditEh4 = nullptr, *DBNumberEditEh5 = nullptr, *DBNumberEditEh6 = nullptr,
                    *DBNumberEditEh7 = nullptr, *DBNumberEditEh8 = nullptr, *DBNumberEditEh9 = nullptr,
                    *DBNumberEditEh10 = nullptr;
    TAction *SF_Data_Check = nullptr;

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
    void MMMain_BeforePost(TDataSet *DataSet) override;
    void MMMain_AfterPost(TDataSet *DataSet) override;
    void SF_Data_CheckExecute();

private:
    bool DataCheck(bool ShowPass);
    void FocusFieldEdit(const QString &FieldName);
    bool RowIsHeading(int row) const;

    bool FIsDel = false; // the post that clears a row's figures
};

extern TFrmReptDataProduct *FrmReptDataProduct;
