// The edit window of one entry of other major items: one group box per middle level of the item
// tree, and in it one edit per text item, built from the list form's grid titles. Its buttons run
// the list form's actions on the list form's table.
#pragma once

#include "client/USignFormModul.h"

class QFrame;
class QGroupBox;
class QScrollArea;
class QVBoxLayout;
class TDBEditEh;

class TFrmReptDataStatusMdf : public TFrmSignFormModul
{
    Q_OBJECT
public:
    explicit TFrmReptDataStatusMdf(QWidget *owner = nullptr);
    ~TFrmReptDataStatusMdf() override;

    // Opens the window for an entry of a category (StatusIndex 0: a new one), modally.
    static void ReptDataStatusMdf(int RootCode, int StatusIndex, const QString &RootName);

    QFrame *Panel_Edit = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QFrame *Panel_Buts = nullptr;

    // The group box of a group name (case-insensitive); nil when there is none.
    QGroupBox *FindGroup(const QString &caption) const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void DSMain_StateChange() override;
    void OP_NewExecute() override;
    void OP_MdfExecute() override;
    void OP_SaveExecute() override;
    void OP_UndoExecute() override;
    void OP_DelExecute() override;
    void OP_FreshExecute() override;

private:
    void BuildEdits();
    QGroupBox *GroupFor(const QString &caption);
    // The first edit whose field the member may change; nil when there is none.
    TDBEditEh *FirstEditableEdit() const;

    TDataSet *FDataSet = nullptr; // the list form's table
    int FReptCode = 0;
    int FRootCode = -1;
    int FStatusIndex = 0;
    QString FCustCode;
    QWidget *boxes_ = nullptr;        // the scroll box's content
    QVBoxLayout *boxStack_ = nullptr; // group boxes, top to bottom in order of creation
};

extern TFrmReptDataStatusMdf *FrmReptDataStatusMdf;
