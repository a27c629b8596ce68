// 产品产销存数据: the product catalogue as a tree, with last year's closing inventory and this year's
// production, domestic sales and export per product; this year's closing inventory is computed on
// every save.
#pragma once

#include "client/UReptDataChecked.h"

class TDBNumberEditEh;

class TFrmReptDataProduct : public TFrmReptDataChecked
{
    Q_OBJECT
public:
    explicit TFrmReptDataProduct(QWidget *owner = nullptr);
    ~TFrmReptDataProduct() override;

    // The main window's entry: create, show modally, free.
    static void ReptDataProduct();

    TDBGridEh *DBGrid_Product_Data = nullptr;
    // Quantities above, values below: last inventory (1, 2), production (3, 4), sales (5, 6),
    // export (9, 10), computed inventory (7, 8).
    TDBNumberEditEh *DBNumberEditEh1 = nullptr, *DBNumberEditEh2 = nullptr, *DBNumberEditEh3 = nullptr,
                    *DBNumberEditEh4 = nullptr, *DBNumberEditEh5 = nullptr, *DBNumberEditEh6 = nullptr,
                    *DBNumberEditEh7 = nullptr, *DBNumberEditEh8 = nullptr, *DBNumberEditEh9 = nullptr,
                    *DBNumberEditEh10 = nullptr;

protected:
    void FormCreate() override;
    void OP_DelExecute() override;
    void MMMain_AfterScroll(TDataSet *DataSet) override;
    void MMMain_BeforePost(TDataSet *DataSet) override;
    void MMMain_AfterPost(TDataSet *DataSet) override;

private:
    bool DataCheck(bool ShowPass) override;
    void FocusFieldEdit(const QString &FieldName);
    bool RowIsHeading(int row) const;

    bool FIsDel = false; // the post that clears a row's figures
};

extern TFrmReptDataProduct *FrmReptDataProduct;
