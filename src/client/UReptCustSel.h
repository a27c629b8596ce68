// 会员选择: a check list of the members of one reporting item, read from the server, that remembers
// the user's last choice per calling form. Ticked members stand in the group "已选", the others in
// "待选"; the caption counts them.
#pragma once

#include "client/UReptCustSelPanel.h"
#include "platform/ui/TForm.h"

#include <QString>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class TFrmReptCustSel : public TForm
{
    Q_OBJECT
public:
    explicit TFrmReptCustSel(QWidget *owner = nullptr);
    ~TFrmReptCustSel() override;

    // The ticked codes of reporting item ReptCode, each in single quotes, joined by commas; false
    // (CustList unchanged) when cancelled.
    static bool ReptCustSel(QWidget *Sender, QString &CustList, int ReptCode);

    int FCTAll = 0;
    int FCTSEL = 0;
    bool FLoading = false;
    int FReptCode = 0;
    QString FSenderNM;

    QTreeWidget *ListView1 = nullptr; // columns 编号, 名称 and the code; groups 已选 and 待选
    TReptCustSelPanel Buttons;
    TAction *OP_Quit = nullptr;
    TAction *OP_Save = nullptr;
    TAction *OP_SelAll = nullptr;

    void LoadCustSel();
    QString SaveCustSel();
    // The member items in list order.
    const std::vector<QTreeWidgetItem *> &Items() const { return items_; }
    QTreeWidgetItem *Group(int id) const;
    void SetChecked(QTreeWidgetItem *item, bool checked);
    void ListView1ColumnClick(int Column);
    void ListView1DblClick();

protected:
    void FormCreate() override;

private:
    void ListView1ItemChecked(QTreeWidgetItem *item);
    void OP_SelAllExecute();
    void ShowCount();
    // Puts every item under its group, in list order.
    void PlaceItems();
    QString SettingsKey() const;

    std::vector<QTreeWidgetItem *> items_;
    QTreeWidgetItem *groups_[2] = {nullptr, nullptr};
    bool placing_ = false;
};

// Sorts the items of a list by a column: numbers when its caption holds "大小", date-times when it
// holds "时间", else text; each click reverses ("▲" ascending, "▼" descending), and the other
// columns lose their marks. Items are reordered in place.
void ListViewColumnSort(QTreeWidget *list, std::vector<QTreeWidgetItem *> &items, int column);

extern TFrmReptCustSel *FrmReptCustSel;
