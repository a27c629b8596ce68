#pragma once
// The grids' one find dialog ("查找..."): the text with its history, the column or all
// columns, the matching, the direction, case, the shown or the field's own text, and for
// tree tables the range of nodes. The search is the grid's LocateText. The history of each
// grid is kept in its FINDLIST settings file.
#include "platform/gridpack/GridOptionsEh.h"
#include "platform/ui/TForm.h"

#include <QPointer>
#include <QStringList>

class TCustomDBGridEh;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TDBGridEhFindDlg : public TForm
{
    Q_OBJECT
public:
    explicit TDBGridEhFindDlg(QWidget *owner = nullptr);
    ~TDBGridEhFindDlg() override;

    static constexpr int kHistoryLines = 20;

    // Prepares the dialog for the grid and shows it (modally for the grids).
    void Execute(TCustomDBGridEh *AGrid, const QString &Text, const QString &ColumnFieldName, bool Modal);
    TCustomDBGridEh *Grid() const;
    void FillColumnsList();
    void FillFindColumnsList();
    // The "查找" button; a held Ctrl key turns the direction.
    void bFindClick();
    void Find(bool ctrlDown);
    bool IsFirstTry() const { return IsFirstTry_; }

    QLabel *Label1, *Label2, *cbMatchType, *Label3, *Label4;
    QComboBox *cbText, *cbFindIn, *cbMatchinType, *cbFindDirection, *dbcTreeFindRange;
    QPushButton *bFind, *bCancel;
    QCheckBox *cbCharCase, *cbUseFormat;

protected:
    void FormShow() override;
    void FormClose() override;
    void FormKeyDown(QKeyEvent *event, bool &handled) override;

private:
    void cbTextChange();
    void cbFindInChange();
    void bCancelClick();
    void LoadFindList();
    void SaveFindList();

    // Guarded: a grid destroyed while the dialog is open leaves it without a grid.
    QPointer<TCustomDBGridEh> FGrid;
    bool IsFirstTry_ = true;
    int FSourceHeight = 0;
    int FCurInListColIndex = -1;
    QStringList FFindColumnsList; // field names of the chosen columns
    bool filling_ = false;
};

// The find-dialog procedure of the grids: creates the one dialog on first use and runs it.
void OpenGridFindDialog(TCustomDBGridEh *AGrid, const QString &Text, const QString &ColumnFieldName, bool Modal);
// The one dialog, nil before the first use.
TDBGridEhFindDlg *DBGridEhFindDlg();
